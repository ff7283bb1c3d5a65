/*
 * Sets up a throwaway program folder for the export tests, points the program's global state at
 * members of the fixture, and takes all of that back when the test ends. Rows written by Insert go
 * to the database only; they reach the storage when Load runs, which AddGoldenRows does itself as
 * its last step. ExportText then runs one export between opening and closing the export template.
 * The free helpers turn stored notes into lines and run outside programs on the results.
 */
#include "ExportTestSupport.h"

#include "store/Databases.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "transfer/ExportNoteText.h"
#include "platform/notes/NoteStream.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextDocument>

namespace exporttest {

// A null note gives no lines at all, while a note that reads as empty text gives one empty line,
// because splitting an empty string yields one empty part. Tests can so tell a missing note from
// an empty one.
QStringList NoteLines(const QByteArray& note)
{
    if (note.isNull()) return {};
    QTextDocument doc;
    QString error;
    EXPECT_TRUE(ReadNoteStream(note, doc, &error)) << error.toStdString();
    // Both U+2029 paragraph separators and newlines end a line: the first split and join turn the
    // former into the latter.
    return doc.toPlainText().split(QChar(0x2029)).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
}

QString DataFile(const QString& name) { return QStringLiteral(MORVANTA_TRANSFER_DATA "/") + name; }

// An exit code of -1 stands for a program that did not start, ran past 60 seconds or crashed.
// After a timeout the output collected so far is dropped, so out and err stay empty.
RunResult RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForStarted(10000)) return result;
    if (!input.isEmpty()) process.write(input);
    // Closing the channel gives the program end of file on its standard input; one that reads to
    // the end would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

