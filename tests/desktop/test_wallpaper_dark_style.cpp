// GNOME's dark style keeps a picture of its own ("picture-uri-dark"). The
// calendar goes up in both styles, and the user's dark picture is kept in the
// program's settings and given back: at exit, after a killed run, and by
// "/uninstall". Against the schema GNOME installs (gsettings-desktop-schemas)
// on GIO's memory backend, never the user's settings.
#include "WallpaperTestSupport.h"

#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/GSettingsGlue.h"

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

class DarkStyle : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MemorySettings);
        WallpaperFixture::SetUp();
        ASSERT_TRUE(gsettingsglue::SchemaInstalled(Schema, {}))
            << "GNOME's background schema is not installed (Debian package gsettings-desktop-schemas)";
        ASSERT_TRUE(gsettingsglue::HasKey(Schema, {}, "picture-uri-dark"));
        light = picture("Strand am Morgen.png", 0xFF2E8B57);
        dark = picture("Strand bei Nacht.png", 0xFF101848);
        set("picture-uri", uri(light));
        set("picture-uri-dark", uri(dark));
        set("picture-options", "zoom");
        set("primary-color", "#336699"); // the fixture's background colour: no colour change
        style("default");
        newRun();
    }

    // GNOME's choice of style, "default" or "prefer-dark".
    static void style(const std::string& scheme) { GSettingsSet("org.gnome.desktop.interface", {}, "color-scheme", scheme); }

    QString picture(const QString& name, QRgb colour)
    {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_pictures.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // A new run of the program: a new backend and nothing remembered but the
    // saved settings.
    void newRun()
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(WallpaperBackendKind::GSettingsGnome));
        WallpaperState() = {};
    }
    std::string get(const std::string& key) { return GSettingsGet(Schema, {}, key); }
    void set(const std::string& key, const std::string& value) { GSettingsSet(Schema, {}, key, value); }
    static std::string uri(const QString& path) { return PictureUri(path); }
    void expectCalendarInBothStyles(const QString& background)
    {
        EXPECT_EQ(get("picture-uri"), uri(ProgramWallpaperPath()));
        EXPECT_EQ(get("picture-uri-dark"), uri(ProgramWallpaperPath()));
        EXPECT_EQ(values().BackgroundPicturePath, background);
        EXPECT_EQ(savedText("BackgroundPicturePath"), background);
    }
    void expectCalendarInBothStyles() { expectCalendarInBothStyles(light); }

    QString light, dark;

private:
    QTemporaryDir m_pictures;
};

} // namespace

TEST_F(DarkStyle, TheUsersDarkPictureSurvivesStartKillExitAndUninstall)
{
    // Start: the light picture is the background, ours goes up in both styles.
    SetUpDesktopCalendar();
    expectCalendarInBothStyles();

    // Killed; the next start finds ours in both keys and still knows the
    // user's dark picture.
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles();

    // Exit: the background alone in the light style, the user's own dark one.
    DrawWallpaperWithoutCalendar();
    EXPECT_EQ(get("picture-uri"), uri(ProgramWallpaperPath()));
    EXPECT_EQ(get("picture-uri-dark"), uri(dark));

    // Started again after that exit, killed, restarted, exited.
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles();
    newRun();
    SetUpDesktopCalendar();
    DrawWallpaperWithoutCalendar();
    EXPECT_EQ(get("picture-uri-dark"), uri(dark));

    // Started and killed once more, then "/uninstall": both of the user's
    // pictures, in the user's style.
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles();
    form.reset();
    newRun();
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(light));
    EXPECT_EQ(get("picture-uri-dark"), uri(dark));
    EXPECT_EQ(get("picture-options"), "zoom");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(DarkStyle, ADarkPictureTheUserSetsLaterIsTheOneKept)
{
    SetUpDesktopCalendar();
    // While the program runs the user picks a new dark picture only; exit
    // leaves it and "/uninstall" does not take it back to the old one.
    const QString later = picture("Sterne.png", 0xFF000010);
    set("picture-uri-dark", uri(later));
    DrawWallpaperWithoutCalendar();
    EXPECT_EQ(get("picture-uri-dark"), uri(later));
    newRun();
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(light));
    EXPECT_EQ(get("picture-uri-dark"), uri(later));

    // The user sets both pictures anew while the calendar is up (as GNOME's
    // settings do) and the program adopts the light one: the new dark one is
    // what goes back.
    newRun();
    SetUpDesktopCalendar();
    const QString newLight = picture("Wald.png", 0xFF228B22), newDark = picture("Wald bei Nacht.png", 0xFF0B2B0B);
    set("picture-uri", uri(newLight));
    set("picture-uri-dark", uri(newDark));
    ReadCurrentWallpaperSettings();
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, true);
    EXPECT_EQ(values().BackgroundPicturePath, newLight);
    EXPECT_EQ(get("picture-uri-dark"), uri(ProgramWallpaperPath()));
    newRun();
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(newLight));
    EXPECT_EQ(get("picture-uri-dark"), uri(newDark));
}

// With the dark style on, the desktop shows the dark picture: that one is
// the background the calendar goes on, and the light one is kept and given
// back. The style may change between runs.
TEST_F(DarkStyle, InTheDarkStyleTheCalendarGoesOnTheDarkPicture)
{
    style("prefer-dark");
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(dark);
    const QImage shown(ProgramWallpaperPath());
    EXPECT_EQ(shown.pixel(2, 2), 0xFF101848u); // the dark picture, zoomed
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(dark);

    DrawWallpaperWithoutCalendar();
    EXPECT_EQ(get("picture-uri"), uri(light));
    EXPECT_EQ(get("picture-uri-dark"), uri(ProgramWallpaperPath()));

    // Killed in the dark style, "/uninstall" in the light one: both pictures back.
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(dark);
    style("default");
    form.reset();
    newRun();
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(light));
    EXPECT_EQ(get("picture-uri-dark"), uri(dark));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}
