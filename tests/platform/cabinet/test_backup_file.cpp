// Backup file names and the backup cabinet: the name rule over a day of
// backups, taking a name without racing, the work file, and what the
// cabinet holds.
#include "platform/cabinet/BackupFile.h"
#include "CabinetTestSupport.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace Cabinet;
using namespace cabtest;
using testsupport::readFile;
using testsupport::ScopedUmask;
using testsupport::writeFile;

const QDate March5(2024, 3, 5);

class BackupFileTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    QTemporaryDir dir;
};

TEST(BackupFileCandidate, FollowsTheNameRule)
{
    struct Case
    {
        QString folder, database;
        QDate date;
        int number;
        QString expected;
    };
    const Case cases[] = {
        {"/b", "calendar.mrv", March5, 0, "/b/calendar2024-03-05.mrv.copy"},
        {"/b", "calendar.mrv", March5, 1, "/b/calendar2024-03-05(1).mrv.copy"},
        {"/b", "calendar.mrv", March5, 12, "/b/calendar2024-03-05(12).mrv.copy"},
        {"/b/", "/home/ann/my.calendar.mrv", QDate(2024, 12, 31), 0, "/b/my.calendar2024-12-31.mrv.copy"},
        {"/b", "calendar.MRV", QDate(987, 1, 2), 0, "/b/calendar0987-01-02.mrv.copy"},
        {"/b", "notes.db", March5, 0, "/b/note2024-03-05.mrv.copy"}, // the last four characters, whatever they are
        {"/b", ".mrv", March5, 0, "/b/2024-03-05.mrv.copy"},
        {"/b", "db", March5, 2, "/b/2024-03-05(2).mrv.copy"},
        {"/b", "calendar.mrv", QDate(), 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupFileCandidate(c.folder, c.database, c.date, c.number), c.expected)
            << c.database.toStdString() << " " << c.number;
}

TEST_F(BackupFileTest, NamesAcrossADayOfBackups)
{
    ASSERT_TRUE(writeFile(path("db/calendar.mrv"), "calendar"));
    ASSERT_TRUE(writeFile(path("db/work.mrv"), "work"));
    ASSERT_TRUE(QDir().mkpath(path("backups")));
    struct Step
    {
        const char* database; // backed up, or nullptr: `name` is deleted
        QDate date;
        const char* name;
    };
    const Step steps[] = {
        {"calendar.mrv", March5, "calendar2024-03-05.mrv.copy"},
        {"calendar.mrv", March5, "calendar2024-03-05(1).mrv.copy"},
        {"calendar.mrv", March5, "calendar2024-03-05(2).mrv.copy"},
        {"work.mrv", March5, "work2024-03-05.mrv.copy"},
        {nullptr, March5, "calendar2024-03-05(1).mrv.copy"},
        {"calendar.mrv", March5, "calendar2024-03-05(1).mrv.copy"}, // the first free number
        {"calendar.mrv", March5, "calendar2024-03-05(3).mrv.copy"},
        {"calendar.mrv", QDate(2024, 3, 6), "calendar2024-03-06.mrv.copy"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (!s.database) {
            ASSERT_TRUE(QFile::remove(path("backups/") + s.name));
            continue;
        }
        const QString database = path("db/") + s.database;
        EXPECT_EQ(BackupFileName(path("backups"), database, s.date), path("backups/") + s.name);
        QString written;
        const CabinetStatus status = WriteBackupCabinet(database, path("backups"), s.date, &written);
        ASSERT_TRUE(status.ok) << status.error.toStdString();
        EXPECT_EQ(written, path("backups/") + s.name);
        EXPECT_EQ(cabextractList(written).size(), 1);
    }
    EXPECT_EQ(folderEntries(path("backups")),
              (QStringList{"calendar2024-03-05(1).mrv.copy", "calendar2024-03-05(2).mrv.copy",
                           "calendar2024-03-05(3).mrv.copy", "calendar2024-03-05.mrv.copy",
                           "calendar2024-03-06.mrv.copy", "work2024-03-05.mrv.copy"}));
}

TEST_F(BackupFileTest, CabinetHoldsTheDatabaseUnderItsPathLessTheRoot)
{
    const QByteArray database = mixedContent(1024 * 1024, 11);
    ASSERT_TRUE(writeFile(path("Morvanta/calendar.mrv"), database));
    ASSERT_TRUE(QDir().mkpath(path("backups")));
    QString written;
    const CabinetStatus status = WriteBackupCabinet(path("Morvanta/calendar.mrv"), path("backups"), March5, &written);
    ASSERT_TRUE(status.ok) << status.error.toStdString();

    // The item is the path without its leading "/"; cabextract shows "\" as "/".
    const QString item = path("Morvanta/calendar.mrv").mid(1);
    EXPECT_EQ(cabextractList(written), (QList<ListedItem>{{item, database.size()}}));
    const QString extracted = cabextractAll(written, dir.path());
    ASSERT_FALSE(extracted.isEmpty());
    EXPECT_TRUE(readFile(extracted + "/" + item) == database);

    // The restore side: one item, a safe relative name ending in ".mrv".
    const CabinetListing listing = ListItems(written);
    ASSERT_EQ(listing.items.size(), 1);
    EXPECT_EQ(listing.items[0].name, QString(item).replace('/', '\\'));
    EXPECT_TRUE(IsSafeItemName(listing.items[0].name, ItemNameRule::RelativePath));
    EXPECT_EQ(ItemFileName(listing.items[0].name), "calendar.mrv");
    EXPECT_EQ(folderEntries(path("backups")), QStringList{"calendar2024-03-05.mrv.copy"});
}

TEST_F(BackupFileTest, PlacingSkipsANameTakenAfterTheCheck)
{
    const QString plain = path("calendar2024-03-05.mrv.copy");
    ASSERT_EQ(BackupFileName(dir.path(), "calendar.mrv", March5), plain);
    // Another process takes that name between our check and our placing...
    ASSERT_TRUE(writeFile(plain, "someone else's backup"));
    // ...and a dangling link holds the next one.
    ASSERT_TRUE(QFile::link(path("elsewhere/target"), path("calendar2024-03-05(1).mrv.copy")));
    ASSERT_TRUE(writeFile(path(".work.tmp"), "the whole cabinet"));

    QString placed;
    const CabinetStatus status = PlaceBackupFile(path(".work.tmp"), dir.path(), "calendar.mrv", March5, &placed);
    ASSERT_TRUE(status.ok) << status.error.toStdString();
    EXPECT_EQ(placed, path("calendar2024-03-05(2).mrv.copy"));
    EXPECT_EQ(readFile(placed), "the whole cabinet");
    EXPECT_FALSE(QFileInfo::exists(path(".work.tmp")));
    EXPECT_EQ(readFile(plain), "someone else's backup");
    EXPECT_FALSE(QFileInfo::exists(path("elsewhere")));
}

TEST_F(BackupFileTest, ConcurrentPlacingsGetDistinctNames)
{
    constexpr int Threads = 8, PlacingsPerThread = 8;
    std::vector<QStringList> placed(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PlacingsPerThread; ++i) {
                const QString work = path(QStringLiteral(".work-%1-%2.tmp").arg(t).arg(i));
                if (!writeFile(work, QByteArray::number(t * 100 + i))) continue;
                QString name;
                if (PlaceBackupFile(work, dir.path(), "calendar.mrv", March5, &name).ok) placed[t].append(name);
            }
        });
    for (std::thread& thread : threads) thread.join();

    QSet<QString> all, expected;
    for (const QStringList& names : placed)
        for (const QString& name : names) all.insert(name);
    for (int number = 0; number < Threads * PlacingsPerThread; ++number)
        expected.insert(BackupFileCandidate(dir.path(), "calendar.mrv", March5, number));
    EXPECT_EQ(all, expected);
    // Each name holds the file placed under it, and no work file is left.
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < placed[t].size(); ++i) EXPECT_EQ(readFile(placed[t][i]), QByteArray::number(t * 100 + i));
    EXPECT_EQ(folderEntries(dir.path()).size(), Threads * PlacingsPerThread);
}

