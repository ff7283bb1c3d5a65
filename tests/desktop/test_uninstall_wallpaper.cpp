// "/uninstall": the chosen picture goes back up only while our bitmap is the
// wallpaper, in the style of its position; without a picture to install our
// bitmap is taken down; missing settings stop it before anything changes; the
// start-up path runs it and ends without a window.
#include "WallpaperTestSupport.h"

#include "program/Startup.h"
#include "program/StartupHooks.h"
#include "desktop/UninstallWallpaper.h"

#include <QDir>

using namespace wallpapertest;

namespace {

// Runs the uninstall restore against a recorded desktop: the fixture writes picture settings to
// the registry, marks our bitmap as the current wallpaper, and the tests then read which calls
// reached the desktop. Settings travel only through the registry, since the options form is
// dropped during set-up. The registry, the desktop's wallpaper and its list of calls are shared
// state, so a test that loops over cases has to set them again before each restore.
class Uninstall : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        WallpaperFixture::SetUp();
        form.reset(); // "/uninstall" creates no window
        ASSERT_TRUE(QDir().mkpath(m_pictures.path() + "/folder"));
        picture = m_pictures.filePath("chosen.png");
        folderPicture = m_pictures.filePath("folder/current.jpg");
        ASSERT_TRUE(testsupport::writeFile(picture, "picture"));
        ASSERT_TRUE(testsupport::writeFile(folderPicture, "picture"));
        ours();
    }
    // Sets the field directly, which adds nothing to the recorded calls; tests that never clear
    // the list still count only what the restore did.
    void ours() { desktop->wallpaper = ProgramWallpaperPath(); }
    // The variant's type picks the registry type: an int is stored as an integer, anything else as
    // text. Mode and position must therefore be passed as ints.
    static void put(const QString& name, const QVariant& value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        if (value.typeId() == QMetaType::Int)
            reg.WriteInteger(name, value.toInt());
        else
            reg.WriteString(name, value.toString());
    }
    static void remove(const QString& name)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        reg.DeleteValue(name);
    }
    // Writes all five values each time, so nothing from an earlier case, or from remove(), carries
    // over into the next.
    void choose(int mode, int position, const QString& file, const QString& folder, const QString& name)
    {
        put("BackgroundMode", mode);
        put("BackgroundPicturePosition", position);
        put("BackgroundPicturePath", file);
        put("BackgroundFolderPath", folder);
        put("FolderPictureName", name);
    }

    QString picture, folderPicture;

private:
    QTemporaryDir m_pictures;
};

} // namespace

TEST_F(Uninstall, ChosenPictureGoesBackInItsPositionsStyle)
{
    struct Case
    {
        const char* name;
        int mode, position;
        bool folder;
        WallpaperStyle style;
    };
    const Case cases[] = {
        {"PictureStretch", 1, 0, false, WallpaperStyle::Stretch},
        {"PictureCenter", 1, 1, false, WallpaperStyle::Center},
        {"PictureFit", 1, 2, false, WallpaperStyle::Fit},
        {"PictureFill", 1, 3, false, WallpaperStyle::Fill},
        {"PictureTile", 1, 4, false, WallpaperStyle::Tile},
        {"PicturePositionUnknown", 1, 9, false, WallpaperStyle::Stretch},
        {"FolderPicture", 2, 4, true, WallpaperStyle::Tile},
    };
    const QString folder = QFileInfo(folderPicture).path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the picture and the folder are recorded in every case, so the mode alone decides: 1
        // must give chosen.png, 2 must give folder/current.jpg.
        choose(c.mode, c.position, picture, folder, "current.jpg");
        // The previous round's restore replaced the wallpaper; without this the next one would
        // find a foreign picture and make no call.
        ours();
        desktop->calls.clear();
        RestoreWallpaperForUninstall();
        ASSERT_EQ(desktop->calls.size(), 1);
        EXPECT_EQ(desktop->calls[0].path, c.folder ? folder + "/current.jpg" : picture);
        EXPECT_EQ(desktop->calls[0].style, c.style);
        EXPECT_FALSE(desktop->calls[0].span);
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(Uninstall, RelativePictureIsMadeAbsolute)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(picture).path()));
    choose(1, 0, "chosen.png", "", "");
    RestoreUserWallpaper();
    // The working folder belongs to the whole process, so it is put back before an assertion can
    // leave the test.
    QDir::setCurrent(saved);
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(desktop->calls[0].path, picture);
}

TEST_F(Uninstall, NoPictureToInstallTakesOurBitmapDown)
{
    struct Case
    {
        const char* name;
        int mode;
        QString file, folder, name_;
    };
    const Case cases[] = {
        {"Colour", 0, "", "", ""},
        {"OtherMode", 7, "", "", ""},
        {"EmptyPicture", 1, "", "", ""},
        {"DeletedPicture", 1, "/no/such/picture.png", "", ""},
        {"PictureIsAFolder", 1, QDir::tempPath(), "", ""},
        {"FolderPictureDeleted", 2, "", QDir::tempPath(), "no-such-picture.jpg"},
        {"FolderWithoutName", 2, "", QDir::tempPath(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.mode, 0, c.file, c.folder, c.name_);
        ours();
        desktop->calls.clear();
        RestoreUserWallpaper();
        ASSERT_EQ(desktop->calls.size(), 1);
        // Taking the bitmap down is itself one call, with an empty path, not the absence of a
        // call.
        EXPECT_EQ(desktop->calls[0].path, QString());
        EXPECT_EQ(desktop->wallpaper, QString());
    }
}

TEST_F(Uninstall, UserWallpaperIsLeftAlone)
{
    // A valid picture is chosen, so only the check of the current wallpaper can hold the call
    // back.
    choose(1, 3, picture, "", "");
    // The last two are near misses, by an added suffix and by letter case: the path has to match
    // exactly.
    for (const QString& current : {QString(), picture, home.path("Morvanta.bmp.old"), home.path("morvanta.bmp")}) {
        desktop->wallpaper = current;
        RestoreUserWallpaper();
    }
    EXPECT_TRUE(desktop->calls.isEmpty());
}

TEST_F(Uninstall, MissingModeOrPositionStopsBeforeAnyChange)
{
    for (const char* missing : {"BackgroundMode", "BackgroundPicturePosition"}) {
        SCOPED_TRACE(missing);
        // Restores the value removed in the round before, so exactly one is missing each time.
        choose(1, 3, picture, "", "");
        remove(missing);
        EXPECT_THROW(RestoreUserWallpaper(), ERegistryException);
        EXPECT_TRUE(desktop->calls.isEmpty());
    }
}

TEST_F(Uninstall, StartWithUninstallRestoresAndEndsWithoutAWindow)
{
    choose(1, 2, picture, "", "");
    const StartupResult start = StartProgram({"morvanta", "/uninstall"});
    EXPECT_EQ(start.outcome, StartupOutcome::Uninstalled);
    EXPECT_EQ(start.exitCode, 0);
    EXPECT_TRUE(CreationLog().isEmpty());
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(desktop->calls[0].path, picture);
    EXPECT_EQ(desktop->calls[0].style, WallpaperStyle::Fit);
    EXPECT_EQ(OptionsFrm, nullptr);
    ShutDownProgram();
}
