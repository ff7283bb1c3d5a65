#include "mainwindow/DisplayWatch.h"

#include "desktop/DesktopWallpaper.h"
#include "desktop/DesktopMonth.h"
#include "desktop/OptionsPreview.h"
#include "desktop/WallpaperChanger.h"
#include "desktop/WallpaperLayout.h"
#include "options/OptionSettings.h"
#include "options/OptionsForm.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <optional>

namespace {

// Screen signals arrive one per screen and property; one look after them.
constexpr int SettleMs = 250;

std::optional<MonitorInfo> findMonitor(const QList<MonitorInfo>& monitors, bool primary)
{
    for (const MonitorInfo& m : monitors)
        if (m.primary == primary) return m;
    return std::nullopt;
}

// The size that counts with one monitor (or more than two): the primary's.
QSize screenSize(const QList<MonitorInfo>& monitors)
{
    if (const auto primary = findMonitor(monitors, true)) return primary->geometry.size();
    return monitors.isEmpty() ? QSize() : monitors.first().geometry.size();
}

// With two monitors: the other monitor's corner relative to the primary's.
QPoint secondaryOffset(const QList<MonitorInfo>& monitors)
{
    const auto primary = findMonitor(monitors, true);
    const auto other = findMonitor(monitors, false);
    if (!primary || !other) return {};
    return other->geometry.topLeft() - primary->geometry.topLeft();
}

int primaryIndex(const QList<MonitorInfo>& monitors)
{
    for (int i = 0; i < monitors.size(); ++i)
        if (monitors[i].primary) return i;
    return -1;
}

bool monitorsDiffer(const QList<MonitorInfo>& recorded, const QList<MonitorInfo>& current)
{
    if (current.size() == 2) {
        const int p = primaryIndex(current);
        if (p != primaryIndex(recorded)) return true;
        if (p >= 0 && current[p].name != recorded[p].name) return true;
        for (int i = 0; i < 2; ++i)
            if (current[i].geometry.size() != recorded[i].geometry.size()) return true;
        return secondaryOffset(current) != secondaryOffset(recorded);
    }
    return screenSize(current) != screenSize(recorded);
}

} // namespace

TDisplayDecision DisplayRebuildDecision(const TDisplaySnapshot& recorded, const TDisplaySnapshot& current,
                                        TColor backgroundColor)
{
    TDisplayDecision d;
    d.MonitorCountChanged = current.Monitors.size() != recorded.Monitors.size();
    d.MonitorsChanged = d.MonitorCountChanged || monitorsDiffer(recorded.Monitors, current.Monitors);
    // Each rule looks for a change by someone else since our build: what the
    // desktop made of our own request is in the snapshot already, so a
    // request it could not carry out (or reports in other terms) is not
    // answered with the same request again.
    const bool foreignWallpaper = recorded.WallpaperIsOurs && !current.WallpaperIsOurs;
    const bool styleChanged = current.Style != recorded.Style;
    const bool colourChanged = current.DesktopColor != recorded.DesktopColor && current.DesktopColor != backgroundColor;
    const bool otherPictureShown = current.ShownPicture != recorded.ShownPicture;
    // A setting of the user's behind ours: the background it belongs to is
    // adopted again, one of another part shows under the calendar there.
    d.UserBackgroundChanged = current.UserSettings.background != recorded.UserSettings.background;
    const bool userSettingChanged = current.UserSettings.all != recorded.UserSettings.all;
    d.Rebuild = d.MonitorsChanged || foreignWallpaper || styleChanged || colourChanged || otherPictureShown ||
                d.UserBackgroundChanged || userSettingChanged;
    return d;
}

TDisplayWatch::TDisplayWatch(QObject* parent) : QObject(parent)
{
    ReadDesktop = &ReadDesktopSnapshot;
    WallpaperBuilding = [] { return WallpaperState().WallpaperBusy; };
    BackgroundColor = [] { return OptionsFrm ? OptionsFrm->Values.CalendarSettings.BackgroundColor : clNone; };
    Rebuild = &RebuildWallpaperAfterDisplayChange;
    WatchShownPicture = [](std::function<void()> switched) {
        DesktopWallpaperBackend().WatchShownPicture(std::move(switched));
    };
    WatchUserSettings = [](std::function<void()> changed) {
        DesktopWallpaperBackend().WatchUserSettings(std::move(changed));
    };
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { DisplaySettingsChanged(); });
}

