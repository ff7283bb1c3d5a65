// Statements: bound values of every type, hostile text, dates, columns and
// the errors of misuse.
#include "DatabaseTestSupport.h"

#include <QFile>

#include <functional>

using namespace dbtest;

namespace {

// Runs statements on a new database for each test and checks that values come back as they were
// bound and that misuse throws DatabaseError. Column X of table V has no declared type, so SQLite
// stores what Bind hands over without converting it, and typeof(X) shows which type Bind chose. A
// Query is bound, run with Exec or Next, and then read row by row. Binding again starts it over,
// which lets the tests reuse one prepared statement for many values.
class DatabaseQuery : public DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        m_db = Database::Create(Path("q.mrv"));
        m_db.Exec("CREATE TABLE V (ID INTEGER PRIMARY KEY, X)");
    }

    // Stores one bound value and reads it back with its SQLite type.
    template <typename T>
    std::pair<Field, QString> RoundTrip(const T& value)
    {
        // Leaves exactly one row, so the single Next below must land on the value just stored.
        m_db.Exec("DELETE FROM V");
        m_db.Prepare("INSERT INTO V (X) VALUES (:x)").Bind("x", value).Exec();
        Query q = m_db.Prepare("SELECT X, typeof(X) FROM V");
        EXPECT_TRUE(q.Next());
        // The Field is used after q is gone, so it has to hold its value independently of the
        // statement.
        return {q.Value(0), q.Value(1).AsString()};
    }

    Database m_db;
};

TEST_F(DatabaseQuery, EveryBindableTypeRoundTrips)
{
    EXPECT_TRUE(RoundTrip(nullptr).first.IsNull());
    EXPECT_EQ(RoundTrip(nullptr).second, "null");

    auto [i, iType] = RoundTrip(-42);
    EXPECT_EQ(iType, "integer");
    EXPECT_EQ(i.AsInt(), -42);

    // 2^40 + 3 does not fit 32 bits; a value cut to its low half would come back as 3.
    const int64_t big = (int64_t(1) << 40) + 3;
    EXPECT_EQ(RoundTrip(big).first.AsInt64(), big);
    EXPECT_EQ(RoundTrip(qint64(-big)).first.AsInt64(), -big);

    auto [d, dType] = RoundTrip(3.25);
    EXPECT_EQ(dType, "real");
    EXPECT_DOUBLE_EQ(d.AsDouble(), 3.25);

    // SQLite has no boolean type, so true and false are stored as the integers 1 and 0.
    auto [b, bType] = RoundTrip(true);
    EXPECT_EQ(bType, "integer");
    EXPECT_EQ(b.AsInt(), 1);
    EXPECT_EQ(RoundTrip(false).first.AsInt(), 0);

    // The zero character in the middle shows that the length is passed along: text taken as ending
    // at the first zero would lose "after nul".
    const QString text = QString::fromUtf8("Grüße, мир ✓ \xF0\x9F\x98\x80") + QChar(0) + "after nul";
    auto [s, sType] = RoundTrip(text);
    EXPECT_EQ(sType, "text");
    EXPECT_EQ(s.AsString(), text);

    // Empty and null strings are kept apart: an empty one is stored as text of length zero, a null
    // one as NULL.
    auto [e, eType] = RoundTrip(QString(""));
    EXPECT_EQ(eType, "text");
    EXPECT_TRUE(e.AsString().isEmpty());
    EXPECT_EQ(RoundTrip(QString()).second, "null");

    QByteArray blob;
    for (int n = 0; n < 1000; ++n) blob.append(char(n % 256));
    auto [bl, blType] = RoundTrip(blob);
    EXPECT_EQ(blType, "blob");
    EXPECT_EQ(bl.AsBlob(), blob);
    // SQLite binds NULL when it is handed a null blob pointer, so an empty array needs care to
    // stay a blob of length zero.
    auto [eb, ebType] = RoundTrip(QByteArray(""));
    EXPECT_EQ(ebType, "blob");
    EXPECT_TRUE(eb.AsBlob().isEmpty());
    EXPECT_FALSE(eb.IsNull());

    // C++ prefers turning a char pointer into bool over building a QString from it, so this would
    // fail if a literal ended up in the bool overload.
    EXPECT_EQ(RoundTrip("plain C text").first.AsString(), "plain C text");
}

