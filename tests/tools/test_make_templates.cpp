// The shipped database files: their tables as an independent reader sees them,
// the defaults the entry loader relies on, and the generator's failure paths.
#include "SqliteCli.h"
#include "platform/core/TDateTime.h"
#include "store/schema/CalendarSchema.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using sqlitecli::query;
using sqlitecli::scalar;

struct ExpectedColumn
{
    const char* name;
    const char* type;
    bool notNull;
    const char* defaultValue; // as PRAGMA table_info shows it; nullptr: no default
    bool key;
};

// Columns stand in table order, since expectTable compares them by position.
struct ExpectedTable
{
    const char* name;
    std::vector<ExpectedColumn> columns;
};

// The quotes are part of the value, because table_info shows a default as it is written in SQL.
// The program reads this date back as 0 ms, as the defaults test below checks.
constexpr const char* kZeroDate = "'1899-12-30 00:00:00.000'";

// The one layout that calendar.mrv and both base templates share. Only ID, Per_Date, DismissDate
// and Description lack NOT NULL; ID needs none, as an INTEGER PRIMARY KEY cannot hold NULL.
const ExpectedTable kCalendar{"Calendar",
    {
        {"ID", "INTEGER", false, nullptr, true},
        {"OwnerID", "INTEGER", true, "0", false},
        {"Type", "TEXT", true, "''", false},
        {"RecurrenceIndex", "INTEGER", true, "0", false},
        {"Title", "TEXT", true, "''", false},
        {"B_Date", "TEXT", true, kZeroDate, false},
        {"End_Date", "TEXT", true, kZeroDate, false},
        {"All_Day", "TEXT", true, "'N'", false},
        {"Repeat", "TEXT", true, "'0'", false},
        {"Per_Type", "TEXT", true, "'0'", false},
        {"Per_Date", "TEXT", false, "NULL", false},
        {"Repeat_Count", "INTEGER", true, "0", false},
        {"Count_Val", "INTEGER", true, "0", false},
        {"Week_Days", "TEXT", true, "''", false},
        {"Day_M", "INTEGER", true, "0", false},
        {"Month_Y", "INTEGER", true, "0", false},
        {"W_NUM", "INTEGER", true, "0", false},
        {"DOW", "INTEGER", true, "0", false},
        {"DismissDate", "TEXT", false, "NULL", false},
        {"HasException", "TEXT", true, "'N'", false},
        {"Remind_Check", "TEXT", true, "'N'", false},
        {"Remind", "TEXT", true, kZeroDate, false},
        {"Remind_Before", "INTEGER", true, "0", false},
        {"Remind_Before_Val", "INTEGER", true, "0", false},
        {"HasAttachment", "TEXT", true, "'N'", false},
        {"Priority", "INTEGER", true, "2", false},
        {"Completion", "INTEGER", true, "0", false},
        {"Alarm_Action", "INTEGER", true, "0", false},
        {"Alarm_Tasks", "TEXT", true, "''", false},
        {"Play_Sound", "TEXT", true, "'N'", false},
        {"Sound_File", "TEXT", true, "''", false},
        {"Category", "TEXT", true, "''", false},
        {"Description", "BLOB", false, "NULL", false},
        {"Modified", "TEXT", true, kZeroDate, false},
    }};

// expectFile knows this table by its address, to exempt it from the check for no rows; a copy of
// it would not be exempt.
const ExpectedTable kPrintTemplates{"PrintTemplates",
    {
        {"ID", "INTEGER", false, nullptr, true},
        {"TemplateName", "TEXT", true, "''", false},
        {"OwnerID", "INTEGER", true, "0", false},
        {"Header", "BLOB", false, "NULL", false},
        {"Details", "BLOB", false, "NULL", false},
        {"Footer", "BLOB", false, "NULL", false},
    }};

