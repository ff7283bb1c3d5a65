#include "program/StartupHooks.h"

#include "desktop/Desktop_calendar_start.h"
#include "desktop/Desktop_click_receiver.h"
#include "desktop/Uninstall_wallpaper.h"
#include "mainwindow/MainForm.h"

void RestoreWallpaperForUninstall() { RestoreUserWallpaper(); }

void SetUpDesktopCalendarAtStart() { StartDesktopCalendar(); }

// The housekeeping timer's work is the mouse hook's watchdog.
void SwitchOnHousekeepingTimer() { EnsureDesktopClickReceiver(MainFrm)->SwitchOnHookWatchdog(); }

// The receiver belongs to the main window: when that goes, the hook ends.
void StartMouseHookThread() { EnsureDesktopClickReceiver(MainFrm)->StartMouseHook(); }

void OpenFirstRunOptions() {}

void OpenTipOfTheDayAtStart() {}
