// The CSV and ADO XML export: byte for byte against files written by hand,
// read back by independent readers (Python's csv and xml.etree, xmllint),
// the storage's filter, quoting, code pages, and failed writes.
#include "CsvTestSupport.h"
#include "ExportTestSupport.h"

#include "store/ExportImportDatabases.h"
#include "support/FailureInjection.h"
#include "platform/notes/NoteStream.h"
#include "transfer/ExportNoteText.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportText.h"
#include "transfer/ImportText.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace exporttest;

namespace {

// Most tests export this window, both days included, and put their own entries between 2 and 9 May
// so that the range does not cut them off. An entry added outside it would be missing from the
// file rather than cause an error.
const TDateTime MayFirst = At(2024, 5, 1);
const TDateTime MayLast = At(2024, 5, 21);

// Rows left in the export template's table.
qint64 exportTableRows(const QString& templatePath)
{
    // Opens a connection of its own, so the count shows what the template file holds on disk. The
    // -1 for a query without a row cannot be mistaken for the 0 of an empty table.
    Database db = Database::Open(templatePath);
    Query q = db.Prepare(QStringLiteral("SELECT count(*) FROM CalendarExp"));
    return q.Next() ? q.Int64At(0) : -1;
}

// Python's csv module reads the file in the code page; the records as JSON.
QJsonArray readCsvWithPython(const QString& path, const QString& encoding)
{
    // With newline='' Python passes line breaks through unchanged, so the csv module itself sees
    // the breaks inside quoted fields. Without it they would be translated before parsing and the
    // tests could not tell CRLF from a bare line feed.
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
        "    print(json.dumps(list(csv.reader(f))))\n");
    const RunResult run = RunProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, encoding});
    // ASSERT_EQ needs a function returning void, so a failed run is reported here and the function
    // goes on. Output that is not JSON then gives an empty array, which callers notice by the
    // record count or the values they compare.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).array();
}

// Builds the expected record in the type that Python's output is parsed into, so a whole record is
// compared at once, including its number of fields.
QJsonArray strings(std::initializer_list<QString> values)
{
    QJsonArray array;
    for (const QString& v : values) array.append(v);
    return array;
}

} // namespace

// --- Golden files ---------------------------------------------------------------

TEST_F(ExportTest, CsvMatchesTheHandWrittenFileByteForByte)
{
    AddGoldenRows();
    const QString target = home.path("Export/Calendar.csv");
    RecordingProgress progress;
    // The request is filled in by hand because this test needs a progress receiver and an end day
    // with a time in it. The template is opened before the export and closed after it, the order
    // the other handwritten requests keep too.
    ASSERT_TRUE(DatabasesEx->OpenExportTemplate());
    TTextExportRequest request;
    request.Format = TExportFormat::Csv;
    request.Target = target;
    request.StartDay = MayFirst;
    request.EndDay = MayLast.AddMs(13 * TDateTime::MsPerHour); // only the date part counts
    request.CodePage = "windows-1252";
    request.Progress = &progress;
    ExportToTextOrXml(request);
    DatabasesEx->CloseExportTemplate();

    const QByteArray golden = testsupport::readFile(DataFile("golden.csv"));
    // An empty golden file would equal an export that wrote nothing, so the comparison has to wait
    // for this check.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(testsupport::readFile(target), golden);
    // Eight events, counted once while collecting and once while writing.
    EXPECT_EQ(progress.max, 16);
    // The position has to end exactly at the maximum: 8 steps for collecting and 8 for writing
    // make 16. A step left out of either pass would leave the bar short.
    EXPECT_EQ(progress.position, 16);
    EXPECT_EQ(exportTableRows(home.path("Templates/export.tdb")), 0);
}

// Uses the same rows and the same days as the CSV test, so the two golden files describe one set
// of eight events. A change to the golden rows means changing both files by hand.
TEST_F(ExportTest, XmlMatchesTheHandWrittenFileByteForByte)
{
    AddGoldenRows();
    const QString target = home.path("Export/Calendar.xml");
    ExportText(TExportFormat::Xml, target, MayFirst, MayLast);
    const QByteArray golden = testsupport::readFile(DataFile("golden.xml"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(testsupport::readFile(target), golden);
    EXPECT_EQ(exportTableRows(home.path("Templates/export.tdb")), 0);
}

// --- Independent readers ---------------------------------------------------------

TEST_F(ExportTest, PythonCsvReadsBackEveryFieldInTheCodePage)
{
    // Title and expected text are kept apart so that a case can also describe a title the code
    // page alters. The present cases fit windows-1251 and come back as they went in.
    struct Case
    {
        QString title;
        QString expected; // as the code page holds it
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Plain"), QStringLiteral("Plain")},
        {QStringLiteral("She said \"hi\""), QStringLiteral("She said \"hi\"")},
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("a,b,,c"), QStringLiteral("a,b,,c")},
        {QStringLiteral("line one\nline two"), QStringLiteral("line one\nline two")},
        {QStringLiteral("\u0412\u0441\u0442\u0440\u0435\u0447\u0430 \u2116 5"),
         QStringLiteral("\u0412\u0441\u0442\u0440\u0435\u0447\u0430 \u2116 5")},
    };
    // The case number becomes the minute of the start, so case 3 starts at 8:03. That ties each
    // record to its case by more than its title, and a date that slipped to a neighbouring row
    // would show.
    for (size_t i = 0; i < cases.size(); ++i)
        Insert({{"Title", cases[i].title},
                {"B_Date", Db(2024, 5, 2, 8, int(i))},
                {"End_Date", Db(2024, 5, 2, 9)},
                {"Description", QByteArray("first \"note\" line\r\n\u0432\u0442\u043e\u0440\u0430\u044f, line")}});
    Load();

    const QString target = home.path("Export/ru.csv");
    ExportText(TExportFormat::Csv, target, MayFirst, MayLast, "windows-1251");
    // Looks at the raw bytes, because in cp1251 a byte-order mark would simply decode to stray
    // characters in front of the first caption.
    const QByteArray bytes = testsupport::readFile(target);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";

    const QJsonArray records = readCsvWithPython(target, QStringLiteral("cp1251"));
    // One caption record and one record per case. The title and the notes with line breaks in them
    // must not add records, which is what unquoted breaks would do.
    ASSERT_EQ(records.size(), qsizetype(cases.size() + 1));
    // The CSV has six columns. ID, Priority and Reminder, which the XML schema declares, do not
    // appear in it.
    EXPECT_EQ(records[0].toArray(), strings({"Title", "BeginDate", "EndDate", "Completion", "Repeat", "Description"}));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].title.toStdString());
        // The minute is padded to two digits, so case 3 expects "5/2/2024 8:03:00 AM". Completion
        // was not set on the entry and reads as 0. The note went in with CRLF between its lines
        // and is expected with a bare line feed, since Python was told to leave breaks alone.
        EXPECT_EQ(records[qsizetype(i + 1)].toArray(),
                  strings({cases[i].expected, QStringLiteral("5/2/2024 8:%1:00 AM").arg(i, 2, 10, QLatin1Char('0')),
                           QStringLiteral("5/2/2024 9:00:00 AM"), "0", "One time",
                           QStringLiteral("first \"note\" line\n\u0432\u0442\u043e\u0440\u0430\u044f, line")}));
    }
}

