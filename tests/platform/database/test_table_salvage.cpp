// Reading what is left of a table with a damaged page: exactly the rows that
// can still be read, with their values as stored, and nothing from pages
// that are not the table's.
#include "DatabaseTestSupport.h"
#include "platform/database/TableSalvage.h"
#include "store/schema/CalendarSchema.h"
#include "support/DamagedPages.h"
#include "support/LeafCells.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <functional>
#include <random>
#include <set>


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

// A calendar as the program writes it, on pages of 512 bytes so that a few
// hundred entries make a tree of three levels and notes run over chains of
// overflow pages; each kind of damage is made on the file's bytes.
class CalendarDamageTest : public DatabaseFolderTest
{
protected:
    static constexpr int Entries = 300;
    static constexpr int LongNote = 60; // its note runs over some sixty overflow pages
    static constexpr qint64 PageSize = 512;

    static TTableDefinition Calendar()
    {
        return {QStringLiteral("Calendar"), CalendarSchema::CreateCalendarTable(),
                {CalendarSchema::CreateCalendarOwnerIndex()}};
    }

    // Every column of a row as SQLite quotes it, "ID|..."
    static QString RowSql()
    {
        QStringList parts;
        for (const QString& column : CalendarSchema::CalendarColumns()) parts << QStringLiteral("quote(%1)").arg(column);
        return QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || '|' || ")) + QStringLiteral(" FROM Calendar");
    }

    static int NoteSize(int id)
    {
        if (id == LongNote) return 30'000;
        static const int sizes[] = {-1, 40, 700, 1500, 100}; // -1: no note
        return sizes[id % 5];
    }

    QString MakeCalendar()
    {
        const QString path = Path(QStringLiteral("calendar.mrv"));
        Database db = Database::Create(path);
        db.Exec("PRAGMA page_size = 512; VACUUM");
        for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
            db.Exec(statement);
        Transaction t(db);
        Query insert = db.Prepare("INSERT INTO Calendar (OwnerID, Title, B_Date, End_Date, Priority, Description) "
                                  "VALUES (?, ?, ?, ?, ?, ?)");
        for (int id = 1; id <= Entries; ++id) {
            insert.Bind(1, id % 10 == 0 ? id - 1 : 0).Bind(2, QString::fromUtf8("Entry %1 – ü").arg(id));
            insert.Bind(3, QStringLiteral("2024-05-%1 10:00:00.000").arg(id % 28 + 1, 2, 10, QLatin1Char('0')));
            insert.Bind(4, QStringLiteral("2024-05-%1 11:%2:00.000").arg(id % 28 + 1, 2, 10, QLatin1Char('0'))
                               .arg(id % 60, 2, 10, QLatin1Char('0')));
            insert.Bind(5, id % 3);
            const int note = NoteSize(id);
            if (note < 0) insert.Bind(6, nullptr); else insert.Bind(6, QByteArray(note, char('A' + id % 26)));
            insert.Exec();
        }
        t.Commit();
        return path;
    }

    // Rows by ID as the sqlite3 shell reads them one row ID at a time: the
    // entries' IDs and `more`.
    static QMap<qint64, QString> ShellRows(const QString& path, const QList<qint64>& more = {})
    {
        QList<qint64> ids = more;
        for (qint64 id = 1; id <= Entries; ++id) ids << id;
        QMap<qint64, QString> rows;
        for (const QString& line : damagedpages::ShellRowsById(path, RowSql(), ids))
            rows.insert(line.section(u'|', 0, 0).toLongLong(), line);
        return rows;
    }

