#include "app/StartupHooks.h"

// The parts these points stand for have not joined yet: the desktop calendar,
// the main window's timers, the mouse hook, the options dialog's first run and
// the tip of the day.

void RestoreWallpaperForUninstall() {}

void SetUpDesktopCalendarAtStart() {}

void SwitchOnHousekeepingTimer() {}

void StartMouseHookThread() {}

void OpenFirstRunOptions() {}

void OpenTipOfTheDayAtStart() {}
