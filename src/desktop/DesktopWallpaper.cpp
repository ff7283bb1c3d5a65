#include "desktop/DesktopWallpaper.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/RowTexts.h"
#include "app/settings/RegistryFunctions.h"
#include "options/OptionSettings.h"
#include "desktop/BackgroundPicture.h"
#include "desktop/MonthRenderer.h"
#include "desktop/UninstallWallpaper.h"
#include "desktop/DesktopMonth.h"
#include "desktop/OwnWallpapers.h"
#include "desktop/WallpaperLayout.h"
#include "options/OptionsForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/desktop/GSettingsWallpaper.h"
#include "platform/desktop/WallpaperCompose.h"
#include "platform/desktop/X11Wallpaper.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"
#include "platform/shell/MemoryTrim.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QSaveFile>
#include <QWidget>

namespace {

// Without an X display under Qt (the offscreen platform of tests and tools)
// there is no desktop of ours: nothing is read and nothing is changed, so a
// stray display or desktop session in the environment is never touched.
class NoDesktopWallpaper : public WallpaperBackend
{
public:
    QString Name() const override { return QStringLiteral("none"); }
    QString CurrentWallpaper() const override { return {}; }
    WallpaperStyle CurrentStyle() const override { return WallpaperStyle::Stretch; }
    bool SetWallpaper(const QString&, WallpaperStyle, bool) override { return Fail(NoDesktop()); }
    TColor DesktopColor() const override { return clBlack; }
    bool SetDesktopColor(TColor) override { return Fail(NoDesktop()); }
    bool IsOurWallpaper(const QString&) const override { return false; }

private:
    static QString NoDesktop() { return QStringLiteral("The program does not run on an X11 desktop."); }
};

struct BackendSlot
{
    std::unique_ptr<WallpaperBackend> backend;
    WallpaperBackendChoice choice;
};
BackendSlot& Slot()
{
    static BackendSlot slot;
    return slot;
}

const QString CalendarUpValue = QStringLiteral("WallpaperHasCalendar");
const QString NotReachedToldValue = QStringLiteral("DesktopNotReachedTold");
const QString KeptSettingsValue = QStringLiteral("KeptDesktopSettings");

// A value of the calendar options; empty when missing or unreadable.
QString ReadCalendarOption(const QString& name)
{
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(ProductSubKey(CalendarOptionsSubKey)) || !reg.ValueExists(name)) return {};
        return reg.ReadString(name);
    } catch (const ERegistryException&) {
        return {};
    }
}

// The mark that the calendar is up is a file of its own in the program
// folder, beside the wallpaper it speaks of: it is set at every start and
// cleared at every exit, and in the settings that rewrote the whole settings
// file twice a run, however large it is.
QString CalendarUpMarkPath() { return ProgramFolder::FilePath(CalendarUpValue); }

// An older run kept the mark in the calendar options.
bool CalendarUpInSettings()
{
    try {
        TRegistry reg;
        return reg.OpenKeyReadOnly(ProductSubKey(CalendarOptionsSubKey)) && reg.ValueExists(CalendarUpValue) &&
               reg.ReadBool(CalendarUpValue);
    } catch (const ERegistryException&) {
        return false;
    }
}

void RecordCalendarUp(bool up)
{
    const QString mark = CalendarUpMarkPath();
    if (up) {
        QFile file(mark);
        if (!QFileInfo::exists(mark) && !file.open(QIODevice::WriteOnly))
            qWarning("Cannot write %s: %s", qPrintable(mark), qPrintable(file.errorString()));
        return;
    }
    if (QFileInfo::exists(mark) && !QFile::remove(mark)) qWarning("Cannot remove %s", qPrintable(mark));
    // Cleared where an older run left it (only then is the file written).
    if (CalendarUpInSettings())
        RunSettingsSaver([] {
            TRegistry reg;
            OpenSettingsKey(reg, CalendarOptionsSubKey);
            reg.WriteBool(CalendarUpValue, false);
        });
}

// Before our picture goes up: what of the user's it overwrites, saved only
// when it changed.
QString KeepUserDesktopSettings(const WallpaperBackend& backend, const QString& ours)
{
    const QString before = KeptDesktopSettings();
    const QString kept = backend.KeepUserSettings(before, ours);
    if (kept != before)
        RunSettingsSaver([&kept] {
            TRegistry reg;
            OpenSettingsKey(reg, CalendarOptionsSubKey);
            reg.WriteString(KeptSettingsValue, kept);
        });
    return kept;
}

