#include "platform/desktop/PlasmaWallpaper.h"

#include "platform/desktop/GSettingsWallpaper.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

const QString Service = QString::fromLatin1(PlasmaShellBusName);
const QString ObjectPath = QStringLiteral("/PlasmaShell");
const QString Interface = QStringLiteral("org.kde.PlasmaShell");
const QString ImagePlugin = QStringLiteral("org.kde.image");
const QString ColorPlugin = QStringLiteral("org.kde.color");
constexpr int CallTimeout = 10000; // ms: a hung shell must not hang the program

struct StyleMode
{
    WallpaperStyle style;
    int mode;
};
constexpr StyleMode StyleModes[] = {
    {WallpaperStyle::Stretch, 0}, {WallpaperStyle::Fit, 1}, {WallpaperStyle::Fill, 2},
    {WallpaperStyle::Tile, 3},    {WallpaperStyle::Center, 6},
};

// A value as KConfig stores it, escapes resolved.
QString Unescape(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar e = raw[++i];
        switch (e.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'x': {
            bool ok = false;
            const int code = raw.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
            } else {
                out += e;
            }
            break;
        }
        default: out += e; break; // "\\", "\;", "\," and the like stand for themselves
        }
    }
    return out;
}

// The groups of a KConfig file: "[A][B][C]" as {"A", "B", "C"}, each with its
// keys (without their "[$...]" flags) and unescaped values.
using Group = QMap<QString, QString>;
QMap<QStringList, Group> ReadKConfig(const QString& path)
{
    QMap<QStringList, Group> groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return groups;
    QStringList current;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            current.clear();
            qsizetype at = 0;
            while (at < line.size() && line[at] == QLatin1Char('[')) {
                const qsizetype end = line.indexOf(QLatin1Char(']'), at);
                if (end < 0) break;
                current << line.mid(at + 1, end - at - 1);
                at = end + 1;
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || current.isEmpty()) continue;
        QString key = line.left(equals).trimmed();
        if (const qsizetype flags = key.indexOf(QLatin1String("[$")); flags >= 0) key.truncate(flags);
        groups[current][key] = Unescape(line.mid(equals + 1).trimmed());
    }
    return groups;
}

QString ColorText(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)).name(QColor::HexRgb);
}

// A script running `each` with `d` standing for each desktop in turn.
QString ForEveryDesktop(const QString& each)
{
    return QStringLiteral("var all = desktops();\n"
                          "for (var i = 0; i < all.length; ++i) {\n"
                          "    var d = all[i];\n") +
           each + QStringLiteral("}\n");
}

// A colour as Plasma stores it ("r,g,b", or "#rrggbb" from a script); black
// when it is none of them.
TColor ParseColor(const QString& stored)
{
    const QString text = stored.trimmed();
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() >= 3) {
        int rgb[3] = {};
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            rgb[i] = parts[i].trimmed().toInt(&ok);
            if (!ok || rgb[i] < 0 || rgb[i] > 255) return clBlack;
        }
        return RGBColor(rgb[0], rgb[1], rgb[2]);
    }
    const QColor color(text);
    return color.isValid() ? FromQColor(color) : clBlack;
}

// The picture file a desktop shows; empty for a plugin without one.
QString ShownImageFile(const PlasmaDesktopWallpaper& w)
{
    if (w.plugin != ImagePlugin) return {};
    return w.image.isEmpty() ? PlasmaDefaultImageFile() : PlasmaImageFile(w.image);
}

// Two desktops show alike.
bool SameLook(const PlasmaDesktopWallpaper& a, const PlasmaDesktopWallpaper& b)
{
    if (a.plugin != b.plugin || ParseColor(a.color) != ParseColor(b.color)) return false;
    return a.plugin != ImagePlugin || (a.image == b.image && a.fillMode == b.fillMode);
}

// "<ours' name>-screen<n>.<ours' suffix>", the number captured.
QRegularExpression ScreenFileName(const QString& ours)
{
    const QFileInfo info(ours);
    return QRegularExpression(QStringLiteral("^%1-screen(\\d+)\\.%2$")
                                  .arg(QRegularExpression::escape(info.completeBaseName()),
                                       QRegularExpression::escape(info.suffix())));
}

// `picture` is the file `ours` or one of its screens' bitmaps beside it.
bool IsFileOrScreenPart(const QString& picture, const QString& ours)
{
    if (SameWallpaperFile(picture, ours)) return true;
    if (picture.isEmpty() || ours.isEmpty()) return false;
    const QFileInfo p(picture), o(ours);
    return ScreenFileName(ours).match(p.fileName()).hasMatch() && SameWallpaperFile(p.absolutePath(), o.absolutePath());
}

