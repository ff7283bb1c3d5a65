#include "platform/desktop/XfceWallpaper.h"

#include "platform/desktop/GSettingsWallpaper.h"
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <QDeadlineTimer>
#include <QSet>

#include <algorithm>
#include <cmath>

#include <poll.h>

// After Qt: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const QString XfconfService = QStringLiteral("org.xfce.Xfconf");
const QString XfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString XfconfInterface = QStringLiteral("org.xfce.Xfconf");
const QString DesktopChannel = QString::fromLatin1(XfceDesktopChannel);
constexpr int XfconfTimeout = 5000; // ms: a hung settings daemon must not hang the program

// One call to xfconf about the desktop's channel; never starts a settings
// daemon of our own making.
QDBusMessage CallXfconf(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(XfconfService, XfconfPath, XfconfInterface, method);
    call.setArguments(QVariantList{DesktopChannel} + arguments);
    call.setAutoStartService(false);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, XfconfTimeout);
}

struct StyleNumber
{
    WallpaperStyle style;
    int number;
};
constexpr StyleNumber StyleNumbers[] = {
    {WallpaperStyle::Center, 1}, {WallpaperStyle::Tile, 2}, {WallpaperStyle::Stretch, 3},
    {WallpaperStyle::Fit, 4},    {WallpaperStyle::Fill, 5},
};
constexpr int SpannedStyle = 6;

// Values arrive as D-Bus arguments where they are arrays; plain ones as they are.
QVariant Plain(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>()) return Plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::ArrayType) {
            QVariantList items;
            argument >> items;
            for (QVariant& item : items) item = Plain(item);
            return items;
        }
        return argument.asVariant();
    }
    return value;
}

// The current workspace from the window manager (0 when none says).
int CurrentWorkspace()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return 0;
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long workspace = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CURRENT_DESKTOP", False), 0,
                           1, False, XA_CARDINAL, &actualType, &format, &items, &after, &data) == Success &&
        actualType == XA_CARDINAL && format == 32 && items == 1 && data)
        workspace = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return workspace >= 0 && workspace < 1000 ? int(workspace) : 0;
}

QString PrimaryMonitorName()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->name() : QString();
}

// "rgba1" (four channels from 0 to 1) or "color1" (four 16-bit channels).
bool ColorFromValue(const QVariant& value, double scale, TColor* color)
{
    const QVariantList channels = Plain(value).toList();
    if (channels.size() < 3) return false;
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const double v = channels[i].toDouble(&ok);
        if (!ok || !std::isfinite(v)) return false;
        rgb[i] = std::clamp(int(std::lround(v / scale * 255.0)), 0, 255);
    }
    *color = RGBColor(rgb[0], rgb[1], rgb[2]);
    return true;
}

// The settings of a backdrop that putting our picture and colour up changes.
const char* const KeptProperties[] = {"last-image", "image-style", "color-style", "rgba1", "rgba2"};
// The colour behind a backdrop's picture.
const char* const ColourProperties[] = {"color-style", "rgba1", "rgba2"};
const QString KeptShownKey = QStringLiteral("shown");
const QString BackdropsKey = QStringLiteral("backdrops");

// A kept value as xfconf takes it: the styles are integers, the colour four
// doubles, the picture a text.
QVariant XfconfValue(const QString& property, const QJsonValue& value)
{
    if (property.startsWith(QLatin1String("rgba"))) {
        QVariantList channels;
        for (const QJsonValue& channel : value.toArray()) channels << channel.toDouble();
        return channels;
    }
    if (property.endsWith(QLatin1String("-style"))) return value.toInt();
    return value.toString();
}

// A backdrop's settings by name ("last-image", "rgba1", ...).
using BackdropSettings = QVariantMap;

BackdropSettings LiveSettings(const QVariantMap& properties, const QString& backdrop)
{
    BackdropSettings settings;
    for (auto it = properties.lowerBound(backdrop); it != properties.end() && it.key().startsWith(backdrop); ++it)
        settings.insert(it.key().mid(backdrop.size()), it.value());
    return settings;
}

// As kept: a setting kept as missing stays missing.
BackdropSettings KeptSettings(const QJsonObject& kept)
{
    BackdropSettings settings;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (!it.value().isNull() && !it.value().isUndefined()) settings.insert(it.key(), XfconfValue(it.key(), it.value()));
    return settings;
}

// What a backdrop shows: its picture (none with style 0) in its style over
// its first colour.
struct BackdropLook
{
    QString picture;
    int imageStyle = 5;
    TColor color = clBlack;
    bool operator==(const BackdropLook&) const = default;
};

BackdropLook LookOf(const BackdropSettings& settings)
{
    BackdropLook look;
    bool ok = false;
    look.imageStyle = settings.value(QStringLiteral("image-style"), 5).toInt(&ok);
    if (!ok) look.imageStyle = 5; // xfdesktop's own default: zoomed
    if (look.imageStyle != 0) look.picture = settings.value(QStringLiteral("last-image")).toString();
    if (!ColorFromValue(settings.value(QStringLiteral("rgba1")), 1.0, &look.color))
        ColorFromValue(settings.value(QStringLiteral("color1")), 65535.0, &look.color);
    return look;
}

// "color-style" 1 (horizontal) or 2 (vertical), from the first colour to the
// second, each as "rgbaN" or the older "colorN".
std::optional<DesktopGradient> GradientOf(const BackdropSettings& settings)
{
    const int style = settings.value(QStringLiteral("color-style")).toInt();
    if (style != 1 && style != 2) return std::nullopt;
    auto colour = [&](int n, TColor* color) {
        const QString number = QString::number(n);
        return ColorFromValue(settings.value(QStringLiteral("rgba") + number), 1.0, color) ||
               ColorFromValue(settings.value(QStringLiteral("color") + number), 65535.0, color);
    };
    DesktopGradient gradient;
    if (!colour(1, &gradient.from) || !colour(2, &gradient.to)) return std::nullopt;
    gradient.vertical = style == 2;
    return gradient;
}

