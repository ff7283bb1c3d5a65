// Writes to a database on a disk that has filled up (a small tmpfs packed to
// its last block): each fails as a full disk, never as a file in use, with a
// message that names the file and not the SQL (which travels apart), and the
// file stays whole with every row it held; with room again the same write
// succeeds on the same connection.
#include "DatabaseTestSupport.h"

#include "platform/database/Compaction.h"

#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QFileInfo>

#include <cerrno>
#include <functional>

using namespace dbtest;

namespace {

struct FullDiskWrite
{
    const char* name;
    const char* statement; // the SQL the error carries apart
    std::function<void(Database& db, const QString& path)> write;
};

void PrintTo(const FullDiskWrite& write, std::ostream* os) { *os << write.name; }

const QByteArray Blob(64 * 1024, 'b');

const FullDiskWrite Writes[] = {
    {"InsertInATransaction", "INSERT INTO T (Name, Data) VALUES (?1, ?2)",
     [](Database& db, const QString&) {
         Transaction t(db);
         Query insert = db.Prepare("INSERT INTO T (Name, Data) VALUES (?1, ?2)");
         insert.Bind(1, QStringLiteral("new")).Bind(2, Blob).Exec();
         t.Commit();
     }},
    {"UpdateOnItsOwn", "UPDATE T SET Name = 'changed'",
     [](Database& db, const QString&) { db.Exec("UPDATE T SET Name = 'changed'"); }},
    {"CompactInPlace", "VACUUM INTO ?1",
     [](Database& db, const QString& path) {
         db.Close();
         CompactInPlace(path);
     }},
    {"CompactToANewFile", "VACUUM INTO ?1",
     [](Database& db, const QString& path) {
         db.Close();
         CompactFile(path, path + ".copy");
     }},
};

class DatabaseFullDisk : public ::testing::TestWithParam<FullDiskWrite>
{
protected:
    testsupport::ScopedSmallDisk disk{2 * 1024 * 1024};
};

TEST_P(DatabaseFullDisk, IsToldAsAFullDiskAndLeavesTheFileWhole)
{
    const FullDiskWrite& write = GetParam();
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk to fill: " << qPrintable(disk.WhyNotMounted());
    const QString path = disk.FilePath("calendar.mrv");
    QStringList rows;
    {
        Database db = Database::Create(path);
        db.Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, Data BLOB)");
        Query insert = db.Prepare("INSERT INTO T (Name, Data) VALUES (?1, ?2)");
        for (int i = 0; i < 5; ++i) {
            rows << QStringLiteral("row %1").arg(i);
            insert.Bind(1, rows.back()).Bind(2, Blob).Exec();
        }
    }
    const QByteArray before = testsupport::readFile(path);
    Database db = Database::Open(path, {.exclusive = true});
    ASSERT_TRUE(disk.Fill());

    try {
        write.write(db, path);
        ADD_FAILURE() << "the write succeeded on a full disk";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.DiskFull()) << e.what();
        EXPECT_NE(e.JetCode(), DatabaseError::FileInUse) << e.what();
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        EXPECT_TRUE(e.Message().contains("the disk is full") || e.Message().contains("No space left on device"))
            << e.what();
        for (const char* sql : {"INSERT", "UPDATE", "VACUUM"}) EXPECT_FALSE(e.Message().contains(sql)) << e.what();
        EXPECT_EQ(e.Statement(), QString::fromLatin1(write.statement));
    }
    if (db.IsOpen()) EXPECT_FALSE(db.InTransaction());
    db.Close();
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + ".copy"));
    EXPECT_EQ(QDir(disk.Path()).entryList({"*compact*"}, QDir::Files | QDir::Hidden), QStringList());

    // With room again the same write goes through, and the file is whole.
    disk.Free();
    db = Database::Open(path, {.exclusive = true});
    EXPECT_NO_THROW(write.write(db, path));
    db.Close();
    Database check = Database::Open(path);
    EXPECT_EQ(check.IntegrityCheck(), "ok");
    Query names = check.Prepare("SELECT count(*) FROM T");
    ASSERT_TRUE(names.Next());
    EXPECT_GE(names.Int64At(0), rows.size());
}

INSTANTIATE_TEST_SUITE_P(EachWrite, DatabaseFullDisk, ::testing::ValuesIn(Writes),
                         [](const ::testing::TestParamInfo<FullDiskWrite>& info) { return info.param.name; });

// A busy database stays "in use", and no other failure passes for a full disk.
TEST(DatabaseErrorKinds, OnlyNoRoomIsAFullDisk)
{
    EXPECT_TRUE(DatabaseError("x", 0, 13).DiskFull());                 // SQLITE_FULL
    EXPECT_TRUE(DatabaseError("x", 0, 13 | (1 << 8)).DiskFull());      // an extended code of it
    EXPECT_TRUE(DatabaseError("x", 0, 10, ENOSPC).DiskFull());         // SQLITE_IOERR with ENOSPC
    EXPECT_TRUE(DatabaseError("x", 0, 0, EDQUOT).DiskFull());          // a file operation over quota
    EXPECT_FALSE(DatabaseError("x", DatabaseError::FileInUse, 5).DiskFull()); // SQLITE_BUSY
    EXPECT_FALSE(DatabaseError("x", 0, 10, EIO).DiskFull());
    EXPECT_FALSE(DatabaseError("x", 0, 10, EFBIG).DiskFull());
    EXPECT_FALSE(DatabaseError("x").DiskFull());
}

} // namespace
