#include "program/StartupHooks.h"

#include "desktop/Desktop_calendar_start.h"
#include "desktop/Desktop_click_receiver.h"
#include "desktop/Uninstall_wallpaper.h"
#include "mainwindow/MainForm.h"

void RestoreWallpaperForUninstall() { RestoreUserWallpaper(); }

void SetUpDesktopCalendarAtStart() { StartDesktopCalendar(); }

// The housekeeping tick watches the mouse hook too; the receiver must exist
// for it, its own watchdog timer stays off.
void SwitchOnHousekeepingTimer()
{
    EnsureDesktopClickReceiver(MainFrm);
    MainFrm->SwitchOnHousekeeping();
}

// The receiver belongs to the main window: when that goes, the hook ends.
void StartMouseHookThread() { EnsureDesktopClickReceiver(MainFrm)->StartMouseHook(); }

void OpenFirstRunOptions() {}

void OpenTipOfTheDayAtStart() {}