// No key, no constraints and no defaults: a row that leaves a column out holds NULL there.
const ExpectedTable kCalendarPrint{"CalendarPrint",
    {
        {"Title", "TEXT", false, nullptr, false},
        {"B_Date", "TEXT", false, nullptr, false},
        {"End_Date", "TEXT", false, nullptr, false},
        {"Remind_Check", "TEXT", false, nullptr, false},
        {"Recurrence", "TEXT", false, nullptr, false},
        {"Priority", "INTEGER", false, nullptr, false},
        {"Completion", "INTEGER", false, nullptr, false},
        {"Category", "TEXT", false, nullptr, false},
        {"Description", "BLOB", false, nullptr, false},
        {"HasAttachment", "TEXT", false, nullptr, false},
    }};

// The order matters beyond this list: the six columns after ID are checked against the CSV order
// in a test of their own.
const ExpectedTable kCalendarExp{"CalendarExp",
    {
        {"ID", "INTEGER", false, nullptr, true},
        {"Title", "TEXT", false, nullptr, false},
        {"BeginDate", "TEXT", false, nullptr, false},
        {"EndDate", "TEXT", false, nullptr, false},
        {"Completion", "INTEGER", false, nullptr, false},
        {"Repeat", "TEXT", false, nullptr, false},
        {"Description", "TEXT", false, nullptr, false},
        {"Priority", "INTEGER", false, nullptr, false},
        {"Reminder", "TEXT", false, nullptr, false},
    }};

// Tables must be listed in name order, because expectFile compares them as a list with a query
// sorted by name.
struct ExpectedFile
{
    const char* path; // inside the share folder
    int userVersion;
    std::vector<const ExpectedTable*> tables; // every table of the file, by name
};

// Used for the shipped folder and for a fresh run of the generator alike, so both are held to the
// same rules. A new file or a new schema version has to be entered here.
const std::vector<ExpectedFile> kFiles = {
    {"calendar.mrv", CalendarSchema::CalendarFileVersion, {&kCalendar}},
    {"Templates/bases.tdb", CalendarSchema::CalendarFileVersion, {&kCalendar}},
    {"Templates/pm_bases.tdb", CalendarSchema::CalendarFileVersion, {&kCalendar}},
    {"Templates/PrintTemplates.prt", CalendarSchema::PrintTemplatesFileVersion, {&kCalendarPrint, &kPrintTemplates}},
    {"Templates/export.tdb", CalendarSchema::ExportFileVersion, {&kCalendarExp}},
};

// Compares a table column by column with its description. A failed ASSERT leaves only this
// function; expectFile then goes on with the next check.
void expectTable(const QString& file, const ExpectedTable& table)
{
    SCOPED_TRACE(table.name);
    const QJsonArray info = query(file, QStringLiteral("PRAGMA table_info(%1);").arg(QLatin1String(table.name)));
    // Must stop here on a mismatch, since the loop reads info at each expected position.
    ASSERT_EQ(info.size(), qsizetype(table.columns.size()));
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ExpectedColumn& want = table.columns[i];
        const QJsonObject got = info[qsizetype(i)].toObject();
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got["name"].toString().toStdString(), want.name); // table order, exact spelling
        EXPECT_EQ(got["type"].toString().toStdString(), want.type);
        EXPECT_EQ(got["notnull"].toInt(), want.notNull ? 1 : 0);
        // Tells a declared default from none: Per_Date expects the text NULL, while ID expects a
        // JSON null.
        if (want.defaultValue)
            EXPECT_EQ(got["dflt_value"].toString().toStdString(), want.defaultValue);
        else
            EXPECT_TRUE(got["dflt_value"].isNull()) << got["dflt_value"].toString().toStdString();
        // SQLite numbers the key columns from 1, so a plain 1 fits just the single-column keys
        // described here.
        EXPECT_EQ(got["pk"].toInt(), want.key ? 1 : 0);
    }
}