// "<ours' name>[-<n>][-screen<k>].<ours' suffix>": ours, the numbered names
// it goes up under, and the screens' bitmaps of either.
QRegularExpression OwnFileName(const QString& ours)
{
    const QFileInfo info(ours);
    return QRegularExpression(QStringLiteral("^%1(?:-(\\d+))?(?:-screen\\d+)?\\.%2$")
                                  .arg(QRegularExpression::escape(info.completeBaseName()),
                                       QRegularExpression::escape(info.suffix())));
}

// `picture` is our file `ours`, or one of the names it goes up under beside it.
bool IsOwnFile(const QString& picture, const QString& ours)
{
    if (SameWallpaperFile(picture, ours)) return true;
    if (picture.isEmpty() || ours.isEmpty()) return false;
    const QFileInfo p(picture), o(ours);
    return OwnFileName(ours).match(p.fileName()).hasMatch() && SameWallpaperFile(p.absolutePath(), o.absolutePath());
}

// Removes the files beside our file `ours` that it went up under and that
// none of `desktops` shows, but for those of `keep`; ours itself stays.
void RemoveUnshownOwn(const QString& ours, const QList<PlasmaDesktop>& desktops, const QStringList& keep = {})
{
    if (ours.isEmpty()) return;
    const QFileInfo info(ours);
    const QDir folder = info.dir();
    const QRegularExpression name = OwnFileName(ours);
    for (const QString& entry : folder.entryList(QDir::Files)) {
        if (entry == info.fileName() || !name.match(entry).hasMatch()) continue;
        const QString path = folder.filePath(entry);
        const bool shown = std::any_of(desktops.begin(), desktops.end(), [&](const PlasmaDesktop& d) {
            return d.wallpaper.plugin == ImagePlugin && SameWallpaperFile(PlasmaImageFile(d.wallpaper.image), path);
        });
        const bool kept = std::any_of(keep.begin(), keep.end(), [&](const QString& k) { return SameWallpaperFile(k, path); });
        if (!shown && !kept) QFile::remove(path);
    }
}

// The first screen's desktop: the lowest-numbered one on screen 0, else the
// lowest-numbered one; null when there is none. `desktops` is sorted.
const PlasmaDesktop* FirstScreenDesktop(const QList<PlasmaDesktop>& desktops)
{
    for (const PlasmaDesktop& d : desktops)
        if (d.screen == 0) return &d;
    return desktops.isEmpty() ? nullptr : &desktops.constFirst();
}

// The keys of a kept desktop.
const QString PluginKey = QStringLiteral("plugin");
const QString ImageKey = QStringLiteral("image");
const QString FillModeKey = QStringLiteral("fillMode");
const QString ColorKey = QStringLiteral("color");
const QString ScreenKey = QStringLiteral("screen");
const QString ShownKey = QStringLiteral("shown");
const QString DesktopsKey = QStringLiteral("desktops");

QJsonObject KeptDesktop(const PlasmaDesktop& d)
{
    return {{PluginKey, d.wallpaper.plugin},
            {ImageKey, d.wallpaper.image},
            {FillModeKey, d.wallpaper.fillMode},
            {ColorKey, d.wallpaper.color},
            {ScreenKey, d.screen}};
}

PlasmaDesktopWallpaper KeptWallpaper(const QJsonObject& kept)
{
    PlasmaDesktopWallpaper w;
    w.found = true;
    w.plugin = kept.value(PluginKey).toString();
    w.image = kept.value(ImageKey).toString();
    w.fillMode = kept.value(FillModeKey).toInt(2);
    w.color = kept.value(ColorKey).toString();
    return w;
}

