#include "platform/core/ProgramFolder.h"
#include "platform/core/PrivateFiles.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(ProgramFolderTest, TheSeededFolderAndCalendarAreThisUsersAloneWhateverTheUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        SCOPED_TRACE(mask);
        QDir(ProgramFolder::Path()).removeRecursively();
        {
            testsupport::ScopedUmask umask(mask);
            ASSERT_EQ(ProgramFolder::EnsureExists(), ProgramFolder::SeedResult::Seeded);
        }
        EXPECT_EQ(PrivateFiles::ModeOf(ProgramFolder::Path()), 0700u);
        EXPECT_EQ(PrivateFiles::ModeOf(ProgramFolder::TmpFolder()), 0700u);
        EXPECT_EQ(PrivateFiles::ModeOf(ProgramFolder::FilePath("calendar.mrv")), 0600u);
    }
    // The scratch folder as the program makes it again: a looser one is narrowed.
    ASSERT_TRUE(PrivateFiles::SetMode(ProgramFolder::TmpFolder(), 0777));
    EXPECT_EQ(ProgramFolder::MakeTmpFolder(), ProgramFolder::TmpFolder());
    EXPECT_EQ(PrivateFiles::ModeOf(ProgramFolder::TmpFolder()), 0700u);
    QDir(ProgramFolder::TmpFolder()).removeRecursively();
    {
        testsupport::ScopedUmask umask(0);
        EXPECT_EQ(ProgramFolder::MakeTmpFolder(), ProgramFolder::TmpFolder());
    }
    EXPECT_EQ(PrivateFiles::ModeOf(ProgramFolder::TmpFolder()), 0700u);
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

// A first start killed while it filled its staging folder leaves
// "Morvanta.new-<pid>" behind. Later starts remove those of processes that are
// gone, whether or not the folder exists by then, and nothing else.
TEST_F(ProgramFolderTest, StagingFoldersOfEndedStartsAreRemoved)
{
    // A process id that is surely free: a child that has ended and been reaped.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const QString endedName = "Morvanta.new-" + QString::number(ended);
    const QString liveName = "Morvanta.new-" + QString::number(::getppid()); // a start still at work

    struct Entry { QString name; bool folder; bool kept; };
    const QList<Entry> entries = {
        {endedName, true, false},
        {liveName, true, true},
        {"Morvanta.new-1", true, true},          // init never ends
        {"Morvanta.new-", true, true},
        {"Morvanta.new-12x", true, true},
        {"Morvanta.new-99999999999", true, true}, // no process id
        {"Other.new-" + QString::number(ended), true, true},
        {"Morvanta.newer-" + QString::number(ended), true, true},
        {endedName + ".txt", false, true},
    };
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "later start" : "first start");
        QDir(ProgramFolder::Path()).removeRecursively();
        if (folderExists) {
            ASSERT_TRUE(QDir().mkpath(ProgramFolder::Path()));
        }
        for (const Entry& e : entries) {
            const QString at = home.home() + "/" + e.name;
            ASSERT_TRUE(writeFile(e.folder ? at + "/Templates/export.tdb" : at, "half copied"));
        }
        // A link named like a staging folder is never followed into.
        const QString outside = share.path() + "/outside";
        ASSERT_TRUE(writeFile(outside + "/keep.txt", "keep"));
        const QString link = home.home() + "/Morvanta.new-" + QString::number(ended + 1);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(outside, link));

        QString error;
        const auto result = ProgramFolder::EnsureExists(&error);
        EXPECT_EQ(result, folderExists ? ProgramFolder::SeedResult::AlreadyThere : ProgramFolder::SeedResult::Seeded)
            << error.toStdString();
        for (const Entry& e : entries)
            EXPECT_EQ(QFileInfo::exists(home.home() + "/" + e.name), e.kept) << e.name.toStdString();
        EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        for (const Entry& e : entries) {
            if (e.folder) QDir(home.home() + "/" + e.name).removeRecursively(); else QFile::remove(home.home() + "/" + e.name);
        }
    }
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
