// A restore killed with SIGKILL at each of its steps, then the program
// started again: the calendar opens and holds the old rows or the new ones,
// never neither, and nothing the restore worked with is left behind. The restore runs in a helper process that holds the
// database as the program does.
#include "RestoreTestSupport.h"

#include "transfer/RestoreDatabase.h"

#include <QFileInfo>
#include <QProcess>

#include <signal.h>

namespace {

using namespace restoretest;

class RestoreCrashTest : public ProgramFixture
{
protected:
    // The start-up's order: recover an interrupted restore, then open.
    bool StartAsTheProgramDoes()
    {
        FreeDatabasesDM();
        restore::RecoverInterruptedRestore(calendar(), tmpFiles());
        dm = CreateDatabasesDM();
        dm->OnReloadEntries = [this] { ++reloads; };
        dm->OpenDatabase(calendar());
        return dm->ADOConnection1().IsOpen();
    }
};

TEST_F(RestoreCrashTest, AKillAtAnyStepLeavesTheOldOrTheNewDatabase)
{
    const struct
    {
        const char* step;
        bool newRows; // what the next start finds
    } cases[] = {
        {"extracted", false},
        {"old-kept", false},
        {"new-in-place", true},
        {"none", true}, // not killed: the restore ran to its end
    };
    const QString source = home.path("source/other.mrv");
    MakeCalendarFile(source, 30, 500);
    const QString backup = MakeBackup(source, home.path("Backups"));
    const QList<StoredRow> newRows = ReadRows(source);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // The program's own hold ends: the helper is the program now.
        FreeDatabasesDM();
        dm = nullptr;
        MakeCalendarFile(calendar(), 20);
        const QList<StoredRow> oldRows = ReadRows(calendar());

        QProcess helper;
        helper.start(MORVANTA_RESTORE_HELPER, {calendar(), tmpFiles(), backup, c.step});
        ASSERT_TRUE(helper.waitForStarted());
        const bool killed = QString(c.step) != "none";
        if (killed) {
            QByteArray said;
            while (!said.contains('\n') && helper.waitForReadyRead(30000)) said += helper.readAllStandardOutput();
            ASSERT_EQ(said.trimmed(), QByteArray("at ") + c.step);
            ASSERT_EQ(::kill(pid_t(helper.processId()), SIGKILL), 0);
        }
        ASSERT_TRUE(helper.waitForFinished(60000));
        if (killed) {
            EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        } else {
            EXPECT_EQ(helper.exitCode(), 0);
            EXPECT_EQ(helper.readAllStandardOutput().trimmed(), "done");
        }

        ASSERT_TRUE(StartAsTheProgramDoes());
        EXPECT_EQ(ReadRows(dm->ADOConnection1()), c.newRows ? newRows : oldRows);
        EXPECT_TRUE(boxes.Shown().isEmpty()) << Texts().join("\n").toStdString();
        // Nothing of the killed restore is left behind.
        EXPECT_TRUE(FolderEntries(tmpFiles()).isEmpty()) << FolderEntries(tmpFiles()).join(", ").toStdString();
        EXPECT_FALSE(QFileInfo::exists(calendar() + ".bak"));
    }
}

} // namespace
