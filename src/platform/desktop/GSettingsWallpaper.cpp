#include "platform/desktop/GSettingsWallpaper.h"

#include "platform/desktop/GSettingsGlue.h"
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperCompose.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const char* const OptionsKey = "picture-options";
const char* const PrimaryColorKey = "primary-color";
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

QJsonObject ParseRecord(const QString& kept) { return QJsonDocument::fromJson(kept.toUtf8()).object(); }

std::optional<std::string> RecordValue(const QJsonObject& record, const std::string& key)
{
    const QJsonValue value = record.value(QString::fromStdString(key));
    if (!value.isString()) return std::nullopt;
    return value.toString().toStdString();
}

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

namespace {

// Ours' file name with a style ("", "Dark", "Light", or AnyStyle) and a
// number, which is captured; with `numberOptional` ours' name itself too.
QRegularExpression OwnNamePattern(const QString& ours, const QString& style, bool numberOptional)
{
    const QFileInfo info(ours);
    return QRegularExpression(QStringLiteral("^%1%2(?:-(\\d+))%3\\.%4$")
                                  .arg(QRegularExpression::escape(info.completeBaseName()), style,
                                       numberOptional ? QStringLiteral("?") : QString(),
                                       QRegularExpression::escape(info.suffix())));
}

const QString AnyStyle = QStringLiteral("(?:Dark|Light)?");

QString StyleName(const std::string& key) { return key == DarkKey ? QStringLiteral("Dark") : QStringLiteral("Light"); }

bool BesideOurs(const QString& path, const QString& ours)
{
    return !path.isEmpty() && !ours.isEmpty() &&
           SameWallpaperFile(QFileInfo(path).absolutePath(), QFileInfo(ours).absolutePath());
}

bool MatchesName(const QString& path, const QString& ours, const QString& style)
{
    return OwnNamePattern(ours, style, true).match(QFileInfo(path).fileName()).hasMatch();
}

} // namespace

bool IsOwnBitmap(const QString& path, const QString& ours, bool styles)
{
    return BesideOurs(path, ours) && MatchesName(path, ours, styles ? AnyStyle : QString());
}

bool IsComposedBitmapName(const QString& fileName, const QString& ours)
{
    return !fileName.isEmpty() && MatchesName(fileName, ours, QString());
}

bool IsStyleBitmap(const QString& path, const QString& ours, const std::string& key)
{
    return BesideOurs(path, ours) && MatchesName(path, ours, StyleName(key));
}

QString NewBitmapPath(const QString& ours, const QString& style)
{
    const QFileInfo info(ours);
    const QDir folder(info.absolutePath());
    // A time stamp, above every number still beside ours: a name the shell
    // may have shown in an earlier run never comes back.
    qint64 number = QDateTime::currentMSecsSinceEpoch();
    const QRegularExpression pattern = OwnNamePattern(ours, AnyStyle, false);
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch()) number = std::max(number, match.captured(1).toLongLong() + 1);
    }
    QString path;
    do
        path = folder.filePath(QStringLiteral("%1%2-%3.%4").arg(info.completeBaseName(), style).arg(number++).arg(info.suffix()));
    while (QFileInfo::exists(path));
    return path;
}

GSettingsWallpaperBackend::~GSettingsWallpaperBackend() = default;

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
    // Read to be followed: the user's changes are no longer new.
    m_unfollowed.clear();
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
    const gsettingsglue::Status status = SetChanged(values);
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
    const gsettingsglue::Status status = gsettingsglue::GetStrings(m_schema, m_schemaDir, {PrimaryColorKey}, values);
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
        SetChanged({{PrimaryColorKey, text.toStdString()}, {ShadingKey, "solid"}});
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
    return IsOurs(value, path);
}

bool GSettingsWallpaperBackend::IsOurs(const std::string& value, const QString& ours) const
{
    if (value.empty()) return false;
    const QString path = PathFromValue(value);
    return SameWallpaperFile(path, ours) || IsOwnBitmap(path, ours, true);
}

