// Transactions: commit, rollback, the guard, and a process that dies in the
// middle of one.
#include "DatabaseTestSupport.h"

#include "support/TestEnv.h"

#include <QFile>
#include <stdexcept>

using namespace dbtest;

namespace {

// Each test builds a sample file, changes table T inside a transaction and compares the names left
// with those that were committed. Two tests stay in this process, one using the scoped guard and
// one the connection's own calls, while the third opens what a crashed helper process leaves
// behind. Where the file's content matters rather than one connection's view, the names are read
// through a newly opened Database.
class DatabaseTransaction : public DatabaseFolderTest
{
};

TEST_F(DatabaseTransaction, GuardRollsBackUnlessCommitted)
{
    const QString path = MakeSample("calendar.mrv", 2);
    Database db = Database::Open(path);
    EXPECT_FALSE(db.InTransaction());
    try {
        Transaction t(db);
        EXPECT_TRUE(db.InTransaction());
        db.Exec("DELETE FROM T");
        db.Prepare("INSERT INTO T (Name) VALUES (?)").Bind(1, "lost").Exec();
        // Unwinding destroys the guard before the handler runs, so its destructor alone must undo
        // both the delete and the insert.
        throw std::runtime_error("the row's save failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Names(db), QStringList({"row 1", "row 2"}));

    {
        Transaction t(db);
        db.Prepare("INSERT INTO T (Name) VALUES (?)").Bind(1, "kept").Exec();
        t.Commit();
    }
    {
        Transaction t(db);
        db.Exec("DELETE FROM T");
        t.Rollback();
        // Checked inside the block, so the explicit call ended the transaction, not the guard's
        // destructor.
        EXPECT_FALSE(db.InTransaction());
    }
    db.Close();
    Database reopened = Database::Open(path);
    EXPECT_EQ(Names(reopened), QStringList({"row 1", "row 2", "kept"}));
}

TEST_F(DatabaseTransaction, ExplicitCallsAndTheirMisuse)
{
    const QString path = MakeSample("calendar.mrv", 1);
    Database db = Database::Open(path);
    EXPECT_THROW(db.Commit(), DatabaseError);
    EXPECT_NO_THROW(db.Rollback()) << "nothing to roll back is not an error";
    db.BeginTransaction();
    // The refused call must leave the first transaction open, because the update and commit below
    // still belong to it.
    EXPECT_THROW(db.BeginTransaction(), DatabaseError) << "transactions do not nest";
    db.Exec("UPDATE T SET Name = 'first'");
    db.Commit();
    db.BeginTransaction();
    db.Exec("UPDATE T SET Name = 'second'");
    db.Close(); // closing rolls back
    EXPECT_EQ(Names(*std::make_unique<Database>(Database::Open(path))), QStringList({"first"}));
}

TEST_F(DatabaseTransaction, ProcessKilledMidTransactionLeavesTheFileIntact)
{
    const QString path = MakeSample("calendar.mrv", 60, 2000);
    QStringList before;
    {
        Database db = Database::Open(path);
        before = Names(db);
    }
    const QByteArray committedFile = testsupport::readFile(path);

    const HelperResult r = RunHelper({"crash", path});
    ASSERT_EQ(r.status, QProcess::CrashExit) << r.output.toStdString();
    // The crash must have left work for recovery, or this test proves nothing.
    ASSERT_TRUE(QFile::exists(path + "-journal"));
    EXPECT_NE(testsupport::readFile(path), committedFile) << "uncommitted pages should have reached the file";

    // SQLite rolls a leftover journal back when the file is next read, so the journal and raw
    // bytes had to be examined before this.
    Database db = Database::Open(path);
    EXPECT_EQ(db.IntegrityCheck(), "ok");
    // The helper's row committed before the crash must survive; recovery undoes only what came
    // after.
    before << "committed";
    EXPECT_EQ(Names(db), before);
    Query blobs = db.Prepare("SELECT count(*) FROM T WHERE Data = zeroblob(3000) OR length(Data) = 4000");
    ASSERT_TRUE(blobs.Next());
    EXPECT_EQ(blobs.Value(0).AsInt(), 0);
}

} // namespace
