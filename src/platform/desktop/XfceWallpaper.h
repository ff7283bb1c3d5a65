#pragma once
// Wallpaper through Xfce's settings store, xfconf, on the session bus. Its
// "xfce4-desktop" channel keeps one backdrop per monitor and workspace, the
// properties under "/backdrop/screen0/monitor<name>/workspace<n>/": the
// picture's path "last-image", its "image-style", and the colour
// ("color-style" and "rgba1"). xfdesktop paints the desktop from them and
// follows every change at once. The calendar shows on whichever workspace the
// user looks at: a workspace whose own backdrop differs from the background
// the program adopted gets a bitmap of its own ("Morvanta-workspace1.bmp"
// beside ours), every other one ours. Each bitmap goes up under a numbered
// name of its own ("Morvanta-<n>.bmp"), new whenever its pixels change, so
// that xfdesktop never has a file it shows or still loads rewritten. We read
// the one shown: the primary monitor's current workspace. Each backdrop's
// own picture, style and colour are kept before ours goes up, with what we
// put there: a setting the user changes while ours is up is told from ours
// and stays the user's. All go back at exit and "/uninstall", at once where
// the background is still the one adopted. What a run put up is kept with
// the user's settings, so that after a run that was killed each setting that
// still holds it is told from one the user changed while the program was
// down. Each setting is read again just before it is written, and xfconf's
// change signal tells every change someone else makes: a value the user set
// while the program wrote is the user's new choice, never written over
// unseen.
#include "platform/desktop/WallpaperBackend.h"

#include <QDBusVariant>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

inline constexpr const char* XfceDesktopChannel = "xfce4-desktop";

// "image-style" for a style: centred 1, tiled 2, stretched 3, scaled (fit) 4,
// zoomed (fill) 5; any style spanned over all monitors is 6 ("spanning
// screens"). 0 shows no picture.
int XfceImageStyle(WallpaperStyle style, bool span);
// The other way; 6 (spanned) and anything unknown give Stretch.
WallpaperStyle StyleForXfceImageStyle(int imageStyle);

// The backdrops among a channel's properties (path to value): each folder
// "/backdrop/screen<s>/monitor<name>/workspace<n>/" holding a picture or a
// style, sorted.
QStringList XfceBackdrops(const QVariantMap& properties);
// The backdrop shown on `monitor` (its name as the X server names the output;
// an unknown one stands for the first backdrop's monitor) at `workspace`
// (from 0): that one, else the monitor's lowest workspace; empty when there
// is none.
QString ShownXfceBackdrop(const QStringList& backdrops, const QString& monitor, int workspace);

// The bitmap of a workspace (from 0) with a background of its own, beside our
// file `ours`.
QString XfceWorkspaceWallpaper(const QString& ours, int workspace);

// Receives xfconf's signals of the desktop's channel for its backend.
class XfconfChannelSignals : public QObject
{
    Q_OBJECT
public:
    explicit XfconfChannelSignals(std::function<void(const QString& property, const QVariant& value)> changed);

public slots:
    void PropertyChanged(const QString& channel, const QString& property, const QDBusVariant& value);
    void PropertyRemoved(const QString& channel, const QString& property);

private:
    std::function<void(const QString&, const QVariant&)> m_changed;
};

class XfceWallpaperBackend : public WallpaperBackend
{
public:
    XfceWallpaperBackend();
    ~XfceWallpaperBackend() override;

    // Runs just before a setting is written, after it was read one last
    // time: tests make their change there, as a user's that comes while the
    // program writes.
    std::function<void(const QString& property)> BeforeWrite;

