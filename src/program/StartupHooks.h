#pragma once
// Points of the start-up sequence where parts of the program that arrive
// later join in. Each runs once, on the main thread, at its place in the
// order; until its part exists it does nothing.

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

// On the very first run, when the main window was shown: opens the options
// dialog at its "Desktop" page and waits until the user closes it.
void OpenFirstRunOptions();

// Opens the tip of the day, without waiting for it, when tips are on.
void OpenTipOfTheDayAtStart();
