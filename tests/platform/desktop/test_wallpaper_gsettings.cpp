// The GSettings wallpaper backend on GIO's memory settings backend with
// schemas compiled into a temporary folder (shaped like the desktops' own),
// so nothing depends on an installed desktop or touches the user's settings:
// paths with spaces and non-ASCII letters as percent-encoded file URIs, the
// style table, the colour, what counts as our wallpaper, and the backend of a
// desktop whose schemas are compiled here.
#include "platform/desktop/GSettingsGlue.h"
#include "platform/desktop/GSettingsWallpaper.h"
#include "platform/desktop/WallpaperBackend.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Before anything in the process can reach GSettings: never the user's dconf.
const bool MemorySettings = [] {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return true;
}();

const char* const Enums = R"(
  <enum id="test.BackgroundStyle">
    <value nick="none" value="0"/><value nick="wallpaper" value="1"/><value nick="centered" value="2"/>
    <value nick="scaled" value="3"/><value nick="stretched" value="4"/><value nick="zoom" value="5"/>
    <value nick="spanned" value="6"/>
  </enum>
  <enum id="test.BackgroundShading">
    <value nick="solid" value="0"/><value nick="vertical" value="1"/><value nick="horizontal" value="2"/>
  </enum>)";

// The keys every background schema shares; `picture` holds the picture key(s).
QString Schema(const QString& id, const QString& picture)
{
    return QStringLiteral(R"(<schema id="%1" path="/%2/">%3
    <key name="picture-options" enum="test.BackgroundStyle"><default>'zoom'</default></key>
    <key name="primary-color" type="s"><default>'#023c88'</default></key>
    <key name="color-shading-type" enum="test.BackgroundShading"><default>'vertical'</default></key>
  </schema>)")
        .arg(id, QString(id).replace(QLatin1Char('.'), QLatin1Char('/')), picture);
}

const QString UriKey = QStringLiteral(R"(<key name="picture-uri" type="s"><default>''</default></key>)");
const QString DarkKey = QStringLiteral(R"(<key name="picture-uri-dark" type="s"><default>''</default></key>)");
const QString FileKey = QStringLiteral(R"(<key name="picture-filename" type="s"><default>''</default></key>)");