// Two backdrops show alike, their gradients included.
bool Alike(const BackdropSettings& a, const BackdropSettings& b)
{
    if (!(LookOf(a) == LookOf(b))) return false;
    const std::optional<DesktopGradient> ga = GradientOf(a), gb = GradientOf(b);
    if (!ga || !gb) return !ga && !gb;
    return ga->from == gb->from && ga->to == gb->to && ga->vertical == gb->vertical;
}

// Each monitor's backdrop laid out as xfdesktop lays it out (colour gradients
// drawn flat), or the primary monitor's picture spanned over all when its
// style says so. Null with fewer than two monitors, and where every monitor
// shows alike and nothing spans.
QImage LayOutBackdrops(const QList<MonitorInfo>& monitors, const QList<BackdropLook>& looks)
{
    if (monitors.size() < 2 || looks.size() != monitors.size()) return {};
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; });
    const BackdropLook& first = looks[primary == monitors.end() ? 0 : int(primary - monitors.begin())];
    const bool spanned = first.imageStyle == SpannedStyle;
    if (!spanned && std::all_of(looks.begin(), looks.end(), [&](const BackdropLook& l) { return l == first; })) return {};
    const QSize canvas = SizeAroundMonitors(monitors);
    auto read = [](const QString& path) { return path.isEmpty() ? QImage() : ReadWallpaperPicture(path); };
    if (spanned)
        return ComposeWallpaper(read(first.picture), canvas, monitors, WallpaperStyle::Stretch, true,
                                ToQColor(first.color));
    QImage whole(canvas, QImage::Format_RGB32);
    if (whole.isNull()) return {};
    whole.fill(Qt::black);
    QPainter painter(&whole);
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect area = monitors[i].geometry;
        const QImage one = ComposeWallpaper(read(looks[i].picture), canvas, {monitors[i]},
                                            StyleForXfceImageStyle(looks[i].imageStyle), false, ToQColor(looks[i].color));
        painter.drawImage(area.topLeft(), one, area);
    }
    return whole;
}

// The workspace of a backdrop's folder; -1 for none.
int WorkspaceOf(const QString& backdrop)
{
    static const QRegularExpression Number(QStringLiteral("/workspace(\\d+)/$"));
    const QRegularExpressionMatch match = Number.match(backdrop);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString WorkspacePart(int workspace) { return QStringLiteral("workspace%1").arg(workspace); }

// Our file, a workspace's bitmap beside it, or one of the numbered names
// either goes up under.
bool IsOurs(const QString& picture, const QString& ours)
{
    if (SameWallpaperFile(picture, ours)) return true;
    if (picture.isEmpty() || ours.isEmpty()) return false;
    const QFileInfo p(picture), o(ours);
    const QRegularExpression name(QStringLiteral("^%1(?:-workspace\\d+)?(?:-\\d+)?\\.%2$")
                                      .arg(QRegularExpression::escape(o.completeBaseName()),
                                           QRegularExpression::escape(o.suffix())));
    return name.match(p.fileName()).hasMatch() && SameWallpaperFile(p.absolutePath(), o.absolutePath());
}

// Values compared as xfconf gives them back: integers and doubles alike,
// a missing setting as null.
QJsonValue Comparable(const QVariant& value) { return value.isValid() ? QJsonValue::fromVariant(value) : QJsonValue(); }

const QString PutKey = QStringLiteral("put");

// xfdesktop draws a backdrop of the workspace shown anew for each change of
// its settings, loading its picture afresh, and a change that comes while the
// backdrop's picture still loads cancels that load. xfdesktop 4.18 cannot
// always survive that: a load cancelled just as its first bytes arrive frees
// its loader while still writing to it ("GdkPixbufLoader finalized without
// calling gdk_pixbuf_loader_close", then a corrupted heap). So a backdrop
// being drawn is changed again only once xfdesktop has drawn it, which it
// tells by naming the picture of monitor <n> (its order: the primary one
// first) in the root window's property "XFDESKTOP_IMAGE_FILE_<n>".
class XfdesktopDrawings
{
public:
    explicit XfdesktopDrawings(int monitors)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* qtDisplay = x11 ? x11->display() : nullptr;
        if (!qtDisplay) return;
        // A connection of its own: its events never mix with Qt's.
        m_display = XOpenDisplay(DisplayString(qtDisplay));
        if (!m_display) return;
        const int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        // Only while xfdesktop runs: it holds its selection.
        const QByteArray selection = QByteArrayLiteral("XFDESKTOP_SELECTION_") + QByteArray::number(screen);
        if (XGetSelectionOwner(m_display, XInternAtom(m_display, selection.constData(), False)) == 0) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return;
        }
        XSelectInput(m_display, m_root, PropertyChangeMask);
        for (int i = 0; i < std::max(monitors, 1); ++i)
            m_atoms << XInternAtom(m_display, (QByteArrayLiteral("XFDESKTOP_IMAGE_FILE_") + QByteArray::number(i)).constData(),
                                   False);
        XSync(m_display, False);
    }
    ~XfdesktopDrawings()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    XfdesktopDrawings(const XfdesktopDrawings&) = delete;
    XfdesktopDrawings& operator=(const XfdesktopDrawings&) = delete;

    // The picture xfdesktop last drew on `monitor`; null when it never did.
    QString Drawn(int monitor) const
    {
        if (!m_display || monitor < 0 || monitor >= m_atoms.size()) return {};
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        QString drawn;
        if (XGetWindowProperty(m_display, m_root, m_atoms[monitor], 0, 4096, False, AnyPropertyType, &type, &format,
                               &items, &after, &data) == Success &&
            data && format == 8)
            drawn = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), int(qstrnlen(reinterpret_cast<const char*>(data), items)));
        if (data) XFree(data);
        return drawn;
    }
    // `monitor` is being drawn (it shows another picture than its backdrop's).
    void Drawing(int monitor)
    {
        if (m_display && monitor >= 0 && monitor < m_atoms.size()) m_drawing.insert(monitor);
    }
    // Before a change that has xfdesktop draw `monitor` anew.
    void WaitFor(int monitor)
    {
        Wait([&] { return !m_drawing.contains(monitor); });
    }
    void WaitForAll()
    {
        Wait([&] { return m_drawing.isEmpty(); });
    }