// The wallpaper file bears the name of our composed one, in any folder, or
// one of the numbered names a desktop shows it under.
bool NamedAsOurWallpaper(const QString& current)
{
    return !current.isEmpty() && IsComposedBitmapName(QFileInfo(current).fileName(), ProgramWallpaperPath());
}

// A file of the program folder's own: a bitmap of ours under any of the
// names the desktops show it under ("Morvanta-<n>.bmp", "MorvantaDark-<n>.bmp",
// "Morvanta-workspace1.bmp"), or a ".jpg" copy of an extension-less picture
// that older runs made there (Debian's "default" became "default.jpg").
bool ProgramFolderFile(const QString& current)
{
    const QFileInfo file(current);
    if (current.isEmpty() || !SameWallpaperFile(file.absolutePath(), ProgramFolder::Path())) return false;
    const QFileInfo ours(ProgramWallpaperPath());
    const bool bitmap = file.fileName().startsWith(ours.completeBaseName()) &&
                        file.suffix().compare(ours.suffix(), Qt::CaseInsensitive) == 0;
    return bitmap || file.suffix() == QLatin1String("jpg");
}

// Our composed wallpaper, also one that another program folder holds (the
// data folder moved, or MORVANTA_HOME changed), or another file of this
// folder's own: never the user's picture.
bool OurWallpaperUp(const QString& current)
{
    return ProgramWallpaperInstalled() || NamedAsOurWallpaper(current) || ProgramFolderFile(current);
}

// A composed wallpaper of another program folder: its file name is ours, but
// the backend does not know it as this folder's file.
bool AnotherFoldersWallpaperUp(const QString& current)
{
    return NamedAsOurWallpaper(current) && !ProgramWallpaperInstalled();
}

// The desktop colour to take for the background while another folder's
// wallpaper is up. X keeps no desktop colour: the X11 backend's is one a
// program folder recorded on the root window, here the other folder's
// background colour, not the desktop's; the desktop's own is then the colour
// X gives a root window without a wallpaper.
TColor DesktopColorUnderAnotherFolder(const WallpaperBackend& backend)
{
    return dynamic_cast<const X11WallpaperBackend*>(&backend) ? clBlack : backend.DesktopColor();
}

// A picture background needs a picture: without a path the colour shows.
void NoPictureWithoutPath(TOptionValues& v)
{
    if (v.BackgroundMode == bmPicture && v.BackgroundPicturePath.isEmpty()) v.ChooseBackgroundMode(0);
}

int PositionForStyle(WallpaperStyle style)
{
    switch (style) {
    case WallpaperStyle::Center: return ppCenter;
    case WallpaperStyle::Fit: return ppFitToScreen;
    case WallpaperStyle::Fill: return ppFillScreen;
    case WallpaperStyle::Tile: return ppTile;
    case WallpaperStyle::Stretch: break;
    }
    return ppStretch;
}

// The X11 backend tiles a spanned picture from the primary monitor's corner,
// as Windows tiles the wallpaper; the desktops behind GSettings lay a spanned
// picture over the virtual desktop from its own corner instead.
bool TilesFromPrimaryCorner(const WallpaperBackend& backend)
{
    return dynamic_cast<const X11WallpaperBackend*>(&backend) != nullptr;
}

// One installation: the desktop colour when it differs from the one last
// applied (its result is not checked), then the picture, whose pixels
// `picture` holds as they were written to `file`. False when the picture
// could not be installed.
bool ApplyWallpaper(WallpaperBackend& backend, const QString& file, const QImage& picture, bool twoMonitors,
                    TColor color, const QList<WallpaperBackend::OwnBackground>& own)
{
    if (WallpaperState().AppliedDesktopColor != color && !backend.SetDesktopColor(color))
        qWarning("Cannot set the desktop colour: %s", qPrintable(backend.ErrorString()));
    if (backend.SetWallpapersFromPicture(file, picture, own,
                                         twoMonitors ? WallpaperStyle::Tile : WallpaperStyle::Stretch, twoMonitors))
        return true;
    qWarning("Cannot install the wallpaper: %s", qPrintable(backend.ErrorString()));
    return false;
}

