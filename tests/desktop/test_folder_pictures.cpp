// The picture-folder list: which files it lists, the current picture it
// picks, the lookup by name and the option load's hooks.
#include "desktop/FolderPictures.h"
#include "desktop/FolderThumbnailThread.h"
#include "options/OptionValues.h"
#include "platform/registry/Registry.h"
#include "app/settings/RegistryFunctions.h"
#include "FolderPicturesTestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace folderpictures;

namespace {

// The tests load temporary folders into a TFolderPictureList and check its rows, its images and
// the current picture's name and index, which the list writes into the TOptionValues it was built
// with. A load fills the rows with placeholders at once and starts a thread for the thumbnails;
// these arrive only when events are processed, so a test can look at the placeholders first and
// then wait. The last two tests reach the list through the global option hooks instead of calling
// it directly.
QStringList listedNames(const TFolderPictureList& list)
{
    QStringList names;
    for (const TFolderPictureItem& item : list.cxTreeViewFolderImages) names << item.Text;
    return names;
}

class FolderPictureListTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the thread has ended before the
    // temporary folder is removed.
    void TearDown() override { EXPECT_TRUE(waitForThumbnailThread(list)); }

    QString addFile(const QString& name, const QByteArray& bytes = encodedPicture(8, 8, Qt::red))
    {
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(testsupport::writeFile(path, bytes)) << name.toStdString();
        return path;
    }

    testsupport::ScopedTestHome home;
    QTemporaryDir dir;
    TOptionValues values;
    // Declared last because it is built on values; it is therefore also destroyed first.
    TFolderPictureList list{values};
};

