#pragma once
// Wallpaper through the desktop's GSettings schema: GNOME (and Unity)
// "org.gnome.desktop.background", Cinnamon "org.cinnamon.desktop.background"
// (both with a file:// URI in "picture-uri", and "picture-uri-dark" set too
// where the schema has it) and MATE "org.mate.background" (a plain path in
// "picture-filename"). The desktop itself draws the picture.
#include "platform/desktop/WallpaperBackend.h"

#include <string>

// "picture-options" for a style: centre "centered", tile "wallpaper", stretch
// "stretched", fit "scaled", fill "zoom"; any style spanned over all monitors
// is "spanned".
QString PictureOptionForStyle(WallpaperStyle style, bool span);
// The other way; "spanned" (stretched across the desktop), "none" and
// anything unknown give Stretch.
WallpaperStyle StyleForPictureOption(const QString& option);

class GSettingsWallpaperBackend : public WallpaperBackend
{
public:
    // `kind` must be one of the GSettings kinds. `schemaDir` as in
    // CreateWallpaperBackend.
    explicit GSettingsWallpaperBackend(WallpaperBackendKind kind, const QString& schemaDir = {});

    QString Name() const override;
    QString CurrentWallpaper() const override;
    WallpaperStyle CurrentStyle() const override;
    bool SetWallpaper(const QString& path, WallpaperStyle style, bool span = false) override;
    TColor DesktopColor() const override;
    bool SetDesktopColor(TColor color) override;
    bool IsOurWallpaper(const QString& path) const override;
    // With two monitors or more and the picture spanned over them ("spanned"):
    // the picture filling the rectangle around them all.
    QImage WholeDesktopPicture() const override;
    // The picture of the style not shown ("picture-uri-dark", or with GNOME's
    // dark style on "picture-uri"), where the schema has one: we put our
    // picture there too, so the calendar shows in both styles, and give the
    // user's back.
    QString KeepUserSettings(const QString& kept, const QString& ours) const override;
    bool GiveBackUserSettings(const QString& kept, const QString& ours, const UserBackground& background) override;

private:
    // The picture key's value and "picture-options"; false when unreadable.
    bool ReadPicture(std::string* value, QString* option) const;
    QString PathFromValue(const std::string& value) const;
    // GNOME's dark style is on ("color-scheme" 'prefer-dark') and the
    // schema has a picture for it: the desktop shows "picture-uri-dark".
    bool DarkStyleShown() const;
    // The picture key the desktop shows, and the other style's (empty where
    // the schema has one style only).
    std::string ShownKey() const;
    std::string OtherKey() const;
    // One text key; false (with ErrorString) when it cannot be read.
    bool ReadKey(const std::string& key, std::string* value) const;

    std::string m_schema;
    std::string m_schemaDir;
    std::string m_pictureKey;
    bool m_pictureIsUri = true;
    // What this object last installed, to recognise it in IsOurWallpaper.
    std::string m_lastValue;
    QString m_lastPath;
};