TEST_F(ExportTest, XmlReadersSeeTheRowsetNamespacesAndOmittedNulls)
{
    AddGoldenRows();
    const QString target = home.path("Export/Calendar.xml");
    ExportText(TExportFormat::Xml, target, MayFirst, MayLast);

    // Without a schema xmllint checks that the file is well formed. What the elements mean is left
    // to the Python script below, so a syntax error and a wrong namespace fail in different
    // places.
    const RunResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), target});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();

    // ElementTree replaces a prefix by its namespace in braces, so the script finds elements by
    // URI and not by the letters s, dt, rs or z. With a wrong URI for the schema or the data, find
    // returns None, the next call on it fails and Python exits with an error. A wrong URI for the
    // rows gives an empty list, which the row count below catches.
    const QString script = QStringLiteral(
        "import json, sys, xml.etree.ElementTree as ET\n"
        "S='{uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882}'\n"
        "DT='{uuid:C2F41010-65B3-11d1-A29F-00AA00C14882}'\n"
        "RS='{urn:schemas-microsoft-com:rowset}'\n"
        "Z='{#RowsetSchema}'\n"
        "root=ET.parse(sys.argv[1]).getroot()\n"
        "schema=root.find(S+'Schema')\n"
        "etype=schema.find(S+'ElementType')\n"
        "cols=[(a.get('name'), a.find(S+'datatype').get(DT+'type')) for a in etype.findall(S+'AttributeType')]\n"
        "rows=[dict(r.attrib) for r in root.find(RS+'data').findall(Z+'row')]\n"
        "print(json.dumps({'root':root.tag,'schema':schema.get('id'),'row':etype.get('name'),"
        "'extends':etype.find(S+'extends').get('type'),'cols':cols,'rows':rows}))\n");
    const RunResult run = RunProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script, target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();

    // ElementTree would put a namespace in braces before the name, so the plain "xml" also shows
    // that the root element belongs to no namespace.
    EXPECT_EQ(doc["root"].toString(), "xml");
    EXPECT_EQ(doc["schema"].toString(), "RowsetSchema");
    EXPECT_EQ(doc["row"].toString(), "row");
    EXPECT_EQ(doc["extends"].toString(), "rs:rowbase");
    QStringList columns;
    for (const auto& c : doc["cols"].toArray()) columns << c.toArray()[0].toString() + ":" + c.toArray()[1].toString();
    // Compares names, types and order together. All nine columns are declared, even those that no
    // golden row fills.
    EXPECT_EQ(columns, QStringList({"ID:int", "Title:string", "BeginDate:dateTime", "EndDate:dateTime",
                                    "Completion:int", "Repeat:string", "Description:string", "Priority:int",
                                    "Reminder:dateTime"}));

    const QJsonArray rows = doc["rows"].toArray();
    // Stops here on a wrong count, because the checks below pick rows by position.
    ASSERT_EQ(rows.size(), 8);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first["Title"].toString(), "Team \"sync\", room 4");
    // An XML parser turns raw line breaks in an attribute value into spaces. These can arrive only
    // if the file holds them as character references. The note also ends with a CRLF of its own,
    // which the CSV field does not have.
    EXPECT_EQ(first["Description"].toString(), "Agenda\r\nFirst item\r\nSecond \"quoted\"\r\n");
    // The XML date is in ISO form with a T and a 24-hour clock, unlike the CSV's, which follows
    // the locale.
    EXPECT_EQ(first["BeginDate"].toString(), "2024-05-02T09:00:00");
    // NULL columns are left out: no note, and never Priority or Reminder.
    const QJsonObject holiday = rows[1].toObject();
    // Asks whether the attribute exists instead of comparing its text, because an absent value and
    // an empty one both turn into an empty string.
    EXPECT_FALSE(holiday.contains("Description"));
    EXPECT_FALSE(holiday.contains("Priority"));
    EXPECT_FALSE(holiday.contains("Reminder"));
    EXPECT_EQ(rows[2].toObject()["Title"].toString(), ""); // an empty title is not NULL
    EXPECT_EQ(rows[5].toObject()["Title"].toString(), "Late & <night>");
    EXPECT_EQ(rows[6].toObject()["Title"].toString(), QStringLiteral("Caf\u00e9 \u2615 \u0412\u0441\u0442\u0440\u0435\u0447\u0430"));
    // The break in a title depends on a character reference just as the note's does; written raw
    // it would come back as a space.
    EXPECT_EQ(rows[7].toObject()["Title"].toString(), "Two\nlines");
}