// Compiles schemas into `dir`; false with the compiler's complaint in `error`.
bool CompileSchemas(const QString& dir, const QString& schemas, QString* error)
{
    QFile file(dir + QStringLiteral("/test.gschema.xml"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("<schemalist>%1%2</schemalist>").arg(QString::fromLatin1(Enums), schemas).toUtf8());
    file.close();
    QProcess compiler;
    compiler.start(QStringLiteral("glib-compile-schemas"), {dir});
    const bool ok = compiler.waitForFinished(60000) && compiler.exitStatus() == QProcess::NormalExit &&
                    compiler.exitCode() == 0;
    *error = QString::fromLocal8Bit(compiler.readAllStandardError()) + compiler.errorString();
    return ok;
}

std::string Raw(WallpaperBackendKind kind, const std::string& dir, const std::string& key)
{
    std::vector<std::string> values;
    const auto status = gsettingsglue::GetStrings(WallpaperSchemaId(kind).toStdString(), dir, {key}, values);
    EXPECT_TRUE(status.ok) << status.error;
    return values.empty() ? std::string() : values[0];
}

void SetRaw(WallpaperBackendKind kind, const std::string& dir, const std::string& key, const std::string& value)
{
    const auto status = gsettingsglue::SetStrings(WallpaperSchemaId(kind).toStdString(), dir, {{key, value}});
    ASSERT_TRUE(status.ok) << status.error;
}

// All three desktops' schemas in one folder (GNOME with a dark picture,
// Cinnamon without), and a folder with the GNOME one alone.
class SchemaFolders
{
public:
    static SchemaFolders& Get()
    {
        static SchemaFolders folders;
        return folders;
    }
    QString all, gnomeOnly, error;
    bool ok = false;

private:
    SchemaFolders()
    {
        const QString gnome = Schema(QStringLiteral("org.gnome.desktop.background"), UriKey + DarkKey);
        all = m_root.path() + QStringLiteral("/all");
        gnomeOnly = m_root.path() + QStringLiteral("/gnome");
        ok = QDir().mkpath(all) && QDir().mkpath(gnomeOnly) &&
             CompileSchemas(all,
                            gnome + Schema(QStringLiteral("org.cinnamon.desktop.background"), UriKey) +
                                Schema(QStringLiteral("org.mate.background"), FileKey),
                            &error) &&
             CompileSchemas(gnomeOnly, gnome, &error);
    }
    QTemporaryDir m_root;
};

struct KindCase
{
    const char* name;
    WallpaperBackendKind kind;
    const char* pictureKey;
    bool uri;  // the key holds a file URI, else a plain path
    bool dark; // the schema has "picture-uri-dark"
};

const KindCase KindCases[] = {
    {"Gnome", WallpaperBackendKind::GSettingsGnome, "picture-uri", true, true},
    {"Cinnamon", WallpaperBackendKind::GSettingsCinnamon, "picture-uri", true, false},
    {"Mate", WallpaperBackendKind::GSettingsMate, "picture-filename", false, false},
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class GSettingsWallpaper : public ::testing::TestWithParam<KindCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MemorySettings);
        ASSERT_TRUE(SchemaFolders::Get().ok) << SchemaFolders::Get().error.toStdString();
        ASSERT_TRUE(m_pictures.isValid());
        m_dir = SchemaFolders::Get().all.toStdString();
        m_backend = std::make_unique<GSettingsWallpaperBackend>(GetParam().kind, SchemaFolders::Get().all);
    }
    // A picture file (the backend never reads it, but it must exist).
    QString Picture(const QString& name)
    {
        const QString path = m_pictures.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
        return path;
    }
    std::string Raw(const std::string& key) { return ::Raw(GetParam().kind, m_dir, key); }
    void SetRaw(const std::string& key, const std::string& value) { ::SetRaw(GetParam().kind, m_dir, key, value); }
    std::unique_ptr<GSettingsWallpaperBackend> Fresh() const
    {
        return std::make_unique<GSettingsWallpaperBackend>(GetParam().kind, SchemaFolders::Get().all);
    }

    QTemporaryDir m_pictures;
    std::string m_dir;
    std::unique_ptr<GSettingsWallpaperBackend> m_backend;
};

