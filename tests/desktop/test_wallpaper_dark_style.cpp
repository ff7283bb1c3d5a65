// GNOME's dark style keeps a picture of its own ("picture-uri-dark"). The
// calendar goes on the picture of the style shown and follows a switch of
// style; the user's pictures of both styles are kept in the program's
// settings and given back: at exit, after a killed run, and by "/uninstall".
// Against the schemas GNOME installs (gsettings-desktop-schemas) on GIO's
// memory backend, never the user's settings.
#include "WallpaperTestSupport.h"

#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "mainwindow/DisplayWatch.h"
#include "platform/desktop/GSettingsGlue.h"
#include "platform/desktop/GSettingsWallpaper.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace wallpapertest;

namespace {

// Before anything in the process can reach GSettings.
const bool DarkStyleMemorySettings = [] {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return true;
}();

const std::string BackgroundSchema = "org.gnome.desktop.background";

class DarkStyle : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DarkStyleMemorySettings);
        WallpaperFixture::SetUp();
        ASSERT_TRUE(gsettingsglue::SchemaInstalled(BackgroundSchema, {}))
            << "GNOME's background schema is not installed (Debian package gsettings-desktop-schemas)";
        ASSERT_TRUE(gsettingsglue::HasKey(BackgroundSchema, {}, "picture-uri-dark"));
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

    // A picture of one colour; with `band` a wide one (8:3) whose left
    // eighth has that colour instead, which the user's zoomed style crops
    // away on a 16:9 or 4:3 screen and a stretched one would show.
    QString picture(const QString& name, QRgb colour, std::optional<QRgb> band = std::nullopt)
    {
        QImage image = band ? QImage(160, 60, QImage::Format_RGB32) : QImage(64, 36, QImage::Format_RGB32);
        image.fill(colour);
        if (band)
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width() / 8; ++x) image.setPixel(x, y, *band);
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
    std::string get(const std::string& key) { return GSettingsGet(BackgroundSchema, {}, key); }
    void set(const std::string& key, const std::string& value) { GSettingsSet(BackgroundSchema, {}, key, value); }
    static std::string uri(const QString& path) { return PictureUri(path); }
    void expectCalendarInBothStyles(const QString& background)
    {
        EXPECT_TRUE(ShowsOurBitmap(get("picture-uri")));
        EXPECT_EQ(get("picture-uri-dark"), get("picture-uri"));
        expectOnlyShownBitmapsLeft();
        EXPECT_EQ(values().BackgroundPicturePath, background);
        EXPECT_EQ(savedText("BackgroundPicturePath"), background);
    }
    void expectCalendarInBothStyles() { expectCalendarInBothStyles(light); }
    // The run ends without its exit (killed), and "/uninstall" runs in a
    // process of its own: both of the user's pictures are back.
    void uninstallAfterAKill()
    {
        form.reset();
        newRun();
        RestoreUserWallpaper();
        EXPECT_EQ(get("picture-uri"), uri(light));
        EXPECT_EQ(get("picture-uri-dark"), uri(dark));
    }
    // After the exit: the style's key holds its own bitmap beside ours, the
    // user's picture of that style laid out over the screen as the user's
    // options lay it (zoomed: the picture's middle, one colour here).
    void expectStyleBitmap(const std::string& key, QRgb colour)
    {
        SCOPED_TRACE(key);
        const QString bitmap = PicturePath(get(key));
        EXPECT_TRUE(IsStyleBitmap(bitmap, ProgramWallpaperPath(), key)) << bitmap.toStdString();
        EXPECT_TRUE(bitmap.contains(QRegularExpression(QStringLiteral("-\\d+\\.bmp$")))) << bitmap.toStdString();
        expectOnlyShownBitmapsLeft();
        const QImage image(bitmap);
        ASSERT_FALSE(image.isNull());
        for (const QPoint& p : {QPoint(1, 1), QPoint(image.width() / 2, image.height() / 2),
                                QPoint(image.width() - 2, image.height() - 2)})
            EXPECT_EQ(image.pixel(p), colour) << p.x() << ", " << p.y();
    }
    // Of the numbered bitmaps beside ours only those a key shows are left.
    void expectOnlyShownBitmapsLeft()
    {
        QStringList shown;
        for (const char* key : {"picture-uri", "picture-uri-dark"}) {
            const QFileInfo file(PicturePath(get(key)));
            if (file.absolutePath() == QFileInfo(ProgramWallpaperPath()).absolutePath()) shown << file.fileName();
        }
        shown.removeDuplicates();
        shown.sort();
        EXPECT_EQ(NumberedBitmaps(), shown.filter(QRegularExpression(QStringLiteral("-\\d+\\.bmp$"))));
    }
    // The background of the calendar shown now, as Morvanta.bmp shows it left of the calendar.
    static QRgb shownBackground() { return QImage(ProgramWallpaperPath()).pixel(2, 2); }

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

    // Exit: the background alone in the light style, the user's own dark one
    // as a bitmap laid out as the user had it.
    DrawWallpaperWithoutCalendar();
    EXPECT_TRUE(ShowsOurBitmap(get("picture-uri")));
    expectStyleBitmap("picture-uri-dark", 0xFF101848);

    // Started again after that exit, killed, restarted, exited.
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles();
    newRun();
    SetUpDesktopCalendar();
    DrawWallpaperWithoutCalendar();
    expectStyleBitmap("picture-uri-dark", 0xFF101848);

    // Started and killed once more, then "/uninstall": both of the user's
    // pictures, in the user's style.
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles();
    uninstallAfterAKill();
    EXPECT_EQ(get("picture-options"), "zoom");
    EXPECT_EQ(NumberedBitmaps(), QStringList()) << "\"/uninstall\" leaves none of the shown bitmaps";
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// GNOME Shell keeps the pixels of a picture file it has shown until that file
// changes while it shows it: our bitmap rewritten while it did not show
// (started again after an exit in the same session) would show the last
// run's calendar. Each new content goes up under a name never used before;
// the old name goes; every name is ours to a later run, also a killed one's.
TEST_F(DarkStyle, EachNewBitmapGoesUpUnderANewNameThatALaterRunKnowsAsOurs)
{
    QStringList names;
    auto shownName = [&] { return QFileInfo(PicturePath(get("picture-uri"))).fileName(); };
    auto expectNewName = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(ShowsOurBitmap(get("picture-uri")));
        EXPECT_FALSE(names.contains(shownName())) << shownName().toStdString() << " came back";
        for (const QString& old : names)
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(ProgramWallpaperPath()).dir().filePath(old))) << old.toStdString();
        names << shownName();
        expectOnlyShownBitmapsLeft();
    };

    SetUpDesktopCalendar();
    expectNewName("started");
    // The same pixels again: the name stays, the shell has nothing to reload.
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, true);
    EXPECT_EQ(shownName(), names.last());

    DrawWallpaperWithoutCalendar();
    expectNewName("exit");
    expectStyleBitmap("picture-uri-dark", 0xFF101848);
    const QString exitDarkName = QFileInfo(PicturePath(get("picture-uri-dark"))).fileName();

    // Started again in the same session: a new name, and the exit's bitmaps
    // (ours and the dark style's) are not taken for the user's pictures.
    newRun();
    EXPECT_TRUE(ProgramWallpaperInstalled());
    SetUpDesktopCalendar();
    expectNewName("started again");
    expectCalendarInBothStyles();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(ProgramWallpaperPath()).dir().filePath(exitDarkName)));

    // A stray numbered bitmap a killed run may have left goes with the next change.
    const QString stray = QFileInfo(ProgramWallpaperPath()).dir().filePath(QStringLiteral("Morvanta-17.bmp"));
    ASSERT_TRUE(QFile::copy(ProgramWallpaperPath(), stray));
    newRun(); // killed
    EXPECT_TRUE(ProgramWallpaperInstalled());
    SetUpDesktopCalendar();
    EXPECT_EQ(shownName(), names.last()) << "the same calendar: the same name";
    EXPECT_FALSE(QFileInfo::exists(stray));
    expectCalendarInBothStyles();
    DrawWallpaperWithoutCalendar();
    expectNewName("exit after a kill");

    // The exit's name too is ours for "/uninstall", which removes all of them.
    form.reset();
    newRun();
    EXPECT_TRUE(ProgramWallpaperInstalled());
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(light));
    EXPECT_EQ(get("picture-uri-dark"), uri(dark));
    EXPECT_EQ(NumberedBitmaps(), QStringList());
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
    expectStyleBitmap("picture-uri-dark", 0xFF000010);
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
    EXPECT_TRUE(ShowsOurBitmap(get("picture-uri-dark")));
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
    expectStyleBitmap("picture-uri", 0xFF2E8B57);
    EXPECT_TRUE(ShowsOurBitmap(get("picture-uri-dark")));

    // Killed in the dark style, "/uninstall" in the light one: both pictures back.
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(dark);
    style("default");
    uninstallAfterAKill();
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// A switch of style while the program runs: GNOME's "color-scheme" is
// watched, and the display watch puts the calendar on the user's picture of
// the style now shown, as the program wires it. Both pictures have a band
// that the user's zoomed style crops away.
TEST_F(DarkStyle, ASwitchOfStyleWhileTheProgramRunsIsFollowed)
{
    light = picture("Hell.png", 0xFF2E8B57, 0xFFFF0000);
    dark = picture("Dunkel.png", 0xFF101848, 0xFFFFFF00);
    set("picture-uri", uri(light));
    set("picture-uri-dark", uri(dark));
    style("prefer-dark");
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(dark);
    EXPECT_EQ(shownBackground(), 0xFF101848u);
    TDisplayWatch watch;
    watch.Start();

    struct Step
    {
        const char* scheme;
        QString background;
        QRgb colour;
    };
    const Step steps[] = {{"default", light, 0xFF2E8B57}, {"prefer-dark", dark, 0xFF101848},
                          {"default", light, 0xFF2E8B57}};
    int rebuilds = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scheme);
        style(step.scheme);
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.RebuildCount() > rebuilds; }, 10000))
            << "the switch of style was not noticed";
        rebuilds = watch.RebuildCount();
        expectCalendarInBothStyles(step.background);
        EXPECT_EQ(values().BackgroundPicturePosition, 3); // Fill Screen, as "zoom"
        EXPECT_EQ(shownBackground(), step.colour);
    }
    // GNOME's "prefer-light" shows the light picture too: nothing to follow.
    style("prefer-light");
    EXPECT_FALSE(watch.DisplaySettingsChanged());

    // Exit in the light style: the dark one gets its own picture as the user
    // had it, zoomed (its band cropped away).
    DrawWallpaperWithoutCalendar();
    EXPECT_TRUE(ShowsOurBitmap(get("picture-uri")));
    EXPECT_EQ(shownBackground(), 0xFF2E8B57u);
    expectStyleBitmap("picture-uri-dark", 0xFF101848);
    EXPECT_EQ(get("picture-options"), "stretched");

    // "/uninstall" in the dark style: both pictures themselves, zoomed.
    style("prefer-dark");
    uninstallAfterAKill();
    EXPECT_EQ(get("picture-options"), "zoom");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// The style switched while the program was not running: the next start