// --- What is exported --------------------------------------------------------------

TEST_F(ExportTest, AnEmptyRangeWritesTheHeaderOrTheSchemaOnly)
{
    // The golden rows are still loaded, so it is the 2030 range that leaves the file empty and not
    // an empty table.
    AddGoldenRows();
    const QString csv = home.path("Export/empty.csv");
    const QString xml = home.path("Export/empty.xml");
    ExportText(TExportFormat::Csv, csv, At(2030, 1, 1), At(2030, 1, 31));
    ExportText(TExportFormat::Xml, xml, At(2030, 1, 1), At(2030, 1, 31));
    EXPECT_EQ(testsupport::readFile(csv), "\"Title\",\"BeginDate\",\"EndDate\",\"Completion\",\"Repeat\",\"Description\"\r\n");
    const QByteArray golden = testsupport::readFile(DataFile("golden.xml"));
    // Takes the golden file up to its first data tag and closes it with an empty data element. The
    // schema therefore has to be the same whether there are rows or not, and no line break follows
    // the closing xml tag.
    const QByteArray schemaOnly = golden.left(golden.indexOf("<rs:data>")) + "<rs:data>\r\n</rs:data>\r\n</xml>";
    EXPECT_EQ(testsupport::readFile(xml), schemaOnly);
}

// A stored single entry goes through the storage's filter, while the occurrences of a recurring
// one are written whatever the filter says. Both kinds are given Completion 100 here so that the
// difference can come only from the recurrence.
TEST_F(ExportTest, TheFilterHidesCompletedEntriesButNeverComputedOccurrences)
{
    Insert({{"Title", QStringLiteral("Done")}, {"B_Date", Db(2024, 5, 2, 9)}, {"End_Date", Db(2024, 5, 2, 10)},
            {"Completion", qint64(100)}});
    Insert({{"Title", QStringLiteral("Open")}, {"B_Date", Db(2024, 5, 2, 11)}, {"End_Date", Db(2024, 5, 2, 12)}});
    // Daily, three times, itself completed.
    Insert({{"Title", QStringLiteral("Daily done")}, {"B_Date", Db(2024, 5, 3, 7)}, {"End_Date", Db(2024, 5, 3, 8)},
            {"Completion", qint64(100)}, {"Repeat", QStringLiteral("11")}, {"Per_Type", QStringLiteral("1")},
            {"Repeat_Count", qint64(3)}, {"Count_Val", qint64(1)}});
    Load();
    // The main window's filter while completed entries are hidden.
    storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });

    const QString target = home.path("Export/filtered.csv");
    ExportText(TExportFormat::Csv, target, MayFirst, MayLast);
    const QJsonArray records = readCsvWithPython(target, QStringLiteral("cp1252"));
    QStringList titles;
    // Skips the caption record and joins field 0, the title, with field 4, the repeat name, so one
    // string shows which entry a row came from and how it was classed.
    for (qsizetype i = 1; i < records.size(); ++i)
        titles << records[i].toArray()[0].toString() + "/" + records[i].toArray()[4].toString();
    // "Done" is missing because the filter rejects it. "Daily done" has the same completion and
    // still appears three times, matching its Repeat_Count of 3.
    EXPECT_EQ(titles, QStringList({"Open/One time", "Daily done/Daily", "Daily done/Daily", "Daily done/Daily"}));
}

TEST_F(ExportTest, RecurrenceNamesFollowTheFirstCharacterAndAreQuotedLikeAnyText)
{
    // The first character decides: 1 is daily, 2 weekly, 3 monthly and 4 annually, and the second
    // digit changes nothing. An empty code and the unknown 9 both fall back to "One time", so an
    // odd value in the table still exports.
    const std::vector<std::pair<QString, QString>> codes = {
        {"0", "One time"}, {"", "One time"}, {"11", "Daily"},  {"12", "Daily"},    {"2", "Weekly"},
        {"31", "Monthly"}, {"32", "Monthly"}, {"41", "Annually"}, {"42", "Annually"}, {"9", "One time"}};
    for (const auto& [code, name] : codes) EXPECT_EQ(RecurrenceName(code, {}), name) << code.toStdString();

    // A translation with a quote in it still reads back as one field.
    TExportRow row;
    // The row is built directly, since the name under test stands for a translation. Description
    // stays unset on purpose, so that the last field of the line is null.
    row.Title = QStringLiteral("x");
    row.BeginDate = At(2024, 5, 2);
    row.EndDate = At(2024, 5, 3);
    row.Completion = 0;
    row.Repeat = QStringLiteral("\"Weekly\" (translated)");
    // Hands over all nine column names, as a full export has them; BuildCsvText itself leaves out
    // the three the CSV does not carry.
    const QString csv = BuildCsvText({"ID", "Title", "BeginDate", "EndDate", "Completion", "Repeat", "Description",
                                      "Priority", "Reminder"},
                                     {row});
    // Each inner quote is doubled and the field is wrapped in a further pair, which is why three
    // quotes stand before Weekly. The null description after it adds nothing behind the comma, not
    // even a pair of quotes.
    EXPECT_TRUE(csv.endsWith(QStringLiteral(",\"\"\"Weekly\"\" (translated)\",\r\n"))) << csv.toStdString();
}

