#pragma once
// The desktop wallpaper and background colour, as the calendar reads and sets
// them: the current wallpaper file and its style, a new file with a style
// applied at once, and the desktop colour. Backends stand behind one
// interface: the desktop's GSettings schema (GNOME, Unity, Cinnamon, MATE),
// Xfce's settings store (xfconf), KDE Plasma's desktop shell, and the X11 root
// window pixmap for every other X11 desktop. Main thread only.
#include "platform/core/TColor.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Numbered as the Windows shell numbers its wallpaper styles, because the
// settings and the calendar code store and compare these numbers:
// WPSTYLE_CENTER 0, WPSTYLE_TILE 1, WPSTYLE_STRETCH 2, WPSTYLE_KEEPASPECT 3
// (fit: whole picture, aspect kept, bars in the desktop colour) and
// WPSTYLE_CROPTOFIT 4 (fill: covers the monitor, aspect kept, cropped).
enum class WallpaperStyle : int { Center = 0, Tile = 1, Stretch = 2, Fit = 3, Fill = 4 };

// A colour gradient a desktop draws behind its picture: from `from` to `to`,
// left to right, or top to bottom when `vertical`.
struct DesktopGradient
{
    TColor from = clBlack;
    TColor to = clBlack;
    bool vertical = false;
};

class WallpaperBackend
{
public:
    virtual ~WallpaperBackend() = default;

    // For diagnostics, e.g. "GSettings org.gnome.desktop.background".
    virtual QString Name() const = 0;

    // The current wallpaper file; empty when there is none, and also when it
    // cannot be known (a root pixmap another program set, a URI that is not a
    // local file), so callers treat it as the user's own.
    virtual QString CurrentWallpaper() const = 0;
    // The current style; Stretch when unknown (also for a picture spanned over
    // all monitors, which is stretched across the whole desktop).
    virtual WallpaperStyle CurrentStyle() const = 0;

    // Makes `path` the wallpaper with `style`, applied at once. An empty path
    // removes the picture so that the desktop colour shows. With `span` the
    // picture covers the whole desktop (all monitors) instead of each monitor.
    // A relative path is made absolute. False with ErrorString() when the file
    // is missing or unreadable or the desktop refused; the wallpaper is then
    // left as it was.
    [[nodiscard]] virtual bool SetWallpaper(const QString& path, WallpaperStyle style, bool span = false) = 0;

    // The desktop background colour as an explicit $00BBGGRR colour.
    virtual TColor DesktopColor() const = 0;
    // Sets it (a system colour is resolved first), applied at once. When the
    // wallpaper and the colour both change, set the colour first: on X11 each
    // call recomposes the wallpaper we installed.
    [[nodiscard]] virtual bool SetDesktopColor(TColor color) = 0;

    // True when the current wallpaper is the file `path` that we installed:
    // the two name the same file (SameWallpaperFile), or the desktop still
    // holds exactly what this backend object last set for that path (so a
    // rebuild that rewrites the file does not look like a foreign wallpaper).
    // On X11 the root pixmap must also still be the one we created.
    virtual bool IsOurWallpaper(const QString& path) const = 0;

    // The whole desktop as the user's own settings show it where no one
    // picture in one style says it: a root pixmap another program set
    // without a file we can name, monitors that each show a picture of their
    // own, or one picture spanned over them all. As large as the X screen and
    // in its coordinates, so that it can be kept as a picture, cut per
    // monitor under the calendar and put back spanned. Null when the
    // wallpaper is ours, or one picture (or none) in one style shows on every
    // monitor.
    virtual QImage WholeDesktopPicture() const { return {}; }

    // The gradient the desktop draws behind the shown picture; none for a
    // plain colour, and where the desktop draws no gradients.
    virtual std::optional<DesktopGradient> ShownGradient() const { return std::nullopt; }