// The script lines that give the desktop numbered `id` its own wallpaper `w`
// back; the colour as "#rrggbb", which the shell takes for a colour.
QString GiveBackLines(int id, const PlasmaDesktopWallpaper& w)
{
    QString lines = QStringLiteral("    if (d.id == ") + QString::number(id) + QStringLiteral(") {\n        d.wallpaperPlugin = ") +
                    JavaScriptString(w.plugin) + QStringLiteral(";\n");
    if (w.plugin == ImagePlugin)
        lines += QStringLiteral("        d.currentConfigGroup = [\"Wallpaper\", ") + JavaScriptString(ImagePlugin) +
                 QStringLiteral(", \"General\"];\n"
                                "        d.writeConfig(\"Image\", \"\");\n"
                                "        d.writeConfig(\"Image\", ") +
                 JavaScriptString(w.image) + QStringLiteral(");\n        d.writeConfig(\"FillMode\", ") +
                 QString::number(w.fillMode) + QStringLiteral(");\n");
    if (!w.color.isEmpty())
        lines += QStringLiteral("        d.currentConfigGroup = [\"Wallpaper\", ") + JavaScriptString(w.plugin) +
                 QStringLiteral(", \"General\"];\n        d.writeConfig(\"Color\", ") +
                 JavaScriptString(ColorText(ParseColor(w.color))) + QStringLiteral(");\n");
    return lines + QStringLiteral("    }\n");
}

// Removes the screens' bitmaps beside `file` that none of `desktops` shows.
void RemoveUnshownScreenFiles(const QString& file, const QList<PlasmaDesktop>& desktops)
{
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    const QDir folder = info.dir();
    const QRegularExpression name = ScreenFileName(file);
    for (const QString& entry : folder.entryList(QDir::Files)) {
        if (!name.match(entry).hasMatch()) continue;
        const QString path = folder.filePath(entry);
        const bool shown = std::any_of(desktops.begin(), desktops.end(), [&](const PlasmaDesktop& d) {
            return d.wallpaper.plugin == ImagePlugin && SameWallpaperFile(PlasmaImageFile(d.wallpaper.image), path);
        });
        if (!shown) QFile::remove(path);
    }
}

} // namespace

QList<PlasmaDesktop> ReadPlasmaDesktops(const QString& appletsrcPath)
{
    const QMap<QStringList, Group> groups = ReadKConfig(appletsrcPath);
    QList<PlasmaDesktop> desktops;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QStringList& name = it.key();
        bool number = false;
        const int id = name.size() == 2 && name[0] == QLatin1String("Containments") ? name[1].toInt(&number) : -1;
        // Desktops lie flat on their screen; panels sit on an edge.
        const Group& keys = it.value();
        const bool desktop = keys.contains(QStringLiteral("wallpaperplugin")) &&
                             keys.value(QStringLiteral("location"), QStringLiteral("0")) == QLatin1String("0") &&
                             keys.value(QStringLiteral("formfactor"), QStringLiteral("0")) == QLatin1String("0");
        if (!number || !desktop) continue;
        PlasmaDesktop d;
        d.id = id;
        bool ok = false;
        d.screen = keys.value(QStringLiteral("lastScreen")).toInt(&ok);
        if (!ok || d.screen < 0) d.screen = -1;
        PlasmaDesktopWallpaper& w = d.wallpaper;
        w.found = true;
        w.plugin = keys.value(QStringLiteral("wallpaperplugin"));
        const Group general = groups.value(
            {QStringLiteral("Containments"), name[1], QStringLiteral("Wallpaper"), w.plugin, QStringLiteral("General")});
        w.image = general.value(QStringLiteral("Image"));
        const int mode = general.value(QStringLiteral("FillMode")).toInt(&ok);
        if (ok) w.fillMode = mode;
        w.color = general.value(QStringLiteral("Color"));
        d.activity = keys.value(QStringLiteral("activityId"));
        desktops << d;
    }
    std::sort(desktops.begin(), desktops.end(), [](const PlasmaDesktop& a, const PlasmaDesktop& b) { return a.id < b.id; });
    return desktops;
}

PlasmaDesktopWallpaper ReadPlasmaDesktopWallpaper(const QString& appletsrcPath)
{
    const QList<PlasmaDesktop> desktops = ReadPlasmaDesktops(appletsrcPath);
    const PlasmaDesktop* first = FirstScreenDesktop(desktops);
    return first ? first->wallpaper : PlasmaDesktopWallpaper();
}