TEST_F(ExportTest, DatesFollowTheLocaleWithFourDigitYearsAndNoTimeAtMidnight)
{
    struct Case
    {
        QLocale locale;
        TDateTime value;
        QString expected;
    };
    // The time disappears only at exact midnight: 00:00:01 is still written out in full. Years
    // keep four digits, for 1999 as for 2024, so that a reader need not guess the century.
    const std::vector<Case> cases = {
        {QLocale(QLocale::English, QLocale::UnitedStates), At(2024, 5, 2, 14, 5, 9), "5/2/2024 2:05:09 PM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), At(2024, 5, 2), "5/2/2024"},
        {QLocale(QLocale::German, QLocale::Germany), At(2024, 5, 2, 14, 5, 9), "02.05.2024 14:05:09"},
        {QLocale(QLocale::German, QLocale::Germany), At(2024, 12, 31), "31.12.2024"},
        {QLocale(QLocale::Russian, QLocale::Russia), At(1999, 1, 7, 0, 0, 1), "07.01.1999 00:00:01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportDateTimeText(c.value, c.locale), c.expected) << c.locale.name().toStdString();
}

TEST_F(ExportTest, CodePagesReplaceWhatTheyCannotHoldAndSaySo)
{
    struct Case
    {
        QString text;
        QByteArray page, bytes;
        bool lost;
    };
    // The second case shows replacement character by character: the Cyrillic letter has no place
    // in windows-1252 and becomes a question mark, while the accented e and the euro sign next to
    // it are kept. The emoji is two UTF-16 units but one character, so it gives one question mark
    // and not two.
    const Case cases[] = {
        {QStringLiteral("\u0416\u0451 \u20ac"), "windows-1251", "\xC6\xB8 \x88", false},
        {QStringLiteral("\u0416 \u00e9\u20ac"), "windows-1252", "? \xE9\x80", true},
        {QStringLiteral("a\U0001F600b"), "windows-1252", "a?b", true},
        {QStringLiteral("a?b"), "windows-1252", "a?b", false}, // a question mark of its own loses nothing
        {QString(), "windows-1252", "", false},
        // A double-byte page goes through iconv character by character.
        {QStringLiteral("\u65e5\u672ca"), "Shift_JIS", "\x93\xfa\x96{a", false},
        {QStringLiteral("\u65e5\u672ca\u20ac"), "Shift_JIS", "\x93\xfa\x96{a?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + c.page.toStdString());
        // Starts as the opposite of the expected answer, so the function has to set the flag in
        // both directions. If it wrote the flag only on loss, the lossless cases and the empty
        // text would fail here.
        bool lost = !c.lost;
        EXPECT_EQ(EncodeToCodePage(c.text, c.page, &lost), c.bytes);
        EXPECT_EQ(lost, c.lost);
    }
    // An unknown page name is an error and not a reason to fall back on another encoding, which
    // would change the text without notice.
    EXPECT_THROW(EncodeToCodePage(QStringLiteral("x"), "no-such-page"), std::runtime_error);
    EXPECT_EQ(AnsiCodePage(QLocale(QLocale::Russian, QLocale::Russia)), QByteArray("windows-1251"));
    EXPECT_EQ(AnsiCodePage(QLocale(QLocale::English, QLocale::UnitedStates)), QByteArray("windows-1252"));
}

// BuildCsvFile encodes while it writes, whereas BuildCsvText followed by EncodeToCodePage does the
// same in two steps. This test holds the two to the same bytes, so a change to quoting, dates or
// null fields has to be made in both.
TEST_F(ExportTest, CsvBytesAreTheCsvTextInTheCodePage)
{
    // Every kind of field the text can hold, written straight into bytes or
    // through the text: the same file either way.
    const QStringList columns{"ID", "Title", "BeginDate", "EndDate", "Completion", "Repeat", "Description",
                              "Priority", "Reminder"};
    std::vector<TExportRow> rows;
    const QString titles[] = {
        QStringLiteral("Plain"),
        QStringLiteral("\"quoted\", \"\" twice"),
        QStringLiteral("\u0412\u0441\u0442\u0440\u0435\u0447\u0430 \u20ac \u00e9\u00fc \u2116"),
        QStringLiteral("emoji \U0001F600 and a lone ") + QChar(0xD800) + QStringLiteral(" half, ") + QChar(0xDC00),
        QString(QChar(0xD83D)), // a high half right before the closing quote
        QStringLiteral("nul ") + QChar(0) + QStringLiteral(" tab\t \u65e5\u672c"),
        QString(),
    };
    // Varies the other columns with the row number so that a null turns up in different places.
    // EndDate falls on midnight in each row and tests the form without a time. BeginDate has a
    // time throughout, and in odd rows it lies just after midnight: row 1 starts at 00:05:01.
    for (int i = 0; i < int(std::size(titles)); ++i) {
        TExportRow row;
        row.ID = i + 1;
        row.Title = titles[i];
        row.BeginDate = At(2024, 1 + i, 2 + i, i % 2 ? 0 : 7 + i, 5 * i, i);
        row.EndDate = At(2024, 1 + i, 3 + i);
        // Leaves Completion null in row 3 alone; the next line does the same for Repeat in row 4.
        // A null between two filled fields must still leave its separator behind.
        if (i != 3) row.Completion = i % 2 ? 100 : 0;
        if (i != 4) row.Repeat = i == 5 ? QStringLiteral("\"Weekly\" \u0435\u0436\u0435\u043d\u0435\u0434.") : QStringLiteral("One time");
        if (i % 3 == 0)
            row.Description = QStringLiteral("line \"1\"\r\n\r\n\u0441\u0442\u0440\u043e\u043a\u0430 3 \U0001F600\r\n");
        rows.push_back(row);
    }
    rows.insert(rows.end(), 100, TExportRow{}); // every column null, many lines running
    // Repeats the Cyrillic row behind the hundred null lines, to show that ordinary fields are
    // still written correctly after a long run of empty ones.
    rows.push_back(rows[2]);

    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Russian, QLocale::Russia)};
    // Four single-byte pages and one double-byte page, combined with each of the three locales.
    // The page need not belong to the locale, so dates and encoding are tested independently.
    const QByteArray pages[] = {"windows-1252", "windows-1251", "windows-1250", "windows-1253", "Shift_JIS"};
    for (const QLocale& locale : locales)
        for (const QByteArray& page : pages) {
            SCOPED_TRACE(locale.name().toStdString() + " " + page.toStdString());
            const QByteArray bytes = BuildCsvFile(columns, rows, page, locale);
            // No page here holds all of the titles, so replacement is part of the comparison. Lone
            // surrogate halves and the NUL character must also come out alike on both ways.
            EXPECT_EQ(bytes, EncodeToCodePage(BuildCsvText(columns, rows, locale), page));
            EXPECT_TRUE(bytes.startsWith("\"Title\",\"BeginDate\",\"EndDate\",\"Completion\",\"Repeat\",\"Description\"\r\n"));
        }
    // The direct way must refuse an unknown page with the same exception type as EncodeToCodePage
    // does.
    EXPECT_THROW(BuildCsvFile(columns, rows, "no-such-page"), std::runtime_error);
}

// Every character of a title or a note arrives: in the locale's code page
// when that holds all of them, else the whole file in UTF-8 with a byte-order
// mark. The bytes are checked against Python's own codecs, and the file is
// read back through the import.
TEST_F(ExportTest, CsvKeepsEveryCharacterInTheCodePageOrInUtf8)
{
    struct Locale
    {
        QLocale locale;
        const char* python; // Python's name of the locale's code page
    };
    const Locale locales[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "cp1252"},
        {QLocale(QLocale::Russian, QLocale::Russia), "cp1251"},
        {QLocale(QLocale::Greek, QLocale::Greece), "cp1253"},
        {QLocale(QLocale::Polish, QLocale::Poland), "cp1250"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "shift_jis"},
    };
    struct Text
    {
        QString text;
        QStringList inCodePage; // the locales (by name) whose page holds it
    };
    // One character outside the page moves the whole file to UTF-8. Shift_JIS has Cyrillic
    // letters, for example, but not the numero sign, so the third text stays in a code page for
    // ru_RU alone. The emoji fits none of the five pages and its list is empty.
    const Text texts[] = {
        {QStringLiteral("Meeting \"4\", room"), {"en_US", "ru_RU", "el_GR", "pl_PL", "ja_JP"}},
        {QStringLiteral("Caf\u00e9 M\u00fcller \u20ac"), {"en_US", "pl_PL"}},
        {QStringLiteral("\u0412\u0441\u0442\u0440\u0435\u0447\u0430 \u2116 5"), {"ru_RU"}},
        {QStringLiteral("\u0396\u03b5\u03cd\u03c2"), {"el_GR"}},
        {QStringLiteral("\u4f1a\u8b70\u5ba4"), {"ja_JP"}},
        {QStringLiteral("Party \U0001F389"), {}},
    };
    const TDateTime begin = At(2024, 5, 2, 8, 30), end = At(2024, 5, 2, 9, 45);
    struct Written
    {
        QString path, encoding, text; // the file, and what it must hold in that encoding
    };
    // The loop collects what each file must contain, and Python is started once at the end for all
    // 30 files, from 5 locales and 6 texts.
    std::vector<Written> written;
    for (const Locale& l : locales)
        for (const Text& t : texts) {
            const QString name = l.locale.name();
            SCOPED_TRACE(name.toStdString() + ": " + t.text.toStdString());
            // The table is emptied for each round so that the file has one data row. Load further
            // down then brings the storage in line with the table, which was changed behind its
            // back.
            db().Exec(QStringLiteral("DELETE FROM Calendar"));
            // The text stands in both lines of the note, and the second line adds quotes, so the
            // note is tested for the encoding, the line break and the doubling of quotes together.
            const QString noteLines[] = {QStringLiteral("first ") + t.text, t.text + QStringLiteral(" \"second\"")};
            Insert({{"Title", t.text},
                    {"B_Date", Db(2024, 5, 2, 8, 30)},
                    {"End_Date", Db(2024, 5, 2, 9, 45)},
                    {"Description", (noteLines[0] + "\r\n" + noteLines[1]).toUtf8()}});
            Load();

            // The number of files written so far grows by one per round, which keeps the six files
            // of a locale apart. They must all survive until the byte comparison after the loop.
            const QString target = home.path("Export/" + name + "-" + QString::number(written.size()) + ".csv");
            ASSERT_TRUE(DatabasesEx->OpenExportTemplate());
            TTextExportRequest request;
            request.Target = target;
            // Start and end are the same moment at 8:30. As only the date counts, this is a range
            // of one whole day and contains the entry.
            request.StartDay = begin;
            request.EndDay = begin;
            request.Locale = l.locale; // and with it the locale's code page
            ExportToTextOrXml(request);
            DatabasesEx->CloseExportTemplate();

            // The expected file text is put together here and not by BuildCsvText, so a quoting
            // mistake there cannot hide itself. Lines within the note are parted by a bare line
            // feed, while records end with CRLF.
            QString quotedNote = noteLines[0] + "\n" + noteLines[1];
            quotedNote.replace("\"", "\"\"");
            const QString text =
                "\"Title\",\"BeginDate\",\"EndDate\",\"Completion\",\"Repeat\",\"Description\"\r\n\"" +
                QString(t.text).replace("\"", "\"\"") + "\",\"" + ExportDateTimeText(begin, l.locale) + "\",\"" +
                ExportDateTimeText(end, l.locale) + "\",\"0\",\"One time\",\"" + quotedNote + "\"\r\n";
            const bool inCodePage = t.inCodePage.contains(name);
            // Python's utf-8-sig codec puts the byte-order mark in front of the text, so the
            // expected bytes require the mark exactly where the code page was not enough.
            written.push_back({target, QString::fromLatin1(inCodePage ? l.python : "utf-8-sig"), text});

            // The import reads it back whole, as the wizard would in that locale.
            const TCsvTable table = ReadCsvFile(target, u',', AnsiCodePage(l.locale));
            ASSERT_EQ(table.Rows.size(), 1u);
            // The mapping names the file's captions for title, start, end, completion and
            // description. Reading with the same locale as the export matters, because the dates
            // were written in its format.
            const TImportEntry entry =
                TImportRowReader(table.Captions,
                                 TImportMapping{QStringList{"Title"}, QStringList{"BeginDate"}, QStringList{"EndDate"},
                                                QStringList{"Completion"}, QStringList{"Description"}},
                                 l.locale)
                    .Read(table.Rows[0]);
            EXPECT_EQ(entry.Title, t.text);
            EXPECT_EQ(entry.DescriptionLines, QStringList(std::begin(noteLines), std::end(noteLines)));
            ASSERT_TRUE(entry.Start && entry.End);
            EXPECT_EQ(*entry.Start, begin);
            EXPECT_EQ(*entry.End, end);
        }

    // The bytes of each file are those of its text in the expected encoding,
    // as Python's codecs write it.
    QJsonArray request;
    for (const Written& w : written) request.append(QJsonArray{w.encoding, w.text});
    // The pairs of encoding and text go in through standard input as JSON. The encoded results
    // come back as base64, because JSON cannot carry arbitrary bytes.
    const RunResult encoded = RunProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import base64, json, sys\n"
                        "print(json.dumps([base64.b64encode(t.encode(e)).decode() for e, t in json.load(sys.stdin)]))")},
        QJsonDocument(request).toJson());
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(encoded.out).array();
    ASSERT_EQ(expected.size(), qsizetype(written.size()));
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i].path.toStdString() + " in " + written[i].encoding.toStdString());
        EXPECT_EQ(testsupport::readFile(written[i].path),
                  QByteArray::fromBase64(expected[qsizetype(i)].toString().toLatin1()));
    }
}