ExportTest::ExportTest()
{
    for (const char* file : {"calendar.mrv", "Templates/PrintTemplates.prt", "Templates/export.tdb",
                             "Templates/bases.tdb", "Templates/pm_bases.tdb"}) {
        const QString name = QString::fromLatin1(file);
        QDir().mkpath(QFileInfo(home.path(name)).path());
        if (!QFile::copy(testsupport::shareDir() + QLatin1Char('/') + name, home.path(name)))
            ADD_FAILURE() << "cannot copy " << file;
        // QFile::copy carries the source's permissions over, so copies of read-only data could not
        // be opened for writing without this.
        QFile(home.path(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QDir().mkpath(home.path("TmpFiles"));
    QDir().mkpath(home.path("Export"));

    // Dates and the recurrence weeks as an American Windows user has them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Notes in these tests are plain UTF-8 text.
    SetNoteTextConverter([](const QByteArray& note) { return QString::fromUtf8(note); });

    SetEntryStorage(&storage);
    // Clears whatever an earlier test left in the views before this fixture's navigator goes in.
    EntryViews() = {};
    EntryViews().Navigator = &navigator;
    CreateDatabasesDM();
    DatabasesDM->OpenDatabase(calendarPath());
    CreateDatabasesEx();
}

// The storage, the navigator and the home folder are destroyed only after this body, so the
// modules and the globals let go of them here, while they still exist.
ExportTest::~ExportTest()
{
    FreeDatabasesEx();
    FreeDatabasesDM();
    EntryViews() = {};
    SetEntryStorage(nullptr);
    SetNoteTextConverter({});
    // savedLocale is default-constructed before the constructor's body runs, so it holds the
    // default locale from before the American one was set.
    QLocale::setDefault(savedLocale);
}

Database& ExportTest::db() { return DatabasesDM->ADOConnection1(); }

qint64 ExportTest::Insert(const Row& row) { return entrytest::InsertRow(db(), row); }

void ExportTest::Load()
{
    const auto result = LoadEntriesIntoStorage(db(), storage);
    (void)result;
}

namespace {

// The columns in `more` are appended behind the three that every event here has.
Row entry(const QString& title, const QString& begin, const QString& end, Row more = {})
{
    Row row{{"Title", title}, {"B_Date", begin}, {"End_Date", end}};
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

} // namespace

// Within 1..21 May the weekly series leaves only 1 May: the 8th is deleted, the 15th is moved, and
// the 22nd and 29th fall after the range. With the moved event and six single ones that makes
// eight.
void ExportTest::AddGoldenRows()
{
    Insert(entry(QStringLiteral("Team \"sync\", room 4"), Db(2024, 5, 2, 9), Db(2024, 5, 2, 10, 30, 15),
                 {{"Description", QByteArray("Agenda\r\nFirst item\nSecond \"quoted\"")}}));
    Insert(entry(QStringLiteral("Holiday"), Db(2024, 5, 3), Db(2024, 5, 4),
                 {{"All_Day", QStringLiteral("Y")}, {"Completion", qint64(100)}}));
    Insert(entry(QString(""), Db(2024, 5, 6, 13, 5), Db(2024, 5, 6, 14)));
    // Wednesdays 10:00-11:00 from 1 May, five times; 8 May deleted, 15 May
    // moved to 16 May.
    const qint64 pattern = Insert(entry(QStringLiteral("Weekly"), Db(2024, 5, 1, 10), Db(2024, 5, 1, 11),
                                        {{"Repeat", QStringLiteral("2")},
                                         {"Per_Type", QStringLiteral("1")},
                                         {"Repeat_Count", qint64(5)},
                                         {"Count_Val", qint64(1)},
                                         {"Week_Days", QStringLiteral("0001000")},
                                         {"HasException", QStringLiteral("Y")}}));
    // RecurrenceIndex counts from zero: 1 May is 0, so index 1 here is 8 May, and index 2 in the
    // next row is 15 May, which now stands on 16 May. OwnerID ties both to the id that Insert
    // returned for the pattern.
    Insert(entry(QStringLiteral("Weekly"), Db(2024, 5, 8, 10), Db(2024, 5, 8, 11),
                 {{"OwnerID", pattern}, {"Type", QStringLiteral("3")}, {"RecurrenceIndex", qint64(1)},
                  {"Repeat", QStringLiteral("2")}}));
    Insert(entry(QStringLiteral("Moved"), Db(2024, 5, 16, 14), Db(2024, 5, 16, 15),
                 {{"OwnerID", pattern}, {"Type", QStringLiteral("4")}, {"RecurrenceIndex", qint64(2)},
                  {"Repeat", QStringLiteral("2")}, {"Completion", qint64(100)}, {"Description", QByteArray("n")}}));
    // Ends at the midnight that starts the range: not exported.
    Insert(entry(QStringLiteral("Yesterday"), Db(2024, 4, 30), Db(2024, 5, 1), {{"All_Day", QStringLiteral("Y")}}));
    // Starts in the last minute of the range and ends on the day after it; the title holds
    // characters that XML must escape.
    Insert(entry(QStringLiteral("Late & <night>"), Db(2024, 5, 21, 23, 59), Db(2024, 5, 22, 0, 30)));
    // The accented e exists in windows-1252, the default code page of ExportText, but the cup sign
    // and the Cyrillic word do not.
    Insert(entry(QStringLiteral("Caf\u00e9 \u2615 \u0412\u0441\u0442\u0440\u0435\u0447\u0430"), Db(2024, 5, 7, 8),
                 Db(2024, 5, 7, 9)));
    Insert(entry(QStringLiteral("Two\nlines"), Db(2024, 5, 8, 12), Db(2024, 5, 8, 12, 30)));
    Load();
}

void ExportTest::ExportText(TExportFormat format, const QString& target, TDateTime first, TDateTime last,
                            const QByteArray& codePage)
{
    // A failed assertion leaves only this method, not the test that called it, so the test goes on
    // without an exported file.
    ASSERT_TRUE(DatabasesEx->OpenExportTemplate());
    TTextExportRequest request;
    request.Format = format;
    request.Target = target;
    request.StartDay = first;
    request.EndDay = last;
    request.CodePage = codePage;
    ExportToTextOrXml(request);
    DatabasesEx->CloseExportTemplate();
}

QStringList ExportTest::Messages() const
{
    QStringList texts;
    for (const auto& box : boxes.Shown()) texts << box.text;
    return texts;
}

} // namespace exporttest