QMap<int, QRect> PlasmaScreenGeometries(const QList<int>& screens, const QMap<int, QRect>& said,
                                        const QString& plasmashellrcPath, const QList<MonitorInfo>& monitors)
{
    QMap<int, QRect> placed;
    QList<int> left; // the monitors not yet taken, by index
    for (int i = 0; i < monitors.size(); ++i) left << i;
    auto place = [&](int screen, const std::function<bool(const MonitorInfo&)>& fits) {
        if (placed.contains(screen)) return;
        for (int i : left)
            if (fits(monitors[i])) {
                placed.insert(screen, monitors[i].geometry);
                left.removeOne(i);
                return;
            }
    };
    QList<int> sorted = screens;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int screen : sorted)
        if (said.contains(screen)) place(screen, [&](const MonitorInfo& m) { return m.geometry == said.value(screen); });
    const Group connectors = ReadKConfig(plasmashellrcPath).value({QStringLiteral("ScreenConnectors")});
    for (int screen : sorted) {
        const QString connector = connectors.value(QString::number(screen));
        if (!connector.isEmpty()) place(screen, [&](const MonitorInfo& m) { return m.name == connector; });
    }
    // Plasma numbers the primary screen 0.
    if (sorted.contains(0)) place(0, [](const MonitorInfo& m) { return m.primary; });
    for (int screen : sorted) place(screen, [](const MonitorInfo&) { return true; });
    return placed;
}

QString PlasmaScreenWallpaper(const QString& ours, int screen)
{
    const QFileInfo info(ours);
    return info.dir().filePath(QStringLiteral("%1-screen%2.%3").arg(info.completeBaseName()).arg(screen).arg(info.suffix()));
}

QString PlasmaImageFile(const QString& image)
{
    if (image.isEmpty()) return {};
    const QUrl url(image);
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (QDir::isAbsolutePath(image))
        path = image;
    else
        return {};
    const QFileInfo info(path);
    if (!info.isDir()) return QDir::cleanPath(path);
    // A wallpaper package: one picture per size, named by it.
    static const QRegularExpression Size(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QDir images(QDir::cleanPath(info.filePath()) + QStringLiteral("/contents/images"));
    QString best;
    qint64 bestArea = -1;
    for (const QFileInfo& file : images.entryInfoList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = Size.match(file.completeBaseName());
        const qint64 area = m.hasMatch() ? m.captured(1).toLongLong() * m.captured(2).toLongLong() : 0;
        if (area > bestArea) {
            best = file.filePath();
            bestArea = area;
        }
    }
    return best;
}

QString PlasmaDefaultImageFile()
{
    // The first of the configuration files that holds a value wins.
    auto firstValue = [](const QStringList& files, const QStringList& group, const QString& key) {
        for (const QString& file : files) {
            const QString value = ReadKConfig(file).value(group).value(key);
            if (!value.isEmpty()) return value;
        }
        return QString();
    };
    QString lookAndFeel = firstValue(
        QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals")),
        {QStringLiteral("KDE")}, QStringLiteral("LookAndFeelPackage"));
    if (lookAndFeel.isEmpty() || lookAndFeel.contains(QLatin1Char('/')))
        lookAndFeel = QStringLiteral("org.kde.breeze.desktop");
    const QString image = firstValue(
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("plasma/look-and-feel/") + lookAndFeel + QStringLiteral("/contents/defaults")),
        {QStringLiteral("Wallpaper")}, QStringLiteral("Image"));
    if (image.isEmpty()) return {};
    if (QDir::isAbsolutePath(image) || QUrl(image).isLocalFile()) return PlasmaImageFile(image);
    if (image.contains(QLatin1Char('/'))) return {};
    const QString package = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                   QStringLiteral("wallpapers/") + image, QStandardPaths::LocateDirectory);
    return package.isEmpty() ? QString() : PlasmaImageFile(package);
}

int PlasmaFillMode(WallpaperStyle style)
{
    for (const StyleMode& s : StyleModes)
        if (s.style == style) return s.mode;
    return 0;
}

WallpaperStyle StyleForPlasmaFillMode(int fillMode)
{
    if (fillMode == 4 || fillMode == 5) return WallpaperStyle::Tile;
    for (const StyleMode& s : StyleModes)
        if (s.mode == fillMode) return s.style;
    return WallpaperStyle::Stretch;
}

QString JavaScriptString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\')
            out += QLatin1Char('\\') + c;
        else if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Texts are joined, never formatted: a file name may hold "%1".