    // The user's own desktop settings that putting our picture up overwrites
    // and that the one background the program adopts does not hold (GNOME's
    // picture for the dark style; Xfce's other workspaces and a backdrop's
    // colour gradient), as a text the program keeps in its settings. `kept`
    // is what was kept before: a setting that now shows our file `ours` (a
    // run that was killed left it up) keeps its kept value, every other one
    // is read anew. Empty when the desktop has nothing beyond the picture.
    virtual QString KeepUserSettings(const QString& kept, const QString& ours) const
    {
        Q_UNUSED(kept)
        Q_UNUSED(ours)
        return {};
    }
    // What the program has just put up as the user's background (at exit
    // "Morvanta.bmp" without the calendar, at "/uninstall" the picture itself).
    struct UserBackground
    {
        QString picture; // the background picture chosen in the options; empty for none
        WallpaperStyle style = WallpaperStyle::Stretch;
        TColor color = clNone;
        // The picture is the kept whole desktop (WholeDesktopPicture), still
        // stretched over it: every monitor's own settings stand behind it.
        bool wholeDesktop = false;
    };
    // A part of the desktop that shows a background of its own beside the one
    // the program adopted (Xfce: each other workspace), as the kept settings
    // (KeepUserSettings) hold it: the calendar goes over it there too.
    struct OwnBackground
    {
        QString part;    // the backend's name for the part
        QString file;    // where the part's bitmap goes: beside ours, named as ours
        QString picture; // empty for the colour alone
        WallpaperStyle style = WallpaperStyle::Stretch;
        TColor color = clBlack;
        std::optional<DesktopGradient> gradient;
        // Its monitors each show a picture of their own (or one spanned over
        // all): the whole desktop as WholeDesktopPicture lays it out, in
        // place of the picture.
        QImage whole;
    };
    // The parts whose own background differs from the one `background`
    // shows now; every other part shows our file `ours`. Empty where the
    // desktop shows one background everywhere.
    virtual QList<OwnBackground> OwnBackgrounds(const QString& kept, const QString& ours,
                                                const UserBackground& background) const
    {
        Q_UNUSED(kept)
        Q_UNUSED(ours)
        Q_UNUSED(background)
        return {};
    }
    // SetWallpaper with the program's own composed bitmap `path`, each part
    // of `own` showing its own file. A backend may show `path` under another
    // name of its own beside it (GNOME); IsOurWallpaper(path) knows it.
    [[nodiscard]] virtual bool SetWallpapers(const QString& path, const QList<OwnBackground>& own,
                                             WallpaperStyle style, bool span)
    {
        Q_UNUSED(own)
        return SetWallpaper(path, style, span);
    }
    // SetWallpapers with the pixels of `path` at hand: `picture` is what the
    // caller has just written there (a 24-bit BMP keeps its colours only). A
    // backend that paints the screen itself (the X11 root pixmap) takes the
    // pixels from `picture` instead of reading the file back; the file stays
    // what the desktop is told of. A desktop that loads the file itself is
    // given the path as SetWallpapers gives it.
    [[nodiscard]] virtual bool SetWallpapersFromPicture(const QString& path, const QImage& picture,
                                                        const QList<OwnBackground>& own, WallpaperStyle style,
                                                        bool span)
    {
        Q_UNUSED(picture)
        return SetWallpapers(path, own, style, span);
    }

    // Gives the kept settings back where the desktop still shows what we put
    // there (`ours`, or the background's picture): a setting the user has
    // changed since stays as it is. A kept picture that was the background is
    // given back itself only while the background is still that picture in
    // that style and colour, so a background changed in the options stays.
    virtual bool GiveBackUserSettings(const QString& kept, const QString& ours, const UserBackground& background)
    {
        Q_UNUSED(kept)
        Q_UNUSED(ours)
        Q_UNUSED(background)
        return true;
    }

    // At exit and "/uninstall", where the background is still the one
    // adopted from the desktop: gives every part of the desktop the user's
    // own settings back (as GiveBackUserSettings) without putting our
    // picture up first, so that the desktop changes once and never loads a
    // picture we are about to take down. False, with nothing changed, where
    // the backend cannot or the background is another; our picture then
    // goes up and GiveBackUserSettings follows.
    virtual bool GiveBackInsteadOfBackground(const QString& kept, const QString& ours,
                                             const UserBackground& background)
    {
        Q_UNUSED(kept)
        Q_UNUSED(ours)
        Q_UNUSED(background)
        return false;
    }

    // The user's own settings as they stand now behind our picture (kept
    // where ours covers them, read where the user has changed them since),
    // as texts that change whenever they change: `background` those of the
    // part the program adopted its background from, `all` every part's.
    // Empty where a desktop keeps nothing beyond the one picture.
    struct UserSettingsMarks
    {
        QString background;
        QString all;
        bool operator==(const UserSettingsMarks&) const = default;
    };
    virtual UserSettingsMarks UserSettingsNow(const QString& kept, const QString& ours) const
    {
        Q_UNUSED(kept)
        Q_UNUSED(ours)
        return {};
    }
    // The same marks of the settings as `kept` holds them, without looking
    // at the desktop.
    virtual UserSettingsMarks UserSettingsIn(const QString& kept) const
    {
        Q_UNUSED(kept)
        return {};
    }
    // The background the user's own settings of that part show now, as
    // `kept` (KeepUserSettings) holds them: its picture, style and colour,
    // and where its monitors differ `whole`, laid out as
    // WholeDesktopPicture lays them out. None where nothing is kept.
    struct UserDesktopBackground
    {
        UserBackground background;
        QImage whole;
    };
    virtual std::optional<UserDesktopBackground> UserBackgroundNow(const QString& kept) const
    {
        Q_UNUSED(kept)
        return std::nullopt;
    }

    // Removes the files beside our file `ours` that the backend made for
    // the desktop and that it shows no more. Nothing where there are none.
    virtual void RemoveUnshownOwnFiles(const QString& ours) const { Q_UNUSED(ours) }