void TDisplayWatch::Start()
{
    m_recorded = ReadDesktop();
    if (m_started) return;
    m_started = true;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &TDisplayWatch::ScreensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        ScreensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &TDisplayWatch::ScreensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &TDisplayWatch::ScreensChanged);
    // The desktop tells when it shows another of the user's pictures (the
    // house-keeping look catches it too, later, where it cannot tell).
    WatchShownPicture([self = QPointer<TDisplayWatch>(this)] {
        if (self) self->ScreensChanged();
    });
    // A change of the user's is looked at at once, not at the next look.
    WatchUserSettings([self = QPointer<TDisplayWatch>(this)] {
        if (self) self->UserSettingsChanged();
    });
}

void TDisplayWatch::ScreensChanged() { m_settle.start(); }

void TDisplayWatch::UserSettingsChanged()
{
    m_userChanged = true;
    m_settle.start();
}

bool TDisplayWatch::DisplaySettingsChanged()
{
    if (!m_started) return false;
    if (WallpaperBuilding()) {
        // Looked at once the build is over.
        if (m_userChanged) m_settle.start();
        return false;
    }
    m_userChanged = false;
    const TDisplaySnapshot current = ReadDesktop();
    const TDisplayDecision decision = DisplayRebuildDecision(m_recorded, current, BackgroundColor());
    if (!decision.Rebuild) return false;
    ++m_rebuilds;
    Rebuild(decision);
    // What the desktop shows now is our own doing; later looks compare with
    // it. A change of the user's that came while the rebuild wrote is not:
    // the next look compares the user's settings with those it followed.
    m_recorded = ReadDesktop();
    if (m_userChanged) {
        m_recorded.WallpaperIsOurs = true; // as the rebuild meant it
        m_recorded.UserSettings = current.UserSettings;
        m_settle.start();
    }
    return true;
}

TDisplaySnapshot ReadDesktopSnapshot()
{
    TDisplaySnapshot s;
    s.Monitors = DesktopMonitorsFromPrimary();
    WallpaperBackend& backend = DesktopWallpaperBackend();
    s.WallpaperIsOurs = ProgramWallpaperInstalled();
    s.Style = backend.CurrentStyle();
    s.DesktopColor = backend.DesktopColor();
    s.ShownPicture = backend.ShownPictureSetting();
    s.UserSettings = backend.UserSettingsNow(KeptDesktopSettings(), ProgramWallpaperPath());
    return s;
}

void RebuildWallpaperAfterDisplayChange(const TDisplayDecision& decision)
{
    if (!OptionsFrm) return;
    TOptionValues& v = OptionsFrm->Values;
    const bool wasUpdating = v.UpdatingControls;
    v.UpdatingControls = true;
    if (decision.MonitorCountChanged) {
        // The monitor choice is offered with exactly two monitors; otherwise
        // the calendar goes back to the primary one.
        const bool twoMonitors = DesktopMonitors().size() == 2;
        auto* primary = OptionsFrm->Control<QRadioButton>(QStringLiteral("cxRadioButton4"));
        auto* secondary = OptionsFrm->Control<QRadioButton>(QStringLiteral("cxRadioButton5"));
        if (!twoMonitors) {
            v.ShowOnPrimaryMonitor = true;
            v.CalendarSettings.ShowOnPrimaryMonitor = true;
            if (primary) primary->setChecked(true);
        }
        for (QRadioButton* choice : {primary, secondary})
            if (choice) choice->setEnabled(twoMonitors);
    }
    // The rebuild is no edit of the user's: unapplied edits stay marked, and
    // none are marked when there were none.
    const bool applyWasEnabled = OptionsFrm->ApplyEnabled();
    // A foreign wallpaper becomes the background picture, a foreign colour
    // the background colour; both are saved for every later build.
    // The user's own settings behind ours, where they changed, are read as
    // they now stand; else what the desktop shows.
    if (!decision.UserBackgroundChanged || !AdoptChangedUserBackground()) ReadCurrentWallpaperSettings();
    // Another of the user's pictures shown (GNOME's other style) is followed.
    FollowShownUserPicture();
    LayoutOptionsPreview(false);
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, true);
    RenderOptionsPreview(GetBackgroundPicturePath(true), OptionsPreview().ShownPage);
    if (IChangerOptionsView* view = ChangerOptionsView()) view->RenderOptionsPreview(GetBackgroundPicturePath(true));
    SaveDesktopBackgroundSettings(v);
    if (!applyWasEnabled && OptionsFrm->ApplyButton()) OptionsFrm->ApplyButton()->setEnabled(false);
    v.UpdatingControls = wasUpdating;
}