// Short texts are encoded for SQLite on the stack, long ones in a buffer:
// both must store the bytes QString::toUtf8 gives, lone surrogates and
// characters beyond 16 bits included, at the length where one gives way to
// the other.
TEST_F(DatabaseQuery, BoundTextIsStoredAsItsUtf8AtEveryLength)
{
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    // These take one, three and four bytes in UTF-8, then come two lone surrogate halves and the
    // zero character, which is valid content.
    const QString pieces[] = {QStringLiteral("a"), QString::fromUtf8("\xE2\x9C\x93"), smiley, QString(QChar(0xD800)),
                              QString(QChar(0xDC00)), QString(QChar(0))};
    Query insert = m_db.Prepare("INSERT INTO V (X) VALUES (?)");
    Query read = m_db.Prepare("SELECT X, typeof(X) FROM V");
    for (const QString& piece : pieces) {
        // Lengths count UTF-16 units, not bytes: 64 times "a" is 64 bytes, but 64 check marks are
        // 192. Sizes on both sides of 64 and 128 therefore meet a byte limit at different points
        // for each piece.
        for (const int length : {1, 42, 63, 64, 65, 127, 128, 129, 400}) {
            QString text;
            while (text.size() < length) text += piece;
            // For the smiley, two units long, a length of 63 means 31 whole pairs and one leading
            // half.
            text.truncate(length); // may cut a pair in two: a lone surrogate at the end
            SCOPED_TRACE(testing::Message() << text.left(4).toStdString() << " x " << length);
            m_db.Exec("DELETE FROM V");
            insert.Bind(1, text).Exec();
            ASSERT_TRUE(read.Next());
            EXPECT_EQ(read.TextAt(0).toByteArray(), text.toUtf8());
            EXPECT_EQ(read.StringAt(1), "text");
            // Nothing is bound to this query, so without Reset the next Next would carry on the
            // old run instead of reading the new row.
            read.Reset();
        }
    }
}

TEST_F(DatabaseQuery, HostileTextIsDataNeverSql)
{
    const QString hostile[] = {"'; DROP TABLE V; --", "x' OR '1'='1", "Robert\"); DROP TABLE V;--", ":x ? ?1 @y $z",
                               "\\'; DELETE FROM V; --"};
    for (const QString& h : hostile) {
        m_db.Prepare("INSERT INTO V (X) VALUES (?)").Bind(1, h).Exec();
        // The search text is bound too. Spliced into the SQL, "x' OR '1'='1" would match every
        // row; as data it matches only its own, so the count stays 1.
        Query find = m_db.Prepare("SELECT count(*) FROM V WHERE X = :x");
        find.Bind(":x", h);
        ASSERT_TRUE(find.Next());
        EXPECT_EQ(find.Value(0).AsInt(), 1) << h.toStdString();
    }
    EXPECT_TRUE(m_db.TableExists("V"));
    // IDs follow the order of insertion, so the rows can be compared one by one with the array.
    Query all = m_db.Prepare("SELECT X FROM V ORDER BY ID");
    for (const QString& h : hostile) {
        ASSERT_TRUE(all.Next());
        EXPECT_EQ(all.Value("x").AsString(), h);
    }

    // Table names handed to the schema helpers are data too.
    EXPECT_FALSE(m_db.TableExists("V; DROP TABLE V"));
    // An unknown table gives an empty list and no exception, and a name containing SQL is simply
    // an unknown table.
    EXPECT_TRUE(m_db.TableColumns("V); DROP TABLE V; --").isEmpty());
    EXPECT_TRUE(m_db.TableExists("v")) << "table names compare without case";
    // The lookup ignores case, but the columns come back spelled as they were declared.
    EXPECT_EQ(m_db.TableColumns("v"), QStringList({"ID", "X"}));
    EXPECT_TRUE(m_db.TableColumns("Missing").isEmpty());
}