    // Where the desktop keeps one picture of the user's for each of its
    // looks (GNOME's light and dark styles): the setting whose picture it
    // shows now; empty where one picture shows always.
    virtual QString ShownPictureSetting() const { return {}; }
    // Calls `switched` from the event loop whenever the desktop may have
    // switched to another of those pictures (replacing an earlier callback;
    // an empty one stops). Nothing where the desktop has one.
    virtual void WatchShownPicture(std::function<void()> switched) { Q_UNUSED(switched) }
    // Calls `changed` from the event loop whenever someone else than this
    // object changes a desktop setting it keeps for the user (a picture, a
    // style, a colour), also one it had just read to write over and left
    // as the user set it (replacing an earlier callback; an empty one
    // stops). Nothing where the desktop tells no changes.
    virtual void WatchUserSettings(std::function<void()> changed) { Q_UNUSED(changed) }
    // Calls `record` once the settings of ours about to be written are known
    // and before the first of them is written, KeepUserSettings then holding
    // them: a run killed while they go up leaves them recorded (replacing an
    // earlier callback; an empty one stops). Nothing where the backend keeps
    // no record of what it wrote.
    virtual void RecordOwnSettingsWith(std::function<void()> record) { Q_UNUSED(record) }
    // The user's own picture, in the user's style, of the look the desktop
    // shows now, where `background` is the user's own picture of a look not
    // shown (as KeepUserSettings kept them in `kept`): the calendar follows
    // the look. Empty otherwise, also for a picture the user chose for the
    // calendar, which shows in every look.
    virtual std::optional<UserBackground> ShownUserPicture(const QString& kept, const QString& background) const
    {
        Q_UNUSED(kept)
        Q_UNUSED(background)
        return std::nullopt;
    }

    // English text of the last failure; empty after a success.
    QString ErrorString() const { return m_error; }

protected:
    bool Fail(const QString& message) const
    {
        m_error = message;
        return false;
    }
    void ClearError() const { m_error.clear(); }

private:
    mutable QString m_error;
};

// Two paths name the same file: equal canonical paths when both exist (links
// and "." / ".." resolved), else equal cleaned absolute paths. Letter case
// counts. Empty paths never match.
bool SameWallpaperFile(const QString& a, const QString& b);
// Two files hold the same bytes; false when either cannot be read.
bool SameFileBytes(const QString& a, const QString& b);

// Which backend serves a desktop.
enum class WallpaperBackendKind { X11RootPixmap, GSettingsGnome, GSettingsCinnamon, GSettingsMate, Xfce, KdePlasma };

// The GSettings schema of a kind ("org.gnome.desktop.background",
// "org.cinnamon.desktop.background", "org.mate.background"); empty for the
// others.
QString WallpaperSchemaId(WallpaperBackendKind kind);

// The session bus names of the programs that paint Xfce's and KDE Plasma's
// desktops: their backends reach the picture only while these run.
inline constexpr const char* XfceDesktopBusName = "org.xfce.xfdesktop";
inline constexpr const char* PlasmaShellBusName = "org.kde.plasmashell";

// What the running session tells of its desktop.
struct DesktopSession
{
    QString currentDesktop; // XDG_CURRENT_DESKTOP
    std::function<bool(const QString& schemaId)> schemaInstalled;
    std::function<bool(const QString& busName)> busNameOwned; // on the session bus
    // A window that calls itself the desktop (_NET_WM_WINDOW_TYPE_DESKTOP) is
    // shown: the desktop paints its own background over the root window.
    bool desktopWindowShown = false;
};

struct WallpaperBackendChoice
{
    WallpaperBackendKind kind = WallpaperBackendKind::X11RootPixmap;
    // The desktop paints its own background and no backend reaches it: the
    // root window the calendar goes to is hidden under the desktop's window.
    bool desktopNotReached = false;
    // The session's desktop as XDG_CURRENT_DESKTOP names it (its names joined
    // by ":"), for telling the user; empty when unnamed.
    QString desktopName;
};

// The choice for a session: the ':'-separated names of XDG_CURRENT_DESKTOP
// are tried in order, without letter case and with an "X-" prefix ignored.
// GNOME and Unity use the GNOME schema, Cinnamon and MATE their own, each
// only when its schema is installed; XFCE uses xfconf and KDE the Plasma
// shell, each only while the program that paints that desktop owns its bus
// name. A name alone never decides, nor does a running program without its
// name. Otherwise the X11 root window, which does not reach a desktop that
// shows its own desktop window.
WallpaperBackendChoice ChooseWallpaperBackend(const DesktopSession& session);

// This session: XDG_CURRENT_DESKTOP, the installed schemas, the session bus
// and the X display Qt uses (no desktop window when Qt is not on X11).
DesktopSession CurrentDesktopSession();

// The backend for this session's choice. Never null; an X11 backend without
// a display fails every call, as do the others without their services.
std::unique_ptr<WallpaperBackend> CreateWallpaperBackend();
// A backend of the given kind; `schemaDir` (GSettings only) reads the schema
// from that folder of compiled schemas instead of the system's.
std::unique_ptr<WallpaperBackend> CreateWallpaperBackend(WallpaperBackendKind kind,
                                                         const QString& schemaDir = {});