private:
    // A drawing takes a fraction of a second; one that never comes (a
    // change xfdesktop found nothing to draw for) holds back no longer than
    // this.
    static constexpr int DrawTimeout = 5000; // ms

    template <typename Done> void Wait(Done done)
    {
        if (!m_display) return;
        QDeadlineTimer deadline(DrawTimeout);
        while (!done()) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != PropertyNotify || event.xproperty.window != m_root) continue;
                const qsizetype monitor = m_atoms.indexOf(event.xproperty.atom);
                if (monitor >= 0) m_drawing.remove(int(monitor));
            }
            if (done()) return;
            const qint64 left = deadline.remainingTime();
            if (left <= 0) {
                m_drawing.clear(); // late: nothing more is awaited
                return;
            }
            pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
            poll(&descriptor, 1, int(std::min<qint64>(left, 100)));
        }
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    QList<Atom> m_atoms;
    QSet<int> m_drawing;
};

} // namespace

int XfceImageStyle(WallpaperStyle style, bool span)
{
    if (span) return SpannedStyle;
    for (const StyleNumber& s : StyleNumbers)
        if (s.style == style) return s.number;
    return 3;
}

WallpaperStyle StyleForXfceImageStyle(int imageStyle)
{
    for (const StyleNumber& s : StyleNumbers)
        if (s.number == imageStyle) return s.style;
    return WallpaperStyle::Stretch;
}

QStringList XfceBackdrops(const QVariantMap& properties)
{
    static const QRegularExpression Backdrop(
        QStringLiteral("^(/backdrop/screen\\d+/monitor[^/]+/workspace\\d+/)(last-image|image-style)$"));
    QStringList backdrops;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QRegularExpressionMatch match = Backdrop.match(it.key());
        if (match.hasMatch() && !backdrops.contains(match.captured(1))) backdrops << match.captured(1);
    }
    // Workspaces by number, not as text ("workspace10" after "workspace9").
    static const QRegularExpression Parts(QStringLiteral("^(.*/workspace)(\\d+)/$"));
    std::sort(backdrops.begin(), backdrops.end(), [](const QString& a, const QString& b) {
        const QRegularExpressionMatch ma = Parts.match(a), mb = Parts.match(b);
        if (ma.captured(1) != mb.captured(1)) return ma.captured(1) < mb.captured(1);
        return ma.captured(2).toInt() < mb.captured(2).toInt();
    });
    return backdrops;
}

QString ShownXfceBackdrop(const QStringList& backdrops, const QString& monitor, int workspace)
{
    if (backdrops.isEmpty()) return {};
    QString prefix = QStringLiteral("/monitor%1/").arg(monitor);
    const bool known = !monitor.isEmpty() &&
                       std::any_of(backdrops.begin(), backdrops.end(), [&](const QString& b) { return b.contains(prefix); });
    if (!known) { // the first backdrop's monitor
        const QString& first = backdrops.constFirst();
        prefix = first.left(first.lastIndexOf(QLatin1String("/workspace")) + 1);
    }
    const QString exact = QStringLiteral("%1workspace%2/").arg(prefix).arg(workspace);
    for (const QString& b : backdrops)
        if (b.endsWith(exact)) return b;
    for (const QString& b : backdrops) // sorted: the lowest workspace first
        if (b.contains(prefix)) return b;
    return backdrops.constFirst();
}

QString XfceWorkspaceWallpaper(const QString& ours, int workspace)
{
    const QFileInfo info(ours);
    return info.dir().filePath(
        QStringLiteral("%1-workspace%2.%3").arg(info.completeBaseName()).arg(workspace).arg(info.suffix()));
}

XfconfChannelSignals::XfconfChannelSignals(std::function<void(const QString&, const QVariant&)> changed)
    : m_changed(std::move(changed))
{
}

void XfconfChannelSignals::PropertyChanged(const QString& channel, const QString& property, const QDBusVariant& value)
{
    if (channel == DesktopChannel) m_changed(property, Plain(value.variant()));
}

void XfconfChannelSignals::PropertyRemoved(const QString& channel, const QString& property)
{
    if (channel == DesktopChannel) m_changed(property, QVariant());
}

XfceWallpaperBackend::XfceWallpaperBackend()
    : m_signals(std::make_unique<XfconfChannelSignals>(
          [this](const QString& property, const QVariant& value) { Changed(property, value); }))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(XfconfService, XfconfPath, XfconfInterface, QStringLiteral("PropertyChanged"), m_signals.get(),
                SLOT(PropertyChanged(QString, QString, QDBusVariant)));
    bus.connect(XfconfService, XfconfPath, XfconfInterface, QStringLiteral("PropertyRemoved"), m_signals.get(),
                SLOT(PropertyRemoved(QString, QString)));
}

XfceWallpaperBackend::~XfceWallpaperBackend() = default;

void XfceWallpaperBackend::WatchUserSettings(std::function<void()> changed) { m_userChanged = std::move(changed); }

void XfceWallpaperBackend::Changed(const QString& property, const QVariant& value)
{
    if (!property.startsWith(QLatin1String("/backdrop/"))) return;
    // Our own writes come back in the order they were made.
    const auto echoes = m_echoes.find(property);
    if (echoes != m_echoes.end()) {
        const QJsonValue comparable = Comparable(value);
        for (qsizetype i = 0; i < echoes->size(); ++i)
            if (Comparable(echoes->at(i)) == comparable) {
                echoes->remove(0, i + 1);
                if (echoes->isEmpty()) m_echoes.erase(echoes);
                return;
            }
    }
    m_userValues.insert(property, value);
    if (m_userChanged) m_userChanged();
}