// What the export writes in each locale the program runs in (the C locale
// writes month names, en_US a 12-hour clock) reads back through the import in
// that locale as the same dates and times.
TEST_F(ExportTest, CsvDatesReadBackThroughTheImportInEveryLocale)
{
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::English, QLocale::UnitedKingdom),
                               QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Russian, QLocale::Russia)};
    struct Span
    {
        TDateTime start, end;
    };
    // Every month (each name), midnight and noon on both clocks, the last
    // second of a day and of a year, a leap day, an all-day entry.
    std::vector<Span> spans;
    // The day is the month plus one, so day and month differ in each span and a reader that
    // swapped them would return another date: 2 January would become 1 February. The hours run
    // over the odd numbers from 1 to 23, which covers both halves of a 12-hour clock.
    for (int month = 1; month <= 12; ++month)
        spans.push_back({At(2024, month, month + 1, month * 2 - 1, month * 4, month), At(2024, month, month + 1, 23, 59, 59)});
    spans.push_back({At(2024, 2, 29, 0, 0, 1), At(2024, 2, 29, 12, 0, 0)});
    spans.push_back({At(2023, 12, 31, 12, 30), At(2024, 1, 1)});
    spans.push_back({At(2024, 6, 1), At(2024, 6, 3)});
    // The entries share one title, since they are told apart by their dates alone.
    for (const Span& span : spans) Insert({{"Title", QStringLiteral("entry")}, {"B_Date", span.start.ToDbText()}, {"End_Date", span.end.ToDbText()}});
    Load();
    // The two empty lists leave completion and description unmapped, so an entry is judged by its
    // title and dates.
    const TImportMapping mapping{QStringList{"Title"}, QStringList{"BeginDate"}, QStringList{"EndDate"}, QStringList{},
                                 QStringList{}};
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const QString target = home.path("Export/dates-" + locale.name() + ".csv");
        ASSERT_TRUE(DatabasesEx->OpenExportTemplate());
        TTextExportRequest request;
        request.Target = target;
        // Begins in December 2023 to take in the span that starts on the last day of that year;
        // otherwise the row count below would be one short.
        request.StartDay = At(2023, 12, 1);
        request.EndDay = At(2024, 12, 31);
        request.Locale = locale;
        ExportToTextOrXml(request);
        DatabasesEx->CloseExportTemplate();

        const TCsvTable table = ReadCsvFile(target, u',', AnsiCodePage(locale));
        ASSERT_EQ(table.Rows.size(), spans.size());
        const TImportRowReader reader(table.Captions, mapping, locale);
        std::vector<std::pair<TDateTime, TDateTime>> read, expected;
        for (const TCsvRow row : table.Rows) {
            const TImportEntry entry = reader.Read(row);
            // Has to come before the two dereferences, as an entry that could not be read may have
            // no start or end. The begin text is printed to show which format failed.
            ASSERT_TRUE(entry.Valid) << row[1].toString().toStdString();
            read.emplace_back(*entry.Start, *entry.End);
        }
        for (const Span& span : spans) expected.emplace_back(span.start, span.end);
        // Both lists are sorted because row order is not the subject here. Since whole pairs are
        // compared, a start that was joined to the wrong end still shows.
        std::sort(read.begin(), read.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(read, expected);
    }
}