void TrimWhileMainWindowHidden()
{
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("TMainFrm")) {
            if (!window->isVisible()) TrimWorkingSet();
            return;
        }
}

} // namespace

void TWallpaperState::SetWallpaperStyle(WallpaperStyle style)
{
    WallpaperStyleTile = style == WallpaperStyle::Tile;
    WallpaperStyleCenter = style == WallpaperStyle::Center;
    WallpaperStyleFit = style == WallpaperStyle::Fit;
    WallpaperStyleFill = style == WallpaperStyle::Fill;
    WallpaperStyleStretch = !WallpaperStyleTile && !WallpaperStyleCenter && !WallpaperStyleFit && !WallpaperStyleFill;
}

WallpaperStyle TWallpaperState::CurrentWallpaperStyle() const
{
    if (WallpaperStyleTile) return WallpaperStyle::Tile;
    if (WallpaperStyleCenter) return WallpaperStyle::Center;
    if (WallpaperStyleFit) return WallpaperStyle::Fit;
    if (WallpaperStyleFill) return WallpaperStyle::Fill;
    return WallpaperStyle::Stretch;
}

TWallpaperState& WallpaperState()
{
    static TWallpaperState state;
    return state;
}

TWallpaperBusyGuard::TWallpaperBusyGuard() : m_previous(WallpaperState().WallpaperBusy)
{
    WallpaperState().WallpaperBusy = true;
}

TWallpaperBusyGuard::~TWallpaperBusyGuard() { WallpaperState().WallpaperBusy = m_previous; }

WallpaperBackend& DesktopWallpaperBackend()
{
    BackendSlot& slot = Slot();
    if (!slot.backend) {
        slot.choice = {};
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            slot.choice = ChooseWallpaperBackend(CurrentDesktopSession());
            slot.backend = CreateWallpaperBackend(slot.choice.kind);
        } else {
            slot.backend = std::make_unique<NoDesktopWallpaper>();
        }
    }
    return *slot.backend;
}

void SetDesktopWallpaperBackend(std::unique_ptr<WallpaperBackend> backend, const WallpaperBackendChoice& choice)
{
    const WallpaperBackendChoice kept = backend ? choice : WallpaperBackendChoice{};
    Slot() = {std::move(backend), kept};
}

WallpaperBackendChoice DesktopWallpaperChoice()
{
    DesktopWallpaperBackend();
    return Slot().choice;
}

void TellWhenDesktopNotReached()
{
    const WallpaperBackendChoice choice = DesktopWallpaperChoice();
    if (!choice.desktopNotReached) return;
    // An unnamed desktop is still an X11 one.
    const QString name = choice.desktopName.isEmpty() ? QStringLiteral("X11") : choice.desktopName;
    if (ReadCalendarOption(NotReachedToldValue) == name) return;
    RunSettingsSaver([&name] {
        TRegistry reg;
        OpenSettingsKey(reg, CalendarOptionsSubKey);
        reg.WriteString(NotReachedToldValue, name);
    });
    GuardedModal modal;
    ShowMessage(MessageText(TText::DesktopNotReached, name), ProductName, TMsgIcon::Warning, mbOK);
}

QString ProgramWallpaperPath() { return ProgramFolder::FilePath(QStringLiteral("Morvanta.bmp")); }

QString CalendarPicturePath() { return ProgramFolder::FilePath(QStringLiteral("Calendar.bmp")); }

QString KeptWallpaperPicturePath() { return ProgramFolder::FilePath(QStringLiteral("Wallpaper.bmp")); }

bool ProgramWallpaperInstalled() { return DesktopWallpaperBackend().IsOurWallpaper(ProgramWallpaperPath()); }

QString KeptDesktopSettings() { return ReadCalendarOption(KeptSettingsValue); }

bool IsWholeDesktopBackground(const QString& path, int position)
{
    if (position != ppStretch || !SameWallpaperFile(path, KeptWallpaperPicturePath())) return false;
    const QRect desktop = VirtualDesktopRect(DesktopMonitors());
    return !desktop.isEmpty() && QImageReader(path).size() == desktop.size();
}

bool WallpaperCalendarLeftUp() { return QFileInfo::exists(CalendarUpMarkPath()) || CalendarUpInSettings(); }

