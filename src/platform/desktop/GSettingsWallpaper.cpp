#include "platform/desktop/GSettingsWallpaper.h"

#include "platform/desktop/GSettingsGlue.h"
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char* const OptionsKey = "picture-options";
const char* const ColorKey = "primary-color";
const char* const ShadingKey = "color-shading-type";
const char* const DarkKey = "picture-uri-dark";
// GNOME's choice of style: "prefer-dark" shows the dark style's picture.
const char* const InterfaceSchema = "org.gnome.desktop.interface";
const char* const ColorSchemeKey = "color-scheme";

struct StyleOption
{
    WallpaperStyle style;
    const char* option;
};
constexpr StyleOption StyleOptions[] = {
    {WallpaperStyle::Center, "centered"}, {WallpaperStyle::Tile, "wallpaper"},
    {WallpaperStyle::Stretch, "stretched"}, {WallpaperStyle::Fit, "scaled"},
    {WallpaperStyle::Fill, "zoom"},
};

std::string Local8(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

QString PictureOptionForStyle(WallpaperStyle style, bool span)
{
    if (span)
        return QStringLiteral("spanned");
    for (const StyleOption& s : StyleOptions)
        if (s.style == style)
            return QString::fromLatin1(s.option);
    return QStringLiteral("stretched");
}

WallpaperStyle StyleForPictureOption(const QString& option)
{
    for (const StyleOption& s : StyleOptions)
        if (option == QLatin1String(s.option))
            return s.style;
    return WallpaperStyle::Stretch;
}

GSettingsWallpaperBackend::GSettingsWallpaperBackend(WallpaperBackendKind kind, const QString& schemaDir)
    : m_schema(WallpaperSchemaId(kind).toStdString()), m_schemaDir(Local8(schemaDir))
{
    m_pictureIsUri = kind != WallpaperBackendKind::GSettingsMate;
    m_pictureKey = m_pictureIsUri ? "picture-uri" : "picture-filename";
}

QString GSettingsWallpaperBackend::Name() const
{
    return QStringLiteral("GSettings ") + QString::fromStdString(m_schema);
}

bool GSettingsWallpaperBackend::DarkStyleShown() const
{
    if (m_schema != WallpaperSchemaId(WallpaperBackendKind::GSettingsGnome).toStdString() ||
        !gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey) ||
        !gsettingsglue::SchemaInstalled(InterfaceSchema, {}) || !gsettingsglue::HasKey(InterfaceSchema, {}, ColorSchemeKey))
        return false;
    std::vector<std::string> values;
    return gsettingsglue::GetStrings(InterfaceSchema, {}, {ColorSchemeKey}, values).ok && values[0] == "prefer-dark";
}

std::string GSettingsWallpaperBackend::ShownKey() const { return DarkStyleShown() ? DarkKey : m_pictureKey; }

std::string GSettingsWallpaperBackend::OtherKey() const
{
    if (DarkStyleShown()) return m_pictureKey;
    return m_pictureIsUri && gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey) ? DarkKey : std::string();
}

bool GSettingsWallpaperBackend::ReadPicture(std::string* value, QString* option) const
{
    std::vector<std::string> values;
    const gsettingsglue::Status status =
        gsettingsglue::GetStrings(m_schema, m_schemaDir, {ShownKey(), OptionsKey}, values);
    if (!status.ok)
        return Fail(QString::fromStdString(status.error));
    *value = values[0];
    *option = QString::fromStdString(values[1]);
    return true;
}

QString GSettingsWallpaperBackend::PathFromValue(const std::string& value) const
{
    if (value.empty())
        return {};
    if (!m_pictureIsUri)
        return QString::fromStdString(value);
    return QFile::decodeName(QByteArray::fromStdString(gsettingsglue::UriToFileName(value)));
}

QString GSettingsWallpaperBackend::CurrentWallpaper() const
{
    ClearError();
    std::string value;
    QString option;
    if (!ReadPicture(&value, &option) || option == QLatin1String("none"))
        return {};
    return PathFromValue(value);
}

WallpaperStyle GSettingsWallpaperBackend::CurrentStyle() const
{
    ClearError();
    std::string value;
    QString option;
    if (!ReadPicture(&value, &option))
        return WallpaperStyle::Stretch;
    return StyleForPictureOption(option);
}

bool GSettingsWallpaperBackend::SetWallpaper(const QString& path, WallpaperStyle style, bool span)
{
    ClearError();
    QString absolute;
    std::string value;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isFile())
            return Fail(QStringLiteral("The picture \"%1\" does not exist.").arg(path));
        absolute = info.absoluteFilePath();
        value = m_pictureIsUri ? gsettingsglue::FileNameToUri(Local8(absolute)) : absolute.toStdString();
        if (value.empty())
            return Fail(QStringLiteral("The picture \"%1\" has no usable file name.").arg(path));
    }
    std::vector<std::pair<std::string, std::string>> values{{m_pictureKey, value}};
    if (m_pictureIsUri && gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey))
        values.emplace_back(DarkKey, value);
    // "none" is the schema's word for no picture: the colour shows.
    values.emplace_back(OptionsKey, path.isEmpty() ? std::string("none") : PictureOptionForStyle(style, span).toStdString());
    const gsettingsglue::Status status = gsettingsglue::SetStrings(m_schema, m_schemaDir, values);
    if (!status.ok)
        return Fail(QString::fromStdString(status.error));
    m_lastValue = value;
    m_lastPath = absolute;
    return true;
}