// CR, LF and CRLF each count as one break, so "\n\rx" has two breaks and gives two empty lines
// before x. A last line without a break receives one, a text that already ends in a break gains no
// second, and an empty text stays empty.
TEST_F(ExportTest, NoteLinesEachEndWithCrLf)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"one", "one\r\n"},
        {"one\n", "one\r\n"},
        {"one\ntwo", "one\r\ntwo\r\n"},
        {"one\n\nthree", "one\r\n\r\nthree\r\n"},
        {"a\rb\r\nc\n", "a\r\nb\r\nc\r\n"},
        {"\n", "\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
        {"end\r", "end\r\n"},
        {"\n\rx", "\r\n\r\nx\r\n"},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(ExportNoteLines(text), lines) << text.toStdString();
}

// Each occurrence carries its entry's note, and a note too long to come with
// the pass over the table (a picture's worth) is fetched on its own.
TEST_F(ExportTest, LongNotesAndTheNotesOfOccurrencesAreExported)
{
    SetNoteTextConverter({}); // the real note stream
    // The words are numbered so that a lost, repeated or swapped stretch would show in the
    // comparison. The length must stay above what the pass over the table brings along, or the
    // separate fetch would no longer be tested.
    QString longText;
    for (int i = 0; longText.size() < 9000; ++i) longText += QStringLiteral("word%1 ").arg(i);
    QTextDocument longNote;
    QTextCursor(&longNote).insertText(longText);
    Insert({{"Title", QStringLiteral("Long")}, {"B_Date", Db(2024, 5, 2, 8)}, {"End_Date", Db(2024, 5, 2, 9)},
            {"Description", WriteNoteStream(longNote)}});
    // Three occurrences from one stored entry: the note exists once in the table and must be
    // written with each of them. The short entry that follows shows that the next row gets its own
    // note again.
    Insert({{"Title", QStringLiteral("Daily")}, {"B_Date", Db(2024, 5, 3, 7)}, {"End_Date", Db(2024, 5, 3, 8)},
            {"Repeat", QStringLiteral("11")}, {"Per_Type", QStringLiteral("1")}, {"Repeat_Count", qint64(3)},
            {"Count_Val", qint64(1)}, {"Description", QByteArray("every day\nthe same")}});
    Insert({{"Title", QStringLiteral("Short")}, {"B_Date", Db(2024, 5, 9, 7)}, {"End_Date", Db(2024, 5, 9, 8)},
            {"Description", QByteArray("short")}});
    Load();

    const QString target = home.path("Export/notes.csv");
    ExportText(TExportFormat::Csv, target, MayFirst, MayLast);
    const QJsonArray records = readCsvWithPython(target, QStringLiteral("cp1252"));
    QStringList got;
    for (qsizetype i = 1; i < records.size(); ++i)
        got << records[i].toArray()[0].toString() + ": " + records[i].toArray()[5].toString();
    EXPECT_EQ(got, QStringList({"Long: " + longText, "Daily: every day\nthe same",
                                "Daily: every day\nthe same", "Daily: every day\nthe same", "Short: short"}));
}

