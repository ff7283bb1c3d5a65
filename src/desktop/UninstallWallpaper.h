#pragma once
// "/uninstall": while the desktop's wallpaper is still the bitmap the program
// composes, the background picture chosen in the options (a picture file, or
// a picture folder's current picture) goes back up in its position, so that
// removing the program does not leave its calendar on the desktop.
#include "platform/desktop/WallpaperBackend.h"

// Reads the saved background options itself and touches nothing else of the
// program (no window, no program folder). With our bitmap up but no picture
// to install (no picture chosen, or the file is gone) the wallpaper is
// removed so that the desktop colour shows: the bitmap goes with the program.
// A missing BackgroundMode or BackgroundPicturePosition throws
// ERegistryException before anything is changed.
void RestoreUserWallpaper();

// The wallpaper style of a picture position (0 Stretch, 1 Center, 2 Fit To
// Screen, 3 Fill Screen, 4 Tile); any other position is stretched.
WallpaperStyle WallpaperStyleForPosition(int position);
