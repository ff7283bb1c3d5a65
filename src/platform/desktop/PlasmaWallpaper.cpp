#include "platform/desktop/PlasmaWallpaper.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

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

} // namespace

PlasmaDesktopWallpaper ReadPlasmaDesktopWallpaper(const QString& appletsrcPath)
{
    const QMap<QStringList, Group> groups = ReadKConfig(appletsrcPath);
    // Desktops are the containments with a wallpaper; panels have none.
    int chosen = -1;
    bool chosenOnFirstScreen = false;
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
        const bool firstScreen = keys.value(QStringLiteral("lastScreen")) == QLatin1String("0");
        if (chosen < 0 || (firstScreen && !chosenOnFirstScreen) || (firstScreen == chosenOnFirstScreen && id < chosen)) {
            chosen = id;
            chosenOnFirstScreen = firstScreen;
        }
    }
    PlasmaDesktopWallpaper wallpaper;
    if (chosen < 0) return wallpaper;
    const QString id = QString::number(chosen);
    wallpaper.found = true;
    wallpaper.plugin = groups.value({QStringLiteral("Containments"), id}).value(QStringLiteral("wallpaperplugin"));
    const Group general = groups.value(
        {QStringLiteral("Containments"), id, QStringLiteral("Wallpaper"), wallpaper.plugin, QStringLiteral("General")});
    wallpaper.image = general.value(QStringLiteral("Image"));
    bool ok = false;
    const int mode = general.value(QStringLiteral("FillMode")).toInt(&ok);
    if (ok) wallpaper.fillMode = mode;
    wallpaper.color = general.value(QStringLiteral("Color"));
    return wallpaper;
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
QString PlasmaWallpaperScript(const QString& imageUrl, int fillMode)
{
    QString each;
    if (imageUrl.isEmpty()) {
        each = QStringLiteral("    d.wallpaperPlugin = ") + JavaScriptString(ColorPlugin) + QStringLiteral(";\n");
    } else {
        each = QStringLiteral("    d.wallpaperPlugin = ") + JavaScriptString(ImagePlugin) +
               QStringLiteral(";\n    d.currentConfigGroup = [\"Wallpaper\", ") + JavaScriptString(ImagePlugin) +
               QStringLiteral(", \"General\"];\n"
                              "    d.writeConfig(\"Image\", \"\");\n"
                              "    d.writeConfig(\"Image\", ") +
               JavaScriptString(imageUrl) + QStringLiteral(");\n    d.writeConfig(\"FillMode\", ") +
               QString::number(fillMode) + QStringLiteral(");\n");
    }
    return ForEveryDesktop(each);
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

PlasmaDesktopWallpaper PlasmaWallpaperBackend::Read() const
{
    if (m_haveSet && CurrentFileState() == m_fileWhenSet) return m_set;
    return ReadPlasmaDesktopWallpaper(m_appletsrc);
}

void PlasmaWallpaperBackend::Remember(const PlasmaDesktopWallpaper& wallpaper)
{
    m_set = wallpaper;
    m_set.found = true;
    m_fileWhenSet = CurrentFileState();
    m_haveSet = true;
}

bool PlasmaWallpaperBackend::RunScript(const QString& script)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("evaluateScript"));
    call << script;
    call.setAutoStartService(false); // only a shell that runs paints the desktop
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeout);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    return Fail(QStringLiteral("The Plasma desktop shell refused the wallpaper: %1").arg(reply.errorMessage()));
}

QString PlasmaWallpaperBackend::CurrentWallpaper() const
{
    ClearError();
    const PlasmaDesktopWallpaper w = Read();
    if (w.plugin != ImagePlugin) return {};
    return w.image.isEmpty() ? PlasmaDefaultImageFile() : PlasmaImageFile(w.image);
}

WallpaperStyle PlasmaWallpaperBackend::CurrentStyle() const
{
    ClearError();
    return StyleForPlasmaFillMode(Read().fillMode);
}

bool PlasmaWallpaperBackend::SetWallpaper(const QString& path, WallpaperStyle style, bool /*span*/)
{
    ClearError();
    QString url;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isFile()) return Fail(QStringLiteral("The picture \"%1\" does not exist.").arg(path));
        url = QUrl::fromLocalFile(info.absoluteFilePath()).toString();
    }
    // Plasma has no picture spanned over all screens: each desktop shows it whole.
    const int fillMode = PlasmaFillMode(style);
    PlasmaDesktopWallpaper next = Read();
    if (!RunScript(PlasmaWallpaperScript(url, fillMode))) return false;
    next.plugin = url.isEmpty() ? ColorPlugin : ImagePlugin;
    if (!url.isEmpty()) {
        next.image = url;
        next.fillMode = fillMode;
    }
    Remember(next);
    return true;
}

TColor PlasmaWallpaperBackend::DesktopColor() const
{
    ClearError();
    const QString text = Read().color.trimmed();
    // KConfig writes colours as "r,g,b"; a script may have left "#rrggbb".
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

bool PlasmaWallpaperBackend::SetDesktopColor(TColor color)
{
    ClearError();
    PlasmaDesktopWallpaper next = Read();
    const QString text = ColorText(color);
    if (!RunScript(PlasmaColorScript(text))) return false;
    next.color = text;
    Remember(next);
    return true;
}

bool PlasmaWallpaperBackend::IsOurWallpaper(const QString& path) const
{
    ClearError();
    const PlasmaDesktopWallpaper w = Read();
    return !path.isEmpty() && w.plugin == ImagePlugin && SameWallpaperFile(PlasmaImageFile(w.image), path);
}