    static QMap<qint64, QString> RowsOf(Database& db)
    {
        QMap<qint64, QString> rows;
        Query q = db.Prepare(RowSql());
        while (q.Next()) rows.insert(q.StringAt(0).section(u'|', 0, 0).toLongLong(), q.StringAt(0));
        return rows;
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The file damaged.mrv: `original` with `damage` done to it.
    QString WriteDamaged(const QByteArray& original, const std::function<void(QByteArray&)>& damage)
    {
        QByteArray bytes = original;
        damage(bytes);
        const QString path = Path(QStringLiteral("damaged.mrv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
};

using leafcells::BigEndianAt;
using leafcells::SetBigEndian;

// Each kind of damage against exactly the rows SQLite still reads by row ID:
// those come as SQLite reads them (cells whose overflow chains meet or loop
// too, with the bytes SQLite reads along the chain), and the page walk adds
// rows SQLite cannot reach, each as it was stored. Every page is read a few
// times at most, however many cells point into one chain.
TEST_F(CalendarDamageTest, TakesEveryRowSqliteReadsByRowIdAndWhatThePagesHold)
{
    const QString intact = MakeCalendar();
    const QMap<qint64, QString> all = ShellRows(intact);
    ASSERT_EQ(all.size(), Entries);
    const QList<qint64> leaves = damagedpages::TablePages(intact, "Calendar", "leaf");
    const QList<qint64> interior = damagedpages::TablePages(intact, "Calendar", "internal");
    ASSERT_GE(interior.size(), 3) << "a tree of three levels";
    const qint64 root = damagedpages::RootPage(intact, "Calendar");
    ASSERT_EQ(interior.first(), root);
    const QByteArray original = Read(intact);
    const qint64 pageCount = original.size() / PageSize;
    const QMap<qint64, leafcells::TLeafCell> cells = leafcells::CellsOf(original, leaves, PageSize);
    ASSERT_EQ(cells.size(), Entries);
    auto firstOverflow = [&](qint64 id) { return BigEndianAt(original, cells[id].overflowAt, 4); };
    auto pageAt = [&](quint32 page) { return qsizetype(page - 1) * PageSize; };
    ASSERT_GE(cells[LongNote].overflowAt, 0);
    ASSERT_LT(cells[4].overflowAt, 0);

    using Damage = std::function<void(QByteArray&)>;
    struct Case
    {
        std::string name;
        Damage damage;
        bool everyRow = false; // every entry is there
    };
    std::vector<Case> cases = {
        {"intact", [](QByteArray&) {}, true},
        {"nine-byte serial type in a record header",
         [&](QByteArray& b) { b.replace(cells[10].payloadAt + 1, 9, QByteArray(9, '\xff')); }},
        {"nine-byte payload size", [&](QByteArray& b) { b.replace(cells[21].at, 9, QByteArray(9, '\xff')); }},
        {"nine-byte row ID", [&](QByteArray& b) { b.replace(cells[31].rowidAt, 9, QByteArray(9, '\xff')); }},
        // Two cells with one row ID: the row is the one SQLite finds by it.
        {"a cell takes the next row's ID", [&](QByteArray& b) { b[cells[49].rowidAt] = char(50); }},
        {"cell pointers out of the page and into its header",
         [&](QByteArray& b) {
             SetBigEndian(b, cells[40].pointerAt, 0xffff, 2);
             SetBigEndian(b, cells[44].pointerAt, 0, 2);
         }},
        {"cell count beyond the page", [&](QByteArray& b) { SetBigEndian(b, pageAt(quint32(cells[50].page)) + 3, 0xffff, 2); }},
        {"overflow page out of the file", [&](QByteArray& b) { SetBigEndian(b, cells[12].overflowAt, 0xfffffff0, 4); }},
        {"overflow page 1", [&](QByteArray& b) { SetBigEndian(b, cells[17].overflowAt, 1, 4); }},
        {"overflow chain runs out of the file",
         [&](QByteArray& b) { SetBigEndian(b, pageAt(firstOverflow(23)), 0x7fffffff, 4); }},
        {"two cells share a chain",
         [&](QByteArray& b) { SetBigEndian(b, cells[32].overflowAt, firstOverflow(77), 4); }, true},
        {"a chain runs into itself",
         [&](QByteArray& b) {
             const quint32 first = firstOverflow(33);
             SetBigEndian(b, pageAt(BigEndianAt(b, pageAt(first), 4)), first, 4);
         },
         true},
        // SQLite reads the one page some sixty times over, as far as the note's length.
        {"the long note's first overflow page points at itself",
         [&](QByteArray& b) {
             const quint32 first = firstOverflow(LongNote);
             SetBigEndian(b, pageAt(first), first, 4);
         },
         true},
        {"a chain joins the long note's midway",
         [&](QByteArray& b) {
             const quint32 second = BigEndianAt(b, pageAt(firstOverflow(LongNote)), 4);
             SetBigEndian(b, pageAt(firstOverflow(83)), BigEndianAt(b, pageAt(second), 4), 4);
         },
         true},
        {"two chains run into one loop",
         [&](QByteArray& b) {
             SetBigEndian(b, pageAt(firstOverflow(78)), firstOverflow(88), 4);
             SetBigEndian(b, pageAt(firstOverflow(88)), firstOverflow(78), 4);
         },
         true},
        {"interior page points back to the root",
         [&](QByteArray& b) { SetBigEndian(b, pageAt(quint32(interior[1])) + 8, quint32(root), 4); }, true},
        {"interior pages point at each other",
         [&](QByteArray& b) {
             SetBigEndian(b, pageAt(quint32(interior[1])) + 8, quint32(interior[2]), 4);
             SetBigEndian(b, pageAt(quint32(interior[2])) + 8, quint32(interior[1]), 4);
         },
         true},
        {"root overwritten",
         [&](QByteArray& b) { b.replace(pageAt(quint32(root)), PageSize, QByteArray(PageSize, '\x5a')); }, true},
        {"tail cut off mid-page", [&](QByteArray& b) { b.truncate(b.size() - 3 * PageSize - 100); }},
        // SQLite reads the row by its ID, the garbled End_Date as the bytes it holds.
        {"a later field of a row garbled",
         [&](QByteArray& b) {
             const qsizetype at = b.indexOf("2024-05-14 11:41:00.000", cells[41].payloadAt);
             ASSERT_GT(at, 0);
             b.replace(at, 23, "2o24-0#-14 1?:41%00.0Z0");
         },
         true},
    };
    // Every cell with a note on overflow pages pointed at the long note's chain.
    cases.push_back({"many cells point into one long chain", [&](QByteArray& b) {
                         for (auto c = cells.begin(); c != cells.end(); ++c)
                             if (c->overflowAt >= 0) SetBigEndian(b, c->overflowAt, firstOverflow(LongNote), 4);
                     }, true});
    std::mt19937 random(20261216);
    for (int i = 0; i < 20; ++i) {
        const qsizetype at = std::uniform_int_distribution<qsizetype>(PageSize, original.size() - 64)(random);
        QByteArray noise(64, '\0');
        for (char& c : noise) c = char(std::uniform_int_distribution<int>(0, 255)(random));
        cases.push_back({"64 random bytes at " + std::to_string(at), [=](QByteArray& b) { b.replace(at, 64, noise); }});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteDamaged(original, c.damage);
        std::optional<TSalvagedTable> salvaged;
        try {
            Database source = Database::Open(path, {.readOnly = true});
            salvaged = SalvageTable(source, QStringLiteral("Calendar"));
        } catch (const DatabaseError&) {
            // The damage took the schema's pages: the table is read as the program defines it.
            salvaged = SalvageTableFile(path, Calendar());
        }
        const QMap<qint64, QString> rows = RowsOf(salvaged->copy);
        // Rows of other IDs (a cell's row ID damaged) are asked of the shell too.
        QList<qint64> more;
        for (const qint64 id : rows.keys())
            if (id < 1 || id > Entries) more << id;
        const QMap<qint64, QString> readable = ShellRows(path, more);
        EXPECT_EQ(salvaged->rows, rows.size());
        for (auto r = readable.begin(); r != readable.end(); ++r)
            EXPECT_EQ(rows.value(r.key()), r.value()) << "row " << r.key() << " SQLite reads";
        for (auto r = rows.begin(); r != rows.end(); ++r)
            if (!readable.contains(r.key()))
                EXPECT_EQ(r.value(), all.value(r.key())) << "row " << r.key() << " found on the pages as stored";
        if (c.everyRow) {
            const QList<qint64> keys = rows.keys();
            std::set<qint64> expected;
            for (qint64 id = 1; id <= Entries; ++id) expected.insert(id);
            EXPECT_EQ(std::set<qint64>(keys.begin(), keys.end()), expected);
        }
        EXPECT_LE(salvaged->pagesRead, 3 * pageCount);
    }
}

// A schema row whose statement the damage changed so that it no longer lists
// a column, while SQLite still reads the rows by ID: the rows come under the
// program's columns, each from its place in the records, with every value as
// SQLite reads it from the same file with its schema row intact (damage to
// the pages costs the same rows, and a row only SQLite can read comes as it
// reads it). A table that really lacks a column (its records lack the field)
// tells so by the number of fields its records hold.
TEST_F(CalendarDamageTest, ReadsTheRowsByPlaceWhereTheSchemaRowNoLongerListsAColumn)
{
    const QString intact = MakeCalendar();
    const QByteArray original = Read(intact);
    const qsizetype endDate = original.indexOf("\n  End_Date TEXT");
    ASSERT_GT(endDate, 0);
    const qsizetype endDateLineEnd = original.indexOf("0',\n", endDate);
    const QList<qint64> leaves = damagedpages::TablePages(intact, "Calendar", "leaf");
    const QMap<qint64, leafcells::TLeafCell> cells = leafcells::CellsOf(original, leaves, PageSize);
    const auto firstOverflow = [&](qint64 id) { return BigEndianAt(original, cells[id].overflowAt, 4); };
    using Damage = std::function<void(QByteArray&)>;
    const int columns = int(CalendarSchema::CalendarColumns().size());
    struct SchemaDamage
    {
        const char* name;
        Damage damage;
        int fileColumns; // as SQLite reads the damaged schema
    };
    const SchemaDamage schemaDamages[] = {
        {"a letter of the name", [&](QByteArray& b) { b[endDate + 7] = 'b'; }, columns},
        {"the line break before it turned into a column name", [&](QByteArray& b) { b[endDate] = 'A'; }, columns},
        {"a comma splits it in two", [&](QByteArray& b) { b[endDate + 9] = ','; }, columns + 1},
        {"a comment hides it, and every later column stands a place early",
         [&](QByteArray& b) {
             b.replace(endDate - 1, 2, "/*");
             b.replace(endDateLineEnd, 2, "*/");
         },
         columns - 1},
    };
    struct PageDamage
    {
        const char* name;
        Damage damage;
    };
    const PageDamage pageDamages[] = {
        {"pages intact", [](QByteArray&) {}},
        {"a leaf overwritten",
         [&](QByteArray& b) { b.replace(qsizetype(leaves[3] - 1) * PageSize, PageSize, QByteArray(PageSize, '\x5a')); }},
        // Neither row is read from the pages: SQLite gives both.
        {"two cells share a chain",
         [&](QByteArray& b) { SetBigEndian(b, cells[32].overflowAt, firstOverflow(77), 4); }},
    };
    for (const PageDamage& pages : pageDamages) {
        const QMap<qint64, QString> expected = ShellRows(WriteDamaged(original, pages.damage));
        for (const SchemaDamage& schema : schemaDamages) {
            SCOPED_TRACE(std::string(schema.name) + ", " + pages.name);
            const QString path = WriteDamaged(original, [&](QByteArray& b) {
                pages.damage(b);
                schema.damage(b);
            });
            Database source = Database::Open(path, {.readOnly = true});
            const QStringList fileColumns = source.TableColumns(QStringLiteral("Calendar"));
            ASSERT_EQ(fileColumns.size(), schema.fileColumns);
            ASSERT_FALSE(fileColumns.contains(QStringLiteral("End_Date")));
            EXPECT_EQ(damagedpages::ShellRowsById(path, QStringLiteral("SELECT ID FROM Calendar"), expected.keys()).size(),
                      expected.size())
                << "SQLite reads the same rows by ID";

            TSalvagedTable salvaged = SalvageTableByPlace(source, Calendar());
            EXPECT_EQ(salvaged.recordFields, columns);
            EXPECT_EQ(RowsOf(salvaged.copy), expected);
            EXPECT_EQ(salvaged.rows, expected.size());
            EXPECT_TRUE(salvaged.copy.IsReadOnly());
        }
    }

    // A column dropped from the table: its records hold one field less, and
    // reading them by place would shift every later value.
    const QString dropped = Path(QStringLiteral("dropped.mrv"));
    ASSERT_TRUE(QFile::copy(intact, dropped));
    {
        Database db = Database::Open(dropped);
        db.Exec("ALTER TABLE Calendar DROP COLUMN End_Date");
    }
    Database source = Database::Open(dropped, {.readOnly = true});
    EXPECT_EQ(SalvageTableByPlace(source, Calendar()).recordFields, columns - 1);
}

// A file whose schema SQLite cannot read, or that SQLite cannot open at all,
// gives its entries from the pages, with the table as the program defines it
// where the file's schema row cannot tell.
TEST_F(CalendarDamageTest, ReadsTheTableWithoutSqlitesSchema)
{
    const QString intact = MakeCalendar();
    const QMap<qint64, QString> all = ShellRows(intact);
    const QByteArray original = Read(intact);
    const qsizetype create = original.indexOf("CREATE TABLE Calendar");
    ASSERT_GT(create, 0);
    struct Case
    {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"schema row garbled", [&](QByteArray& b) { b.replace(create, 12, QByteArray("CREATE ELBAT")); }},
        // SQLite would run the statement as the empty text it ends at.
        {"schema row's statement zeroed", [&](QByteArray& b) { b.replace(create, 12, QByteArray(12, '\0')); }},
        {"page 1 past the header overwritten", [&](QByteArray& b) { b.replace(100, PageSize - 100, QByteArray(PageSize - 100, '\x5a')); }},
        {"header's name and page size zeroed", [&](QByteArray& b) { b.replace(0, 24, QByteArray(24, '\0')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteDamaged(original, c.damage);
        std::optional<TSalvagedTable> salvaged;
        try {
            Database source = Database::Open(path, {.readOnly = true});
            EXPECT_THROW(SalvageTable(source, QStringLiteral("Calendar")), DatabaseError) << "SQLite lacks the table";
            salvaged = SalvageTable(source, Calendar());
        } catch (const DatabaseError&) {
            salvaged = SalvageTableFile(path, Calendar());
        }
        EXPECT_EQ(RowsOf(salvaged->copy), all);
        EXPECT_EQ(salvaged->rows, Entries);
        Query index = salvaged->copy.Prepare("SELECT count(*) FROM sqlite_master WHERE name = 'Calendar_OwnerID'");
        ASSERT_TRUE(index.Next());
        EXPECT_EQ(index.Int64At(0), 1);
        EXPECT_TRUE(salvaged->copy.IsReadOnly());
    }
    EXPECT_THROW(SalvageTableFile(Path(QStringLiteral("missing.mrv")), Calendar()), DatabaseError);
}

} // namespace