TEST_F(DatabaseQuery, DatesRoundTripThroughTheirTextWithMilliseconds)
{
    const TDateTime dates[] = {
        TDateTime::FromDateTime(2024, 3, 31, 2, 30, 0, 999), // inside Berlin's DST gap: wall clock kept
        TDateTime::FromDateTime(1899, 12, 30, 0, 0, 0, 1),
        TDateTime::FromDateTime(2023, 10, 29, 2, 59, 59, 5),
        TDateTime::FromDateTime(9999, 12, 31, 23, 59, 59, 999),
        TDateTime::FromDateTime(1600, 2, 29, 12, 0, 0, 0),
        TDateTime::MinSentinel(),
        TDateTime::MaxSentinel(),
    };
    for (const TDateTime& t : dates) {
        auto [field, type] = RoundTrip(t);
        EXPECT_EQ(type, "text");
        // Compares the stored text first, then the parsed value, so an error in writing cannot be
        // hidden by a matching one in reading.
        EXPECT_EQ(field.AsString(), t.ToDbText());
        ASSERT_TRUE(field.AsDateTime().has_value());
        EXPECT_EQ(*field.AsDateTime(), t) << t.ToDbText().toStdString();
    }
    // The fields have a fixed width and milliseconds are padded to three digits, which makes text
    // order equal date order for the range query below.
    EXPECT_EQ(RoundTrip(TDateTime::FromDateTime(2024, 1, 2, 3, 4, 5, 67)).first.AsString(), "2024-01-02 03:04:05.067");

    // Range queries compare the text; it must order like the dates.
    m_db.Exec("DELETE FROM V");
    Query insert = m_db.Prepare("INSERT INTO V (X) VALUES (?)");
    // Stores the offsets -1, 0 and +1 ms from midnight on 1 May. The range from midnight to 999 ms
    // later leaves out the first, so two rows match.
    for (int ms : {999, 1000, 1001}) insert.Bind(1, TDateTime::FromDate(2024, 5, 1).AddMs(ms - 1000)).Exec();
    Query range = m_db.Prepare("SELECT count(*) FROM V WHERE X >= ? AND X <= ?");
    range.Bind(1, TDateTime::FromDate(2024, 5, 1)).Bind(2, TDateTime::FromDate(2024, 5, 1).AddMs(999));
    ASSERT_TRUE(range.Next());
    EXPECT_EQ(range.Value(0).AsInt(), 2);
}

// A bound date is written from a buffer of its own: the text is the one
// ToDbText gives, for years of every length and sign.
TEST_F(DatabaseQuery, ABoundDateIsItsDatabaseText)
{
    // Reaches past four-digit years both ways: the day before year 1, the day after 9999-12-31,
    // and years some 150000 away with a longer number and either sign.
    const TDateTime dates[] = {TDateTime::FromDateTime(2024, 5, 1, 9, 30, 15).AddMs(7),
                               TDateTime::FromDate(1, 1, 1),
                               TDateTime::FromDate(1, 1, 1).AddDays(-1),
                               TDateTime::FromDate(1899, 12, 30),
                               TDateTime::FromDateTime(9999, 12, 31, 23, 59, 59).AddMs(999),
                               TDateTime::FromDate(9999, 12, 31).AddDays(1),
                               TDateTime::FromDate(2024, 1, 1).AddYears(150000),
                               TDateTime::FromDate(2024, 1, 1).AddYears(-150000)};
    // Both columns use ?1, so one Bind fills them, and no table takes part that could change the
    // type.
    Query echo = m_db.Prepare("SELECT ?1, typeof(?1)");
    for (const TDateTime& date : dates) {
        SCOPED_TRACE(date.ToDbText().toStdString());
        echo.Bind(1, date);
        ASSERT_TRUE(echo.Next());
        EXPECT_EQ(echo.Value(0).AsString(), date.ToDbText());
        EXPECT_EQ(echo.Value(1).AsString(), "text");
    }
}

TEST_F(DatabaseQuery, DatesAlsoReadFromOleNumbersAndShortText)
{
    struct Case
    {
        QString sqlValue;
        std::optional<TDateTime> expected;
    };
    // Numbers are OLE dates, counted in days from 1899-12-30. In 45000.5 the half is noon. For
    // -1.25 the whole part goes back one day to 29 December and the fraction still counts forward
    // from midnight: 0.25 is 06:00.
    const Case cases[] = {
        {"45000.5", TDateTime::FromDateTime(2023, 3, 15, 12, 0)},
        {"45000", TDateTime::FromDate(2023, 3, 15)},
        {"-1.25", TDateTime::FromDateTime(1899, 12, 29, 6, 0)},
        {"'2024-01-02 03:04:05'", TDateTime::FromDateTime(2024, 1, 2, 3, 4, 5)},
        {"'2024-01-02'", TDateTime::FromDate(2024, 1, 2)},
        {"NULL", std::nullopt},
    };
    for (const Case& c : cases) {
        // The value is spliced in as SQL so that each literal keeps its own type. Exec runs both
        // statements, which Prepare would refuse.
        m_db.Exec("DELETE FROM V; INSERT INTO V (X) VALUES (" + c.sqlValue + ")");
        Query q = m_db.Prepare("SELECT X FROM V");
        ASSERT_TRUE(q.Next());
        // Compares optionals, so NULL has to give an empty result and not an exception.
        EXPECT_EQ(q.Value(0).AsDateTime(), c.expected) << c.sqlValue.toStdString();
    }
    // Out of the date range too: year 10000, the day before the first one, a year that overflows the arithmetic.
    for (const char* bad : {"'not a date'", "'2024-02-30 10:00:00'", "x'0102'", "1e300", "'9e999'", "2958466",
                            "-700001", "'10000-01-01'", "'300000000-01-01'"}) {
        // OLE day 2958465 is 9999-12-31, so 2958466 is the first one too late. The other values
        // fail as unreadable text, a day that does not exist, a blob, or a number or year out of
        // range.
        m_db.Exec(QStringLiteral("DELETE FROM V; INSERT INTO V (X) VALUES (%1)").arg(bad));
        // The alias differs from the table's column, so finding "Start" in the message shows that
        // the name comes from the query's result.
        Query q = m_db.Prepare("SELECT X AS Start FROM V");
        ASSERT_TRUE(q.Next());
        try {
            (void)q.Value(0).AsDateTime();
            ADD_FAILURE() << "accepted " << bad;
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.Message().contains("Start")) << e.what();
        }
    }
}