bool GSettingsWallpaperBackend::SetWallpapers(const QString& path, const QList<OwnBackground>& own,
                                              WallpaperStyle style, bool span)
{
    Q_UNUSED(own)
    if (path.isEmpty() || !QFileInfo(path).isFile()) return SetWallpaper(path, style, span);
    ClearError();
    // The numbered bitmap shown now stays while it holds the same pixels:
    // the shell then has nothing to reload.
    std::string shownValue;
    QString shown;
    if (ReadKey(ShownKey(), &shownValue)) shown = PathFromValue(shownValue);
    const bool keep = !shown.isEmpty() && IsOwnBitmap(shown, path, false) && !SameWallpaperFile(shown, path) &&
                      SameFileBytes(shown, path);
    const QString named = keep ? shown : NewBitmapPath(path, QString());
    if (!keep && !QFile::copy(path, named))
        return Fail(QStringLiteral("Cannot copy the wallpaper to \"%1\".").arg(named));
    if (!SetWallpaper(named, style, span)) {
        if (!keep) QFile::remove(named);
        return false;
    }
    // IsOurWallpaper knows `path` by what went up for it.
    m_lastPath = QFileInfo(path).absoluteFilePath();
    RemoveUnshownOwnFiles(path);
    return true;
}

void GSettingsWallpaperBackend::RemoveUnshownOwnFiles(const QString& ours) const
{
    if (ours.isEmpty()) return;
    std::vector<std::string> keys{m_pictureKey}, values;
    if (gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey)) keys.emplace_back(DarkKey);
    // Unreadable settings may show any of them: all stay.
    if (!gsettingsglue::GetStrings(m_schema, m_schemaDir, keys, values).ok) return;
    const QFileInfo info(ours);
    const QDir folder(info.absolutePath());
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QString file = folder.filePath(name);
        // Ours itself is the program's, not a name it went up under.
        if (name == info.fileName() || !IsOwnBitmap(file, ours, true)) continue;
        const bool shown = std::any_of(values.begin(), values.end(), [&](const std::string& value) {
            return !value.empty() && SameWallpaperFile(PathFromValue(value), file);
        });
        if (!shown) QFile::remove(file);
    }
}

std::vector<std::string> GSettingsWallpaperBackend::UserKeys() const
{
    std::vector<std::string> keys{m_pictureKey, OptionsKey, PrimaryColorKey, ShadingKey};
    if (m_pictureIsUri && gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey)) keys.emplace_back(DarkKey);
    return keys;
}

void GSettingsWallpaperBackend::SeeUserKeys() const
{
    const std::vector<std::string> keys = UserKeys();
    std::vector<std::string> values;
    if (!gsettingsglue::GetStrings(m_schema, m_schemaDir, keys, values).ok) return;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!m_unfollowed.count(keys[i])) m_seen[keys[i]] = values[i];
}

void GSettingsWallpaperBackend::UserChanged() const
{
    if (m_userChanged) m_userChanged();
}

void GSettingsWallpaperBackend::WatchUserSettings(std::function<void()> changed)
{
    m_userWatches.clear();
    m_userChanged = std::move(changed);
    if (!m_userChanged) return;
    for (const std::string& key : UserKeys())
        m_userWatches.push_back(std::make_unique<gsettingsglue::KeyWatch>(m_schema, m_schemaDir, key, [this, key] {
            // Our own writes come back as what we last wrote; a value is
            // told once however many changes come back for it.
            std::string value;
            const auto seen = m_seen.find(key);
            if (seen == m_seen.end() || !ReadKey(key, &value) || value == seen->second) return;
            m_unfollowed.insert(key);
            const auto told = m_told.find(key);
            if (told != m_told.end() && told->second == value) return;
            m_told[key] = value;
            UserChanged();
        }));
}