QString PlasmaWallpaperScript(const QString& imageUrl, int fillMode, const QMap<int, QString>& screenUrls)
{
    QString each;
    if (imageUrl.isEmpty()) {
        each = QStringLiteral("    d.wallpaperPlugin = ") + JavaScriptString(ColorPlugin) + QStringLiteral(";\n");
        return ForEveryDesktop(each);
    }
    QString url = JavaScriptString(imageUrl), screens;
    if (!screenUrls.isEmpty()) {
        screens = QStringLiteral("var screens = {");
        for (auto it = screenUrls.begin(); it != screenUrls.end(); ++it)
            screens += (it == screenUrls.begin() ? QString() : QStringLiteral(", ")) + QLatin1Char('"') +
                       QString::number(it.key()) + QStringLiteral("\": ") + JavaScriptString(it.value());
        screens += QStringLiteral("};\n");
        each = QStringLiteral("    var url = screens[String(d.screen)];\n    if (url === undefined) url = ") + url +
               QStringLiteral(";\n");
        url = QStringLiteral("url");
    }
    each += QStringLiteral("    d.wallpaperPlugin = ") + JavaScriptString(ImagePlugin) +
            QStringLiteral(";\n    d.currentConfigGroup = [\"Wallpaper\", ") + JavaScriptString(ImagePlugin) +
            QStringLiteral(", \"General\"];\n"
                           "    d.writeConfig(\"Image\", \"\");\n"
                           "    d.writeConfig(\"Image\", ") +
            url + QStringLiteral(");\n    d.writeConfig(\"FillMode\", ") + QString::number(fillMode) +
            QStringLiteral(");\n");
    return screens + ForEveryDesktop(each);
}

QString PlasmaColorScript(const QString& colorText)
{
    QString each;
    for (const QString& plugin : {ImagePlugin, ColorPlugin})
        each += QStringLiteral("    d.currentConfigGroup = [\"Wallpaper\", ") + JavaScriptString(plugin) +
                QStringLiteral(", \"General\"];\n    d.writeConfig(\"Color\", ") + JavaScriptString(colorText) +
                QStringLiteral(");\n");
    return ForEveryDesktop(each);
}

PlasmaWallpaperBackend::PlasmaWallpaperBackend(const QString& appletsrc) : m_appletsrc(appletsrc)
{
    if (m_appletsrc.isEmpty())
        m_appletsrc = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                      QString::fromLatin1(PlasmaAppletsFileName);
}

QString PlasmaWallpaperBackend::Name() const { return QStringLiteral("KDE Plasma desktop shell"); }

PlasmaWallpaperBackend::FileState PlasmaWallpaperBackend::CurrentFileState() const
{
    const QFileInfo info(m_appletsrc);
    if (!info.exists()) return {};
    return {true, info.lastModified(), info.size()};
}

QList<PlasmaDesktop> PlasmaWallpaperBackend::Desktops() const
{
    if (m_haveSet && CurrentFileState() == m_fileWhenSet) return m_set;
    return ReadPlasmaDesktops(m_appletsrc);
}

PlasmaDesktopWallpaper PlasmaWallpaperBackend::Read() const
{
    const QList<PlasmaDesktop> desktops = Desktops();
    const PlasmaDesktop* first = FirstScreenDesktop(desktops);
    return first ? first->wallpaper : PlasmaDesktopWallpaper();
}

void PlasmaWallpaperBackend::Remember(const QList<PlasmaDesktop>& desktops)
{
    m_set = desktops;
    m_fileWhenSet = CurrentFileState();
    m_haveSet = true;
}

bool PlasmaWallpaperBackend::Evaluate(const QString& script, QString* output) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("evaluateScript"));
    call << script;
    call.setAutoStartService(false); // only a shell that runs paints the desktop
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeout);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (output) *output = reply.arguments().value(0).toString();
        return true;
    }
    return Fail(QStringLiteral("The Plasma desktop shell refused the wallpaper: %1").arg(reply.errorMessage()));
}

bool PlasmaWallpaperBackend::RunScript(const QString& script) { return Evaluate(script, nullptr); }

QMap<int, QRect> PlasmaWallpaperBackend::ScreenGeometries(const QList<PlasmaDesktop>& desktops) const
{
    QList<int> screens;
    for (const PlasmaDesktop& d : desktops)
        if (d.screen >= 0) screens << d.screen;
    // The shell says where it shows each screen; a shell that cannot leaves
    // the numbers to its own records.
    QString said;
    Evaluate(QStringLiteral("var all = desktops(), out = \"\";\n"
                            "for (var i = 0; i < all.length; ++i) {\n"
                            "    if (all[i].screen < 0) continue;\n"
                            "    var g = screenGeometry(all[i].screen);\n"
                            "    out += all[i].screen + \" \" + g.x + \" \" + g.y + \" \" + g.width + \" \" + g.height + \"\\n\";\n"
                            "}\n"
                            "print(out);\n"),
             &said);
    ClearError();
    QMap<int, QRect> shellGeometries;
    static const QRegularExpression Line(QStringLiteral("^(\\d+) (-?\\d+) (-?\\d+) (\\d+) (\\d+)$"),
                                         QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = Line.globalMatch(said); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shellGeometries.insert(m.captured(1).toInt(),
                               QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt()));
    }
    const QString plasmashellrc = QFileInfo(m_appletsrc).dir().filePath(QStringLiteral("plasmashellrc"));
    return PlasmaScreenGeometries(screens, shellGeometries, plasmashellrc, Monitors());
}

