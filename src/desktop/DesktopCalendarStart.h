#pragma once
// Where the wallpaper pipeline joins the program: its hooks into the desktop
// month, the start-up step and the last rebuild at exit. Main thread only.

// Registers this pipeline as the desktop calendar's wallpaper (rebuilding it
// and finding the background picture), and registers the options window (once,
// while it lives) as the view the wallpaper changer redraws the options preview
// of, for the page shown.
void InstallDesktopWallpaperHooks();

// Start-up, after the long-lived windows exist: installs the hooks, sets up
// the desktop calendar and draws the wallpaper, tells the user (once) when the
// desktop paints its own background where the calendar cannot reach, then
// paints the options preview for the "General" page when it is still empty
// and hides the preview's calendar area.
void StartDesktopCalendar();

// Exit and log-off: the saved background goes back up without the calendar
// (still through "Morvanta.bmp"); nothing when this run never set the
// calendar up. A bitmap that cannot be written is told.
void DrawWallpaperWithoutCalendar();