gsettingsglue::Status
GSettingsWallpaperBackend::SetChanged(std::vector<std::pair<std::string, std::string>> values) const
{
    std::vector<std::string> keys, current;
    for (const auto& value : values) keys.push_back(value.first);
    if (gsettingsglue::GetStrings(m_schema, m_schemaDir, keys, current).ok) {
        // Read just before the write: a key the user has set since we last
        // looked keeps the user's choice, and the program draws again on it.
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto seen = m_seen.find(keys[i]);
            if (seen == m_seen.end() || seen->second == current[i]) continue;
            m_unfollowed.insert(keys[i]);
            UserChanged();
            return {false, "The desktop's \"" + keys[i] + "\" was changed while the program drew: it stays as it was set."};
        }
        std::vector<std::pair<std::string, std::string>> changed;
        for (size_t i = 0; i < values.size(); ++i)
            if (current[i] != values[i].second) changed.push_back(values[i]);
        if (changed.empty()) return {};
        values = std::move(changed);
    }
    const gsettingsglue::Status status = gsettingsglue::SetStrings(m_schema, m_schemaDir, values);
    if (status.ok)
        for (const auto& value : values) m_seen[value.first] = value.second;
    return status;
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
    // What the program writes over next is what it sees here.
    SeeUserKeys();
    std::vector<std::string> keys{m_pictureKey};
    if (m_pictureIsUri && gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey)) keys.emplace_back(DarkKey);
    QJsonObject record = ParseRecord(kept);
    bool oursShown = false;
    for (const std::string& key : keys) {
        std::string value;
        if (!ReadKey(key, &value)) return kept;
        // Ours is no picture of the user's: what was kept for that key stays.
        if (IsOurs(value, ours)) {
            oursShown = true;
            continue;
        }
        record.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    // Our picture went up with options of ours; the user's stay as kept.
    if (!oursShown) {
        std::string option;
        if (!ReadKey(OptionsKey, &option)) return kept;
        record.insert(QString::fromLatin1(OptionsKey), QString::fromStdString(option));
    }
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

std::optional<WallpaperBackend::UserBackground> GSettingsWallpaperBackend::ShownUserPicture(const QString& kept,
                                                                                             const QString& background) const
{
    ClearError();
    const std::string other = OtherKey();
    if (other.empty() || background.isEmpty()) return std::nullopt;
    const QJsonObject record = ParseRecord(kept);
    const std::optional<std::string> shownUser = RecordValue(record, ShownKey()), otherUser = RecordValue(record, other);
    if (!shownUser || !otherUser || shownUser->empty()) return std::nullopt;
    const QString shownPath = PathFromValue(*shownUser);
    // Only the user's picture of the other style is followed; one that is
    // the picture of both styles stays.
    if (shownPath.isEmpty() || !SameWallpaperFile(background, PathFromValue(*otherUser)) ||
        SameWallpaperFile(background, shownPath))
        return std::nullopt;
    UserBackground shown;
    shown.picture = shownPath;
    shown.style = StyleForPictureOption(QString::fromStdString(RecordValue(record, OptionsKey).value_or("zoom")));
    return shown;
}

QString GSettingsWallpaperBackend::ShownPictureSetting() const
{
    return OtherKey().empty() ? QString() : QString::fromStdString(ShownKey());
}

void GSettingsWallpaperBackend::WatchShownPicture(std::function<void()> switched)
{
    m_styleWatch.reset();
    if (!switched || m_schema != WallpaperSchemaId(WallpaperBackendKind::GSettingsGnome).toStdString() ||
        !gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey) || !gsettingsglue::SchemaInstalled(InterfaceSchema, {}))
        return;
    m_styleWatch = std::make_unique<gsettingsglue::KeyWatch>(InterfaceSchema, std::string(), ColorSchemeKey,
                                                             std::move(switched));
}