QString PlasmaWallpaperBackend::CurrentWallpaper() const
{
    ClearError();
    return ShownImageFile(Read());
}

WallpaperStyle PlasmaWallpaperBackend::CurrentStyle() const
{
    ClearError();
    return StyleForPlasmaFillMode(Read().fillMode);
}

bool PlasmaWallpaperBackend::SetWallpaper(const QString& path, WallpaperStyle style, bool span)
{
    ClearError();
    QString url;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isFile()) return Fail(QStringLiteral("The picture \"%1\" does not exist.").arg(path));
        url = QUrl::fromLocalFile(info.absoluteFilePath()).toString();
    }
    int fillMode = PlasmaFillMode(style);
    QList<PlasmaDesktop> next = Desktops();
    if (next.isEmpty()) next << PlasmaDesktop{-1, 0, {}, {}};
    // Plasma has no picture spanned over all screens: each screen gets its
    // own part of it, stretched over the screen; without span each desktop
    // shows the picture whole.
    QMap<int, QString> screenUrls;
    const QList<MonitorInfo> monitors = Monitors();
    const QMap<int, QRect> screens = span && !url.isEmpty() && monitors.size() >= 2 ? ScreenGeometries(next) : QMap<int, QRect>();
    if (screens.size() >= 2) {
        QRect around;
        for (const MonitorInfo& m : monitors) around |= m.geometry;
        QString error;
        QImage whole = ReadWallpaperPicture(path, &error);
        if (whole.isNull()) return Fail(QStringLiteral("The picture \"%1\" cannot be read: %2").arg(path, error));
        if (whole.size() != around.size()) {
            QList<MonitorInfo> placed = monitors;
            for (MonitorInfo& m : placed) m.geometry.translate(-around.topLeft());
            whole = ComposeWallpaper(whole, around.size(), placed, style, true, Qt::black);
        }
        const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
        for (auto it = screens.begin(); it != screens.end(); ++it) {
            const QString file = PlasmaScreenWallpaper(path, it.key());
            const QImage part = whole.copy(it.value().translated(-around.topLeft()));
            // A bitmap that holds these pixels already is left as it is: the
            // shell may be showing it.
            const bool same = QFileInfo(file).isFile() &&
                              QImage(file).convertToFormat(QImage::Format_RGB32) == part.convertToFormat(QImage::Format_RGB32);
            // Written aside and renamed: the shell never reads half a file.
            QSaveFile out(file);
            if (!same &&
                (!out.open(QIODevice::WriteOnly) || !part.save(&out, format.constData()) || !out.commit()))
                return Fail(QStringLiteral("The picture for a screen cannot be written to \"%1\".").arg(file));
            screenUrls.insert(it.key(), QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString());
        }
        fillMode = PlasmaFillMode(WallpaperStyle::Stretch);
    }
    if (!RunScript(PlasmaWallpaperScript(url, fillMode, screenUrls))) return false;
    for (PlasmaDesktop& d : next) {
        PlasmaDesktopWallpaper& w = d.wallpaper;
        w.found = true;
        w.plugin = url.isEmpty() ? ColorPlugin : ImagePlugin;
        if (!url.isEmpty()) {
            w.image = screenUrls.value(d.screen, url);
            w.fillMode = fillMode;
        }
    }
    Remember(next);
    return true;
}

TColor PlasmaWallpaperBackend::DesktopColor() const
{
    ClearError();
    return ParseColor(Read().color);
}

bool PlasmaWallpaperBackend::SetDesktopColor(TColor color)
{
    ClearError();
    QList<PlasmaDesktop> next = Desktops();
    if (next.isEmpty()) next << PlasmaDesktop{-1, 0, {}, {}};
    const QString text = ColorText(color);
    if (!RunScript(PlasmaColorScript(text))) return false;
    for (PlasmaDesktop& d : next) {
        d.wallpaper.found = true;
        d.wallpaper.color = text;
    }
    Remember(next);
    return true;
}