    QString Name() const override;
    // Empty also when the shown backdrop has no picture (image-style 0).
    QString CurrentWallpaper() const override;
    WallpaperStyle CurrentStyle() const override;
    // Every backdrop alike: the picture and style, and the shown backdrop's
    // colour (style, "rgba1", "rgba2"). False when xfconf does not answer or
    // the channel has no backdrop yet (xfdesktop writes them when it starts).
    bool SetWallpaper(const QString& path, WallpaperStyle style, bool span = false) override;
    // Each workspace of `own` (by its part, "workspace<n>") its own file, on
    // every monitor; the others `path`.
    bool SetWallpapers(const QString& path, const QList<OwnBackground>& own, WallpaperStyle style, bool span) override;
    // "rgba1" of the shown backdrop (the older "color1" when that is all
    // there is); black when neither is set.
    TColor DesktopColor() const override;
    // A solid colour on every backdrop.
    bool SetDesktopColor(TColor color) override;
    // "color-style" 1 (horizontal) or 2 (vertical) of the shown backdrop,
    // from "rgba1" to "rgba2".
    std::optional<DesktopGradient> ShownGradient() const override;
    // Also a workspace's own bitmap beside `path`.
    bool IsOurWallpaper(const QString& path) const override;
    // With two monitors or more whose backdrops at the current workspace
    // differ (picture, style or colour), or whose primary one spans its
    // picture over all: each monitor's backdrop laid out as xfdesktop lays
    // it out (colour gradients drawn flat).
    QImage WholeDesktopPicture() const override;
    // Each backdrop's "last-image", "image-style", "color-style", "rgba1" and "rgba2"
    // (a setting xfdesktop never stored is kept as missing and given back as
    // missing), and which backdrop was shown, whose picture the program
    // adopts as its background.
    QString KeepUserSettings(const QString& kept, const QString& ours) const override;
    // Each setting that still holds what we put there gets its kept value
    // back; one the user has changed since stays. Then removes our bitmaps
    // that no backdrop shows any more.
    bool GiveBackUserSettings(const QString& kept, const QString& ours, const UserBackground& background) override;
    // While the background is still the adopted one: every backdrop its
    // own settings back, at once.
    bool GiveBackInsteadOfBackground(const QString& kept, const QString& ours, const UserBackground& background) override;
    // Every backdrop's settings as the user has them now, and those of the
    // adopted backdrop's workspace on every monitor.
    UserSettingsMarks UserSettingsNow(const QString& kept, const QString& ours) const override;
    UserSettingsMarks UserSettingsIn(const QString& kept) const override;
    // The adopted workspace as the kept settings show it: the whole desktop
    // where its monitors differ (or its picture spans them).
    std::optional<UserDesktopBackground> UserBackgroundNow(const QString& kept) const override;
    // Our bitmaps (numbered, and the workspaces') that no backdrop shows.
    void RemoveUnshownOwnFiles(const QString& ours) const override;
    // Each change of a backdrop's setting that is not one of this object's
    // writes.
    void WatchUserSettings(std::function<void()> changed) override;
    void RecordOwnSettingsWith(std::function<void()> record) override { m_record = std::move(record); }
    // The workspaces other than the adopted one whose kept backdrops differ
    // from it, or all of them once the background is no longer the one
    // adopted; none in the single workspace mode, where only one shows.
    QList<OwnBackground> OwnBackgrounds(const QString& kept, const QString& ours,
                                        const UserBackground& background) const override;

private:
    // The channel's backdrop properties and the backdrops they hold; false
    // (with ErrorString) when xfconf does not answer.
    bool ReadBackdrops(QVariantMap* properties, QStringList* backdrops) const;
    // The shown backdrop's picture and style; false when unreadable.
    bool ReadShown(QString* picture, int* imageStyle) const;
    // The workspace whose backdrops xfdesktop shows.
    static int ShownWorkspace(const QVariantMap& properties);
    // The backdrop the user sees on `monitor` (null: the primary one) at the
    // current workspace, or the one workspace xfdesktop shows everywhere in
    // its single mode.
    QString ShownBackdrop(const QVariantMap& properties, const QStringList& backdrops,
                          const QString& monitor = QString()) const;
    // Every backdrop shows `path`, or its workspace's file of
    // `workspaceFiles`; with `numbered` each of those files under a
    // numbered name of its own beside it.
    bool Put(const QString& path, const QHash<QString, QString>& workspaceFiles, WallpaperStyle style, bool span,
             bool numbered);
    // A backdrop's setting `name` to `value` (invalid: reset).
    struct Change
    {
        QString backdrop;
        QString name;
        QVariant value;
    };
    // The `changes` that differ from `properties` (which then follows
    // them), in an order and at a pace xfdesktop takes: a backdrop it is
    // drawing is changed again only once it has drawn it, and it is left
    // with nothing more to draw. With `remember` each is remembered as ours.
    bool Apply(QVariantMap& properties, const QStringList& backdrops, QList<Change> changes, bool remember);
    // RemoveUnshownOwnFiles; with `numberedOnly` only the numbered names.
    void RemoveUnshownFiles(const QString& ours, bool numberedOnly) const;
    bool SetProperty(const QString& property, const QVariant& value) const;
    bool ResetProperty(const QString& property) const;
    // What we put on a backdrop: this object's, else an earlier run's kept
    // in `record` (a run that was killed left it up, wholly or in part),
    // unless this object has given the backdrop back since.
    QVariantMap PutOn(const QString& backdrop, const QJsonObject& record) const;
    // The user's value of a setting whose `live` value is what we put
    // there: one the user set and a write of ours then covered (xfconf told
    // it), else none.
    std::optional<QVariant> CoveredUserValue(const QString& property) const;
    // A change xfconf tells of: one of our own writes coming back, or
    // someone else's, which is the user's.
    void Changed(const QString& property, const QVariant& value);
    // Reads one setting as xfconf holds it now (invalid when not set);
    // false when xfconf does not answer.
    bool ReadProperty(const QString& property, QVariant* value) const;
    // The setting's `live` value is what we put there (unknown settings go
    // with whether our picture is up).
    static bool OursAt(const QVariantMap& put, const QString& name, const QVariant& live, bool oursShown);
    // The background is still the one adopted from the kept shown backdrop.
    static bool BackgroundIsAdopted(const QJsonObject& record, const UserBackground& background);

    // Each backdrop's settings as this object last put them.
    QHash<QString, QVariantMap> m_put;
    // Backdrops this object gave back and has not put anything on since.
    QSet<QString> m_givenBack;
    // Each setting (its full name) as this object last read it for the
    // user's settings or wrote it: a value found otherwise just before a
    // write is the user's new choice.
    mutable QHash<QString, QVariant> m_seen;
    // The values of our own writes whose signals have not come back yet.
    QHash<QString, QVariantList> m_echoes;
    // The last value someone else set on each setting, as xfconf told it.
    QHash<QString, QVariant> m_userValues;
    std::function<void()> m_userChanged;
    std::function<void()> m_record;
    std::unique_ptr<XfconfChannelSignals> m_signals;
};
