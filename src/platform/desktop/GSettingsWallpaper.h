#pragma once
// Wallpaper through the desktop's GSettings schema: GNOME (and Unity)
// "org.gnome.desktop.background", Cinnamon "org.cinnamon.desktop.background"
// (both with a file:// URI in "picture-uri", and "picture-uri-dark" set too
// where the schema has it) and MATE "org.mate.background" (a plain path in
// "picture-filename"). The desktop itself draws the picture.
#include "platform/desktop/WallpaperBackend.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include <utility>
#include <vector>

namespace gsettingsglue {
class KeyWatch;
struct Status;
}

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
    // Our bitmap `path` goes up under a numbered name of its own beside it
    // (see IsOwnBitmap), a new one whenever its content differs from the one
    // shown; the names no longer shown are removed. No desktop then has a
    // picture it shows or still loads rewritten under it: Cinnamon's and
    // MATE's watch the shown file and load it again as it is written, and
    // GNOME Shell keeps the pixels of every picture file it has shown and
    // forgets them only when the file changes while a background shows it:
    // our bitmap rewritten while the user's picture showed (a start after an
    // exit in the same session) would come back with the last run's pixels.
    bool SetWallpapers(const QString& path, const QList<OwnBackground>& own, WallpaperStyle style,
                       bool span) override;
    TColor DesktopColor() const override;
    bool SetDesktopColor(TColor color) override;
    bool IsOurWallpaper(const QString& path) const override;
    // With two monitors or more and the picture spanned over them ("spanned"):
    // the picture filling the rectangle around them all.
    QImage WholeDesktopPicture() const override;
    // GNOME keeps a picture for each style and one "picture-options" for
    // both. Both keys show our picture while the calendar is up; the user's
    // own pictures and options are kept ("picture-uri", "picture-uri-dark",
    // "picture-options" as the user had them) and given back. While our
    // bitmap shows without the calendar (after the exit), the style not shown
    // gets a bitmap of its own beside ours ("MorvantaDark-<n>.bmp" or
    // "MorvantaLight-<n>.bmp"): the user's picture laid out as the user's options
    // lay it, so that it shows right under our options; numbered as ours
    // is, for the same reason. All these bitmaps count as ours.
    // Every schema's picture and options are kept so: where the background
    // is the whole desktop kept as a picture of ours (a picture spanned over
    // the monitors), the user's own picture and options go back in its place
    // at the exit and "/uninstall" (GiveBackInsteadOfBackground), and the
    // kept picture is never named in the settings once the program is gone.
    QString KeepUserSettings(const QString& kept, const QString& ours) const override;
    bool GiveBackUserSettings(const QString& kept, const QString& ours, const UserBackground& background) override;
    bool GiveBackInsteadOfBackground(const QString& kept, const QString& ours,
                                     const UserBackground& background) override;
    // "picture-uri-dark" while GNOME's dark style shows it, else "picture-uri".
    QString ShownPictureSetting() const override;
    // Watches GNOME's "color-scheme"; nothing where the schema has one style.
    void WatchShownPicture(std::function<void()> switched) override;
    // Watches the picture keys, "picture-options" and the colour: a value
    // other than the one last seen or written is someone else's.
    void WatchUserSettings(std::function<void()> changed) override;
    std::optional<UserBackground> ShownUserPicture(const QString& kept, const QString& background) const override;
    void RemoveUnshownOwnFiles(const QString& ours) const override;
    ~GSettingsWallpaperBackend() override;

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
    // The keys a change of the user's picture, style or colour sets.
    std::vector<std::string> UserKeys() const;
    // Each of those keys as it is now, kept as last seen (but those the
    // user changed and the program has not followed yet).
    void SeeUserKeys() const;
    // A key holds another value than the one last seen or written: the
    // user's, made while the program drew. Calls the watcher.
    void UserChanged() const;
    // Writes the values that differ from the keys' own, and nothing where
    // one of those keys holds another value than the one last seen or
    // written (the user's new choice, never written over): GNOME Shell reloads
    // its background at every write, also of the same value, and a reload
    // that starts just as our bitmap is rewritten can take the file's old
    // pixels and miss the change (it then watches the file only once it has
    // looked at it). A rewritten bitmap under an unchanged key is left to the
    // shell's watch of the file.
    gsettingsglue::Status SetChanged(std::vector<std::pair<std::string, std::string>> values) const;
    // A picture key's value names our bitmap `ours` or one of the bitmaps
    // of a style beside it, under any of their names.
    bool IsOurs(const std::string& value, const QString& ours) const;
    // The user's own picture `user` (a key's value) as the bitmap of `key`'s
    // style beside `ours`, laid out by the user's `userOption` for the
    // options now in force; the bitmap's value, or the user's own when the
    // picture cannot be read.
    std::string StyleBitmap(const std::string& key, const std::string& user, const QString& userOption,
                            const QString& ours) const;

    // GiveBackUserSettings but for the removal of what no key shows.
    bool GiveBackStyles(const QString& kept, const QString& ours, const UserBackground& background);

    std::string m_schema;
    std::string m_schemaDir;
    std::string m_pictureKey;
    bool m_pictureIsUri = true;
    // What this object last installed, to recognise it in IsOurWallpaper.
    std::string m_lastValue;
    QString m_lastPath;
    std::unique_ptr<gsettingsglue::KeyWatch> m_styleWatch;
    // Each of UserKeys() as last seen for the user's settings or written.
    mutable std::map<std::string, std::string> m_seen;
    // The user's value last told of each key.
    std::map<std::string, std::string> m_told;
    // Keys the user has changed and the program has not followed yet (it
    // follows by reading the desktop's picture, CurrentWallpaper): a look
    // before a drawing does not take them for seen.
    mutable std::set<std::string> m_unfollowed;
    std::function<void()> m_userChanged;
    std::vector<std::unique_ptr<gsettingsglue::KeyWatch>> m_userWatches;
};

// The names our bitmap `ours` ("<folder>/Morvanta.bmp") goes up under on
// GNOME: "Morvanta-<n>.bmp" beside it, and "MorvantaDark-<n>.bmp" or
// "MorvantaLight-<n>.bmp" for the bitmap of a style; <n> is a time stamp that
// grows with each new name, so that no name comes back in a later run.
// `path` is in ours' folder and named as ours, as one of ours' numbered names
// or (with `styles`) as one of a style's bitmaps (numbered, or unnumbered as
// earlier versions named them).
bool IsOwnBitmap(const QString& path, const QString& ours, bool styles);
// `fileName` (no folder) is ours' own name or one of its numbered names.
bool IsComposedBitmapName(const QString& fileName, const QString& ours);
// `path` is a bitmap of the style of picture key `key` beside ours.
bool IsStyleBitmap(const QString& path, const QString& ours, const std::string& key);
// A new numbered name beside ours, of ours' bitmap itself (empty `style`) or
// of a style's ("Dark", "Light"); no file has it yet.
QString NewBitmapPath(const QString& ours, const QString& style);