std::optional<QVariant> XfceWallpaperBackend::CoveredUserValue(const QString& property) const
{
    const auto user = m_userValues.find(property);
    if (user == m_userValues.end()) return std::nullopt;
    return *user;
}

bool XfceWallpaperBackend::ReadProperty(const QString& property, QVariant* value) const
{
    const QDBusMessage reply = CallXfconf(QStringLiteral("GetProperty"), {property});
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        *value = Plain(reply.arguments().constFirst());
        return true;
    }
    if (reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound")) {
        *value = QVariant();
        return true;
    }
    return Fail(QStringLiteral("Xfce's settings (xfconf) do not answer: %1").arg(reply.errorMessage()));
}

QString XfceWallpaperBackend::Name() const { return QStringLiteral("xfconf ") + DesktopChannel; }

bool XfceWallpaperBackend::ReadBackdrops(QVariantMap* properties, QStringList* backdrops) const
{
    const QDBusMessage reply = CallXfconf(QStringLiteral("GetAllProperties"), {QStringLiteral("/backdrop")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // A channel without any backdrop answers "not found": no backdrops yet.
        if (reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound") ||
            reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound")) {
            properties->clear();
            backdrops->clear();
            return true;
        }
        return Fail(QStringLiteral("Xfce's settings (xfconf) do not answer: %1").arg(reply.errorMessage()));
    }
    const QVariant all = reply.arguments().constFirst();
    *properties = all.userType() == qMetaTypeId<QDBusArgument>() ? qdbus_cast<QVariantMap>(all) : all.toMap();
    for (auto it = properties->begin(); it != properties->end(); ++it) it.value() = Plain(it.value());
    *backdrops = XfceBackdrops(*properties);
    return true;
}

int XfceWallpaperBackend::ShownWorkspace(const QVariantMap& properties)
{
    if (properties.value(QStringLiteral("/backdrop/single-workspace-mode")).toBool())
        return properties.value(QStringLiteral("/backdrop/single-workspace-number")).toInt();
    return CurrentWorkspace();
}

QString XfceWallpaperBackend::ShownBackdrop(const QVariantMap& properties, const QStringList& backdrops,
                                            const QString& monitor) const
{
    return ShownXfceBackdrop(backdrops, monitor.isNull() ? PrimaryMonitorName() : monitor, ShownWorkspace(properties));
}

QImage XfceWallpaperBackend::WholeDesktopPicture() const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    const QList<MonitorInfo> monitors = Monitors();
    if (monitors.size() < 2 || !ReadBackdrops(&properties, &backdrops) || backdrops.isEmpty()) return {};
    // What each monitor shows at the workspace the user looks at.
    QList<BackdropLook> looks;
    for (const MonitorInfo& monitor : monitors)
        looks << LookOf(LiveSettings(properties, ShownBackdrop(properties, backdrops, monitor.name)));
    return LayOutBackdrops(monitors, looks);
}

bool XfceWallpaperBackend::ReadShown(QString* picture, int* imageStyle) const
{
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return false;
    const QString shown = ShownBackdrop(properties, backdrops);
    if (shown.isEmpty()) {
        picture->clear();
        *imageStyle = 0;
        return true;
    }
    *picture = properties.value(shown + QStringLiteral("last-image")).toString();
    // xfdesktop's own default style when none is stored: zoomed.
    bool ok = false;
    *imageStyle = properties.value(shown + QStringLiteral("image-style"), 5).toInt(&ok);
    if (!ok) *imageStyle = 5;
    return true;
}

QString XfceWallpaperBackend::CurrentWallpaper() const
{
    ClearError();
    QString picture;
    int imageStyle = 0;
    if (!ReadShown(&picture, &imageStyle) || imageStyle == 0) return {};
    return picture;
}

WallpaperStyle XfceWallpaperBackend::CurrentStyle() const
{
    ClearError();
    QString picture;
    int imageStyle = 0;
    if (!ReadShown(&picture, &imageStyle)) return WallpaperStyle::Stretch;
    return StyleForXfceImageStyle(imageStyle);
}

bool XfceWallpaperBackend::SetProperty(const QString& property, const QVariant& value) const
{
    const QDBusMessage reply =
        CallXfconf(QStringLiteral("SetProperty"), {property, QVariant::fromValue(QDBusVariant(value))});
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    return Fail(QStringLiteral("Xfce's settings (xfconf) refused %1: %2").arg(property, reply.errorMessage()));
}

bool XfceWallpaperBackend::SetWallpaper(const QString& path, WallpaperStyle style, bool span)
{
    return Put(path, {}, style, span, false);
}

bool XfceWallpaperBackend::SetWallpapers(const QString& path, const QList<OwnBackground>& own, WallpaperStyle style,
                                         bool span)
{
    QHash<QString, QString> files;
    for (const OwnBackground& background : own) {
        const QFileInfo file(background.file);
        if (file.isFile()) files.insert(background.part, file.absoluteFilePath());
    }
    if (!Put(path, files, style, span, !path.isEmpty())) return false;
    // The workspaces' bitmaps stay beside ours, rewritten by each build.
    RemoveUnshownFiles(path, true);
    return true;
}