// The paragraphs and the table cells of a note each become one line of the exported text, cells in
// reading order. The second insertBlock opens the paragraph at which the table goes in, and it
// leaves no empty line in the result.
TEST_F(ExportTest, StoredNotesBecomeOneLinePerParagraph)
{
    SetNoteTextConverter({}); // the real note stream
    QTextDocument note;
    QTextCursor cursor(&note);
    cursor.insertText(QStringLiteral("First \"paragraph\""));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Second"));
    cursor.insertBlock();
    QTextTable* table = cursor.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell A"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cell B"));
    // After the cells are filled the cursor is moved to the end of the document, behind the table,
    // so that "Last" becomes a paragraph of its own.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("Last"));

    Insert({{"Title", QStringLiteral("Noted")}, {"B_Date", Db(2024, 5, 2)}, {"End_Date", Db(2024, 5, 3)},
            {"Description", WriteNoteStream(note)}});
    // Bytes that are neither a note nor text give no text: an empty field.
    Insert({{"Title", QStringLiteral("Damaged")}, {"B_Date", Db(2024, 5, 2)}, {"End_Date", Db(2024, 5, 3)},
            {"Description", QByteArray("\x00\xff\xfe binary", 10)}});
    Load();

    const QString target = home.path("Export/notes.csv");
    ExportText(TExportFormat::Csv, target, MayFirst, MayLast);
    const QJsonArray records = readCsvWithPython(target, QStringLiteral("cp1252"));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].toArray()[5].toString(), "First \"paragraph\"\nSecond\ncell A\ncell B\nLast");
    EXPECT_EQ(records[2].toArray()[5].toString(), "");
    // Python reads an absent field and an empty quoted one alike, so the raw bytes have to show
    // that nothing follows the last comma.
    EXPECT_TRUE(testsupport::readFile(target).endsWith("\"One time\",\r\n"));
}

// The export writes no rows into the template, so closing it has nothing to
// give back and leaves the file alone; rows an interrupted export left behind
// are deleted by the next one, and then the template is compacted.
TEST_F(ExportTest, TheTemplateIsCompactedOnlyWhenItHasSpaceToGiveBack)
{
    AddGoldenRows();
    const QString templatePath = home.path("Templates/export.tdb");
    // Equal bytes would not reveal a file that was copied and renamed into place; its inode does,
    // because the copy is a different file. A failed stat gives -1.
    const auto inode = [&templatePath] {
        struct stat info{};
        return ::stat(QFile::encodeName(templatePath).constData(), &info) == 0 ? qint64(info.st_ino) : -1;
    };
    const QByteArray shipped = testsupport::readFile(templatePath);
    const qint64 shippedInode = inode();
    ASSERT_TRUE(testsupport::writeFile(home.path("Templates/export.tmp"), "stale"));
    ExportText(TExportFormat::Csv, home.path("Export/a.csv"), MayFirst, MayLast);
    EXPECT_EQ(inode(), shippedInode);
    EXPECT_EQ(testsupport::readFile(templatePath), shipped);
    EXPECT_FALSE(QFile::exists(home.path("Templates/export.tmp"))) << "a leftover work file still goes";

    {
        // The inner block closes this connection and its query before the size is taken and the
        // export opens the template. The 300 rows of 2000 characters each make the file larger
        // than 600,000 bytes.
        Database left = Database::Open(templatePath);
        Query insert = left.Prepare(QStringLiteral("INSERT INTO CalendarExp (Title, Description) VALUES (?1, ?2)"));
        for (int i = 0; i < 300; ++i) insert.Bind(1, QStringLiteral("left %1").arg(i)).Bind(2, QString(2000, u'x')).Exec();
    }
    const qint64 withRows = QFileInfo(templatePath).size();
    ExportText(TExportFormat::Csv, home.path("Export/b.csv"), MayFirst, MayLast);
    EXPECT_EQ(exportTableRows(templatePath), 0);
    // Deleting rows alone would not have to shrink a database file, so the size is checked as well
    // as the count. Less than a tenth of it may be left.
    EXPECT_LT(QFileInfo(templatePath).size(), withRows / 10);
    // The leftover rows must not find their way into the new file, which has to equal the export
    // made before they existed.
    EXPECT_EQ(testsupport::readFile(home.path("Export/b.csv")), testsupport::readFile(home.path("Export/a.csv")));
}

