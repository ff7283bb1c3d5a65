// The wallpaper pipeline on a GSettings desktop (GNOME's schema compiled into
// a temporary folder, GIO's memory backend: never the user's settings): what
// gets written, our bitmap recognised after our own rebuilds and by a later
// run, a foreign wallpaper told apart and adopted, two monitors spanned, and
// "/uninstall" putting the chosen picture back.
#include "WallpaperTestSupport.h"

#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/GSettingsGlue.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

using namespace wallpapertest;

namespace {

// Before anything in the process can reach GSettings.
const bool MemorySettings = [] {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return true;
}();

const std::string Schema = "org.gnome.desktop.background";

// GNOME's background schema, as far as the backend uses it.
class SchemaFolder
{
public:
    static SchemaFolder& Get()
    {
        static SchemaFolder folder;
        return folder;
    }
    QString path, error;
    bool ok = false;

private:
    SchemaFolder()
    {
        path = m_dir.path();
        QFile file(path + "/test.gschema.xml");
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(R"(<schemalist>
  <enum id="test.Style">
    <value nick="none" value="0"/><value nick="wallpaper" value="1"/><value nick="centered" value="2"/>
    <value nick="scaled" value="3"/><value nick="stretched" value="4"/><value nick="zoom" value="5"/>
    <value nick="spanned" value="6"/>
  </enum>
  <enum id="test.Shading">
    <value nick="solid" value="0"/><value nick="vertical" value="1"/><value nick="horizontal" value="2"/>
  </enum>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
    <key name="picture-uri-dark" type="s"><default>''</default></key>
    <key name="picture-options" enum="test.Style"><default>'zoom'</default></key>
    <key name="primary-color" type="s"><default>'#023c88'</default></key>
    <key name="color-shading-type" enum="test.Shading"><default>'vertical'</default></key>
  </schema>
</schemalist>)");
        file.close();
        QProcess compiler;
        compiler.start("glib-compile-schemas", {path});
        ok = compiler.waitForFinished(60000) && compiler.exitStatus() == QProcess::NormalExit &&
             compiler.exitCode() == 0;
        error = QString::fromLocal8Bit(compiler.readAllStandardError()) + compiler.errorString();
    }
    QTemporaryDir m_dir;
};

class GSettingsWallpaper : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MemorySettings);
        WallpaperFixture::SetUp();
        ASSERT_TRUE(SchemaFolder::Get().ok) << SchemaFolder::Get().error.toStdString();
        dir = SchemaFolder::Get().path.toStdString();
        set("picture-uri", "");
        set("picture-options", "zoom");
        set("primary-color", "#023c88");
        installBackend();
    }
    // A new backend object, as a new run of the program creates it.
    void installBackend()
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(
            CreateWallpaperBackend(WallpaperBackendKind::GSettingsGnome, SchemaFolder::Get().path));
    }
    std::string get(const std::string& key) { return GSettingsGet(Schema, dir, key); }
    void set(const std::string& key, const std::string& value) { GSettingsSet(Schema, dir, key, value); }
    static std::string uri(const QString& path) { return PictureUri(path); }

    std::string dir;
};

} // namespace

TEST_F(GSettingsWallpaper, OurBitmapIsRecognisedAfterOurOwnRebuildsOnly)
{
    BuildDesktopWallpaper(QString(), true, false);
    EXPECT_TRUE(ShowsOurBitmap(get("picture-uri")));
    EXPECT_EQ(get("picture-uri-dark"), get("picture-uri"));
    EXPECT_EQ(get("picture-options"), "stretched");
    EXPECT_EQ(get("primary-color"), "#336699");
    EXPECT_TRUE(ProgramWallpaperInstalled());

    // Our own rebuild rewrites the file: still ours.
    BuildDesktopWallpaper(QString(), false, false);
    EXPECT_TRUE(ProgramWallpaperInstalled());
    // A later run of the program knows it too.
    installBackend();
    EXPECT_TRUE(ProgramWallpaperInstalled());

    // The user picks another picture: foreign.
    const QString other = home.path("other.png");
    QImage solid(32, 32, QImage::Format_RGB32);
    solid.fill(Qt::darkMagenta);
    ASSERT_TRUE(solid.save(other));
    set("picture-uri", uri(other));
    set("picture-options", "centered");
    EXPECT_FALSE(ProgramWallpaperInstalled());

    // ... and the next start adopts it, centred, and installs ours again.
    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, other);
    EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), 1);
    EXPECT_TRUE(ShowsOurBitmap(get("picture-uri")));
    EXPECT_TRUE(ProgramWallpaperInstalled());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(GSettingsWallpaper, TwoMonitorsAreSpannedInTheVirtualDesktopsLayout)
{
    // The secondary left of the primary, in root coordinates.
    monitors = {Monitor(QRect(0, 0, 1280, 1024), false), Monitor(QRect(1280, 0, 1920, 1080), true)};
    values().ChooseMonitor(false);
    values().CacheOptionValues();
    BuildDesktopWallpaper(QString(), true, false);
    EXPECT_EQ(get("picture-options"), "spanned");
    const QImage file(ProgramWallpaperPath());
    ASSERT_EQ(file.size(), QSize(3200, 1080));
    // The calendar on the left monitor, where the desktop shows that part.
    const QRgb bg = ToQColor(Background).rgb();
    int drawn = 0;
    for (int y = 100; y < 900; y += 4)
        for (int x = 600; x < 1250; x += 4) drawn += file.pixel(x, y) != bg;
    EXPECT_GT(drawn, 1000);
    EXPECT_EQ(file.pixel(1500, 500), bg);
}

TEST_F(GSettingsWallpaper, UninstallPutsThePictureBackWhileOursIsUp)
{
    const QString picture = home.path("chosen picture.png");
    QImage solid(32, 32, QImage::Format_RGB32);
    solid.fill(Qt::darkYellow);
    ASSERT_TRUE(solid.save(picture));
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = picture;
    values().BackgroundPicturePosition = 3;
    saveBackground();
    BuildDesktopWallpaper(picture, false, false);

    installBackend(); // "/uninstall" runs in a process of its own
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(picture));
    EXPECT_EQ(get("picture-options"), "zoom");

    // Now the user's own picture is up: a second run changes nothing.
    set("picture-options", "centered");
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(picture));
    EXPECT_EQ(get("picture-options"), "centered");
}