bool XfceWallpaperBackend::Apply(QVariantMap& properties, const QStringList& backdrops, QList<Change> changes,
                                 bool remember)
{
    // Only what differs: xfdesktop draws a backdrop for each change.
    QList<Change> differing;
    for (const Change& change : std::as_const(changes)) {
        const QVariant live = properties.value(change.backdrop + change.name);
        if (Comparable(live) == Comparable(change.value)) {
            if (remember) m_put[change.backdrop].insert(change.name, live);
            continue;
        }
        differing << change;
    }
    if (differing.isEmpty()) return true;
    // What goes up counts as ours from now on, also a value the user then
    // sets first (it differs from ours and stays the user's), and is
    // recorded before the first write: xfdesktop's drawings make the
    // writes take long, and a run killed among them must not leave our
    // spanning style behind as the user's. The record's look at the
    // settings is not this object's last sight of them: a change the user
    // makes meanwhile is still found before its write.
    if (remember) {
        for (const Change& change : std::as_const(differing)) m_put[change.backdrop].insert(change.name, change.value);
        if (m_record) {
            const QHash<QString, QVariant> seen = m_seen;
            m_record();
            m_seen = seen;
        }
    }

    // The monitors in xfdesktop's order, the primary one first; a backdrop
    // of the workspace shown is drawn on its monitor. With the first
    // monitor's picture spanned over all, only that one is drawn.
    QList<MonitorInfo> monitors = Monitors();
    std::stable_sort(monitors.begin(), monitors.end(),
                     [](const MonitorInfo& a, const MonitorInfo& b) { return a.primary && !b.primary; });
    const int workspace = ShownWorkspace(properties);
    auto monitorOf = [&](const QString& backdrop) {
        if (WorkspaceOf(backdrop) != workspace) return -1;
        for (int i = 0; i < monitors.size(); ++i)
            if (backdrop.contains(QStringLiteral("/monitor%1/").arg(monitors[i].name))) return i;
        return -1;
    };
    QString first;
    for (const QString& backdrop : backdrops)
        if (monitorOf(backdrop) == 0) first = backdrop;
    const QString spanKey = QStringLiteral("image-style");
    auto spanning = [&] { return !first.isEmpty() && properties.value(first + spanKey).toInt() == SpannedStyle; };

    // The fewest drawings: the backdrops not shown first, then those of the
    // workspace shown, while the first monitor's picture spans (the others
    // are not drawn then) the others before it, else the first monitor
    // before the others (which a span hides). On each backdrop its style
    // goes last: a span begins or ends once the rest is in place.
    const bool spannedBefore = spanning();
    auto rank = [&](const Change& change) {
        const int monitor = monitorOf(change.backdrop);
        const int part = monitor < 0 ? 0 : (monitor == 0) == spannedBefore ? 2 : 1;
        return std::make_tuple(part, backdrops.indexOf(change.backdrop), change.name == spanKey ? 1 : 0);
    };
    std::stable_sort(differing.begin(), differing.end(),
                     [&](const Change& a, const Change& b) { return rank(a) < rank(b); });

    XfdesktopDrawings drawings(int(monitors.size()));
    // A monitor that shows another picture than its backdrop names is still
    // being drawn (a workspace just switched to, a change someone else made).
    for (const QString& backdrop : backdrops) {
        const int monitor = monitorOf(backdrop);
        if (monitor < 0 || (monitor > 0 && spanning())) continue;
        if (drawings.Drawn(monitor) != properties.value(backdrop + QStringLiteral("last-image")).toString())
            drawings.Drawing(monitor);
    }
    // Backdrops the user has changed while we were about to write them.
    QSet<QString> usersNow;
    bool userChanged = false;
    for (const Change& change : std::as_const(differing)) {
        if (usersNow.contains(change.backdrop)) continue;
        const QString property = change.backdrop + change.name;
        // The monitors xfdesktop draws anew for this change: a span that
        // ends has every monitor drawn.
        QList<int> drawn;
        const int monitor = monitorOf(change.backdrop);
        if (monitor == 0 && change.name == spanKey && spanning() && change.value.toInt() != SpannedStyle) {
            for (int i = 0; i < monitors.size(); ++i) drawn << i;
        } else if (monitor == 0 || (monitor > 0 && !spanning())) {
            drawn << monitor;
        }
        for (int m : std::as_const(drawn)) drawings.WaitFor(m);
        // Read once more just before the write: a value other than the one
        // last seen is the user's new choice, made while the program drew,
        // and stays. Putting ours up leaves that whole backdrop to be drawn
        // again over the user's choice; giving back leaves that setting.
        QVariant now;
        if (!ReadProperty(property, &now)) return false;
        const QVariant known = m_seen.contains(property) ? m_seen.value(property) : properties.value(property);
        if (Comparable(now) != Comparable(known)) {
            if (now.isValid())
                properties.insert(property, now);
            else
                properties.remove(property);
            m_seen.insert(property, now);
            if (remember) usersNow.insert(change.backdrop);
            userChanged = true;
            continue;
        }
        if (BeforeWrite) BeforeWrite(property);
        m_echoes[property] << change.value;
        if (!(change.value.isValid() ? SetProperty(property, change.value) : ResetProperty(property))) return false;
        if (change.value.isValid())
            properties.insert(property, change.value);
        else
            properties.remove(property);
        m_seen.insert(property, change.value);
        if (remember) {
            m_put[change.backdrop].insert(change.name, change.value);
            m_givenBack.remove(change.backdrop);
        }
        for (int m : std::as_const(drawn)) drawings.Drawing(m);
    }
    if (userChanged && m_userChanged) m_userChanged();
    // xfdesktop is left with nothing to load: the next change, ours or the
    // user's, cancels nothing, and no file it loads goes away.
    drawings.WaitForAll();
    return true;
}

