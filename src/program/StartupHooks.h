#pragma once
// Points of the start-up sequence where the desktop calendar, the mouse hook
// and the first-run windows join in. Each runs once, on the main thread, at
// its place in the order.

// "/uninstall": puts the user's own wallpaper back when the program's bitmap
// is still the wallpaper. Nothing else of the program is created.
void RestoreWallpaperForUninstall();

// After the splash is freed: sets up the desktop calendar and draws the
// wallpaper, then prepares the options preview on its "General" page.
void SetUpDesktopCalendarAtStart();

// Switches the main window's one-second housekeeping timer on.
void SwitchOnHousekeepingTimer();

// Starts the thread that reports desktop clicks, unless the main window holds
// one already.
void StartMouseHookThread();

// On the very first run, when the main window was shown: the place where the
// options dialog opens at its "Desktop" page. Start-up does not open it yet,
// so this does nothing.
void OpenFirstRunOptions();

// The place where the tip of the day opens when tips are on. Start-up does
// not open it yet (the Help menu does), so this does nothing.
void OpenTipOfTheDayAtStart();