bool PlasmaWallpaperBackend::IsOurWallpaper(const QString& path) const
{
    ClearError();
    const PlasmaDesktopWallpaper w = Read();
    return !path.isEmpty() && w.plugin == ImagePlugin && IsOwnFile(PlasmaImageFile(w.image), path);
}

QImage PlasmaWallpaperBackend::WholeDesktopPicture() const
{
    ClearError();
    const QList<MonitorInfo> monitors = Monitors();
    if (monitors.size() < 2) return {};
    const QList<PlasmaDesktop> desktops = Desktops();
    const PlasmaDesktop* first = FirstScreenDesktop(desktops);
    if (!first) return {};
    // Each screen's desktop of the first screen's activity where it has one.
    QMap<int, PlasmaDesktop> shown;
    for (const PlasmaDesktop& d : desktops) {
        if (d.screen < 0) continue;
        const auto at = shown.constFind(d.screen);
        if (at == shown.constEnd() || (at->activity != first->activity && d.activity == first->activity))
            shown.insert(d.screen, d);
    }
    if (shown.size() < 2) return {};
    if (std::all_of(shown.begin(), shown.end(), [&](const PlasmaDesktop& d) { return SameLook(d.wallpaper, first->wallpaper); }))
        return {};
    const QMap<int, QRect> screens = ScreenGeometries(shown.values());
    if (screens.size() < 2) return {};
    QImage whole(SizeAroundMonitors(monitors), QImage::Format_RGB32);
    if (whole.isNull()) return {};
    whole.fill(Qt::black);
    QPainter painter(&whole);
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        const PlasmaDesktopWallpaper& w = shown.value(it.key()).wallpaper;
        const QString file = ShownImageFile(w);
        const QImage picture = file.isEmpty() ? QImage() : ReadWallpaperPicture(file);
        painter.drawImage(it.value().topLeft(),
                          ComposeWallpaper(picture, it.value().size(), {}, StyleForPlasmaFillMode(w.fillMode), false,
                                           ToQColor(ParseColor(w.color))));
    }
    return whole;
}

