// Opening files: exclusive holds across and within processes, missing and
// damaged files.
#include "DatabaseTestSupport.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QRandomGenerator>

using namespace dbtest;

namespace {

// Opens and creates databases in a test folder and checks which opens succeed, which Jet code a
// refusal carries, and that a refused open changes nothing on disk. JetCodeOfOpen gives 0 for an
// open that worked, so success and failure can be compared in one line. Without options Open takes
// an exclusive hold, so a test has to close its handle before it opens the path again. The hold
// cases run once inside this process and once against a helper process, whose first line must be
// read before its hold can be relied on.
class DatabaseOpen : public DatabaseFolderTest
{
};

TEST_F(DatabaseOpen, MissingFileIsToldApartFromOtherFailures)
{
    // FAIL leaves the test at once, so the checks below the block run only after a DatabaseError
    // was caught.
    try {
        Database::Open(Path("calendar.mrv"));
        FAIL() << "opened a missing file";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.JetCode(), DatabaseError::FileNotFound);
        EXPECT_EQ(e.HelpContext(), 5003024);
    }
    EXPECT_FALSE(QFile::exists(Path("calendar.mrv"))) << "opening must never create the file";
    // A missing folder on the way gives the same code as a missing file in a folder that exists.
    EXPECT_EQ(JetCodeOfOpen(Path("no/such/folder/calendar.mrv")), DatabaseError::FileNotFound);
}

TEST_F(DatabaseOpen, CreateMakesADatabaseAndNeverReplacesAFile)
{
    const QString path = Path("new.mrv");
    {
        // The inner scope closes the new database; the reopening below asks for an exclusive hold
        // and would otherwise be refused.
        Database db = Database::Create(path);
        EXPECT_TRUE(db.IsOpen());
        EXPECT_EQ(db.Path(), path);
        EXPECT_EQ(db.UserVersion(), 0);
    }
    EXPECT_GT(QFileInfo(path).size(), 0) << "a created file must be a database, not an empty file";
    Database reopened = Database::Open(path);
    EXPECT_EQ(reopened.IntegrityCheck(), "ok");
    reopened.Close();

    // The existing file is no database at all, so this also shows that Create does not overwrite
    // foreign content.
    ASSERT_TRUE(testsupport::writeFile(Path("taken.mrv"), "keep me"));
    EXPECT_THROW(Database::Create(Path("taken.mrv")), DatabaseError);
    EXPECT_EQ(testsupport::readFile(Path("taken.mrv")), "keep me");
}

// One pairing of open modes. The second open succeeds only when both sides ask for shared access;
// one exclusive side is enough to refuse it.
struct HoldCase
{
    const char* name;
    bool firstExclusive;
    bool secondExclusive;
    bool secondOpens;
};

const HoldCase holdCases[] = {
    {"ExclusiveThenExclusive", true, true, false},
    {"ExclusiveThenShared", true, false, false},
    {"SharedThenExclusive", false, true, false},
    {"SharedThenShared", false, false, true},
};

class DatabaseHold : public DatabaseFolderTest, public ::testing::WithParamInterface<HoldCase>
{
};

TEST_P(DatabaseHold, SecondOpenerInThisProcess)
{
    const HoldCase& c = GetParam();
    const QString path = MakeSample("calendar.mrv", 3);
    // Held in an optional so that the first hold can be ended in the middle of the test by
    // reset().
    std::optional<Database> first = Database::Open(path, {.exclusive = c.firstExclusive});
    // Both outcomes share this block: an open that works must be an expected one, and so must a
    // refusal. The second handle closes at the end of the try, so only the first still holds the
    // file afterwards.
    try {
        Database second = Database::Open(path, {.exclusive = c.secondExclusive});
        EXPECT_TRUE(c.secondOpens);
        EXPECT_EQ(Names(second).size(), 3);
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(c.secondOpens) << e.what();
        EXPECT_EQ(e.JetCode(), DatabaseError::FileInUse);
        // The help context is 5000000 plus the Jet number, here 3045, the number the helper
        // process prints in the next test.
        EXPECT_EQ(e.HelpContext(), 5003045);
    }
    EXPECT_EQ(Names(*first).size(), 3) << "a refused opener must not disturb the holder";
    first.reset();
    EXPECT_EQ(JetCodeOfOpen(path, {.exclusive = c.secondExclusive}), 0) << "the file is free once the holder closed";
}

TEST_P(DatabaseHold, SecondOpenerInAnotherProcess)
{
    const HoldCase& c = GetParam();
    const QString path = MakeSample("calendar.mrv", 3);
    const QString secondMode = c.secondExclusive ? "exclusive" : "shared";
    {
        Database first = Database::Open(path, {.exclusive = c.firstExclusive});
        const HelperResult r = RunHelper({"try", path, secondMode});
        EXPECT_EQ(r.output, c.secondOpens ? "opened" : "error 3045");
    }
    {
        // And the other way round: the other process holds, this one opens.
        HelperHold holder({"hold", path, c.firstExclusive ? "exclusive" : "shared"});
        // Without waiting for this line the open below could run before the helper has taken its
        // hold, and succeed by chance.
        ASSERT_EQ(holder.FirstLine(), "ready");
        EXPECT_EQ(JetCodeOfOpen(path, {.exclusive = c.secondExclusive}), c.secondOpens ? 0 : DatabaseError::FileInUse);
    }
    // An exclusive open by default, so it would also notice a shared hold left behind.
    EXPECT_EQ(JetCodeOfOpen(path), 0) << "the file is free once the other process has gone";
}