bool SaveWallpaperBitmap(const QImage& picture, const QString& path, QString* error)
{
    QSaveFile file(path);
    const auto failed = [&] {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return failed();
    // A failed flush must stop the commit: QSaveFile would put the cut-off file in place.
    if (!WriteBmp24(picture, &file) || !file.flush()) return failed();
    return file.commit() || failed();
}

bool CopyFileAtomically(const QString& from, const QString& to)
{
    // Only a regular file: a device or a pipe named as a wallpaper would never end.
    if (!QFileInfo(from).isFile()) return false;
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && target.write(buffer, n) != n)) {
            target.cancelWriting();
            return false;
        }
        if (n == 0) break;
    }
    if (!target.flush()) { // see SaveWallpaperBitmap
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

QString GetBackgroundPicturePath(bool fromDialog)
{
    if (!OptionsFrm) return {};
    const TOptionValues& v = OptionsFrm->Values;
    QString folder, name;
    if (fromDialog) {
        if (v.BackgroundMode == bmPicture) return v.BackgroundPicturePath;
        if (v.BackgroundMode != bmPicturesFolder) return {};
        folder = v.BackgroundFolderPath;
        name = v.FolderPictureName;
    } else {
        const TCalendarSettings& s = v.CalendarSettings;
        if (s.BackgroundMode == 1) return s.BackgroundPicturePath;
        if (s.BackgroundMode != 2) return {};
        folder = s.BackgroundFolderPath;
        name = s.FolderPictureName;
    }
    if (folder.isEmpty() || name.isEmpty()) return {};
    return folder + QLatin1Char('/') + name;
}

QString GetCurrentWallpaper()
{
    // A picture whose name has no extension is read by its content where it
    // lies (ReadWallpaperPicture): a copy of it would be a file of ours that
    // the desktop's settings come to name once the background goes back, and
    // a system folder (Debian's /usr/share/images) takes no copy beside it.
    return DesktopWallpaperBackend().CurrentWallpaper();
}

void RecordMonitors()
{
    TWallpaperState& st = WallpaperState();
    const QList<MonitorInfo> monitors = DesktopMonitorsFromPrimary();
    const std::optional<MonitorInfo> primary = FindMonitorIn(monitors, true);
    if (monitors.size() == 2) {
        const std::optional<MonitorInfo> other = FindMonitorIn(monitors, false);
        st.FirstMonitorWidth = monitors[0].geometry.width();
        st.FirstMonitorHeight = monitors[0].geometry.height();
        st.SecondMonitorWidth = monitors[1].geometry.width();
        st.SecondMonitorHeight = monitors[1].geometry.height();
        st.PrimaryMonitorHandle = primary ? primary->name : QString();
        st.SecondaryMonitorLeft = other ? other->geometry.left() : 0;
        st.SecondaryMonitorTop = other ? other->geometry.top() : 0;
        return;
    }
    const QSize screen = primary ? primary->geometry.size() : monitors.isEmpty() ? QSize(0, 0)
                                                                                 : monitors.first().geometry.size();
    st.FirstMonitorWidth = screen.width();
    st.FirstMonitorHeight = screen.height();
    st.SecondMonitorWidth = st.SecondMonitorHeight = 0;
    st.SecondaryMonitorLeft = st.SecondaryMonitorTop = 0;
    st.PrimaryMonitorHandle.clear();
}

namespace {

// What no one picture says (another program's wallpaper without a file, a
// picture of its own on each monitor, one spanned over all): its pixels over
// all monitors are kept as a picture of ours, or they would be lost when the
// calendar's bitmap replaces them. True when `whole` was kept.
bool KeepWholeDesktop(QImage whole, QString* current, WallpaperStyle* style)
{
    const QRect desktop = VirtualDesktopRect(DesktopMonitors());
    if (!whole.isNull() && !desktop.isEmpty()) {
        const QRect area = desktop.intersected(whole.rect());
        if (!area.isEmpty() && area != whole.rect()) whole = whole.copy(area);
    }
    if (whole.isNull() || !SaveWallpaperBitmap(whole, KeptWallpaperPicturePath())) return false;
    *current = KeptWallpaperPicturePath();
    *style = WallpaperStyle::Stretch;
    return true;
}

// The adopted picture (none: the colour), style and colour (clNone: the
// options' own) become the background of the options, and are saved; with
// `ours` only the colour.
void AdoptBackground(const QString& current, WallpaperStyle style, TColor color, bool ours);

} // namespace

void ReadCurrentWallpaperSettings()
{
    TWallpaperState& st = WallpaperState();
    WallpaperBackend& backend = DesktopWallpaperBackend();
    RecordMonitors();
    QString current = GetCurrentWallpaper();
    st.AppliedDesktopColor = backend.DesktopColor();
    const bool ours = OurWallpaperUp(current);
    WallpaperStyle style = backend.CurrentStyle();
    if (!ours) KeepWholeDesktop(backend.WholeDesktopPicture(), &current, &style);
    // Another folder's colour is never taken for this folder's background.
    AdoptBackground(current, style, AnotherFoldersWallpaperUp(current) ? clNone : st.AppliedDesktopColor, ours);
}

bool AdoptChangedUserBackground()
{
    WallpaperBackend& backend = DesktopWallpaperBackend();
    const std::optional<WallpaperBackend::UserDesktopBackground> user =
        backend.UserBackgroundNow(KeepUserDesktopSettings(backend, ProgramWallpaperPath()));
    if (!user) return false;
    TWallpaperState& st = WallpaperState();
    RecordMonitors();
    st.AppliedDesktopColor = backend.DesktopColor();
    QString current = user->background.picture;
    WallpaperStyle style = user->background.style;
    KeepWholeDesktop(user->whole, &current, &style);
    AdoptBackground(current, style, user->background.color, false);
    return true;
}

namespace {

void AdoptBackground(const QString& current, WallpaperStyle style, TColor color, bool ours)
{
    TWallpaperState& st = WallpaperState();
    if (!ours) st.InstalledWallpaperPath = current;

    const bool windows7 = !OptionsFrm || OptionsFrm->IsWindows7OrLater;
    if (!windows7 && (style == WallpaperStyle::Fit || style == WallpaperStyle::Fill)) style = WallpaperStyle::Stretch;
    st.SetWallpaperStyle(style);

    if (!OptionsFrm) return;
    TOptionValues& v = OptionsFrm->Values;
    if (!ours) {
        if (current.isEmpty()) {
            v.ChooseBackgroundMode(0);
        } else {
            v.ChooseBackgroundMode(1);
            v.BackgroundPicturePath = current;
        }
    }
    if (color != clNone) v.BackgroundColor = color;
    if (!ours) v.BackgroundPicturePosition = PositionForStyle(style);
    NoPictureWithoutPath(v);
    SaveDesktopBackgroundSettings(v);
}

} // namespace

bool FollowShownUserPicture()
{
    if (!OptionsFrm) return false;
    TOptionValues& v = OptionsFrm->Values;
    if (v.CalendarSettings.BackgroundMode != bmPicture) return false;
    const std::optional<WallpaperBackend::UserBackground> shown =
        DesktopWallpaperBackend().ShownUserPicture(KeptDesktopSettings(), v.CalendarSettings.BackgroundPicturePath);
    if (!shown) return false;
    v.ChooseBackgroundMode(1);
    v.BackgroundPicturePath = shown->picture;
    v.BackgroundPicturePosition = PositionForStyle(shown->style);
    SaveDesktopBackgroundSettings(v);
    return true;
}

void BuildDesktopWallpaper(const QString& path, bool drawCalendar, bool repeatWhenNoPicture, QString* unwritten)
{
    if (!OptionsFrm) return;
    const TCalendarSettings& saved = OptionsFrm->Values.CalendarSettings;
    const QList<MonitorInfo> monitors = DesktopMonitors();
    const bool composite = monitors.size() == 2 && FindMonitorIn(monitors, true) && FindMonitorIn(monitors, false);

    WallpaperBackend& backend = DesktopWallpaperBackend();
    const QString file = ProgramWallpaperPath();
    const WallpaperBackend::UserBackground background{path, WallpaperStyleForPosition(saved.BackgroundPicturePosition),
                                                      saved.BackgroundColor,
                                                      IsWholeDesktopBackground(path, saved.BackgroundPicturePosition)};
    const QString kept = KeepUserDesktopSettings(backend, file);
    // Without the calendar, where the background is still the user's own
    // desktop, its settings go back as they are: the desktop changes once,
    // and nothing of ours goes up that it would still be loading.
    if (!drawCalendar) {
        bool givenBack = false;
        {
            TWallpaperBusyGuard busy;
            givenBack = backend.GiveBackInsteadOfBackground(kept, file, background);
            if (givenBack) QCoreApplication::processEvents();
        }
        if (givenBack) {
            // The record no longer holds settings of ours for what went back.
            KeepUserDesktopSettings(backend, file);
            RecordCalendarUp(false);
            TWallpaperState& st = WallpaperState();
            st.InstalledWallpaperPath = path;
            st.AppliedDesktopColor = background.color;
            st.SetWallpaperStyle(background.style);
            TrimWhileMainWindowHidden();
            return;
        }
    }
    // The desktop's own gradient, drawn as the desktop draws it, while the
    // background's colour is where it starts; a colour chosen here is flat.
    std::optional<DesktopGradient> gradient = backend.ShownGradient();
    if (gradient && ColorToRGB(gradient->from) != ColorToRGB(saved.BackgroundColor)) gradient.reset();
    QImage picture = ComposeCalendarWallpaper(
        [&](QImage& bitmap, const std::optional<MonitorInfo>& monitor) {
            RenderBackgroundPicture(bitmap, path, false, monitor, gradient);
        },
        drawCalendar);
    if (picture.isNull()) return;
    QString why;
    if (!SaveWallpaperBitmap(picture, file, &why)) {
        qWarning("Cannot write the wallpaper %s: %s", qPrintable(file), qPrintable(why));
        if (unwritten)
            *unwritten = TPlatformMessage(RowTexts::WallpaperNotWritten, {file, TPlatformMessage::SystemErrorText(why)});
        return;
    }

    // Events run below; nothing of the options is read after them.
    const TColor color = saved.BackgroundColor;
    // Parts of the desktop that keep a background of their own (Xfce's
    // other workspaces) show the calendar over it.
    const QList<WallpaperBackend::OwnBackground> own =
        drawCalendar ? BuildOwnWallpapers(backend.OwnBackgrounds(kept, file, background))
                     : QList<WallpaperBackend::OwnBackground>();
    // Recorded before it goes up: a run killed from here on leaves a
    // calendar up that the next start must not take for a background.
    if (drawCalendar) RecordCalendarUp(true);
    bool installed = false;
    {
        TWallpaperBusyGuard busy;
        backend.RecordOwnSettingsWith([&backend, &file] { KeepUserDesktopSettings(backend, file); });
        installed = ApplyWallpaper(backend, file, picture, composite, color, own);
        backend.RecordOwnSettingsWith({});
        if (installed && path.isEmpty() && repeatWhenNoPicture)
            installed = ApplyWallpaper(backend, file, picture, composite, color, own);
        // A screen's worth of pixels, not kept while the desktop loads them.
        picture = QImage();
        // Without the calendar the user's own settings go back beside it.
        if (installed && !drawCalendar && !backend.GiveBackUserSettings(kept, file, background))
            qWarning("Cannot give the desktop settings back: %s", qPrintable(backend.ErrorString()));
        // The desktop's answers to the change arrive while the guard holds.
        QCoreApplication::processEvents();
    }
    // What went up is kept with the user's settings, so that a later run
    // (or "/uninstall") tells a setting of ours from one the user changed.
    // After a give-back the record holds no settings of ours for what went back.
    if (installed) KeepUserDesktopSettings(backend, file);
    if (installed) {
        if (!drawCalendar) RecordCalendarUp(false);
        TWallpaperState& st = WallpaperState();
        st.InstalledWallpaperPath = file;
        st.AppliedDesktopColor = color;
        st.SetWallpaperStyle(WallpaperStyle::Stretch);
    }
    TrimWhileMainWindowHidden();
}

QImage ComposeCalendarWallpaper(const MonitorBackground& paint, bool drawCalendar)
{
    if (!OptionsFrm) return {};
    const QList<MonitorInfo> monitors = DesktopMonitors();
    const bool twoMonitors = monitors.size() == 2;
    const std::optional<MonitorInfo> primary = FindMonitorIn(monitors, true);
    const std::optional<MonitorInfo> secondary = twoMonitors ? FindMonitorIn(monitors, false) : std::nullopt;
    QImage primaryBitmap, secondaryBitmap;
    paint(primaryBitmap, primary);
    if (twoMonitors) paint(secondaryBitmap, secondary);
    if (drawCalendar) {
        const bool onPrimary = OptionsFrm->Values.CalendarSettings.ShowOnPrimaryMonitor;
        QImage& target = !twoMonitors || onPrimary ? primaryBitmap : secondaryBitmap;
        if (!target.isNull()) RenderDesktopCalendar(target, TMonthRenderMode::Desktop, false);
    }
    if (!twoMonitors || !primary || !secondary) return primaryBitmap;
    const QList<MonitorInfo> fromPrimary = MonitorsFromPrimary(monitors);
    const QRect desktop = VirtualDesktopRect(fromPrimary);
    const QRect secondaryRect = FindMonitorIn(fromPrimary, false)->geometry;
    QImage picture = ComposeTwoMonitorWallpaper(primaryBitmap, secondaryBitmap, secondaryRect, desktop.size());
    primaryBitmap = secondaryBitmap = QImage();
    if (!TilesFromPrimaryCorner(DesktopWallpaperBackend())) picture = SpannedWallpaperLayout(picture, -desktop.topLeft());
    return picture;
}

void SetUpDesktopCalendar()
{
    if (!OptionsFrm) return;
    TWallpaperState& st = WallpaperState();
    st.CalendarSetUp = true;
    RecordMonitors();
    // The backend knows whether the wallpaper is the file we installed, also
    // where the desktop spells its path differently.
    WallpaperBackend& backend = DesktopWallpaperBackend();
    const QString current = backend.CurrentWallpaper();
    if (!OurWallpaperUp(current)) {
        // After a run that was killed, settings of its own may still stand
        // behind the picture the user has chosen since (its style spanning
        // both monitors): the user's own settings, as kept, are adopted.
        if (!WallpaperCalendarLeftUp() || !AdoptChangedUserBackground()) ReadCurrentWallpaperSettings();
        BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, true);
        return;
    }
    // Our bitmap is still up, as after an exit that did not restore the
    // background, or after a run that was killed with its calendar up.
    st.AppliedDesktopColor = backend.DesktopColor();
    TOptionValues& v = OptionsFrm->Values;
    // Another folder's calendar is up: nothing of it is this folder's
    // background, so a first run takes the desktop's own colour instead of
    // reading the wallpaper. A picture without a path gives way to the colour.
    const bool firstRunColour = v.FirstRun && AnotherFoldersWallpaperUp(current);
    if (firstRunColour) v.BackgroundColor = DesktopColorUnderAnotherFolder(backend);
    const int mode = v.BackgroundMode;
    NoPictureWithoutPath(v);
    if (firstRunColour || mode != v.BackgroundMode) SaveDesktopBackgroundSettings(v);
    // After a run that was killed: the user's settings that the background
    // was adopted from, changed behind ours while the program was down, are
    // adopted again.
    if (WallpaperCalendarLeftUp()) {
        const QString kept = KeptDesktopSettings();
        if (backend.UserSettingsIn(kept).background != backend.UserSettingsNow(kept, ProgramWallpaperPath()).background)
            AdoptChangedUserBackground();
    }
    // The desktop may have switched to another of the user's pictures since.
    FollowShownUserPicture();
    const QString saved = GetBackgroundPicturePath(false);
    // Only our own file of this folder, put up without the calendar, can
    // stand for the background; one of another folder is not known to be so.
    const bool ownBackgroundUp =
        !WallpaperCalendarLeftUp() && ProgramWallpaperInstalled() && QFileInfo(ProgramWallpaperPath()).isFile();
    if ((!saved.isEmpty() && QFileInfo(saved).isFile()) || !ownBackgroundUp) {
        // The saved background is the user's picture (or colour); a missing
        // picture is reported by the rendering, which then shows the colour.
        BuildDesktopWallpaper(saved, true, true);
        return;
    }
    // No usable picture: the last composed wallpaper, the background alone,
    // becomes the picture.
    const QString calendar = CalendarPicturePath();
    if (QFileInfo(calendar).isFile()) QFile::remove(calendar);
    CopyFileAtomically(ProgramWallpaperPath(), calendar);
    v.BackgroundColor = st.AppliedDesktopColor;
    v.ChooseBackgroundMode(1);
    v.BackgroundPicturePath = calendar;
    v.BackgroundPicturePosition = ppStretch;
    SaveDesktopBackgroundSettings(v);
    BuildDesktopWallpaper(calendar, true, true);
}
