// A private calendar stays private: its mode survives compaction, backup and
// restore, the backup gets the calendar's mode, and the scratch folder and
// the restore's work file are this user's alone, whatever the umask.
#include "RestoreTestSupport.h"

#include "platform/core/PrivateFiles.h"
#include "platform/core/ProgramFolder.h"
#include "support/FailureInjection.h"
#include "transfer/MainDatabaseTarget.h"
#include "transfer/RestoreDatabase.h"

#include <QDir>

namespace {

using namespace restoretest;

class BackupPrivacyTest : public ProgramFixture {};

TEST_F(BackupPrivacyTest, TheCalendarsModeSurvivesCompactionBackupAndRestore)
{
    const struct Case
    {
        mode_t umask;
        unsigned mode;
    } cases[] = {{0, 0600}, {022, 0600}, {0, 0640}, {022, 0640}};
    const QString backups = home.path("Backups");
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("umask %1, calendar %2").arg(c.umask, 3, 8, QChar('0')).arg(c.mode, 4, 8, QChar('0')).toStdString());
        testsupport::ScopedUmask umask(c.umask);
        dm->ADOConnection1().Close();
        MakeCalendarFile(calendar(), 20);
        ASSERT_TRUE(PrivateFiles::SetMode(calendar(), c.mode));
        QDir(backups).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(backups));
        QDir(tmpFiles()).removeRecursively();
        dm->OpenDatabase(calendar());
        ASSERT_TRUE(dm->ADOConnection1().IsOpen());
        const QList<StoredRow> rows = ReadRows(dm->ADOConnection1());

        ASSERT_TRUE(dm->PackDatabase(calendar()));
        EXPECT_EQ(PrivateFiles::ModeOf(calendar()), c.mode) << "after compaction";
        ASSERT_TRUE(dm->BackupDatabase(calendar(), backups));
        EXPECT_EQ(PrivateFiles::ModeOf(calendar()), c.mode) << "after the backup";
        const QStringList written = FolderEntries(backups);
        ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString(); // no work file beside it
        const QString backup = backups + "/" + written.front();
        EXPECT_EQ(PrivateFiles::ModeOf(backup), c.mode) << "the backup has the calendar's mode";
        EXPECT_EQ(PrivateFiles::ModeOf(tmpFiles()), PrivateFiles::FolderMode);

        // The restore: its work file is private until it takes the calendar's
        // place, and then it has the calendar's mode.
        QDir(tmpFiles()).removeRecursively();
        restore::TDatabaseRestore restorer(calendar(), tmpFiles());
        ASSERT_TRUE(restorer.CheckBackup(backup));
        ASSERT_TRUE(restorer.Extract(backup));
        EXPECT_EQ(PrivateFiles::ModeOf(tmpFiles()), PrivateFiles::FolderMode);
        EXPECT_EQ(PrivateFiles::ModeOf(restorer.ExtractedPath()), PrivateFiles::FileMode);
        ASSERT_TRUE(restorer.CheckExtracted());
        TMainDatabaseTarget target(*dm, calendar());
        ASSERT_TRUE(restorer.Replace(target));
        EXPECT_EQ(PrivateFiles::ModeOf(calendar()), c.mode) << "after the restore";
        EXPECT_EQ(ReadRows(dm->ADOConnection1()), rows);
    }
    EXPECT_TRUE(boxes.Shown().isEmpty()) << Texts().join("|").toStdString();
}

} // namespace
