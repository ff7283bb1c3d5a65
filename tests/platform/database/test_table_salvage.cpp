// Reading what is left of a table with a damaged page: exactly the rows that
// can still be read, with their values as stored, and nothing from pages
// that are not the table's.
#include "DatabaseTestSupport.h"
#include "platform/database/TableSalvage.h"
#include "support/DamagedPages.h"

#include <QCryptographicHash>
#include <QFile>
#include <random>


namespace {

using dbtest::DatabaseFolderTest;

// Every column of a row as SQLite quotes it, so both sides print values alike.
const QString RowSql = QStringLiteral(
    "SELECT ID || '|' || quote(OwnerID) || '|' || quote(Title) || '|' || quote(Start) || '|' || quote(Rate) || '|' || "
    "quote(Description) || '|' || quote(Added) FROM Calendar");

class TableSalvageTest : public DatabaseFolderTest
{
protected:
    static constexpr int Entries = 50;
    static constexpr int LongNote = 25; // its note runs over several overflow pages

    // Calendar with 50 rows over several leaves under one interior page, of
    // every kind of value; a column added after the first 40 rows (their
    // records are shorter); beside it table Notes of the same shape, and the
    // pages of a dropped table of the same shape left free with their rows.
    QString MakeFixture()
    {
        const QString path = Path(QStringLiteral("calendar.mrv"));
        Database db = Database::Create(path);
        db.Exec("CREATE TABLE Calendar (ID INTEGER PRIMARY KEY AUTOINCREMENT, OwnerID INTEGER NOT NULL DEFAULT 0, "
                "Title TEXT NOT NULL DEFAULT '', Start TEXT, Rate REAL, Description BLOB DEFAULT NULL)");
        db.Exec("CREATE INDEX Calendar_OwnerID ON Calendar (OwnerID)");
        for (const char* table : {"Notes", "Dropped"})
            db.Exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, OwnerID INTEGER, Title TEXT, Start TEXT, "
                                   "Rate REAL, Description BLOB)")
                        .arg(QLatin1String(table)));
        Transaction t(db);
        Query insert = db.Prepare("INSERT INTO Calendar (OwnerID, Title, Start, Rate, Description) VALUES (?, ?, ?, ?, ?)");
        for (int i = 1; i <= Entries; ++i) {
            if (i == 41) {
                t.Commit();
                db.Exec("ALTER TABLE Calendar ADD COLUMN Added TEXT DEFAULT 'later'");
                db.BeginTransaction();
                insert = db.Prepare("INSERT INTO Calendar (OwnerID, Title, Start, Rate, Description, Added) "
                                    "VALUES (?, ?, ?, ?, ?, 'now')");
            }
            const qint64 owner = i % 7 == 0 ? -i : i % 11 == 0 ? (qint64(1) << 40) + i : i % 3;
            insert.Bind(1, owner).Bind(2, i == 5 ? QStringLiteral("") : QString::fromUtf8("Entry %1 – ü").arg(i));
            if (i % 4 == 0) insert.Bind(3, nullptr); else insert.Bind(3, QStringLiteral("2024-05-%1 10:00:00.000").arg(i % 28 + 1));
            insert.Bind(4, 1.5 * i);
            const int noteSize = i == LongNote ? 10'000 : 280;
            if (i % 9 == 0) insert.Bind(5, nullptr); else insert.Bind(5, QByteArray(noteSize, char('A' + i % 26)));
            insert.Exec();
        }
        for (const char* table : {"Notes", "Dropped"})
            for (int i = 1; i <= 20; ++i)
                db.Exec(QStringLiteral("INSERT INTO %1 VALUES (%2, 0, '%1 %2', NULL, 0.5, zeroblob(280))")
                            .arg(QLatin1String(table))
                            .arg(1000 + i));
        if (db.InTransaction()) db.Commit();
        // Deleted pages keep their rows when nothing overwrites them.
        db.Exec("PRAGMA secure_delete = OFF");
        db.Exec("DROP TABLE Dropped");
        return path;
    }

    // The rows the sqlite3 shell reads from the file one row ID at a time.
    static QStringList ShellRows(const QString& path) { return damagedpages::ShellRowsById(path, RowSql, Entries); }

    static QByteArray Sha256(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    static QStringList RowsOf(Database& db)
    {
        Query q = db.Prepare(RowSql + QStringLiteral(" ORDER BY ID"));
        QStringList rows;
        while (q.Next()) rows << q.StringAt(0);
        return rows;
    }
};