TEST_F(BackupFileTest, TheBackupHasTheDatabasesModeAndItsWorkFileIsAccountedFor)
{
    ASSERT_TRUE(writeFile(path("db/calendar.mrv"), mixedContent(200 * 1024, 3)));
    ASSERT_TRUE(QDir().mkpath(path("backups")));
    const QString record = path("db/backup-work");
    for (const unsigned mode : {0600u, 0640u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(path("db/calendar.mrv")).constData(), mode), 0);
        QString written;
        {
            ScopedUmask umask(0);
            const CabinetStatus status = WriteBackupCabinet(path("db/calendar.mrv"), path("backups"), March5,
                                                            &written, record);
            ASSERT_TRUE(status.ok) << status.error.toStdString();
        }
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_FALSE(QFileInfo::exists(record)) << "the record goes with the work file";
    }
    EXPECT_EQ(folderEntries(path("backups")),
              (QStringList{"calendar2024-03-05(1).mrv.copy", "calendar2024-03-05.mrv.copy"}));

    // A backup killed while it wrote: its work file and the record of it.
    const QString work = BackupWorkFileName(path("backups"), "calendar.mrv", March5);
    EXPECT_TRUE(IsBackupWorkFile(work)) << work.toStdString();
    EXPECT_TRUE(QFileInfo(work).fileName().startsWith(".calendar2024-03-05.mrv.copy.")) << work.toStdString();
    ASSERT_TRUE(writeFile(work, "half a cabinet"));
    ASSERT_TRUE(writeFile(record, QFile::encodeName(work)));
    EXPECT_TRUE(RemoveAbandonedBackupWork(record));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_FALSE(RemoveAbandonedBackupWork(record)) << "nothing left to do";

    // Killed after the backup took its name, before the work name was let
    // go: both names are one file, and the backup stays whole.
    ASSERT_TRUE(writeFile(work, "the whole cabinet"));
    ASSERT_EQ(::link(QFile::encodeName(work).constData(),
                     QFile::encodeName(path("backups/calendar2024-03-05(2).mrv.copy")).constData()),
              0);
    ASSERT_TRUE(writeFile(record, QFile::encodeName(work)));
    EXPECT_TRUE(RemoveAbandonedBackupWork(record));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(readFile(path("backups/calendar2024-03-05(2).mrv.copy")), "the whole cabinet");
    QFile::remove(path("backups/calendar2024-03-05(2).mrv.copy"));

    // A record that names anything but a work file removes only itself.
    for (const QString& named : {path("backups/calendar2024-03-05.mrv.copy"), path("db/calendar.mrv")}) {
        ASSERT_TRUE(writeFile(record, QFile::encodeName(named)));
        EXPECT_FALSE(RemoveAbandonedBackupWork(record));
        EXPECT_TRUE(QFileInfo::exists(named));
        EXPECT_FALSE(QFileInfo::exists(record));
    }
    EXPECT_FALSE(IsBackupWorkFile(path("backups/calendar2024-03-05.mrv.copy")));
    EXPECT_FALSE(IsBackupWorkFile(path("db/calendar.mrv")));
}

