#include "platform/desktop/XfceWallpaper.h"

#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cmath>

// After Qt: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const QString Service = QStringLiteral("org.xfce.Xfconf");
const QString ObjectPath = QStringLiteral("/org/xfce/Xfconf");
const QString Interface = QStringLiteral("org.xfce.Xfconf");
const QString Channel = QString::fromLatin1(XfceDesktopChannel);
constexpr int CallTimeout = 5000; // ms: a hung settings daemon must not hang the program

// One call to xfconf about the desktop's channel; never starts a settings
// daemon of our own making.
QDBusMessage CallXfconf(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, method);
    call.setArguments(QVariantList{Channel} + arguments);
    call.setAutoStartService(false);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeout);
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
const QString ShownKey = QStringLiteral("shown");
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

QString XfceWallpaperBackend::Name() const { return QStringLiteral("xfconf ") + Channel; }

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

QString XfceWallpaperBackend::ShownBackdrop(const QVariantMap& properties, const QStringList& backdrops,
                                            const QString& monitor) const
{
    int workspace = CurrentWorkspace();
    if (properties.value(QStringLiteral("/backdrop/single-workspace-mode")).toBool())
        workspace = properties.value(QStringLiteral("/backdrop/single-workspace-number")).toInt();
    return ShownXfceBackdrop(backdrops, monitor.isNull() ? PrimaryMonitorName() : monitor, workspace);
}

QImage XfceWallpaperBackend::WholeDesktopPicture() const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    const QList<MonitorInfo> monitors = Monitors();
    if (monitors.size() < 2 || !ReadBackdrops(&properties, &backdrops) || backdrops.isEmpty()) return {};
    // What each monitor shows at the workspace the user looks at.
    struct Shown
    {
        QString picture;
        int imageStyle = 0;
        TColor color = clBlack;
        bool operator==(const Shown&) const = default;
    };
    QList<Shown> shown;
    for (const MonitorInfo& monitor : monitors) {
        const QString backdrop = ShownBackdrop(properties, backdrops, monitor.name);
        Shown s;
        bool ok = false;
        s.imageStyle = properties.value(backdrop + QStringLiteral("image-style"), 5).toInt(&ok);
        if (!ok) s.imageStyle = 5; // xfdesktop's own default: zoomed
        if (s.imageStyle != 0) s.picture = properties.value(backdrop + QStringLiteral("last-image")).toString();
        if (!ColorFromValue(properties.value(backdrop + QStringLiteral("rgba1")), 1.0, &s.color))
            ColorFromValue(properties.value(backdrop + QStringLiteral("color1")), 65535.0, &s.color);
        shown << s;
    }
    // The primary monitor's backdrop decides whether one picture spans them all.
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; });
    const Shown& first = shown[primary == monitors.end() ? 0 : int(primary - monitors.begin())];
    const bool spanned = first.imageStyle == SpannedStyle;
    if (!spanned && std::all_of(shown.begin(), shown.end(), [&](const Shown& s) { return s == first; })) return {};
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
        const QImage one = ComposeWallpaper(read(shown[i].picture), canvas, {monitors[i]},
                                            StyleForXfceImageStyle(shown[i].imageStyle), false, ToQColor(shown[i].color));
        painter.drawImage(area.topLeft(), one, area);
    }
    return whole;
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
    // The shown backdrop's colour goes to the others too: every workspace
    // then reads as the same desktop (a look from another workspace finds
    // nothing changed), and the colour under a picture that covers it all
    // does not show anyway.
    const QString shown = ShownBackdrop(properties, backdrops);
    for (const QString& backdrop : backdrops) {
        // No picture keeps the last one named: xfdesktop shows the colour.
        if (!absolute.isEmpty() && !SetProperty(backdrop + QStringLiteral("last-image"), absolute)) return false;
        if (!SetProperty(backdrop + QStringLiteral("image-style"), imageStyle)) return false;
        for (const char* name : ColourProperties) {
            const QString property = QString::fromLatin1(name);
            const QVariant value = properties.value(shown + property), current = properties.value(backdrop + property);
            if (backdrop == shown || value == current) continue;
            if (!(value.isValid() ? SetProperty(backdrop + property, value) : ResetProperty(backdrop + property)))
                return false;
        }
    }
    return true;
}

TColor XfceWallpaperBackend::DesktopColor() const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return clBlack;
    const QString shown = ShownBackdrop(properties, backdrops);
    TColor color = clBlack;
    if (!shown.isEmpty() && !ColorFromValue(properties.value(shown + QStringLiteral("rgba1")), 1.0, &color))
        ColorFromValue(properties.value(shown + QStringLiteral("color1")), 65535.0, &color);
    return color;
}