TEST_F(DatabaseQuery, ColumnsByIndexAndByNameWithoutCase)
{
    m_db.Exec("CREATE TABLE Calendar (ID INTEGER PRIMARY KEY, Caption TEXT, AllDay TEXT)");
    Query insert = m_db.Prepare("INSERT INTO Calendar (Caption, AllDay) VALUES (:caption, :allday)");
    // A parameter name works with or without its colon; the two forms are mixed here on purpose.
    insert.Bind("caption", "Dentist").Bind(":allday", "Y").Exec();
    const int64_t first = m_db.LastInsertId();
    insert.Bind("caption", "Meeting").Bind("allday", nullptr).Exec();
    const int64_t second = m_db.LastInsertId();
    EXPECT_NE(first, second);

    Query q = m_db.Prepare("SELECT * FROM Calendar WHERE ID = ?");
    q.Bind(1, second);
    EXPECT_EQ(q.ColumnNames(), QStringList({"ID", "Caption", "AllDay"}));
    EXPECT_EQ(q.ColumnIndex("caption"), 1);
    EXPECT_EQ(q.ColumnIndex("Nope"), -1);
    EXPECT_THROW(q.Value(0), DatabaseError) << "no current row before Next";
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value("id").AsInt64(), second);
    EXPECT_EQ(q.Value("CAPTION").AsString(), "Meeting");
    EXPECT_TRUE(q.IsNull("allday"));
    // A NULL column reads as a null QString, which can still be told apart from an empty one.
    EXPECT_TRUE(q.Value(2).AsString().isNull());
    EXPECT_THROW(q.Value("Nope"), DatabaseError);
    // Three columns have the indexes 0 to 2, so 3 is the first beyond the end.
    EXPECT_THROW(q.Value(3), DatabaseError);
    const Field kept = q.Value(1);
    EXPECT_FALSE(q.Next());
    // In SQLite, stepping a finished statement again can start it over, so a Query that simply
    // stepped on would return the row a second time.
    EXPECT_FALSE(q.Next()) << "a finished query stays finished";
    EXPECT_EQ(kept.AsString(), "Meeting") << "a field outlives its row";

    // Binding again starts the statement over.
    q.Bind(1, first);
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value("Caption").AsString(), "Dentist");

    m_db.Exec("UPDATE Calendar SET AllDay = 'N'");
    // Changes counts the rows the statement touched, including the one whose AllDay was NULL
    // before.
    EXPECT_EQ(m_db.Changes(), 2);
}

TEST_F(DatabaseQuery, MisuseGivesDatabaseErrors)
{
    EXPECT_THROW(m_db.Prepare("SELEC nonsense"), DatabaseError);
    EXPECT_THROW(m_db.Prepare("SELECT 1; DELETE FROM V"), DatabaseError) << "a second statement must not be ignored";
    // SQLite prepares a text with nothing but a comment without an error and returns no statement,
    // so Prepare has to notice that itself. Blanks after the closing semicolon are accepted, as
    // the next line shows.
    EXPECT_THROW(m_db.Prepare("  -- nothing"), DatabaseError);
    EXPECT_NO_THROW(m_db.Prepare("SELECT 1;  "));
    Query q = m_db.Prepare("INSERT INTO V (X) VALUES (?)");
    EXPECT_THROW(q.Bind(2, 1), DatabaseError);
    EXPECT_THROW(q.Bind("nope", 1), DatabaseError);
    EXPECT_THROW(m_db.Exec("INSERT INTO Missing VALUES (1)"), DatabaseError);
    // Default-made objects have no statement or connection behind them; using them must throw and
    // not crash.
    Query unprepared;
    EXPECT_THROW((void)unprepared.Next(), DatabaseError);
    Database closed;
    EXPECT_THROW(closed.Prepare("SELECT 1"), DatabaseError);
}