TEST(FolderPictureNames, TwelveExtensionsInAnyCase)
{
    // The first twelve rows take each extension once. Only the part after the last dot counts, so
    // "a.jpg.txt" is no picture, while ".jpg" is one although nothing stands before the dot.
    struct Case
    {
        const char* name;
        bool picture;
    } cases[] = {
        {"a.png", true},   {"a.gif", true},  {"a.dib", true},   {"a.rle", true},   {"a.jpeg", true},
        {"a.jpe", true},   {"a.jpg", true},  {"a.jfif", true},  {"a.emf", true},   {"a.wmf", true},
        {"a.ico", true},   {"a.bmp", true},  {"A.JPG", true},   {"b.PnG", true},   {"tar.txt.Bmp", true},
        {".jpg", true},    {"a.tif", false}, {"a.webp", false}, {"a.svg", false},  {"a.jpg.txt", false},
        {"jpg", false},    {"a.", false},    {"a.jp", false},   {"a.pngx", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFolderPictureName(c.name), c.picture) << c.name;
    // Catches an extension added to the list without a row above.
    EXPECT_EQ(FolderPictureExtensions().size(), 12);
}

TEST_F(FolderPictureListTest, ListsOnlyPictureFilesWithPlaceholdersAndPicksTheFirst)
{
    addFile("A.JPG", encodedPicture(8, 8, Qt::red, "JPEG"));
    addFile("b.png");
    addFile("c.txt", "text");
    addFile(".hidden.gif", redGif());
    // Holds valid picture bytes by default, so it is the name that keeps it out, not the content.
    addFile("noextension");
    // A directory whose name passes the extension test must still be left out.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    // No such file is in the folder, so the load has to fall back to the first row.
    values.FolderPictureName = "old.png";
    QSignalSpy rebuilt(&list, &TFolderPictureList::ListRebuilt);

    LoadFolderPictures(list, dir.path());

    // Before the event loop runs, no thumbnail has been taken yet.
    QStringList names = listedNames(list);
    // The order of the rows is not taken for granted: names are compared sorted, and the picked
    // picture is compared with row 0, not with a fixed name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{".hidden.gif", "A.JPG", "b.png"}));
    EXPECT_EQ(list.FolderPictureCount, 3);
    ASSERT_EQ(list.ImageListFolderPictures.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TFolderPictureItem& item = list.cxTreeViewFolderImages[i];
        EXPECT_EQ(item.ImageIndex, i);
        EXPECT_EQ(item.Data, 0);
        EXPECT_EQ(item.State, TThumbnailState::Placeholder);
        EXPECT_EQ(list.ImageListFolderPictures[i], TFolderPictureList::ImageListDefaultPictures().at(0));
    }
    EXPECT_EQ(values.FolderPictureName, list.cxTreeViewFolderImages[0].Text);
    EXPECT_EQ(values.FolderPictureIndex, 0);
    EXPECT_EQ(list.SelectedIndex, 0);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_NE(list.FolderThumbnailThread, nullptr);

    ASSERT_TRUE(waitForThumbnailThread(list));
    for (const TFolderPictureItem& item : list.cxTreeViewFolderImages) {
        EXPECT_EQ(item.State, TThumbnailState::Ready) << item.Text.toStdString();
        EXPECT_EQ(item.Data, 0);
    }
}

TEST_F(FolderPictureListTest, EmptyFolderTextClearsTheListAndKeepsTheCurrentName)
{
    addFile("a.png");
    LoadFolderPictures(list, dir.path());
    ASSERT_TRUE(waitForThumbnailThread(list));
    // Set after the first load, which put a name of its own here. An empty folder text leaves the
    // name alone, unlike a folder in which no picture is found.
    values.FolderPictureName = "kept.png";

    LoadFolderPictures(list, QString());

    EXPECT_TRUE(list.cxTreeViewFolderImages.isEmpty());
    EXPECT_TRUE(list.ImageListFolderPictures.isEmpty());
    EXPECT_EQ(list.FolderPictureCount, 0);
    EXPECT_EQ(values.FolderPictureIndex, -1);
    EXPECT_EQ(list.SelectedIndex, -1);
    EXPECT_EQ(values.FolderPictureName, "kept.png");
    EXPECT_EQ(list.FolderThumbnailThread, nullptr);
}

TEST_F(FolderPictureListTest, FolderWithoutPicturesEmptiesTheCurrentName)
{
    addFile("notes.txt", "x");
    const QString missing = dir.filePath("no such folder");
    for (const QString& folder : {dir.path(), missing}) {
        // Set anew in each round, so that the missing folder cannot pass on values left by the
        // first one.
        values.FolderPictureName = "old.png";
        values.FolderPictureIndex = 3;
        LoadFolderPictures(list, folder);
        EXPECT_EQ(list.FolderPictureCount, 0) << folder.toStdString();
        EXPECT_TRUE(list.cxTreeViewFolderImages.isEmpty());
        EXPECT_EQ(values.FolderPictureName, QString());
        EXPECT_EQ(values.FolderPictureIndex, -1);
        EXPECT_EQ(list.FolderThumbnailThread, nullptr);
    }
}

TEST_F(FolderPictureListTest, FindFolderPictureMatchesTheExactName)
{
    addFile("Sea.png");
    // The different extension lets both files exist even where file names ignore case.
    addFile("sea.jpg", encodedPicture(8, 8, Qt::red, "JPEG"));
    LoadFolderPictures(list, dir.path());
    const int upper = listedNames(list).indexOf("Sea.png");
    const int lower = listedNames(list).indexOf("sea.jpg");
    // A missing row would give -1 here and -1 from the lookup, and the comparisons below would
    // pass for nothing.
    ASSERT_GE(upper, 0);
    ASSERT_GE(lower, 0);

    EXPECT_EQ(FindFolderPicture(list, "Sea.png"), upper);
    EXPECT_EQ(FindFolderPicture(list, "sea.jpg"), lower);
    EXPECT_EQ(FindFolderPicture(list, "SEA.PNG"), -1);
    EXPECT_EQ(FindFolderPicture(list, "sea"), -1);
    EXPECT_EQ(FindFolderPicture(list, ""), -1);
}

// The option load reaches the list through the hooks it offers.
TEST_F(FolderPictureListTest, OptionLoadFindsTheStoredPictureThroughTheInstalledList)
{
    addFile("a.png");
    addFile("b.png");
    addFile("c.png");
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        // The load must read this 2 back as bmPicturesFolder, checked at the end.
        reg.WriteInteger("BackgroundMode", 2);
        reg.WriteString("BackgroundFolderPath", dir.path());
        reg.WriteString("FolderPictureName", "b.png");
    }
    // Has to come before LoadOptions, which finds the list only through the installed hooks.
    InstallFolderPictureList(list);
    EXPECT_EQ(FolderPictureList, &list);

    values.LoadOptions();

    EXPECT_EQ(list.FolderPictureCount, 3);
    EXPECT_EQ(values.FolderPictureName, "b.png");
    EXPECT_EQ(values.FolderPictureIndex, FindFolderPicture(list, "b.png"));
    EXPECT_TRUE(values.BackgroundMode == bmPicturesFolder);
}

TEST(FolderPictureListLifetime, AListTakesItsHooksBackWhenItGoes)
{
    // Outlives the inner block, so the list's destructor still has its options.
    TOptionValues values;
    {
        TFolderPictureList list(values);
        InstallFolderPictureList(list);
        ASSERT_TRUE(bool(OptionHooks().LoadFolderPictures));
        ASSERT_TRUE(bool(OptionHooks().FindFolderPicture));
        QString text = "unchanged";
        // Nothing has been loaded, so the lookup fails, and a failed lookup must not touch the
        // text passed in.
        EXPECT_EQ(OptionHooks().FindFolderPicture("none.png", text), -1);
        EXPECT_EQ(text, "unchanged");
    }
    EXPECT_EQ(FolderPictureList, nullptr);
    // A hook left behind would let a later option load call into a destroyed list.
    EXPECT_FALSE(bool(OptionHooks().LoadFolderPictures));
    EXPECT_FALSE(bool(OptionHooks().FindFolderPicture));
}

} // namespace