bool XfceWallpaperBackend::Put(const QString& path, const QHash<QString, QString>& workspaceFiles, WallpaperStyle style,
                               bool span, bool numbered)
{
    ClearError();
    QString absolute;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isFile()) return Fail(QStringLiteral("The picture \"%1\" does not exist.").arg(path));
        absolute = info.absoluteFilePath();
    }
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return false;
    if (backdrops.isEmpty()) return Fail(QStringLiteral("The Xfce desktop has no backdrops to set (is xfdesktop running?)."));
    const int imageStyle = absolute.isEmpty() ? 0 : XfceImageStyle(style, span);
    // Our bitmaps go up under numbered names of their own, a new one
    // whenever the pixels change: xfdesktop never has a file it shows (or
    // still loads) rewritten under it, and loads a changed one afresh.
    QHash<QString, QString> shownAs;
    auto shownName = [&](const QString& file) -> std::optional<QString> {
        if (!numbered) return file;
        if (shownAs.contains(file)) return shownAs.value(file);
        QString name;
        for (const QString& backdrop : backdrops) {
            const QString shown = properties.value(backdrop + QStringLiteral("last-image")).toString();
            if (IsOwnBitmap(shown, file, false) && !SameWallpaperFile(shown, file) && SameFileBytes(shown, file)) {
                name = shown;
                break;
            }
        }
        if (name.isEmpty()) {
            name = NewBitmapPath(file, QString());
            if (!QFile::copy(file, name)) {
                Fail(QStringLiteral("Cannot copy the wallpaper to \"%1\".").arg(name));
                return std::nullopt;
            }
        }
        shownAs.insert(file, name);
        return name;
    };
    // The shown backdrop's colour goes to the others too: every workspace
    // then reads as the same desktop (a look from another workspace finds
    // nothing changed), and the colour under a picture that covers it all
    // does not show anyway. Only what differs is set: xfdesktop redraws a
    // backdrop for each change.
    const QString shown = ShownBackdrop(properties, backdrops);
    QList<Change> changes;
    for (const QString& backdrop : backdrops) {
        // No picture keeps the last one named: xfdesktop shows the colour.
        if (!absolute.isEmpty()) {
            const std::optional<QString> name =
                shownName(workspaceFiles.value(WorkspacePart(WorkspaceOf(backdrop)), absolute));
            if (!name) return false;
            changes << Change{backdrop, QStringLiteral("last-image"), *name};
        }
        changes << Change{backdrop, QStringLiteral("image-style"), imageStyle};
        if (backdrop == shown) continue;
        for (const char* name : ColourProperties) {
            const QString property = QString::fromLatin1(name);
            changes << Change{backdrop, property, properties.value(shown + property)};
        }
    }
    return Apply(properties, backdrops, changes, true);
}

TColor XfceWallpaperBackend::DesktopColor() const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return clBlack;
    const QString shown = ShownBackdrop(properties, backdrops);
    return shown.isEmpty() ? clBlack : LookOf(LiveSettings(properties, shown)).color;
}

std::optional<DesktopGradient> XfceWallpaperBackend::ShownGradient() const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return std::nullopt;
    const QString shown = ShownBackdrop(properties, backdrops);
    if (shown.isEmpty()) return std::nullopt;
    return GradientOf(LiveSettings(properties, shown));
}

bool XfceWallpaperBackend::SetDesktopColor(TColor color)
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return false;
    if (backdrops.isEmpty()) return Fail(QStringLiteral("The Xfce desktop has no backdrops to set (is xfdesktop running?)."));
    const TColor rgb = ColorToRGB(color);
    const QVariantList rgba{GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0, 1.0};
    QList<Change> changes;
    for (const QString& backdrop : backdrops)
        changes << Change{backdrop, QStringLiteral("rgba1"), rgba} << Change{backdrop, QStringLiteral("color-style"), 0}; // solid
    return Apply(properties, backdrops, changes, true);
}

bool XfceWallpaperBackend::IsOurWallpaper(const QString& path) const
{
    ClearError();
    QString picture;
    int imageStyle = 0;
    return !path.isEmpty() && ReadShown(&picture, &imageStyle) && imageStyle != 0 && IsOurs(picture, path);
}