QImage GSettingsWallpaperBackend::WholeDesktopPicture() const
{
    ClearError();
    std::string value;
    QString option;
    const QList<MonitorInfo> monitors = Monitors();
    if (monitors.size() < 2 || !ReadPicture(&value, &option) || option != QLatin1String("spanned")) return {};
    const QImage picture = ReadWallpaperPicture(PathFromValue(value));
    if (picture.isNull()) return {};
    // Spanned, the picture fills the rectangle around all monitors as the
    // zoomed style fills one.
    return ComposeWallpaper(picture, SizeAroundMonitors(monitors), monitors, WallpaperStyle::Fill, true,
                            ToQColor(DesktopColor()));
}

TColor GSettingsWallpaperBackend::DesktopColor() const
{
    ClearError();
    std::vector<std::string> values;
    const gsettingsglue::Status status = gsettingsglue::GetStrings(m_schema, m_schemaDir, {ColorKey}, values);
    if (!status.ok) {
        Fail(QString::fromStdString(status.error));
        return clBlack;
    }
    // "#rrggbb", older desktops wrote "#rrrrggggbbbb"; QColor reads both.
    const QColor color(QString::fromStdString(values[0]));
    if (!color.isValid()) {
        Fail(QStringLiteral("The desktop colour \"%1\" is not a colour.").arg(QString::fromStdString(values[0])));
        return clBlack;
    }
    return FromQColor(color);
}

bool GSettingsWallpaperBackend::SetDesktopColor(TColor color)
{
    ClearError();
    const TColor rgb = ColorToRGB(color);
    const QString text = QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)).name(QColor::HexRgb);
    const gsettingsglue::Status status =
        gsettingsglue::SetStrings(m_schema, m_schemaDir, {{ColorKey, text.toStdString()}, {ShadingKey, "solid"}});
    return status.ok || Fail(QString::fromStdString(status.error));
}

bool GSettingsWallpaperBackend::IsOurWallpaper(const QString& path) const
{
    ClearError();
    std::string value;
    QString option;
    if (path.isEmpty() || !ReadPicture(&value, &option) || value.empty() || option == QLatin1String("none"))
        return false;
    if (!m_lastValue.empty() && value == m_lastValue && SameWallpaperFile(m_lastPath, path))
        return true;
    return SameWallpaperFile(PathFromValue(value), path);
}

bool GSettingsWallpaperBackend::ReadKey(const std::string& key, std::string* value) const
{
    std::vector<std::string> values;
    const gsettingsglue::Status status = gsettingsglue::GetStrings(m_schema, m_schemaDir, {key}, values);
    if (!status.ok) return Fail(QString::fromStdString(status.error));
    *value = values[0];
    return true;
}

QString GSettingsWallpaperBackend::KeepUserSettings(const QString& kept, const QString& ours) const
{
    ClearError();
    const std::string key = OtherKey();
    std::string other;
    if (key.empty() || !ReadKey(key, &other)) return kept;
    // Ours (or what we last set) is no picture of the user's.
    if (!other.empty() && SameWallpaperFile(PathFromValue(other), ours)) return kept;
    QJsonObject record;
    record.insert(QString::fromStdString(key), QString::fromStdString(other));
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

bool GSettingsWallpaperBackend::GiveBackUserSettings(const QString& kept, const QString& ours,
                                                     const UserBackground& background)
{
    ClearError();
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    // The picture of the style that was not shown when it was kept (a run in
    // the other style kept the other key).
    for (const std::string& key : {std::string(DarkKey), m_pictureKey}) {
        const QJsonValue user = record.value(QString::fromStdString(key));
        std::string current;
        if (!user.isString()) continue;
        if (!ReadKey(key, &current)) return false;
        // Only where that key shows what we put there: our bitmap, the
        // background's picture, or no picture when we took it down.
        const QString shown = PathFromValue(current);
        const bool ourDoing = current.empty() ? background.picture.isEmpty()
                                              : SameWallpaperFile(shown, ours) || SameWallpaperFile(shown, background.picture);
        if (!ourDoing || current == user.toString().toStdString()) continue;
        const gsettingsglue::Status status =
            gsettingsglue::SetStrings(m_schema, m_schemaDir, {{key, user.toString().toStdString()}});
        if (!status.ok) return Fail(QString::fromStdString(status.error));
    }
    return true;
}