TEST_F(BackupFileTest, FailedBackupWritesNothing)
{
    ASSERT_TRUE(writeFile(path("db/calendar.mrv"), mixedContent(2 * 1024 * 1024, 5)));
    ASSERT_TRUE(QDir().mkpath(path("backups")));
    ASSERT_TRUE(writeFile(path("backups/calendar2024-03-05.mrv.copy"), "earlier backup"));
    struct Case
    {
        const char* label;
        QString database, folder;
    };
    const Case cases[] = {
        {"no database given", "", path("backups")},
        {"missing database", path("db/missing.mrv"), path("backups")},
        {"database is a folder", path("db"), path("backups")},
        {"missing folder", path("db/calendar.mrv"), path("nowhere")},
        {"no folder given", path("db/calendar.mrv"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CabinetStatus status = WriteBackupCabinet(c.database, c.folder, March5);
        EXPECT_FALSE(status.ok);
        EXPECT_FALSE(status.error.isEmpty());
    }
    {
        SCOPED_TRACE("disk full");
        ScopedFileSizeLimit limit(64 * 1024);
        const CabinetStatus status = WriteBackupCabinet(path("db/calendar.mrv"), path("backups"), March5);
        EXPECT_FALSE(status.ok);
        EXPECT_FALSE(status.error.isEmpty());
    }
    // No work file is left, the earlier backup untouched.
    EXPECT_EQ(folderEntries(path("backups")), QStringList{"calendar2024-03-05.mrv.copy"});
    EXPECT_EQ(readFile(path("backups/calendar2024-03-05.mrv.copy")), "earlier backup");
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"backups", "db"}));
}

} // namespace