bool XfceWallpaperBackend::ResetProperty(const QString& property) const
{
    const QDBusMessage reply = CallXfconf(QStringLiteral("ResetProperty"), {property, false});
    // A setting that is not there is as good as reset.
    if (reply.type() == QDBusMessage::ReplyMessage ||
        reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound"))
        return true;
    return Fail(QStringLiteral("Xfce's settings (xfconf) refused to reset %1: %2").arg(property, reply.errorMessage()));
}

QVariantMap XfceWallpaperBackend::PutOn(const QString& backdrop, const QJsonObject& record) const
{
    if (m_put.contains(backdrop)) return m_put.value(backdrop);
    // What an earlier run put there counts setting by setting, also where
    // the user has chosen a picture since (a killed run left our
    // style behind it); a give-back takes it out of the record.
    QVariantMap put;
    if (m_givenBack.contains(backdrop)) return put;
    const QJsonObject kept = record.value(PutKey).toObject().value(backdrop).toObject();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        put.insert(it.key(), it.value().isNull() ? QVariant() : XfconfValue(it.key(), it.value()));
    return put;
}

bool XfceWallpaperBackend::OursAt(const QVariantMap& put, const QString& name, const QVariant& live,
                                                  bool oursShown)
{
    // A setting of ours still holds what we put there; one we know nothing
    // of went with our picture.
    if (put.contains(name)) return Comparable(live) == Comparable(put.value(name));
    return oursShown;
}

QString XfceWallpaperBackend::KeepUserSettings(const QString& kept, const QString& ours) const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return kept;
    const QJsonObject before = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptBackdrops = before.value(BackdropsKey).toObject();
    QJsonObject record, recorded, puts;
    auto isOurs = [&](const QString& backdrop) {
        return IsOurs(properties.value(backdrop + QStringLiteral("last-image")).toString(), ours);
    };
    for (const QString& backdrop : backdrops) {
        const bool oursShown = isOurs(backdrop);
        const QVariantMap put = PutOn(backdrop, before);
        if (!put.isEmpty()) {
            QJsonObject values;
            for (auto it = put.begin(); it != put.end(); ++it) values.insert(it.key(), Comparable(it.value()));
            puts.insert(backdrop, values);
        }
        const bool keptBefore = keptBackdrops.contains(backdrop);
        // Ours, left up by a run that ended without giving it back and
        // without a record of what was there: nothing to keep.
        if (!keptBefore && oursShown) continue;
        // Each setting on its own: one we put there keeps its kept value
        // (or the user's that a write of ours covered), one the user has
        // changed since is the user's now (a picture chosen in the
        // desktop's settings leaves our style in place). A picture of ours
        // is never the user's.
        const QJsonObject keptSettings = keptBackdrops.value(backdrop).toObject();
        const bool known = !put.isEmpty() || oursShown;
        QJsonObject settings;
        for (const char* name : KeptProperties) {
            const QString property = QString::fromLatin1(name);
            const QVariant live = properties.value(backdrop + property);
            m_seen.insert(backdrop + property, live);
            const bool ourPicture = oursShown && property == QLatin1String("last-image");
            const bool ourValue = known && (ourPicture || OursAt(put, property, live, oursShown));
            const std::optional<QVariant> covered = ourValue ? CoveredUserValue(backdrop + property) : std::nullopt;
            if (covered)
                settings.insert(property, Comparable(*covered));
            else if (ourValue && keptBefore)
                settings.insert(property, keptSettings.value(property));
            else if (!ourValue)
                settings.insert(property, Comparable(live));
        }
        // A setting of ours without a kept value to stand for it leaves
        // the backdrop without one.
        if (settings.size() == int(std::size(KeptProperties))) recorded.insert(backdrop, settings);
    }
    const QString shown = ShownBackdrop(properties, backdrops);
    record.insert(KeptShownKey, !shown.isEmpty() && !isOurs(shown) ? shown : before.value(KeptShownKey).toString());
    record.insert(BackdropsKey, recorded);
    if (!puts.isEmpty()) record.insert(PutKey, puts);
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

bool XfceWallpaperBackend::BackgroundIsAdopted(const QJsonObject& record, const UserBackground& background)
{
    if (background.wholeDesktop) return true;
    const QString shown = record.value(KeptShownKey).toString();
    const QJsonObject settings = record.value(BackdropsKey).toObject().value(shown).toObject();
    if (settings.isEmpty()) return false;
    // The options still hold the picture, style and colour adopted from
    // the shown backdrop.
    const QJsonValue style = settings.value(QStringLiteral("image-style"));
    TColor color = clBlack;
    ColorFromValue(XfconfValue(QStringLiteral("rgba1"), settings.value(QStringLiteral("rgba1"))), 1.0, &color);
    const int imageStyle = style.isNull() || style.isUndefined() ? 5 : style.toInt();
    const bool samePicture =
        imageStyle == 0 ? background.picture.isEmpty()
                        : SameWallpaperFile(settings.value(QStringLiteral("last-image")).toString(), background.picture) &&
                              imageStyle == XfceImageStyle(background.style, false);
    return samePicture && color == ColorToRGB(background.color);
}

bool XfceWallpaperBackend::GiveBackUserSettings(const QString& kept, const QString& ours,
                                                const UserBackground& background)
{
    ClearError();
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptBackdrops = record.value(BackdropsKey).toObject();
    if (keptBackdrops.isEmpty()) return true;
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return false;
    const QString shown = record.value(KeptShownKey).toString();
    // A background changed in the options stays where it came from.
    const bool adopted = BackgroundIsAdopted(record, background);
    QList<Change> changes;
    QStringList givenBack;
    for (const QString& backdrop : backdrops) {
        const QJsonObject settings = keptBackdrops.value(backdrop).toObject();
        if (settings.isEmpty() || (backdrop == shown && !adopted)) continue;
        const QString current = properties.value(backdrop + QStringLiteral("last-image")).toString();
        const bool oursShown = IsOurs(current, ours) ||
                               (!background.picture.isEmpty() && SameWallpaperFile(current, background.picture));
        const QVariantMap put = PutOn(backdrop, record);
        if (put.isEmpty() && !oursShown) continue;
        // Only the settings that still hold what we put there: one the
        // user has changed since stays as the user left it.
        for (const char* name : KeptProperties) {
            const QString property = QString::fromLatin1(name);
            const QVariant live = properties.value(backdrop + property);
            if (!OursAt(put, property, live, oursShown)) continue;
            const QJsonValue value = settings.value(property);
            changes << Change{backdrop, property,
                              value.isNull() || value.isUndefined() ? QVariant() : XfconfValue(property, value)};
        }
        givenBack << backdrop;
    }
    if (!Apply(properties, backdrops, changes, false)) return false;
    for (const QString& backdrop : std::as_const(givenBack)) {
        m_put.remove(backdrop);
        m_givenBack.insert(backdrop);
        for (const char* name : KeptProperties) m_userValues.remove(backdrop + QString::fromLatin1(name));
    }
    RemoveUnshownOwnFiles(ours);
    return true;
}

bool XfceWallpaperBackend::GiveBackInsteadOfBackground(const QString& kept, const QString& ours,
                                                       const UserBackground& background)
{
    ClearError();
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptBackdrops = record.value(BackdropsKey).toObject();
    if (keptBackdrops.isEmpty() || !BackgroundIsAdopted(record, background)) return false;
    // Every backdrop that shows ours must have settings to go back to.
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return false;
    for (const QString& backdrop : backdrops)
        if (IsOurs(properties.value(backdrop + QStringLiteral("last-image")).toString(), ours) &&
            !keptBackdrops.contains(backdrop))
            return false;
    return GiveBackUserSettings(kept, ours, background);
}

WallpaperBackend::UserSettingsMarks XfceWallpaperBackend::UserSettingsNow(const QString& kept, const QString& ours) const
{
    return UserSettingsIn(KeepUserSettings(kept, ours));
}

WallpaperBackend::UserSettingsMarks XfceWallpaperBackend::UserSettingsIn(const QString& kept) const
{
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject all = record.value(BackdropsKey).toObject();
    const int adopted = WorkspaceOf(record.value(KeptShownKey).toString());
    QJsonObject background;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (WorkspaceOf(it.key()) == adopted) background.insert(it.key(), it.value());
    auto text = [](const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); };
    return {text(background), text(all)};
}