TEST_F(TableSalvageTest, TakesExactlyTheRowsThatCanStillBeRead)
{
    const QString intact = MakeFixture();
    const QStringList all = ShellRows(intact);
    ASSERT_EQ(all.size(), Entries);
    ASSERT_TRUE(all[4].contains("|''|")) << "empty text stays text";
    ASSERT_TRUE(all[0].endsWith("|'later'")) << "an old record takes the added column's default";
    const QList<qint64> leaves = damagedpages::TablePages(intact, "Calendar", "leaf");
    const QList<qint64> interior = damagedpages::TablePages(intact, "Calendar", "internal");
    const QList<qint64> overflow = damagedpages::TablePages(intact, "Calendar", "overflow");
    ASSERT_GE(leaves.size(), 4);
    ASSERT_EQ(interior.size(), 1);
    ASSERT_GE(overflow.size(), 2);

    struct Case
    {
        const char* name;
        qint64 page; // overwritten; 0 for none
        // The interior page holds no rows: every row is on an intact leaf,
        // though SQLite, which finds rows through it, reads none of them.
        bool everyRowReadable;
        int lostTreePages;
    };
    const Case cases[] = {
        {"intact", 0, true, 0},
        {"first leaf", leaves.first(), false, 1},
        {"middle leaf", leaves[leaves.size() / 2], false, 1},
        {"last leaf", leaves.last(), false, 1},
        {"interior page", interior.first(), true, 1},
        {"an overflow page of a note", overflow.first(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("damaged.mrv"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(intact, path));
        if (c.page) damagedpages::Overwrite(path, c.page);
        const QStringList readable = c.everyRowReadable ? all : ShellRows(path);
        if (!c.everyRowReadable) ASSERT_LT(readable.size(), Entries) << "the damage costs rows";
        if (c.page == interior.first()) ASSERT_TRUE(ShellRows(path).isEmpty()) << "SQLite finds no row";
        const QByteArray before = Sha256(path);

        Database source = Database::Open(path, {.readOnly = true});
        TSalvagedTable salvaged = SalvageTable(source, QStringLiteral("Calendar"));
        EXPECT_EQ(RowsOf(salvaged.copy), readable);
        EXPECT_EQ(salvaged.rows, readable.size());
        EXPECT_EQ(salvaged.lostPages, c.lostTreePages);

        // The copy has the table's index and takes no changes.
        Query index = salvaged.copy.Prepare("SELECT count(*) FROM sqlite_master WHERE name = 'Calendar_OwnerID'");
        ASSERT_TRUE(index.Next());
        EXPECT_EQ(index.Int64At(0), 1);
        EXPECT_TRUE(salvaged.copy.IsReadOnly());
        EXPECT_THROW(salvaged.copy.Exec("DELETE FROM Calendar"), DatabaseError);
        EXPECT_THROW(salvaged.copy.Exec("INSERT INTO Calendar (Title) VALUES ('new')"), DatabaseError);

        salvaged.copy.Close();
        source.Close();
        EXPECT_EQ(Sha256(path), before) << "the damaged file is only read";
    }
}

TEST_F(TableSalvageTest, RefusesWhatItCannotReadBack)
{
    const QString path = MakeFixture();
    Database db = Database::Open(path, {.readOnly = true});
    EXPECT_THROW(SalvageTable(db, QStringLiteral("Missing")), DatabaseError);
    db.Close();
    {
        Database writable = Database::Open(path);
        writable.Exec("CREATE TABLE Keyed (K TEXT PRIMARY KEY, V TEXT) WITHOUT ROWID");
    }
    Database again = Database::Open(path, {.readOnly = true});
    EXPECT_THROW(SalvageTable(again, QStringLiteral("Keyed")), DatabaseError);
    // No file to read pages from.
    Database memory = Database::OpenInMemory();
    memory.Exec("CREATE TABLE Calendar (ID INTEGER PRIMARY KEY, Title TEXT)");
    EXPECT_THROW(SalvageTable(memory, QStringLiteral("Calendar")), DatabaseError);
}

// Damage anywhere in the file, a few bytes at a time (seeded, so every run
// damages alike): the reader never reads past a page or loops, whatever the
// bytes say, and either gives a copy or refuses with DatabaseError.
TEST_F(TableSalvageTest, BytesDamagedAnywhereAreReadSafely)
{
    const QString intact = MakeFixture();
    QFile original(intact);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    std::mt19937 random(20241216);
    const QString path = Path(QStringLiteral("damaged.mrv"));
    int copies = 0;
    for (int round = 0; round < 120; ++round) {
        QByteArray damaged = bytes;
        const int count = std::uniform_int_distribution<int>(1, 24)(random);
        for (int i = 0; i < count; ++i) {
            const auto at = std::uniform_int_distribution<qsizetype>(0, damaged.size() - 1)(random);
            damaged[at] = char(std::uniform_int_distribution<int>(0, 255)(random));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(damaged), damaged.size());
        file.close();
        try {
            Database source = Database::Open(path, {.readOnly = true});
            TSalvagedTable salvaged = SalvageTable(source, QStringLiteral("Calendar"));
            EXPECT_LE(salvaged.rows, Entries + 20) << "round " << round; // the table's rows and those of Notes at most
            ++copies;
        } catch (const DatabaseError&) {
            // the schema or the header is what was damaged
        }
    }
    EXPECT_GT(copies, 60) << "most damage leaves the schema readable";
}

} // namespace