std::string GSettingsWallpaperBackend::StyleBitmap(const std::string& key, const std::string& user,
                                                   const QString& userOption, const QString& ours) const
{
    if (user.empty() || userOption == QLatin1String("none")) return user;
    const QImage picture = ReadWallpaperPicture(PathFromValue(user));
    std::string option;
    const QList<MonitorInfo> monitors = Monitors();
    if (picture.isNull() || monitors.isEmpty() || !ReadKey(OptionsKey, &option)) return user;
    // Ours spans the desktop on two monitors and is stretched on each
    // otherwise; the bitmap is made to show the same way.
    QList<MonitorInfo> canvasMonitors = monitors;
    QSize canvas = SizeAroundMonitors(monitors);
    if (option != "spanned") {
        MonitorInfo only = monitors.first();
        for (const MonitorInfo& m : monitors)
            if (m.primary) only = m;
        canvas = only.geometry.size();
        only.geometry = only.workArea = QRect(QPoint(0, 0), canvas);
        canvasMonitors = {only};
    }
    // Spanned, GNOME fills the rectangle around the monitors as zoom fills one.
    const bool spanned = userOption == QLatin1String("spanned");
    const QImage image = ComposeWallpaper(picture, canvas, canvasMonitors,
                                          spanned ? WallpaperStyle::Fill : StyleForPictureOption(userOption), spanned,
                                          ToQColor(DesktopColor()));
    const QString path = NewBitmapPath(ours, StyleName(key));
    QSaveFile file(path);
    if (image.isNull() || !file.open(QIODevice::WriteOnly) ||
        !WriteBmp24(image, &file) || !file.flush() || !file.commit())
        return user;
    return gsettingsglue::FileNameToUri(Local8(QFileInfo(path).absoluteFilePath()));
}

bool GSettingsWallpaperBackend::GiveBackInsteadOfBackground(const QString& kept, const QString& ours,
                                                            const UserBackground& background)
{
    ClearError();
    if (!background.wholeDesktop) return false;
    const QJsonObject record = ParseRecord(kept);
    const std::optional<std::string> picture = RecordValue(record, m_pictureKey), option = RecordValue(record, OptionsKey);
    if (!picture || !option) return false;
    std::vector<std::pair<std::string, std::string>> values{{m_pictureKey, *picture}, {OptionsKey, *option}};
    if (const std::optional<std::string> dark = RecordValue(record, DarkKey);
        dark && m_pictureIsUri && gsettingsglue::HasKey(m_schema, m_schemaDir, DarkKey))
        values.emplace_back(DarkKey, *dark);
    const gsettingsglue::Status status = SetChanged(values);
    if (!status.ok) return Fail(QString::fromStdString(status.error));
    RemoveUnshownOwnFiles(ours);
    return true;
}

bool GSettingsWallpaperBackend::GiveBackUserSettings(const QString& kept, const QString& ours,
                                                     const UserBackground& background)
{
    ClearError();
    const bool given = GiveBackStyles(kept, ours, background);
    // Whatever of ours no key shows now goes, also after a failure.
    RemoveUnshownOwnFiles(ours);
    return given;
}

bool GSettingsWallpaperBackend::GiveBackStyles(const QString& kept, const QString& ours, const UserBackground& background)
{
    const std::string shownKey = ShownKey(), other = OtherKey();
    if (other.empty()) return true;
    const QJsonObject record = ParseRecord(kept);
    std::string shownValue;
    if (!ReadKey(shownKey, &shownValue)) return false;
    // After the exit our bitmap shows; at "/uninstall" the background itself.
    const QString shownPath = PathFromValue(shownValue);
    const bool oursShown = SameWallpaperFile(shownPath, ours) || IsOwnBitmap(shownPath, ours, false);
    // The shown style keeps the background, unless that is the user's
    // picture of the other style: then both get their own.
    const bool shownGetsOwn = !oursShown && ShownUserPicture(kept, background.picture).has_value();
    const QString userOption = QString::fromStdString(RecordValue(record, OptionsKey).value_or("zoom"));
    for (const std::string& key : {shownKey, other}) {
        const std::optional<std::string> user = RecordValue(record, key);
        if (!user || (key == shownKey && !shownGetsOwn)) continue;
        std::string current;
        if (!ReadKey(key, &current)) return false;
        // Only where that key shows what we put there: our bitmaps, the
        // background's picture, or no picture when we took it down.
        const bool ourDoing = current.empty() ? background.picture.isEmpty()
                                              : IsOurs(current, ours) || SameWallpaperFile(PathFromValue(current), background.picture);
        if (!ourDoing) continue;
        // Under our bitmap's options the user's picture would show laid out
        // by ours: it goes up as a bitmap of its own, laid out as the user's.
        const std::string value = oursShown ? StyleBitmap(key, *user, userOption, ours) : *user;
        if (current == value) continue;
        const gsettingsglue::Status status = SetChanged({{key, value}});
        if (!status.ok) return Fail(QString::fromStdString(status.error));
    }
    return true;
}
