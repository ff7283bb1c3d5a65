#pragma once
// A desktop picture file read as the desktop reads it: by its content, not
// its name (Debian's default backdrop is an SVG behind a name without an
// extension), and GNOME's background XML as the picture it shows now. What
// is read is for drawing only: the desktop's settings keep naming the file
// itself.
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

// The picture file `path` shows on a screen of `screen` at `now`: the file
// itself, or for GNOME's background XML the picture it names for that time
// and size (empty when it names none or cannot be read). An empty `screen`
// is the primary screen's size.
QString ShownPictureFile(const QString& path, const QSize& screen = {},
                         const QDateTime& now = QDateTime::currentDateTime());

// A wallpaper file's picture (through ShownPictureFile), in whatever format
// its content has, turned upright as its EXIF data says; null when it cannot
// be read (with the reason in `error`).
QImage ReadWallpaperPicture(const QString& path, QString* error = nullptr, const QSize& screen = {});

// A picture file itself (no background XML), read as ReadWallpaperPicture
// reads the file that ShownPictureFile gave.
QImage ReadPictureFile(const QString& file, QString* error = nullptr);