std::optional<DesktopGradient> XfceWallpaperBackend::ShownGradient() const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return std::nullopt;
    const QString shown = ShownBackdrop(properties, backdrops);
    if (shown.isEmpty()) return std::nullopt;
    const int style = properties.value(shown + QStringLiteral("color-style")).toInt();
    if (style != 1 && style != 2) return std::nullopt;
    // Each colour as "rgbaN", or the older "colorN".
    auto colour = [&](int n, TColor* color) {
        const QString number = QString::number(n);
        return ColorFromValue(properties.value(shown + QStringLiteral("rgba") + number), 1.0, color) ||
               ColorFromValue(properties.value(shown + QStringLiteral("color") + number), 65535.0, color);
    };
    DesktopGradient gradient;
    if (!colour(1, &gradient.from) || !colour(2, &gradient.to)) return std::nullopt;
    gradient.vertical = style == 2;
    return gradient;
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
    for (const QString& backdrop : backdrops) {
        if (!SetProperty(backdrop + QStringLiteral("rgba1"), rgba) ||
            !SetProperty(backdrop + QStringLiteral("color-style"), 0)) // solid
            return false;
    }
    return true;
}

bool XfceWallpaperBackend::IsOurWallpaper(const QString& path) const
{
    ClearError();
    QString picture;
    int imageStyle = 0;
    return !path.isEmpty() && ReadShown(&picture, &imageStyle) && imageStyle != 0 && SameWallpaperFile(picture, path);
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

QString XfceWallpaperBackend::KeepUserSettings(const QString& kept, const QString& ours) const
{
    ClearError();
    QVariantMap properties;
    QStringList backdrops;
    if (!ReadBackdrops(&properties, &backdrops)) return kept;
    const QJsonObject before = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptBackdrops = before.value(BackdropsKey).toObject();
    QJsonObject record, recorded;
    auto isOurs = [&](const QString& backdrop) {
        return SameWallpaperFile(properties.value(backdrop + QStringLiteral("last-image")).toString(), ours);
    };
    for (const QString& backdrop : backdrops) {
        if (isOurs(backdrop)) {
            // Left up by a run that ended without giving it back.
            if (keptBackdrops.contains(backdrop)) recorded.insert(backdrop, keptBackdrops.value(backdrop));
            continue;
        }
        QJsonObject settings;
        for (const char* name : KeptProperties) {
            const QString property = QString::fromLatin1(name);
            const QVariant value = properties.value(backdrop + property);
            settings.insert(property, value.isValid() ? QJsonValue::fromVariant(value) : QJsonValue());
        }
        recorded.insert(backdrop, settings);
    }
    const QString shown = ShownBackdrop(properties, backdrops);
    record.insert(ShownKey, !shown.isEmpty() && !isOurs(shown) ? shown : before.value(ShownKey).toString());
    record.insert(BackdropsKey, recorded);
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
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
    const QString shown = record.value(ShownKey).toString();
    for (const QString& backdrop : backdrops) {
        const QJsonObject settings = keptBackdrops.value(backdrop).toObject();
        if (settings.isEmpty()) continue;
        // Ours, the background's picture, or its own kept picture whose
        // style or colour we may have changed; any other picture the user
        // has set since.
        const QString current = properties.value(backdrop + QStringLiteral("last-image")).toString();
        const bool ourDoing = SameWallpaperFile(current, ours) ||
                              (!background.picture.isEmpty() && SameWallpaperFile(current, background.picture)) ||
                              current == settings.value(QStringLiteral("last-image")).toString();
        if (!ourDoing) continue;
        if (backdrop == shown && !background.wholeDesktop) {
            // The background came from here: its own settings only while the
            // options still hold that picture, style and colour (or the whole
            // desktop kept of all the monitors' own).
            const QJsonValue style = settings.value(QStringLiteral("image-style"));
            TColor color = clBlack;
            ColorFromValue(XfconfValue(QStringLiteral("rgba1"), settings.value(QStringLiteral("rgba1"))), 1.0, &color);
            const bool same = SameWallpaperFile(settings.value(QStringLiteral("last-image")).toString(), background.picture) &&
                              (style.isNull() ? 5 : style.toInt()) == XfceImageStyle(background.style, false) &&
                              color == ColorToRGB(background.color);
            if (!same) continue;
        }
        for (const char* name : KeptProperties) {
            const QString property = QString::fromLatin1(name);
            const QJsonValue value = settings.value(property);
            const bool ok = value.isNull() || value.isUndefined() ? ResetProperty(backdrop + property)
                                                                  : SetProperty(backdrop + property, XfconfValue(property, value));
            if (!ok) return false;
        }
    }
    return true;
}
