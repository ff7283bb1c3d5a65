#pragma once
// The calendar over the backgrounds that parts of the desktop keep of their
// own beside the one the program adopted (Xfce's other workspaces): each
// part's bitmap composed as the program's own wallpaper is. Main thread only.
#include "platform/desktop/WallpaperBackend.h"

#include <QList>

// Each part's background with the calendar on the chosen monitor, written to
// its file. A picture that is gone or unreadable leaves the part's colour, as
// the desktop shows it then. The parts whose bitmap could not be written are
// left out: they show the program's own wallpaper.
QList<WallpaperBackend::OwnBackground> BuildOwnWallpapers(const QList<WallpaperBackend::OwnBackground>& own);
