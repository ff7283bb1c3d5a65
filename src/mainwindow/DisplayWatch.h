#pragma once
// Display changes under the running program: monitors added, removed, moved
// or resized, another primary monitor, a wallpaper or desktop colour set by
// someone else. Each is answered by rebuilding the calendar's wallpaper and
// the options preview. What the desktop showed right after our own last
// build is kept as a snapshot and the current state is compared with it, not
// with what we asked for: a desktop may report our own wallpaper back in its
// own terms (GNOME reads a spanned picture back as stretched), and comparing
// with the request would rebuild again and again. Main thread only.
#include "platform/core/TColor.h"
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperBackend.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

struct TDisplaySnapshot
{
    QList<MonitorInfo> Monitors; // in the system's order
    bool WallpaperIsOurs = true;
    WallpaperStyle Style = WallpaperStyle::Stretch;
    TColor DesktopColor = clNone;
    // Which of the user's pictures the desktop shows (GNOME's light or dark
    // style's); empty where it has one.
    QString ShownPicture;
    // The user's own settings behind our picture (Xfce's backdrops), as
    // WallpaperBackend::UserSettingsNow marks them.
    WallpaperBackend::UserSettingsMarks UserSettings;
};

struct TDisplayDecision
{
    bool MonitorCountChanged = false;
    bool MonitorsChanged = false; // count, size, position or primary
    bool Rebuild = false;
    // The user changed the settings the background was adopted from.
    bool UserBackgroundChanged = false;
    bool operator==(const TDisplayDecision&) const = default;
};

// recorded: the desktop as read right after our last build; current: as it
// is now; backgroundColor: the chosen desktop colour of the saved options.
TDisplayDecision DisplayRebuildDecision(const TDisplaySnapshot& recorded, const TDisplaySnapshot& current,
                                        TColor backgroundColor);

class TDisplayWatch : public QObject
{
    Q_OBJECT
public:
    explicit TDisplayWatch(QObject* parent = nullptr);

    // Takes the snapshot of the desktop as it is now (after a build of ours)
    // and starts listening to screen changes.
    void Start();
    bool Started() const { return m_started; }

    // Examines the desktop and rebuilds when the decision says so; nothing
    // while a wallpaper build runs (that is our own change). Returns whether
    // it rebuilt.
    bool DisplaySettingsChanged();

    // How the desktop is read and the wallpaper rebuilt; tests replace them.
    std::function<TDisplaySnapshot()> ReadDesktop;
    std::function<bool()> WallpaperBuilding;
    std::function<TColor()> BackgroundColor;
    std::function<void(const TDisplayDecision&)> Rebuild;
    // Asks the desktop to call back when it may have switched to another of
    // the user's pictures.
    std::function<void(std::function<void()>)> WatchShownPicture;
    // Asks the desktop to call back when someone else changed a setting of
    // the user's behind ours.
    std::function<void(std::function<void()>)> WatchUserSettings;

    const TDisplaySnapshot& Recorded() const { return m_recorded; }
    int RebuildCount() const { return m_rebuilds; }

private:
    void ScreensChanged();
    void UserSettingsChanged();

    TDisplaySnapshot m_recorded;
    QTimer m_settle; // screen signals come in bursts: one examination after them
    bool m_started = false;
    // The desktop told of a change of the user's since the last look.
    bool m_userChanged = false;
    int m_rebuilds = 0;
};

// The program's own wiring: the desktop read through the wallpaper backend,
// and the rebuild of the wallpaper and the options preview.
TDisplaySnapshot ReadDesktopSnapshot();
void RebuildWallpaperAfterDisplayChange(const TDisplayDecision& decision);
