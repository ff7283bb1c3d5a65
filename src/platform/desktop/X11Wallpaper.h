#pragma once
// Wallpaper as the X11 root window's background pixmap, the convention that
// X desktops without a settings daemon share: the picture is composed onto a
// screen-sized pixmap that outlives this process (its connection is retained),
// named in "_XROOTPMAP_ID" and "ESETROOT_PMAP_ID" for programs that draw
// pseudo-transparency and for the next program that replaces it.
//
// X has no record of the file or style behind a root pixmap, nor a desktop
// colour, so we keep our own in root window properties: the pixmap we set
// (`X11OurPixmapProperty`), "<style>[ span]\n<path>" in UTF-8
// (`X11WallpaperProperty`, style as its WallpaperStyle number) and the colour
// as $00BBGGRR (`X11DesktopColorProperty`). They count only while
// "_XROOTPMAP_ID" still names our pixmap; a pixmap another program set reads
// as an unknown wallpaper. The previous pixmap is freed (XKillClient of its
// retained connection) only when it is ours and still the root pixmap, so a
// stale id can never end an unrelated client.
#include "platform/desktop/WallpaperBackend.h"

#include <QByteArray>

struct _XDisplay;

inline constexpr const char* X11OurPixmapProperty = "_MORVANTA_ROOTPMAP";
inline constexpr const char* X11WallpaperProperty = "_MORVANTA_WALLPAPER";
inline constexpr const char* X11DesktopColorProperty = "_MORVANTA_DESKTOP_COLOR";

class X11WallpaperBackend : public WallpaperBackend
{
public:
    // `displayName` empty: $DISPLAY, the display Qt's xcb platform uses.
    // Monitors come from Qt when it runs on xcb; otherwise the whole screen
    // is one monitor.
    explicit X11WallpaperBackend(const QByteArray& displayName = {});
    ~X11WallpaperBackend() override;
    X11WallpaperBackend(const X11WallpaperBackend&) = delete;
    X11WallpaperBackend& operator=(const X11WallpaperBackend&) = delete;

    QString Name() const override;
    QString CurrentWallpaper() const override;
    WallpaperStyle CurrentStyle() const override;
    // A centred or fitted picture leaves the desktop colour around it.
    bool SetWallpaper(const QString& path, WallpaperStyle style, bool span = false) override;
    // The picture goes up from `picture` as the file would read (its colours
    // only); `own` is not shown apart, as with SetWallpapers.
    bool SetWallpapersFromPicture(const QString& path, const QImage& picture, const QList<OwnBackground>& own,
                                  WallpaperStyle style, bool span) override;
    // Ours, else the top-left pixel of the root pixmap, else black.
    TColor DesktopColor() const override;
    // Recomposes our wallpaper with the colour (false when its picture can no
    // longer be read; the colour stays recorded); with no root pixmap at all
    // the root window takes the colour; a pixmap another program set is left
    // alone (the colour is only recorded).
    bool SetDesktopColor(TColor color) override;
    bool IsOurWallpaper(const QString& path) const override;
    // The root pixmap's pixels when another program set it.
    QImage WholeDesktopPicture() const override;

private:
    struct Ours;
    [[nodiscard]] bool ReadOurs(Ours* ours) const; // false when the root pixmap is not ours
    // `written`, when given, holds the pixels of `path`: the file is not read.
    [[nodiscard]] bool Install(const QString& path, WallpaperStyle style, bool span, const QImage* written = nullptr);

    _XDisplay* m_display = nullptr; // for reading; installing uses its own connection
    QByteArray m_displayName;
};
