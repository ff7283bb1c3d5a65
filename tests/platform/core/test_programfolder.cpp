#include "platform/core/ProgramFolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// A fake shipped-data folder and a fake system dictionary folder, with the
// environment pointing at them for the test's lifetime.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(share.path() + "/calendar.mrv", "db"));
        ASSERT_TRUE(writeFile(share.path() + "/Templates/export.tdb", "export"));
        ASSERT_TRUE(writeFile(dicts.path() + "/en_US.aff", "SET UTF-8\n"));
        ASSERT_TRUE(writeFile(dicts.path() + "/en_US.dic", "1\nword\n"));
        oldShare = qgetenv("MORVANTA_SHARE");
        qputenv("MORVANTA_SHARE", share.path().toUtf8());
        qputenv("MORVANTA_HUNSPELL_DIR", dicts.path().toUtf8());
        // The program folder must not exist yet: point MORVANTA_HOME one level down.
        qputenv("MORVANTA_HOME", (home.home() + "/Morvanta").toUtf8());
    }
    void TearDown() override
    {
        qputenv("MORVANTA_SHARE", oldShare);
        qunsetenv("MORVANTA_HUNSPELL_DIR");
    }

    testsupport::ScopedTestHome home;
    QTemporaryDir share, dicts;
    QByteArray oldShare;
};

TEST_F(ProgramFolderTest, FirstStartSeedsFromShippedData)
{
    QString error;
    ASSERT_EQ(ProgramFolder::EnsureExists(&error), ProgramFolder::SeedResult::Seeded) << error.toStdString();
    EXPECT_EQ(ProgramFolder::Path(), home.home() + "/Morvanta");
    EXPECT_EQ(readFile(ProgramFolder::FilePath("calendar.mrv")), "db");
    EXPECT_EQ(readFile(ProgramFolder::FilePath("Templates/export.tdb")), "export");
    EXPECT_EQ(readFile(ProgramFolder::FilePath("Dictionaries/en_US.dic")), "1\nword\n");
    EXPECT_FALSE(QFile::exists(ProgramFolder::FilePath("Dictionaries/ru_RU.dic"))); // not on this system
    EXPECT_TRUE(QFileInfo(ProgramFolder::TmpFolder()).isDir());
    EXPECT_TRUE(QFileInfo(ProgramFolder::FilePath("calendar.mrv")).isWritable());
    // No staging folder is left beside it.
    EXPECT_EQ(QDir(home.home()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Morvanta"});
}

TEST_F(ProgramFolderTest, ExistingFolderIsNeverTouched)
{
    // Once the folder exists, a missing database stays missing: the program reports it.
    ASSERT_TRUE(QDir().mkpath(ProgramFolder::Path()));
    EXPECT_EQ(ProgramFolder::EnsureExists(), ProgramFolder::SeedResult::AlreadyThere);
    EXPECT_FALSE(QFile::exists(ProgramFolder::FilePath("calendar.mrv")));
}

TEST_F(ProgramFolderTest, MissingShippedDataFailsWithoutLeavingAFolder)
{
    qputenv("MORVANTA_SHARE", (share.path() + "/nowhere").toUtf8());
    QString error;
    EXPECT_EQ(ProgramFolder::EnsureExists(&error), ProgramFolder::SeedResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::Path()));
    EXPECT_TRUE(QDir(home.home()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ProgramFolderPath, FollowsEnvironment)
{
    const QByteArray oldHome = qgetenv("MORVANTA_HOME"), oldData = qgetenv("XDG_DATA_HOME");
    qputenv("MORVANTA_HOME", "/tmp/a/../b");
    EXPECT_EQ(ProgramFolder::Path(), "/tmp/b");
    qunsetenv("MORVANTA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/data");
    EXPECT_EQ(ProgramFolder::Path(), "/tmp/data/Morvanta");
    qputenv("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(ProgramFolder::Path(), QDir::homePath() + "/.local/share/Morvanta");
    qputenv("MORVANTA_HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldData);
    if (oldHome.isEmpty()) qunsetenv("MORVANTA_HOME");
    if (oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
}

} // namespace