TEST_P(GSettingsWallpaper, PathsWithSpacesAndNonAsciiRoundTrip)
{
    const KindCase& c = GetParam();
    const struct
    {
        QString name;
        const char* encoded; // as the file URI spells it
    } names[] = {
        {QStringLiteral("Mein Bild äö€.png"), "Mein%20Bild%20%C3%A4%C3%B6%E2%82%AC.png"},
        {QStringLiteral("日本 語.jpg"), "%E6%97%A5%E6%9C%AC%20%E8%AA%9E.jpg"},
        {QStringLiteral("100% #1.bmp"), "100%25%20%231.bmp"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        const QString path = Picture(n.name);
        ASSERT_TRUE(m_backend->SetWallpaper(path, WallpaperStyle::Center)) << m_backend->ErrorString().toStdString();

        const std::string stored = Raw(c.pictureKey);
        if (c.uri)
            EXPECT_EQ(stored, "file://" + QFile::encodeName(m_pictures.path()).toStdString() + "/" + n.encoded);
        else
            EXPECT_EQ(stored, path.toStdString());
        if (c.dark)
            EXPECT_EQ(Raw("picture-uri-dark"), stored);
        else
            EXPECT_FALSE(gsettingsglue::HasKey(WallpaperSchemaId(c.kind).toStdString(), m_dir, "picture-uri-dark"));

        EXPECT_EQ(m_backend->CurrentWallpaper(), path);
        EXPECT_EQ(Fresh()->CurrentWallpaper(), path); // read from the settings, not remembered
        EXPECT_TRUE(m_backend->IsOurWallpaper(path));
        EXPECT_TRUE(Fresh()->IsOurWallpaper(path));
    }
}

// Our bitmap never shows under its own name: the desktop watches the file it
// shows and would load it again while it is being rewritten.
TEST_P(GSettingsWallpaper, OursGoesUpUnderANewNameForNewPixelsAndTheOldNameGoes)
{
    ASSERT_TRUE(QDir().mkpath(m_pictures.filePath(QStringLiteral("program"))));
    const QString ours = m_pictures.filePath(QStringLiteral("program/Morvanta.bmp"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    write(ours, "first");
    ASSERT_TRUE(m_backend->SetWallpapers(ours, {}, WallpaperStyle::Stretch, false)) << m_backend->ErrorString().toStdString();
    const QString shown = m_backend->CurrentWallpaper();
    EXPECT_TRUE(IsOwnBitmap(shown, ours, false)) << shown.toStdString();
    EXPECT_FALSE(SameWallpaperFile(shown, ours));
    EXPECT_EQ(read(shown), QByteArray("first"));
    EXPECT_TRUE(m_backend->IsOurWallpaper(ours));
    EXPECT_TRUE(Fresh()->IsOurWallpaper(ours));

    // The same pixels keep their name.
    ASSERT_TRUE(m_backend->SetWallpapers(ours, {}, WallpaperStyle::Stretch, false));
    EXPECT_EQ(m_backend->CurrentWallpaper(), shown);

    // New pixels: the shown file is left as it was, a new name shows them,
    // and the name no longer shown goes.
    write(ours, "second");
    ASSERT_TRUE(m_backend->SetWallpapers(ours, {}, WallpaperStyle::Stretch, false));
    const QString next = m_backend->CurrentWallpaper();
    EXPECT_NE(next, shown);
    EXPECT_TRUE(IsOwnBitmap(next, ours, false)) << next.toStdString();
    EXPECT_EQ(read(next), QByteArray("second"));
    EXPECT_FALSE(QFile::exists(shown));

    // The user's picture back: none of our names is left, ours itself stays.
    ASSERT_TRUE(m_backend->SetWallpaper(Picture(QStringLiteral("user.png")), WallpaperStyle::Fill));
    m_backend->RemoveUnshownOwnFiles(ours);
    EXPECT_FALSE(QFile::exists(next));
    EXPECT_TRUE(QFile::exists(ours));
}

TEST_P(GSettingsWallpaper, StylesMapToPictureOptionsBothWays)
{
    const struct
    {
        WallpaperStyle style;
        bool span;
        const char* option;
        WallpaperStyle readBack;
    } table[] = {
        {WallpaperStyle::Center, false, "centered", WallpaperStyle::Center},
        {WallpaperStyle::Tile, false, "wallpaper", WallpaperStyle::Tile},
        {WallpaperStyle::Stretch, false, "stretched", WallpaperStyle::Stretch},
        {WallpaperStyle::Fit, false, "scaled", WallpaperStyle::Fit},
        {WallpaperStyle::Fill, false, "zoom", WallpaperStyle::Fill},
        // spanned stretches across the whole desktop, whatever the style
        {WallpaperStyle::Tile, true, "spanned", WallpaperStyle::Stretch},
        {WallpaperStyle::Fill, true, "spanned", WallpaperStyle::Stretch},
    };
    const QString path = Picture(QStringLiteral("p.png"));
    for (const auto& row : table) {
        SCOPED_TRACE(row.option);
        ASSERT_TRUE(m_backend->SetWallpaper(path, row.style, row.span));
        EXPECT_EQ(Raw("picture-options"), row.option);
        EXPECT_EQ(Fresh()->CurrentStyle(), row.readBack);
    }
    // A picture switched off by the desktop: no wallpaper, style unknown.
    SetRaw("picture-options", "none");
    EXPECT_EQ(m_backend->CurrentWallpaper(), QString());
    EXPECT_EQ(m_backend->CurrentStyle(), WallpaperStyle::Stretch);
    EXPECT_FALSE(m_backend->IsOurWallpaper(path));
}

TEST_P(GSettingsWallpaper, AnEmptyPathLeavesTheColourAlone)
{
    const KindCase& c = GetParam();
    ASSERT_TRUE(m_backend->SetWallpaper(Picture(QStringLiteral("p.png")), WallpaperStyle::Fit));
    ASSERT_TRUE(m_backend->SetWallpaper(QString(), WallpaperStyle::Fit));
    EXPECT_EQ(Raw(c.pictureKey), "");
    EXPECT_EQ(Raw("picture-options"), "none");
    EXPECT_EQ(m_backend->CurrentWallpaper(), QString());
}

TEST_P(GSettingsWallpaper, AMissingPictureChangesNothing)
{
    const KindCase& c = GetParam();
    const QString path = Picture(QStringLiteral("kept.png"));
    ASSERT_TRUE(m_backend->SetWallpaper(path, WallpaperStyle::Tile));
    const std::string before = Raw(c.pictureKey);

    EXPECT_FALSE(m_backend->SetWallpaper(m_pictures.filePath(QStringLiteral("gone.png")), WallpaperStyle::Fill));
    EXPECT_FALSE(m_backend->ErrorString().isEmpty());
    EXPECT_EQ(Raw(c.pictureKey), before);
    EXPECT_EQ(Raw("picture-options"), "wallpaper");
    EXPECT_TRUE(m_backend->IsOurWallpaper(path));
}

TEST_P(GSettingsWallpaper, ARelativePathIsStoredAbsolute)
{
    const QString path = Picture(QStringLiteral("rel.png"));
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_pictures.path()));
    const bool set = m_backend->SetWallpaper(QStringLiteral("rel.png"), WallpaperStyle::Stretch);
    QDir::setCurrent(old);
    ASSERT_TRUE(set);
    EXPECT_EQ(m_backend->CurrentWallpaper(), path);
}

TEST_P(GSettingsWallpaper, OursIsTheSameFileHoweverNamed)
{
    const QString ours = Picture(QStringLiteral("Morvanta.bmp"));
    const QString other = Picture(QStringLiteral("holiday.jpg"));
    const QString link = m_pictures.filePath(QStringLiteral("link.bmp"));
    ASSERT_TRUE(QFile::link(ours, link));
    ASSERT_TRUE(m_backend->SetWallpaper(ours, WallpaperStyle::Stretch));

    EXPECT_TRUE(m_backend->IsOurWallpaper(ours));
    EXPECT_TRUE(m_backend->IsOurWallpaper(link));
    EXPECT_TRUE(m_backend->IsOurWallpaper(m_pictures.path() + QStringLiteral("/./sub/../Morvanta.bmp")));
    EXPECT_FALSE(m_backend->IsOurWallpaper(other));
    EXPECT_FALSE(m_backend->IsOurWallpaper(QString()));

    // A rebuild rewrites the file; while it is briefly gone it is still ours.
    ASSERT_TRUE(QFile::remove(ours));
    EXPECT_TRUE(m_backend->IsOurWallpaper(ours));
    EXPECT_TRUE(Fresh()->IsOurWallpaper(ours));
}

TEST_P(GSettingsWallpaper, AWallpaperSetByOthersIsForeign)
{
    const KindCase& c = GetParam();
    const QString ours = Picture(QStringLiteral("Morvanta.bmp"));
    const QString theirs = Picture(QStringLiteral("their picture.png"));
    ASSERT_TRUE(m_backend->SetWallpaper(ours, WallpaperStyle::Stretch));

    SetRaw(c.pictureKey, c.uri ? gsettingsglue::FileNameToUri(QFile::encodeName(theirs).toStdString())
                               : theirs.toStdString());
    EXPECT_EQ(m_backend->CurrentWallpaper(), theirs);
    EXPECT_FALSE(m_backend->IsOurWallpaper(ours));
    EXPECT_TRUE(m_backend->IsOurWallpaper(theirs)); // same file, whoever set it

    if (c.uri) { // nothing on this machine: no wallpaper file to report
        for (const char* uri : {"https://example.org/a.png", "file://elsewhere/tmp/a.png", "not a uri"}) {
            SetRaw(c.pictureKey, uri);
            EXPECT_EQ(m_backend->CurrentWallpaper(), QString()) << uri;
            EXPECT_FALSE(m_backend->IsOurWallpaper(ours)) << uri;
        }
        SetRaw(c.pictureKey, "file://localhost" + QFile::encodeName(theirs).toStdString());
        EXPECT_EQ(m_backend->CurrentWallpaper(), theirs);
    }
}

TEST_P(GSettingsWallpaper, DesktopColour)
{
    SetRaw("color-shading-type", "vertical");
    ASSERT_TRUE(m_backend->SetDesktopColor(RGBColor(0x12, 0x34, 0xAB)));
    EXPECT_EQ(Raw("primary-color"), "#1234ab");
    EXPECT_EQ(Raw("color-shading-type"), "solid"); // a gradient would hide the colour
    EXPECT_EQ(Fresh()->DesktopColor(), RGBColor(0x12, 0x34, 0xAB));

    ASSERT_TRUE(m_backend->SetDesktopColor(clBtnFace)); // system colours are resolved
    EXPECT_EQ(m_backend->DesktopColor(), ColorToRGB(clBtnFace));

    SetRaw("primary-color", "#ffff00008080"); // as older desktops wrote it
    EXPECT_EQ(m_backend->DesktopColor(), RGBColor(0xFF, 0x00, 0x80));

    SetRaw("primary-color", "bluish");
    EXPECT_EQ(m_backend->DesktopColor(), clBlack);
    EXPECT_FALSE(m_backend->ErrorString().isEmpty());
}

// The program looks at the user's settings before it draws, and the user
// changes the picture, the style or the colour while it draws: that key is
// read once more just before the write, keeps the user's choice, and the
// watcher hears of it. A drawing before the program has followed it (read
// the desktop's picture) keeps it too; then the program's own goes up. Its
// own writes are never told as the user's.
TEST_P(GSettingsWallpaper, AChangeMadeWhileTheProgramDrawsIsNotWrittenOver)
{
    const KindCase& c = GetParam();
    const QString ours = Picture(QStringLiteral("Morvanta.bmp"));
    auto value = [&](const QString& path) {
        return c.uri ? gsettingsglue::FileNameToUri(QFile::encodeName(path).toStdString()) : path.toStdString();
    };
    SetRaw(c.pictureKey, value(Picture(QStringLiteral("user's.png"))));
    SetRaw("picture-options", "zoom");
    SetRaw("primary-color", "#102030");
    int told = 0;
    m_backend->WatchUserSettings([&] { ++told; });

    const struct
    {
        const char* what;
        std::string key, users;
        bool colour; // the program sets the colour, else the picture
    } changes[] = {
        {"picture", c.pictureKey, value(Picture(QStringLiteral("newer.png"))), false},
        {"style", "picture-options", "centered", false},
        {"colour", "primary-color", "#405060", true},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        m_backend->KeepUserSettings(QString(), ours);
        SetRaw(change.key, change.users);
        const int before = told;
        const bool written = change.colour ? m_backend->SetDesktopColor(RGBColor(1, 2, 3))
                                           : m_backend->SetWallpaper(ours, WallpaperStyle::Stretch);
        EXPECT_FALSE(written);
        EXPECT_EQ(Raw(change.key), change.users);
        EXPECT_GT(told, before);
        m_backend->KeepUserSettings(QString(), ours);
        EXPECT_FALSE(change.colour ? m_backend->SetDesktopColor(RGBColor(1, 2, 3))
                                   : m_backend->SetWallpaper(ours, WallpaperStyle::Stretch));
        EXPECT_EQ(Raw(change.key), change.users);

        m_backend->CurrentWallpaper();
        m_backend->KeepUserSettings(QString(), ours);
        EXPECT_TRUE(change.colour ? m_backend->SetDesktopColor(RGBColor(1, 2, 3))
                                  : m_backend->SetWallpaper(ours, WallpaperStyle::Stretch))
            << m_backend->ErrorString().toStdString();
    }
    EXPECT_EQ(Raw(c.pictureKey), value(ours));
    EXPECT_EQ(Raw("primary-color"), "#010203");

    // The desktop tells the user's next change, and nothing of the program's
    // own writes before it.
    told = 0;
    SetRaw("picture-options", "scaled");
    EXPECT_TRUE(testsupport::WaitFor([&] { return told > 0; }, 10000));
    EXPECT_EQ(told, 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsWallpaper, ::testing::ValuesIn(KindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GSettingsWallpaperSchema, AMissingSchemaFailsCleanly)
{
    ASSERT_TRUE(SchemaFolders::Get().ok) << SchemaFolders::Get().error.toStdString();
    QTemporaryDir pictures;
    const QString path = pictures.filePath(QStringLiteral("p.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    GSettingsWallpaperBackend mate(WallpaperBackendKind::GSettingsMate, SchemaFolders::Get().gnomeOnly);
    EXPECT_FALSE(mate.SetWallpaper(path, WallpaperStyle::Center));
    EXPECT_TRUE(mate.ErrorString().contains(QStringLiteral("org.mate.background")))
        << mate.ErrorString().toStdString();
    EXPECT_EQ(mate.CurrentWallpaper(), QString());
    EXPECT_FALSE(mate.ErrorString().isEmpty());
    EXPECT_FALSE(mate.SetDesktopColor(clRed));
    EXPECT_FALSE(mate.IsOurWallpaper(path));
}

TEST(WallpaperBackendChoice, AgainstCompiledSchemas)
{
    ASSERT_TRUE(SchemaFolders::Get().ok) << SchemaFolders::Get().error.toStdString();
    const std::string dir = SchemaFolders::Get().gnomeOnly.toStdString();
    DesktopSession session;
    session.schemaInstalled = [&](const QString& id) { return gsettingsglue::SchemaInstalled(id.toStdString(), dir); };
    session.currentDesktop = QStringLiteral("GNOME");
    EXPECT_EQ(ChooseWallpaperBackend(session).kind, WallpaperBackendKind::GSettingsGnome);
    session.currentDesktop = QStringLiteral("MATE");
    EXPECT_EQ(ChooseWallpaperBackend(session).kind, WallpaperBackendKind::X11RootPixmap);
}

TEST(WallpaperBackendChoice, CreateForTheSession)
{
    const QByteArray old = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const std::unique_ptr<WallpaperBackend> backend = CreateWallpaperBackend();
    qputenv("XDG_CURRENT_DESKTOP", old);
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->Name().contains(QStringLiteral("X11"))) << backend->Name().toStdString();

    const auto gnome = CreateWallpaperBackend(WallpaperBackendKind::GSettingsGnome, SchemaFolders::Get().all);
    EXPECT_EQ(gnome->Name(), QStringLiteral("GSettings org.gnome.desktop.background"));
    EXPECT_EQ(CreateWallpaperBackend(WallpaperBackendKind::Xfce)->Name(), QStringLiteral("xfconf xfce4-desktop"));
    EXPECT_EQ(CreateWallpaperBackend(WallpaperBackendKind::KdePlasma)->Name(), QStringLiteral("KDE Plasma desktop shell"));
}

} // namespace