// The message of a failed bind is made only when it fails: every kind of
// value still names the parameter.
TEST_F(DatabaseQuery, AFailedBindNamesTheParameterForEveryKindOfValue)
{
    m_db.Exec("INSERT INTO V (X) VALUES (1)");
    Query source = m_db.Prepare("SELECT X FROM V");
    // BindColumn copies from the current row, so source needs one; otherwise that case could fail
    // for the wrong reason.
    ASSERT_TRUE(source.Next());
    Query q = m_db.Prepare("INSERT INTO V (X) VALUES (?)");
    // The calls are kept as functions so that each one runs inside the try below. The statement
    // has a single parameter, which makes index 3 invalid for every kind of value.
    const std::pair<const char*, std::function<void()>> binds[] = {
        {"null", [&] { q.Bind(3, nullptr); }},
        {"integer", [&] { q.Bind(3, 7); }},
        {"double", [&] { q.Bind(3, 0.5); }},
        {"text", [&] { q.Bind(3, QStringLiteral("x")); }},
        {"blob", [&] { q.Bind(3, QByteArray("x")); }},
        {"empty blob", [&] { q.Bind(3, QByteArray("")); }},
        {"date", [&] { q.Bind(3, TDateTime::FromDate(2024, 5, 1)); }},
        {"column", [&] { q.BindColumn(3, source, 0); }},
    };
    for (const auto& [kind, bind] : binds) {
        SCOPED_TRACE(kind);
        try {
            bind();
            ADD_FAILURE() << "a parameter the statement does not have was bound";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Cannot bind parameter 3")) << e.what();
        }
    }
    // A refused bind must not leave the statement in an error state: the same Query binds its real
    // parameter and runs.
    EXPECT_NO_THROW(q.Bind(1, 7).Exec()) << "the statement still works";
}

TEST_F(DatabaseQuery, MessagesNeverCarryBoundValues)
{
    m_db.Exec("CREATE TABLE U (Name TEXT UNIQUE NOT NULL CHECK (length(Name) < 40))");
    const QString secret = "s3cr3t-value-4711";
    m_db.Prepare("INSERT INTO U VALUES (?)").Bind(1, secret).Exec();
    // The two values break different constraints: the first repeats the stored name and violates
    // UNIQUE; the second has 3 * 17 = 51 characters and violates the CHECK of fewer than 40.
    const QString failing[] = {secret, secret.repeated(3)};
    for (const QString& value : failing) {
        try {
            m_db.Prepare("INSERT INTO U VALUES (?)").Bind(1, value).Exec();
            ADD_FAILURE() << "constraint not enforced";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains("4711")) << e.what();
            // A broken constraint is none of the failures that have a Jet code, so the code stays
            // 0.
            EXPECT_EQ(e.JetCode(), 0);
        }
    }
}

TEST_F(DatabaseQuery, AQueryOutlivingItsDatabaseFailsCleanlyAndFreesTheFile)
{
    Query q = m_db.Prepare("SELECT * FROM V");
    // SQLite does not fully close a connection that still has live statements, so Close has to
    // deal with q although the object lives on.
    m_db.Close();
    EXPECT_THROW((void)q.Next(), DatabaseError);
    EXPECT_THROW(q.Bind(1, 1), DatabaseError);
    // This open is exclusive while q still exists, so it succeeds only if nothing of the old
    // connection holds the file.
    EXPECT_NO_THROW(Database::Open(Path("q.mrv")));
}

TEST_F(DatabaseQuery, PreparedOnceRunsManyTimesAndVersionIsKept)
{
    Query insert = m_db.Prepare("INSERT INTO V (X) VALUES (?)");
    for (int n = 0; n < 3; ++n) insert.Bind(1, n).Exec();
    Query count = m_db.Prepare("SELECT count(*), sum(X) FROM V");
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Value(0).AsInt(), 3);
    // The bound values are 0, 1 and 2: three rows whose sum is also 3. A binding left over from an
    // earlier run would change the sum.
    EXPECT_EQ(count.Value(1).AsInt(), 3);

    m_db.SetUserVersion(7);
    m_db.Close();
    // Read through a new connection, so the version must have been written to the file and not
    // just kept in memory.
    EXPECT_EQ(Database::Open(Path("q.mrv")).UserVersion(), 7);
}

} // namespace