QString PlasmaWallpaperBackend::KeepUserSettings(const QString& kept, const QString& ours) const
{
    ClearError();
    const QList<PlasmaDesktop> desktops = Desktops();
    if (desktops.isEmpty()) return kept;
    const QJsonObject before = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptDesktops = before.value(DesktopsKey).toObject();
    auto isOurs = [&](const PlasmaDesktop& d) {
        return d.wallpaper.plugin == ImagePlugin && IsOwnFile(PlasmaImageFile(d.wallpaper.image), ours);
    };
    QJsonObject recorded;
    for (const PlasmaDesktop& d : desktops) {
        if (d.id < 0) continue;
        const QString key = QString::number(d.id);
        if (isOurs(d)) {
            // Left up by a run that ended without giving it back.
            if (keptDesktops.contains(key)) recorded.insert(key, keptDesktops.value(key));
            continue;
        }
        recorded.insert(key, KeptDesktop(d));
    }
    const PlasmaDesktop* first = FirstScreenDesktop(desktops);
    QJsonObject record;
    record.insert(ShownKey, first && first->id >= 0 && !isOurs(*first) ? QString::number(first->id)
                                                                       : before.value(ShownKey).toString());
    record.insert(DesktopsKey, recorded);
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

bool PlasmaWallpaperBackend::GiveBackUserSettings(const QString& kept, const QString& ours,
                                                  const UserBackground& background)
{
    ClearError();
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptDesktops = record.value(DesktopsKey).toObject();
    const QString shown = record.value(ShownKey).toString();
    QList<PlasmaDesktop> next = Desktops();
    QString each;
    for (PlasmaDesktop& d : next) {
        const QString key = QString::number(d.id);
        if (d.id < 0 || !keptDesktops.contains(key)) continue;
        const PlasmaDesktopWallpaper own = KeptWallpaper(keptDesktops.value(key).toObject());
        const PlasmaDesktopWallpaper& now = d.wallpaper;
        if (SameLook(now, own)) continue;
        // Ours, the background's picture (or a screen's part of either),
        // the colour that stands for no picture, or its own kept picture
        // whose fill mode or colour we may have changed; any other the user
        // has set since.
        const QString file = now.plugin == ImagePlugin ? PlasmaImageFile(now.image) : QString();
        const bool ourDoing =
            now.plugin == ImagePlugin
                ? IsOwnFile(file, ours) || IsFileOrScreenPart(file, background.picture) ||
                      now.image == own.image
                : now.plugin == ColorPlugin && background.picture.isEmpty();
        if (!ourDoing) continue;
        if (key == shown && !background.wholeDesktop) {
            // The background came from here: its own settings only while the
            // options still hold that picture, style and colour.
            const QString ownFile = ShownImageFile(own);
            const bool samePicture = ownFile.isEmpty() ? background.picture.isEmpty()
                                                       : SameWallpaperFile(ownFile, background.picture) &&
                                                             StyleForPlasmaFillMode(own.fillMode) == background.style;
            if (!samePicture || ParseColor(own.color) != ColorToRGB(background.color)) continue;
        }
        each += GiveBackLines(d.id, own);
        d.wallpaper = own;
    }
    if (!each.isEmpty()) {
        if (!RunScript(ForEveryDesktop(each))) return false;
        Remember(next);
    }
    RemoveUnshownOwnFiles(ours);
    // The kept whole desktop went up cut into screens' bitmaps beside it.
    if (background.wholeDesktop) RemoveUnshownScreenFiles(background.picture, next);
    return true;
}

void PlasmaWallpaperBackend::RemoveUnshownOwnFiles(const QString& ours) const { RemoveUnshownOwn(ours, Desktops()); }

bool PlasmaWallpaperBackend::SetWallpapers(const QString& path, const QList<OwnBackground>& own, WallpaperStyle style,
                                           bool span)
{
    Q_UNUSED(own)
    if (path.isEmpty() || !QFileInfo(path).isFile()) return SetWallpaper(path, style, span);
    ClearError();
    const QFileInfo info(path);
    // The numbered copy shown now stays while it holds the same pixels; what
    // shows now stays on disk until what replaces it is up.
    QStringList shownBefore;
    QString copy;
    const QRegularExpression name = OwnFileName(path);
    for (const PlasmaDesktop& d : Desktops()) {
        if (d.wallpaper.plugin != ImagePlugin) continue;
        const QString file = PlasmaImageFile(d.wallpaper.image);
        shownBefore << file;
        const QRegularExpressionMatch match = name.match(QFileInfo(file).fileName());
        if (!copy.isEmpty() || !match.hasMatch() || match.captured(1).isEmpty() ||
            !SameWallpaperFile(QFileInfo(file).absolutePath(), info.absolutePath()))
            continue;
        const QString numbered =
            info.dir().filePath(QStringLiteral("%1-%2.%3").arg(info.completeBaseName(), match.captured(1), info.suffix()));
        if (SameFileBytes(numbered, path)) copy = numbered;
    }
    if (copy.isEmpty()) {
        copy = NewBitmapPath(path, QString());
        if (!QFile::copy(path, copy)) return Fail(QStringLiteral("Cannot copy the wallpaper to \"%1\".").arg(copy));
    }
    if (!SetWallpaper(copy, style, span)) {
        RemoveUnshownOwn(path, Desktops(), shownBefore);
        return false;
    }
    RemoveUnshownOwn(path, Desktops(), shownBefore);
    return true;
}

bool PlasmaWallpaperBackend::GiveBackInsteadOfBackground(const QString& kept, const QString& ours,
                                                         const UserBackground& background)
{
    ClearError();
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    const QJsonObject keptDesktops = record.value(DesktopsKey).toObject();
    if (keptDesktops.isEmpty()) return false;
    if (!background.wholeDesktop) {
        // The options still hold the picture, style and colour adopted from
        // the first screen's desktop.
        const QJsonObject shown = keptDesktops.value(record.value(ShownKey).toString()).toObject();
        if (shown.isEmpty()) return false;
        const PlasmaDesktopWallpaper own = KeptWallpaper(shown);
        const QString ownFile = ShownImageFile(own);
        const bool samePicture = ownFile.isEmpty() ? background.picture.isEmpty()
                                                   : SameWallpaperFile(ownFile, background.picture) &&
                                                         StyleForPlasmaFillMode(own.fillMode) == background.style;
        if (!samePicture || ParseColor(own.color) != ColorToRGB(background.color)) return false;
    }
    // Every desktop that shows ours must have settings to go back to.
    for (const PlasmaDesktop& d : Desktops())
        if (d.wallpaper.plugin == ImagePlugin && IsOwnFile(PlasmaImageFile(d.wallpaper.image), ours) &&
            !keptDesktops.contains(QString::number(d.id)))
            return false;
    return GiveBackUserSettings(kept, ours, background);
}
