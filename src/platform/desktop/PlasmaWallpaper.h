#pragma once
// Wallpaper through KDE Plasma's desktop shell. Plasma paints each desktop
// (one per screen and activity) with a wallpaper plugin; the picture is the
// "org.kde.image" plugin's "Image" with its "FillMode", the colour its
// "Color". We change every desktop alike with a script handed to the shell's
// D-Bus method evaluateScript (service org.kde.plasmashell, object
// /PlasmaShell, interface org.kde.PlasmaShell), and read the desktop of
// the first screen where Plasma keeps it, in its configuration file
// "plasma-org.kde.plasma.desktop-appletsrc". Plasma writes that file a moment
// after a change, so until the file changes again what this object set is
// what it reports.
#include "platform/desktop/WallpaperBackend.h"

#include <QDateTime>

inline constexpr const char* PlasmaAppletsFileName = "plasma-org.kde.plasma.desktop-appletsrc";

// One desktop's wallpaper as Plasma's configuration holds it.
struct PlasmaDesktopWallpaper
{
    bool found = false; // a desktop was found
    QString plugin;     // "org.kde.image", "org.kde.color", a slideshow ...
    QString image;      // "Image" as stored: a URL or a path, or a wallpaper package's folder
    int fillMode = 2;   // "FillMode"; Plasma's own default crops to fill
    QString color;      // "Color" as stored ("r,g,b" or "#rrggbb"); empty when not set
};

// The wallpaper of the desktop on the first screen in an appletsrc file: of
// the containments that lie flat (location and form factor 0, unlike the
// panels), the lowest-numbered one with "lastScreen" 0, else the
// lowest-numbered one; not found when the file is missing or holds none.
PlasmaDesktopWallpaper ReadPlasmaDesktopWallpaper(const QString& appletsrcPath);

// The picture file an "Image" value names: a file URL or a path as it is; a
// wallpaper package's folder gives the largest of its pictures
// ("contents/images/<width>x<height>.<ext>"); empty for anything else.
QString PlasmaImageFile(const QString& image);

// The picture Plasma shows on a desktop whose picture plugin names none, as
// on a new account: the "[Wallpaper] Image" of the look-and-feel package's
// defaults (the package kdeglobals names under "[KDE] LookAndFeelPackage",
// else Breeze), a wallpaper package in a data folder's "wallpapers" or a
// path, given as PlasmaImageFile gives it; empty when none is found.
QString PlasmaDefaultImageFile();

// "FillMode" for a style: stretch 0, fit 1, fill 2, tile 3, centre 6.
int PlasmaFillMode(WallpaperStyle style);
// The other way; the tiles along one axis (4, 5) give Tile, anything
// unknown Stretch.
WallpaperStyle StyleForPlasmaFillMode(int fillMode);

// A JavaScript string literal holding `text` exactly, whatever a file name
// holds (quotes, backslashes, line breaks, U+2028).
QString JavaScriptString(const QString& text);
// The script that puts `imageUrl` with `fillMode` on every desktop; an empty
// URL switches every desktop to its colour instead. The image is first
// cleared, because Plasma keeps a picture it has loaded by its URL and would
// not show a rewritten file under the same name.
QString PlasmaWallpaperScript(const QString& imageUrl, int fillMode);
// The script that gives every desktop the colour `colorText` ("#rrggbb"),
// for the picture's plugin and for the plain colour one.
QString PlasmaColorScript(const QString& colorText);

class PlasmaWallpaperBackend : public WallpaperBackend
{
public:
    // `appletsrc` empty: the file in $XDG_CONFIG_HOME (or ~/.config).
    explicit PlasmaWallpaperBackend(const QString& appletsrc = {});

    QString Name() const override;
    // Empty also while the first screen's desktop shows no picture plugin;
    // Plasma's default picture while the plugin names none.
    QString CurrentWallpaper() const override;
    WallpaperStyle CurrentStyle() const override;
    // False when the shell does not answer or refuses the script.
    bool SetWallpaper(const QString& path, WallpaperStyle style, bool span = false) override;
    // The stored colour; black when none is stored.
    TColor DesktopColor() const override;
    bool SetDesktopColor(TColor color) override;
    bool IsOurWallpaper(const QString& path) const override;

private:
    PlasmaDesktopWallpaper Read() const;
    bool RunScript(const QString& script);
    // Remembers what was set, with the file's state at that moment.
    void Remember(const PlasmaDesktopWallpaper& wallpaper);

    QString m_appletsrc;
    struct FileState
    {
        bool exists = false;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileState&) const = default;
    };
    FileState CurrentFileState() const;
    bool m_haveSet = false;
    FileState m_fileWhenSet;
    PlasmaDesktopWallpaper m_set;
};