// follows it, whether the last run was killed (our bitmap in both keys) or
// ended (the other style's own bitmap shown).
TEST_F(DarkStyle, AStyleSwitchedWhileTheProgramWasDownIsFollowedAtStart)
{
    style("prefer-dark");
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(dark);

    // Killed in the dark style, started in the light one.
    style("default");
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(light);
    EXPECT_EQ(shownBackground(), 0xFF2E8B57u);

    // Ended in the light style, started in the dark one: its own bitmap shows.
    DrawWallpaperWithoutCalendar();
    style("prefer-dark");
    newRun();
    EXPECT_TRUE(ProgramWallpaperInstalled()) << "the dark style's bitmap is ours";
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(dark);
    EXPECT_EQ(shownBackground(), 0xFF101848u);

    // Ended in the dark style, "/uninstall" in the light one.
    DrawWallpaperWithoutCalendar();
    style("default");
    form.reset();
    newRun();
    EXPECT_TRUE(ProgramWallpaperInstalled()) << "the light style's bitmap is ours";
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri"), uri(light));
    EXPECT_EQ(get("picture-uri-dark"), uri(dark));
    EXPECT_EQ(get("picture-options"), "zoom");
}

// A picture chosen for the calendar in the options is no picture of a style:
// it shows in both, a switch of style leaves it, and both of the user's own
// come back by "/uninstall" beside it.
TEST_F(DarkStyle, APictureChosenForTheCalendarShowsInBothStyles)
{
    SetUpDesktopCalendar();
    const QString chosen = picture("Berge.png", 0xFF8B4513);
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = chosen;
    saveBackground();
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, true);
    EXPECT_EQ(shownBackground(), 0xFF8B4513u);

    style("prefer-dark");
    EXPECT_FALSE(FollowShownUserPicture());
    newRun();
    SetUpDesktopCalendar();
    expectCalendarInBothStyles(chosen);
    EXPECT_EQ(shownBackground(), 0xFF8B4513u);

    form.reset();
    newRun();
    RestoreUserWallpaper();
    EXPECT_EQ(get("picture-uri-dark"), uri(chosen)); // the shown style: the chosen picture itself
    EXPECT_EQ(get("picture-uri"), uri(light));
}