INSTANTIATE_TEST_SUITE_P(Modes, DatabaseHold, ::testing::ValuesIn(holdCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseOpen, ExclusiveHoldKeepsSqliteLockAfterRefusedOpenersAndMoves)
{
    // Record locks of a process vanish when any descriptor of the file is
    // closed; a refused opener in this process must not cause that.
    const QString path = MakeSample("calendar.mrv", 3);
    Database holder = Database::Open(path);
    // Tries exclusive, shared, exclusive: each refused opener may have touched the file's
    // descriptors in its own way, and the hold must survive all three.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(JetCodeOfOpen(path, {.exclusive = i % 2 == 0}), DatabaseError::FileInUse);
    // Moving must carry the hold over without a gap and leave the source closed, so that
    // destroying the source releases nothing.
    Database moved = std::move(holder);
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_EQ(JetCodeOfOpen(path), DatabaseError::FileInUse);
    EXPECT_EQ(RunHelper({"rawread", path}).output, "busy") << "a plain SQLite reader elsewhere must be kept out too";
    moved.Close();
    EXPECT_EQ(RunHelper({"rawread", path}).output, "ok");
}

TEST_F(DatabaseOpen, LockHeldByAPlainSqliteProgramIsFileInUse)
{
    const QString path = MakeSample("calendar.mrv", 3);
    HelperHold holder({"rawlock", path});
    ASSERT_EQ(holder.FirstLine(), "ready");
    // The helper keeps its lock during both opens, so waiting could not help; 50 ms only keeps the
    // refusals quick.
    EXPECT_EQ(JetCodeOfOpen(path, {.busyTimeoutMs = 50}), DatabaseError::FileInUse);
    EXPECT_EQ(JetCodeOfOpen(path, {.exclusive = false, .busyTimeoutMs = 50}), DatabaseError::FileInUse);
}

TEST_F(DatabaseOpen, ReadOnlyOpenRefusesWritesAndLeavesTheFileAlone)
{
    const QString path = MakeSample("calendar.mrv", 2);
    // Compared with the bytes after closing, so a write made while closing would show as well.
    const QByteArray before = testsupport::readFile(path);
    {
        Database db = Database::Open(path, {.readOnly = true});
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(Names(db), QStringList({"row 1", "row 2"}));
        EXPECT_THROW(db.Exec("INSERT INTO T (Name) VALUES ('x')"), DatabaseError);
        // Setting a password writes to the database, so a read-only connection has to refuse it
        // like any other write.
        EXPECT_THROW(db.SetPassword("secret", 1000), DatabaseError);
    }
    EXPECT_EQ(testsupport::readFile(path), before);
}

// One way to spoil a file. The function gets the bytes of an intact database and returns what is
// written in its place; some cases ignore the input.
struct DamageCase
{
    const char* name;
    QByteArray (*make)(const QByteArray& goodFile);
};

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator rng(7);
    for (char& b : bytes) b = char(rng.bounded(256));
    return bytes;
}

// The cuts fall at different depths: 100 bytes is just the SQLite header, while 4096 * 3 + 1000 =
// 13288 bytes ends inside the fourth block of 4096. Keeping a good header before a random body
// gets past a check that looks only at the start.
const DamageCase damageCases[] = {
    {"ZeroLength", [](const QByteArray&) { return QByteArray(); }},
    {"Garbage", [](const QByteArray&) { return randomBytes(8192); }},
    {"Text", [](const QByteArray&) { return QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"); }},
    {"HeaderOnly", [](const QByteArray& good) { return good.left(100); }},
    {"TruncatedToHalf", [](const QByteArray& good) { return good.left(good.size() / 2); }},
    {"TruncatedMidPage", [](const QByteArray& good) { return good.left(4096 * 3 + 1000); }},
    {"HeaderWithGarbageBody",
     [](const QByteArray& good) { return good.left(100) + randomBytes(good.size() - 100); }},
};

class DatabaseDamaged : public DatabaseFolderTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DatabaseDamaged, OpenFailsCleanlyAndLeavesTheFileAsItWas)
{
    const QByteArray good = testsupport::readFile(MakeSample("good.mrv", 400, 200));
    // More than 32768 bytes, so the cut at 13288 really removes data and the half-length file
    // still has several pages.
    ASSERT_GT(good.size(), 4096 * 8);
    const QString path = Path("calendar.mrv");
    const QByteArray damaged = GetParam().make(good);
    ASSERT_TRUE(testsupport::writeFile(path, damaged));
    try {
        // The error may come from opening, preparing or reading. SQLite itself takes a zero-length
        // file for an empty database, so that case must fail here at the latest for want of table
        // T.
        Database db = Database::Open(path);
        // Some damage only shows when the data is read; it must still be an error.
        Query q = db.Prepare("SELECT Name, Data FROM T");
        while (q.Next()) (void)q.Value(1).AsBlob();
        ADD_FAILURE() << "a damaged file was read without an error";
    } catch (const DatabaseError& e) {
        // Damage must not pass for a missing file, a file in use or a wrong password; it carries
        // no Jet code.
        EXPECT_EQ(e.JetCode(), 0) << e.what();
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(testsupport::readFile(path), damaged);
    // A leftover rollback journal would be applied by SQLite at a later open and could alter the
    // file then.
    EXPECT_FALSE(QFile::exists(path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Files, DatabaseDamaged, ::testing::ValuesIn(damageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseOpen, AFolderIsNotADatabase)
{
    // The path exists but is a directory; only the failure is checked, not its code.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("calendar.mrv"));
    EXPECT_THROW(Database::Open(Path("calendar.mrv")), DatabaseError);
}

} // namespace