// Everything a shipped file must be, wherever it was written.
void expectFile(const QString& folder, const ExpectedFile& expected)
{
    const QString file = folder + QLatin1Char('/') + QLatin1String(expected.path);
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(QFileInfo(file).isFile());
    // A sound database answers with the one row "ok". Several rows of problems make scalar add a
    // failure of its own.
    EXPECT_EQ(scalar(file, QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalar(file, QStringLiteral("PRAGMA user_version;")).toInt(), expected.userVersion);

    // Bytes 18 and 19 of the header are 1 in rollback-journal files, 2 in WAL files.
    QFile f(file);
    // Read as raw bytes, because the journal mode is to be seen as stored in the file, not as a
    // connection reports it.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(100);
    // Guards the indexing of bytes 18 and 19 below.
    ASSERT_EQ(header.size(), 100);
    EXPECT_TRUE(header.startsWith("SQLite format 3"));
    EXPECT_EQ(header[18], 1);
    EXPECT_EQ(header[19], 1);
    // A journal or WAL file beside the database could hold changes not yet settled in it, and the
    // file alone would not be complete.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));

    QStringList tableNames;
    // Leaves out SQLite's internal tables, such as the sqlite_sequence that AUTOINCREMENT brings.
    // The underscore in the pattern stands for any one character.
    for (const QJsonValue& row : query(file, QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name;")))
        tableNames << row.toObject()["name"].toString();
    QStringList expectedNames;
    for (const ExpectedTable* table : expected.tables) expectedNames << QLatin1String(table->name);
    // Compares whole lists, so an extra table fails as well as a missing one.
    EXPECT_EQ(tableNames, expectedNames);

    for (const ExpectedTable* table : expected.tables) {
        expectTable(file, *table);
        // The report templates are the one table that ships filled (the
        // printing tests render each of them).
        if (table == &kPrintTemplates) continue;
        // The -1 keeps a failed query, whose value is null, from passing as a count of 0.
        EXPECT_EQ(scalar(file, QStringLiteral("SELECT count(*) FROM %1;").arg(QLatin1String(table->name))).toInt(-1), 0)
            << table->name << " ships with rows";
    }
}

// Searches the subfolders too and returns paths, so that a failed comparison with the empty list
// names the files left behind. A folder that does not exist gives an empty list.
QStringList leftoverTemporaries(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.part"), QStringLiteral("*.part-journal")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

// Lets a test compare a file's content before and after its work without keeping the whole file.
QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256);
}

TEST(ShippedDatabases, HaveTheirTablesVersionsAndNoRows)
{
    const QString share = testsupport::shareDir();
    // Without the folder each path below would start at the file system's root, so the test stops
    // here.
    ASSERT_FALSE(share.isEmpty()) << "MORVANTA_SHARE is not set";
    for (const ExpectedFile& expected : kFiles) expectFile(share, expected);
    EXPECT_EQ(leftoverTemporaries(share), QStringList());
}

// Counts columns from 1 as SQL does, while info counts from 0: columns two to seven are info[1] to
// info[6], and info[0] is ID. Priority and Reminder follow and are not part of this order.
TEST(ShippedDatabases, ExportColumnsTwoToSevenFollowTheCsvOrder)
{
    const QJsonArray info = query(testsupport::shareDir() + QStringLiteral("/Templates/export.tdb"),
                                  QStringLiteral("PRAGMA table_info(CalendarExp);"));
    // Seven entries are needed for the highest index, 6.
    ASSERT_GE(info.size(), 7);
    QStringList names;
    for (int i = 1; i <= 6; ++i) names << info[i].toObject()["name"].toString();
    EXPECT_EQ(names, (QStringList{"Title", "BeginDate", "EndDate", "Completion", "Repeat", "Description"}));
}

// Ties the column list in the code to the real file. Names, spelling and order all count, so a
// column added on one side alone fails here.
TEST(ShippedDatabases, CalendarColumnListMatchesTheFile)
{
    QStringList names;
    for (const QJsonValue& row : query(testsupport::shareDir() + QStringLiteral("/calendar.mrv"),
                                       QStringLiteral("PRAGMA table_info(Calendar);")))
        names << row.toObject()["name"].toString();
    EXPECT_EQ(CalendarSchema::CalendarColumns(), names);
}

TEST(ShippedDatabases, ExceptionRowsAreFoundThroughTheOwnerIndex)
{
    for (const char* path : {"calendar.mrv", "Templates/bases.tdb", "Templates/pm_bases.tdb"}) {
        SCOPED_TRACE(path);
        const QString file = testsupport::shareDir() + QLatin1Char('/') + QLatin1String(path);
        // Joins each index of the table with its columns. A single row therefore means one index
        // over one column; ID does not appear, because an INTEGER PRIMARY KEY needs no separate
        // index.
        const QJsonArray indexed = query(file, QStringLiteral(
            "SELECT ii.name FROM pragma_index_list('Calendar') AS il, pragma_index_info(il.name) AS ii;"));
        ASSERT_EQ(indexed.size(), 1);
        EXPECT_EQ(indexed[0].toObject()["name"].toString(), QStringLiteral("OwnerID"));
    }
}

// Rows appended with only a title, as a new master row is, into a copy: the
// shipped files themselves are never written.
TEST(ShippedDatabases, RowsWithOnlySomeColumnsGetLoadableDefaults)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    for (const char* path : {"calendar.mrv", "Templates/bases.tdb", "Templates/pm_bases.tdb"}) {
        SCOPED_TRACE(path);
        const QString shipped = testsupport::shareDir() + QLatin1Char('/') + QLatin1String(path);
        // Taken before the copy, and compared at the end of the pass to show that only the copy
        // was written.
        const QByteArray before = fileHash(shipped);
        // The three file names differ, so the copies share one folder; QFile::copy would refuse to
        // overwrite an existing one.
        const QString copy = temp.filePath(QFileInfo(shipped).fileName());
        ASSERT_TRUE(QFile::copy(shipped, copy));
        // A copy takes over the permissions of its source, which may be read-only, and the inserts
        // need write access.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        // Both statements run in one call of the tool. They return no rows, so the result is
        // ignored; an SQL error is still reported inside query.
        query(copy, QStringLiteral("INSERT INTO Calendar (Title) VALUES ('first'); "
                                   "INSERT INTO Calendar (Title) VALUES ('second');"), true);
        // typeof is asked for the nullable columns because a JSON null and an empty text would
        // both read as an empty string. The text "null" tells them apart.
        const QJsonArray rows = query(copy, QStringLiteral(
            "SELECT ID, OwnerID, typeof(Description) AS note, Repeat, All_Day, HasException, Per_Type, "
            "typeof(Per_Date) AS perDate, typeof(DismissDate) AS dismiss, Completion, B_Date, End_Date "
            "FROM Calendar ORDER BY ID;"));
        ASSERT_EQ(rows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject row = rows[i].toObject();
            // The shipped table is empty and its ids start at 1, so the two rows get 1 and 2.
            EXPECT_EQ(row["ID"].toInt(), i + 1);
            // The fallback -1 makes a missing or non-numeric value fail, where a plain toInt()
            // would return the expected 0. Completion is read in the same way.
            EXPECT_EQ(row["OwnerID"].toInt(-1), 0);
            EXPECT_EQ(row["note"].toString(), QStringLiteral("null"));
            EXPECT_EQ(row["Repeat"].toString(), QStringLiteral("0"));
            EXPECT_EQ(row["All_Day"].toString(), QStringLiteral("N"));
            EXPECT_EQ(row["HasException"].toString(), QStringLiteral("N"));
            EXPECT_EQ(row["Per_Type"].toString(), QStringLiteral("0"));
            EXPECT_EQ(row["perDate"].toString(), QStringLiteral("null"));
            EXPECT_EQ(row["dismiss"].toString(), QStringLiteral("null"));
            EXPECT_EQ(row["Completion"].toInt(-1), 0);
            // The default dates read back as the zero date, the program's "no date".
            for (const char* column : {"B_Date", "End_Date"}) {
                const auto date = TDateTime::FromDbText(row[QLatin1String(column)].toString());
                // Stops before date is dereferenced when the text cannot be parsed.
                ASSERT_TRUE(date.has_value()) << column;
                EXPECT_EQ(date->ms(), 0) << column;
            }
        }

        // An id once given is never given again, even after its row is gone.
        query(copy, QStringLiteral("DELETE FROM Calendar WHERE ID = 2; INSERT INTO Calendar (Title) VALUES ('third');"), true);
        // Rows 1 and 2 existed and 2 was deleted, so the new row must be 3. A plain INTEGER
        // PRIMARY KEY would take the highest remaining id plus one and give 2 again; AUTOINCREMENT
        // remembers the highest id ever used.
        EXPECT_EQ(scalar(copy, QStringLiteral("SELECT max(ID) FROM Calendar;")).toInt(), 3);

        EXPECT_EQ(fileHash(shipped), before) << "the shipped file was changed";
    }
}

// --- the generator program -------------------------------------------------

struct RunResult
{
    // Stays -1 for a run that did not end normally, so it cannot be taken for success.
    int exitCode = -1;
    QString err;
};

// Runs the generator to its end, without a time limit. A crash is reported here as a failure,
// because its -1 would otherwise satisfy the failure test, which asks only for a code other than
// 0.
RunResult runGenerator(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(MAKE_TEMPLATES_PROGRAM), arguments);
    const bool finished = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
    EXPECT_TRUE(finished) << p.errorString().toStdString();
    return {finished ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

// Starts from a folder that already holds a false database and a stale temporary file, and expects
// the same result as from an empty one.
TEST(MakeTemplates, ReplacesExistingFilesAndStaleTemporaries)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString out = temp.filePath(QStringLiteral("share"));
    // The content is no database, so the file passes only if it is replaced and not opened and
    // extended.
    ASSERT_TRUE(testsupport::writeFile(out + QStringLiteral("/calendar.mrv"), "not a database"));
    ASSERT_TRUE(testsupport::writeFile(out + QStringLiteral("/Templates/export.tdb.part"), "left by a crash"));

    const RunResult r = runGenerator({out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The full check, not mere existence: tables, versions, header bytes and row counts must match
    // those of the shipped files.
    for (const ExpectedFile& expected : kFiles) expectFile(out, expected);
    EXPECT_EQ(leftoverTemporaries(out), QStringList());
}

// One way for the generator to fail. The preparation is a function because the temporary folder
// does not exist until the loop reaches the case.
struct FailureCase
{
    const char* what;
    // Prepares the temporary folder and returns the generator's arguments.
    std::function<QStringList(const QString& temp)> prepare;
    const char* message; // part of what the generator must say
    bool needsNonRoot;   // permission bits do not stop root
};

// Expects three things of each failure: an exit code other than 0, a message that names the cause
// or the file, and no temporary file left behind.
TEST(MakeTemplates, ReportsWhatCannotBeWritten)
{
    const std::vector<FailureCase> cases = {
        {"no output folder given", [](const QString&) { return QStringList(); }, "usage", false},
        {"output folder below a regular file",
         [](const QString& temp) {
             // A regular file cannot hold a folder, so creating blocker/share must fail.
             testsupport::writeFile(temp + "/blocker", "x");
             return QStringList{temp + "/blocker/share"};
         },
         "cannot create the folder", false},
        {"a folder stands where a file goes",
         [](const QString& temp) {
             // Writing a file below export.tdb turns that name into a folder, and a non-empty one,
             // so no file can take its place.
             testsupport::writeFile(temp + "/share/Templates/export.tdb/keep", "x");
             return QStringList{temp + "/share"};
         },
         "export.tdb", false},
        {"read-only output folder",
         [](const QString& temp) {
             // Templates is made while share can still be written, and keeps its own write
             // permission. Only files placed directly in share are blocked, which is why the
             // message must name calendar.mrv.
             QDir(temp).mkpath("share/Templates");
             QFile(temp + "/share").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
             return QStringList{temp + "/share"};
         },
         "calendar.mrv", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Skips the case for root, who could write to the folder anyway, so the run would succeed
        // and the test would fail.
        if (c.needsNonRoot && geteuid() == 0) continue;
        // A new folder for each case, so that one case's obstacles do not disturb the next.
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        const RunResult r = runGenerator(c.prepare(temp.path()));
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_EQ(leftoverTemporaries(temp.path()), QStringList());
        // Gives back the write permission, without which QTemporaryDir could not delete what lies
        // in the read-only folder. Where a case made no share folder the call fails, and its
        // result is ignored.
        QFile(temp.filePath("share")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace
