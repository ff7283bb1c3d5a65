// Compaction: every row and blob survives, space is freed, the password
// stays, and a failure leaves the original exactly as it was.
#include "DatabaseTestSupport.h"

#include "platform/database/Compaction.h"

#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbtest;

namespace {

class DatabaseCompaction : public DatabaseFolderTest
{
protected:
    // Table T with 40 rows of 100 KB random blobs (4 MB), a few text rows,
    // a user version and an index.
    QString MakeBlobFile(const QString& name)
    {
        const QString path = Path(name);
        Database db = Database::Create(path);
        db.Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, Data BLOB);"
                "CREATE INDEX TName ON T (Name);");
        Transaction t(db);
        Query insert = db.Prepare("INSERT INTO T (Name, Data) VALUES (?, ?)");
        QRandomGenerator rng(11);
        for (int i = 0; i < 40; ++i) {
            QByteArray blob(100 * 1024, '\0');
            rng.fillRange(reinterpret_cast<quint32*>(blob.data()), blob.size() / 4);
            insert.Bind(1, QStringLiteral("blob %1").arg(i)).Bind(2, blob).Exec();
        }
        for (int i = 0; i < 10; ++i) insert.Bind(1, QString::fromUtf8("text ✓ %1").arg(i)).Bind(2, QByteArray()).Exec();
        t.Commit();
        db.SetUserVersion(3);
        return path;
    }

    // Every row as "ID|Name|sha1 of Data", in ID order.
    static QStringList Content(Database& db)
    {
        QStringList rows;
        Query q = db.Prepare("SELECT ID, Name, Data FROM T ORDER BY ID");
        while (q.Next()) {
            const Field data = q.Value(2);
            rows << QStringLiteral("%1|%2|%3")
                        .arg(q.Value(0).AsInt64())
                        .arg(q.Value(1).AsString(),
                             data.IsNull() ? QString("null")
                                           : QCryptographicHash::hash(data.AsBlob(), QCryptographicHash::Sha1).toHex());
        }
        return rows;
    }

    static QStringList Content(const QString& path, const QString& password = {})
    {
        Database db = Database::Open(path, {.password = password});
        return Content(db);
    }
};

TEST_F(DatabaseCompaction, InPlaceKeepsEveryRowAndFreesSpace)
{
    const QString path = MakeBlobFile("calendar.mrv");
    {
        Database db = Database::Open(path);
        db.Exec("DELETE FROM T WHERE ID % 4 <> 0");
    }
    const QStringList expected = Content(path);
    ASSERT_EQ(expected.size(), 12);
    const qint64 sizeBefore = QFileInfo(path).size();

    CompactInPlace(path);

    EXPECT_LT(QFileInfo(path).size(), sizeBefore / 2);
    EXPECT_EQ(Content(path), expected);
    Database db = Database::Open(path);
    EXPECT_EQ(db.IntegrityCheck(), "ok");
    EXPECT_EQ(db.UserVersion(), 3);
    Query index = db.Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'TName'");
    ASSERT_TRUE(index.Next());
    EXPECT_EQ(index.Value(0).AsInt(), 1);
    db.Close();
    EXPECT_EQ(Files(), QStringList({"calendar.mrv"})) << "no work file may be left behind";
}

TEST_F(DatabaseCompaction, PasswordSurvivesAndIsNeeded)
{
    const QString path = MakeBlobFile("calendar.mrv");
    Database::Open(path).SetPassword("Pack-1", 1000);
    const QStringList expected = Content(path, "Pack-1");
    const QByteArray before = testsupport::readFile(path);

    for (const QString& wrong : {QString(), QString("pack-1")}) {
        try {
            CompactInPlace(path, wrong);
            ADD_FAILURE() << "compacted without the right password";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.JetCode(), DatabaseError::WrongPassword);
        }
    }
    EXPECT_EQ(testsupport::readFile(path), before);

    CompactInPlace(path, "Pack-1");
    EXPECT_EQ(JetCodeOfOpen(path), DatabaseError::WrongPassword);
    EXPECT_EQ(Content(path, "Pack-1"), expected);
}

TEST_F(DatabaseCompaction, CopyToAnotherFileLeavesTheSource)
{
    const QString source = MakeBlobFile("calendar.mrv");
    const QByteArray before = testsupport::readFile(source);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("scratch"));
    CompactFile(source, Path("copy.mrv"), {}, Path("scratch"));
    EXPECT_EQ(testsupport::readFile(source), before);
    EXPECT_EQ(Content(Path("copy.mrv")), Content(source));
    EXPECT_TRUE(QDir(Path("scratch")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    ASSERT_TRUE(testsupport::writeFile(Path("taken.mrv"), "other file"));
    EXPECT_THROW(CompactFile(source, Path("taken.mrv")), DatabaseError);
    EXPECT_EQ(testsupport::readFile(Path("taken.mrv")), "other file");
}

TEST_F(DatabaseCompaction, ScratchFolderOnAnotherFileSystem)
{
    const QString path = MakeBlobFile("calendar.mrv");
    // Memory or /tmp, whichever is not where the test's folder is (TMPDIR may
    // point at memory).
    struct stat a{}, b{};
    ASSERT_EQ(::stat(m_dir.path().toLocal8Bit(), &b), 0);
    std::optional<QTemporaryDir> scratch;
    for (const char* root : {"/dev/shm", "/tmp"}) {
        scratch.emplace(QStringLiteral("%1/morvanta-db-test-XXXXXX").arg(QLatin1String(root)));
        if (scratch->isValid() && ::stat(scratch->path().toLocal8Bit(), &a) == 0 && a.st_dev != b.st_dev) break;
        scratch.reset();
    }
    if (!scratch) GTEST_SKIP() << "no second file system for the scratch folder";
    const QStringList expected = Content(path);
    CompactInPlace(path, {}, scratch->path());
    EXPECT_EQ(Content(path), expected);
    EXPECT_TRUE(QDir(scratch->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(Files(), QStringList({"calendar.mrv"}));
}

struct FailureCase
{
    const char* name;
    // Prepares the failure; returns the scratch folder to use (or "").
    QString (*arrange)(const QString& folder, const QString& path);
    int jetCode;
};

void overwritePage(const QString& path, int page)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(qint64(page) * 4096);
    f.write(QByteArray(4096, char(0x5a)));
}

const FailureCase failureCases[] = {
    {"ScratchFolderMissing", [](const QString& folder, const QString&) { return folder + "/missing"; }, 0},
    {"ScratchFolderIsAFile",
     [](const QString& folder, const QString&) {
         testsupport::writeFile(folder + "/plain", "x");
         return folder + "/plain";
     },
     0},
    {"DataPageDamaged",
     [](const QString&, const QString& path) {
         overwritePage(path, 20);
         return QString();
     },
     0},
    {"SchemaPageDamaged",
     [](const QString&, const QString& path) {
         overwritePage(path, 0);
         return QString();
     },
     0},
    {"NotADatabase",
     [](const QString&, const QString& path) {
         testsupport::writeFile(path, QByteArray(50'000, 'z'));
         return QString();
     },
     0},
};

class DatabaseCompactionFailure : public DatabaseCompaction, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(DatabaseCompactionFailure, LeavesTheOriginalByteForByte)
{
    const FailureCase& c = GetParam();
    const QString path = MakeBlobFile("calendar.mrv");
    const QString scratch = c.arrange(m_dir.path(), path);
    const QStringList filesBefore = Files();
    const QByteArray before = testsupport::readFile(path);
    try {
        CompactInPlace(path, {}, scratch);
        ADD_FAILURE() << "compaction reported success";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.JetCode(), c.jetCode) << e.what();
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(Files(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, DatabaseCompactionFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseCompaction, FailuresOfTheFileItself)
{
    const QString path = MakeBlobFile("calendar.mrv");
    const QByteArray before = testsupport::readFile(path);
    {
        Database holder = Database::Open(path);
        try {
            CompactInPlace(path);
            ADD_FAILURE() << "compacted a file in use";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.JetCode(), DatabaseError::FileInUse);
        }
        EXPECT_EQ(Content(holder).size(), 50) << "the holder keeps its file";
    }
    EXPECT_EQ(testsupport::readFile(path), before);

    try {
        CompactInPlace(Path("missing.mrv"));
        ADD_FAILURE() << "compacted a missing file";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.JetCode(), DatabaseError::FileNotFound);
    }
    EXPECT_THROW(CompactFile(path, Path("no/such/folder/copy.mrv")), DatabaseError);
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(Files(), QStringList({"calendar.mrv"}));
}

TEST_F(DatabaseCompaction, UnwritableFolderLeavesTheOriginal)
{
    const QString path = MakeBlobFile("calendar.mrv");
    const QByteArray before = testsupport::readFile(path);
    // Others may read and enter the folder but nobody may write in it.
    QFile::setPermissions(m_dir.path(), testsupport::ReadAndEnterOnly);
    {
        testsupport::ScopedUnprivilegedFiles asOrdinaryUser;
        ASSERT_FALSE(QFile(Path("probe")).open(QIODevice::WriteOnly)) << "the folder must refuse writes";
        EXPECT_THROW(CompactInPlace(path), DatabaseError);
    }
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(Files(), QStringList({"calendar.mrv"}));
}

} // namespace