std::optional<WallpaperBackend::UserDesktopBackground> XfceWallpaperBackend::UserBackgroundNow(const QString& kept) const
{
    ClearError();
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptBackdrops = record.value(BackdropsKey).toObject();
    const QString shown = record.value(KeptShownKey).toString();
    const int workspace = WorkspaceOf(shown);
    if (workspace < 0 || !keptBackdrops.contains(shown)) return std::nullopt;
    const QStringList backdrops = keptBackdrops.keys();
    const QList<MonitorInfo> monitors = Monitors();
    QList<BackdropLook> looks;
    for (const MonitorInfo& monitor : monitors)
        looks << LookOf(KeptSettings(keptBackdrops.value(ShownXfceBackdrop(backdrops, monitor.name, workspace)).toObject()));
    const BackdropLook look = LookOf(KeptSettings(keptBackdrops.value(shown).toObject()));
    UserDesktopBackground user;
    user.whole = LayOutBackdrops(monitors, looks);
    user.background.picture = look.picture;
    user.background.style = StyleForXfceImageStyle(look.imageStyle);
    user.background.color = look.color;
    return user;
}

void XfceWallpaperBackend::RemoveUnshownOwnFiles(const QString& ours) const { RemoveUnshownFiles(ours, false); }

void XfceWallpaperBackend::RemoveUnshownFiles(const QString& ours, bool numberedOnly) const
{
    QVariantMap properties;
    QStringList backdrops;
    if (ours.isEmpty() || !ReadBackdrops(&properties, &backdrops)) return;
    const QFileInfo info(ours);
    const QDir folder = info.dir();
    const QStringList pattern{QStringLiteral("%1-*.%2").arg(info.completeBaseName(), info.suffix())};
    for (const QString& name : folder.entryList(pattern, QDir::Files)) {
        const QString file = folder.filePath(name);
        const bool shown = std::any_of(backdrops.begin(), backdrops.end(), [&](const QString& backdrop) {
            return SameWallpaperFile(properties.value(backdrop + QStringLiteral("last-image")).toString(), file);
        });
        static const QRegularExpression Numbered(QStringLiteral("-\\d+\\.[^.]*$"));
        if (IsOurs(file, ours) && !shown && (!numberedOnly || Numbered.match(name).hasMatch())) QFile::remove(file);
    }
}

QList<WallpaperBackend::OwnBackground> XfceWallpaperBackend::OwnBackgrounds(const QString& kept, const QString& ours,
                                                                           const UserBackground& background) const
{
    ClearError();
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptBackdrops = record.value(BackdropsKey).toObject();
    const int adopted = WorkspaceOf(record.value(KeptShownKey).toString());
    QVariantMap properties;
    QStringList backdrops;
    // In the single workspace mode the other workspaces never show.
    if (adopted < 0 || keptBackdrops.isEmpty() || !ReadBackdrops(&properties, &backdrops) ||
        properties.value(QStringLiteral("/backdrop/single-workspace-mode")).toBool())
        return {};
    QList<MonitorInfo> monitors = Monitors();
    if (monitors.isEmpty()) monitors << MonitorInfo{QRect(), QRect(), true, PrimaryMonitorName()};
    const auto primaryAt = std::find_if(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; });
    const int primary = primaryAt == monitors.end() ? 0 : int(primaryAt - monitors.begin());
    // The user's kept settings of each monitor at a workspace; false when
    // one is not known.
    auto keptAt = [&](int workspace, QList<BackdropSettings>* settings) {
        const QString folder = QStringLiteral("/%1/").arg(WorkspacePart(workspace));
        for (const MonitorInfo& monitor : monitors) {
            const QString backdrop = ShownXfceBackdrop(backdrops, monitor.name, workspace);
            if (!backdrop.endsWith(folder) || !keptBackdrops.contains(backdrop)) return false;
            *settings << KeptSettings(keptBackdrops.value(backdrop).toObject());
        }
        return true;
    };
    QList<BackdropSettings> adoptedSettings;
    if (!keptAt(adopted, &adoptedSettings)) return {};
    // While the background is still the one adopted from its workspace, a
    // workspace that looked the same shows our file: it would look the same
    // again. One the user changed in the options is the adopted workspace's
    // alone, as at exit.
    const BackdropLook look = LookOf(adoptedSettings[primary]);
    const bool samePicture = look.imageStyle == 0 ? background.picture.isEmpty()
                                                  : SameWallpaperFile(look.picture, background.picture) &&
                                                        StyleForXfceImageStyle(look.imageStyle) == background.style;
    const bool adoptedShown = background.wholeDesktop || (samePicture && look.color == ColorToRGB(background.color));
    QList<int> workspaces;
    for (const QString& backdrop : backdrops) {
        const int workspace = WorkspaceOf(backdrop);
        if (workspace >= 0 && workspace != adopted && !workspaces.contains(workspace)) workspaces << workspace;
    }
    std::sort(workspaces.begin(), workspaces.end());
    QList<OwnBackground> own;
    for (int workspace : workspaces) {
        QList<BackdropSettings> settings;
        if (!keptAt(workspace, &settings)) continue;
        if (adoptedShown && std::equal(settings.begin(), settings.end(), adoptedSettings.begin(), Alike)) continue;
        OwnBackground part;
        part.part = WorkspacePart(workspace);
        part.file = XfceWorkspaceWallpaper(ours, workspace);
        QList<BackdropLook> looks;
        for (const BackdropSettings& s : settings) looks << LookOf(s);
        part.whole = LayOutBackdrops(monitors, looks);
        if (part.whole.isNull()) {
            part.picture = looks[primary].picture;
            part.style = StyleForXfceImageStyle(looks[primary].imageStyle);
            part.color = looks[primary].color;
            part.gradient = GradientOf(settings[primary]);
        }
        own << part;
    }
    return own;
}
