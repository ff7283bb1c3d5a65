#pragma once
// Wallpaper through KDE Plasma's desktop shell. Plasma paints each desktop
// (one per screen and activity) with a wallpaper plugin; the picture is the
// "org.kde.image" plugin's "Image" with its "FillMode", the colour its
// "Color". We change the desktops with a script handed to the shell's D-Bus
// method evaluateScript (service org.kde.plasmashell, object /PlasmaShell,
// interface org.kde.PlasmaShell), and read them where Plasma keeps them, in
// its configuration file "plasma-org.kde.plasma.desktop-appletsrc"; the one
// the program reads is the first screen's. Plasma writes that file a moment
// after a change, so until the file changes again what this object set is
// what it reports.
//
// Plasma cannot span one picture over its screens: a picture over the whole
// desktop (the calendar's on two monitors) is cut into a bitmap per screen
// beside the numbered name ours goes up under ("Morvanta-<n>-screen1.bmp" for
// screen 1), each desktop showing its screen's own, stretched. Screens that each show a picture of their own are
// kept as the whole desktop, and each desktop's own settings are kept before
// ours goes up and given back at exit and "/uninstall".
#include "platform/desktop/WallpaperBackend.h"

#include "platform/desktop/Monitors.h"

#include <QDateTime>
#include <QMap>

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

// Every desktop in an appletsrc file (containments that lie flat, with a
// wallpaper plugin), sorted by containment number: the screen Plasma last
// showed it on ("lastScreen", -1 when not stored), its wallpaper and its
// activity. None when the file is missing.
struct PlasmaDesktop
{
    int id = -1;
    int screen = -1;
    PlasmaDesktopWallpaper wallpaper;
    QString activity;
};
QList<PlasmaDesktop> ReadPlasmaDesktops(const QString& appletsrcPath);

// Where Plasma's screens lie among `monitors`, by screen number, for the
// numbers in `screens`: where the shell says a screen's geometry (`said`) and
// a monitor has exactly it, that monitor; else the monitor whose name
// plasmashellrc's "[ScreenConnectors]" gives the number ("1=HDMI-1"); else
// screen 0 is the primary monitor and the others take the monitors left over
// in their order. A number without a monitor is left out.
QMap<int, QRect> PlasmaScreenGeometries(const QList<int>& screens, const QMap<int, QRect>& said,
                                        const QString& plasmashellrcPath, const QList<MonitorInfo>& monitors);

// The bitmap for Plasma's screen `screen` beside our file `ours`.
QString PlasmaScreenWallpaper(const QString& ours, int screen);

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
// With `screenUrls` each desktop on a screen it names shows that URL instead.
QString PlasmaWallpaperScript(const QString& imageUrl, int fillMode, const QMap<int, QString>& screenUrls = {});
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
    // False when the shell does not answer or refuses the script. With
    // `span` and two screens or more, each screen shows its own part of the
    // picture laid over the monitors, from a bitmap of its own beside it.
    bool SetWallpaper(const QString& path, WallpaperStyle style, bool span = false) override;
    // The stored colour; black when none is stored.
    TColor DesktopColor() const override;
    bool SetDesktopColor(TColor color) override;
    // Also a screen's own bitmap beside `path`.
    bool IsOurWallpaper(const QString& path) const override;
    // With two screens or more whose desktops show differently (plugin,
    // picture, fill mode or colour): each screen's desktop laid out as Plasma
    // lays it out.
    QImage WholeDesktopPicture() const override;
    // Each desktop's plugin, picture, fill mode and colour, by containment
    // number, and which desktop was the first screen's, whose picture the
    // program adopts as its background.
    QString KeepUserSettings(const QString& kept, const QString& ours) const override;
    // Then removes the screens' bitmaps that no desktop shows any more.
    bool GiveBackUserSettings(const QString& kept, const QString& ours, const UserBackground& background) override;
    // While the background is still the one adopted from the first screen's
    // desktop (or the kept whole desktop): every desktop its own settings
    // back, without ours going up first.
    bool GiveBackInsteadOfBackground(const QString& kept, const QString& ours,
                                     const UserBackground& background) override;
    // Our numbered names and their screens' bitmaps that no desktop shows.
    void RemoveUnshownOwnFiles(const QString& ours) const override;
    // Our bitmap `path` goes up under a numbered name of its own beside it
    // ("Morvanta-<n>.bmp", its screens' bitmaps "Morvanta-<n>-screen<k>.bmp"),
    // a new one whenever its content differs from the one shown: the shell
    // never has a picture it shows or still loads rewritten under it. The
    // names shown before stay until the next change.
    bool SetWallpapers(const QString& path, const QList<OwnBackground>& own, WallpaperStyle style,
                       bool span) override;

private:
    PlasmaDesktopWallpaper Read() const;
    // Every desktop, with what this object set while the file has not changed.
    QList<PlasmaDesktop> Desktops() const;
    // The monitor rectangle of each screen that has a desktop; asks the shell.
    QMap<int, QRect> ScreenGeometries(const QList<PlasmaDesktop>& desktops) const;
    bool RunScript(const QString& script);
    // The script's printed output in `output` (where not null).
    bool Evaluate(const QString& script, QString* output) const;
    // Remembers what every desktop shows after a change, with the file's
    // state at that moment.
    void Remember(const QList<PlasmaDesktop>& desktops);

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
    QList<PlasmaDesktop> m_set;
};