// --- Failed writes ------------------------------------------------------------------

// A large export goes to the file in pieces of some thousand rows: read
// back, every row is there once, in order, with its note, and a failure
// after some pieces were written leaves the old file alone.
TEST_F(ExportTest, ALargeExportWrittenInPiecesReadsBackWhole)
{
    constexpr int Count = 20000; // a few pieces and a part of one
    {
        Query insert = db().Prepare(QStringLiteral("INSERT INTO Calendar (Title, B_Date, End_Date, Description) "
                                                   "VALUES (?1, ?2, ?3, ?4)"));
        // One transaction around all the inserts saves a commit for each of the 20000 rows.
        Transaction transaction(db());
        for (int n = 0; n < Count; ++n) {
            // Days stop at 28 so that they exist in each month. The dates do not rise with n:
            // entry 11 falls on 12 December and entry 12 on 13 January. The rows are still
            // expected in the order of n, so the file follows the order of insertion here and not
            // the date.
            const TDateTime start = At(2024, 1 + n % 12, 1 + n % 28, 8 + n % 10, n % 60);
            insert.Bind(1, QStringLiteral("Entry \"%1\", \u00e9").arg(n))
                .Bind(2, start)
                .Bind(3, start.AddMs(TDateTime::MsPerHour))
                .Bind(4, n % 7 == 0 ? QByteArray("note ") + QByteArray::number(n) + "\r\nsecond line" : QByteArray())
                .Exec();
        }
        transaction.Commit();
    }
    Load();
    const QString target = home.path("Export/Many.csv");
    ExportText(TExportFormat::Csv, target, At(2024, 1, 1), At(2024, 12, 31));
    const TCsvTable table = ReadCsvFile(target, u',', "windows-1252");
    ASSERT_EQ(table.Captions, QStringList({"Title", "BeginDate", "EndDate", "Completion", "Repeat", "Description"}));
    ASSERT_EQ(table.Rows.size(), size_t(Count));
    for (int n = 0; n < Count; ++n) {
        const QStringList row = csvtest::RowTexts(table.Rows[size_t(n)]);
        ASSERT_EQ(row.size(), n % 7 == 0 ? 6 : 5) << n; // a row without a note ends at its separator
        ASSERT_EQ(row[0], QStringLiteral("Entry \"%1\", \u00e9").arg(n));
        // Every seventh entry has a note with its own number in it, so a note attached to a
        // neighbouring row would fail. The import's reader returns the break as CRLF, where
        // Python's reader saw a bare line feed in the tests above.
        if (n % 7 == 0) ASSERT_EQ(row[5], QStringLiteral("note %1\r\nsecond line").arg(n));
    }

    // The disk fills up after the first pieces.
    const QByteArray written = testsupport::readFile(target);
    {
        // Half the size of the finished file lets the first pieces through and stops a later one.
        // The limit ends with the block, before the files are read back.
        testsupport::ScopedFileSizeLimit limit(written.size() / 2);
        EXPECT_THROW(ExportText(TExportFormat::Csv, target, At(2024, 1, 1), At(2024, 12, 31)), std::runtime_error);
    }
    EXPECT_EQ(testsupport::readFile(target), written);
    // Lists the whole folder, so a work file left behind under whatever name would be found.
    EXPECT_EQ(QDir(home.path("Export")).entryList(QDir::Files), QStringList({"Many.csv"})) << "no half-written file left";
    DatabasesEx->CloseExportTemplate();
}

// Three ways to fail are tried on one target: no room, a folder that cannot exist and a read-only
// file. After each the old 64 bytes must still be there.
TEST_F(ExportTest, AFailedWriteKeepsTheOldFileAndEmptiesTheExportTable)
{
    AddGoldenRows();
    const QString target = home.path("Export/Calendar.csv");
    const QByteArray old(64, 'o');
    ASSERT_TRUE(testsupport::writeFile(target, old));

    {
        // The disk fills up: the new file would be several hundred bytes.
        testsupport::ScopedFileSizeLimit limit(200);
        EXPECT_THROW(ExportText(TExportFormat::Csv, target, MayFirst, MayLast), std::runtime_error);
    }
    EXPECT_EQ(testsupport::readFile(target), old);
    QDir folder(home.path("Export"));
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList({"Calendar.csv"})) << "no half-written file left";
    // The template is closed by hand after the exception, so that its table can be counted through
    // a connection of its own and the next export starts from a closed template.
    DatabasesEx->CloseExportTemplate();
    EXPECT_EQ(exportTableRows(home.path("Templates/export.tdb")), 0);

    // A target whose folder is a regular file cannot be created at all.
    const QString underFile = target + "/inside.xml";
    // Written as try and catch because the message matters too: it must name the file that could
    // not be written. An exception of another type is not caught here and fails the test.
    try {
        ExportText(TExportFormat::Xml, underFile, MayFirst, MayLast);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains("inside.xml")) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(target), old);
    DatabasesEx->CloseExportTemplate();
    EXPECT_EQ(exportTableRows(home.path("Templates/export.tdb")), 0);

    // A file made read-only is not replaced (checked by its mode, so also as root).
    ASSERT_TRUE(QFile(target).setPermissions(testsupport::ReadOnly));
    EXPECT_THROW(ExportText(TExportFormat::Csv, target, MayFirst, MayLast), std::runtime_error);
    // The export to a database file takes another way to the target but has to respect a read-only
    // file in the same manner.
    EXPECT_THROW(ExportToDatabase(TExportFormat::OwnDatabase, target), std::runtime_error);
    EXPECT_EQ(testsupport::readFile(target), old);
    DatabasesEx->CloseExportTemplate();
}
