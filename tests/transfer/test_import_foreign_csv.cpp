// Calendar files in the layout desktop mail programs export: every field
// quoted, a header row, CRLF, separate date and time columns (US dates and
// 12-hour times, or the Russian forms in windows-1251), all-day rows, an end
// on the next day, notes with commas, quotes and line breaks, and Cyrillic
// titles. Start Date + Start Time mapped to Start give the date at that time.
#include "CsvTestSupport.h"
#include "ExportTestSupport.h"

#include "platform/notes/NoteStream.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportText.h"
#include "transfer/ImportText.h"

#include <QTextDocument>

namespace {

using namespace exporttest;

// One row of table Calendar as text, the form in which the expected and the stored rows meet. Both
// the test's tables and importedRows fill it by position, so the order of the members must stay in
// step with the SELECT there. The defaulted comparison lets a single EXPECT_EQ judge a whole
// vector.
struct Imported
{
    QString title, start, end, allDay;
    QStringList note;
    bool operator==(const Imported&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Imported. Without it a failed comparison would print raw bytes.
void PrintTo(const Imported& r, std::ostream* os)
{
    *os << r.title.toStdString() << " | " << r.start.toStdString() << " .. " << r.end.toStdString() << " all day "
        << r.allDay.toStdString() << " | " << r.note.join(" / ").toStdString();
}

// Reads back what the import stored. The rows are ordered by ID, so they line up with the file's
// rows as long as IDs grow in the order of insertion.
std::vector<Imported> importedRows(Database& db)
{
    std::vector<Imported> rows;
    Query q = db.Prepare("SELECT Title, B_Date, End_Date, All_Day, Description FROM Calendar ORDER BY ID");
    while (q.Next())
        rows.push_back({q.StringAt(0), q.StringAt(1), q.StringAt(2), q.StringAt(3), NoteLines(q.Value(4).AsBlob())});
    return rows;
}

class ForeignCsvTest : public ExportTest {};

TEST_F(ForeignCsvTest, MailProgramCalendarsImportWithTheirTimes)
{
    // Each file brings the locale its dates are written in, the mapping of its captions and the
    // rows it must give. No all-day column is mapped, yet the holidays are expected with "Y". The
    // end of an all-day row is the midnight after its last day: the three-day conference starting
    // on 16 March ends on 19 March.
    const struct File
    {
        const char* name;
        QLocale locale;
        TImportMapping mapping;
        std::vector<Imported> expected;
    } files[] = {
        {"mail-calendar-utf8.csv", // UTF-8 with a byte-order mark, US forms
         QLocale(QLocale::English, QLocale::UnitedStates),
         {QStringList{"Subject"}, QStringList{"Start Date", "Start Time"}, QStringList{"End Date", "End Time"}, {},
          QStringList{"Description"}},
         {
             {"Team meeting", Db(2026, 3, 5, 9), Db(2026, 3, 5, 10, 30), "N",
              {"Agenda: budget, hiring, \"Q1\" numbers", "Bring the slides, please", "", "Room 4, second floor"}},
             {"Company holiday", Db(2026, 3, 6), Db(2026, 3, 7), "Y", {}},
             {"Night shift", Db(2026, 3, 9, 22), Db(2026, 3, 10, 6), "N", {"Keys at the desk"}},
             {QString::fromUtf8("Встреча с клиентом"), Db(2026, 3, 12, 13, 15), Db(2026, 3, 12, 14), "N",
              {QString::fromUtf8("Обсудить договор, сроки и \"скидку\"")}},
             {"Lunch at noon", Db(2026, 3, 13, 12), Db(2026, 3, 13, 12, 45), "N", {}},
             {"Conference", Db(2026, 3, 16), Db(2026, 3, 19), "Y", {"Three days, badge \"A-12\""}},
         }},
        {"mail-calendar-cp1251.csv", // no mark: the Russian user's ANSI code page and forms
         QLocale(QLocale::Russian, QLocale::Russia),
         {QStringList{QString::fromUtf8("Тема")},
          QStringList{QString::fromUtf8("Дата начала"), QString::fromUtf8("Время начала")},
          QStringList{QString::fromUtf8("Дата завершения"), QString::fromUtf8("Время завершения")}, {},
          QStringList{QString::fromUtf8("Описание")}},
         {
             {QString::fromUtf8("Планёрка"), Db(2026, 3, 5, 9), Db(2026, 3, 5, 10, 30), "N",
              {QString::fromUtf8("Повестка: бюджет, найм, \"цифры\" за квартал"), QString::fromUtf8("Взять слайды")}},
             {QString::fromUtf8("Праздник"), Db(2026, 3, 6), Db(2026, 3, 7), "Y", {}},
             {QString::fromUtf8("Ночная смена"), Db(2026, 3, 9, 22), Db(2026, 3, 10, 6), "N",
              {QString::fromUtf8("Ключи на вахте")}},
         }},
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        // Both files go into the same database, so the rows of the previous one must go before
        // importedRows reads the table as a whole.
        db().Exec("DELETE FROM Calendar");
        // The locale serves twice: here it names the code page handed to the reader, and below it
        // tells the import how dates and times are written.
        const TCsvTable table = ReadCsvFile(DataFile(f.name), u',', AnsiCodePage(f.locale));
        // A wrong row count means the quoting or the line breaks inside notes were misread. The
        // fatal check ends the test there, before anything is imported.
        ASSERT_EQ(table.Rows.size(), f.expected.size());
        const TImportOutcome outcome = ImportTextRows(db(), table, f.mapping, TImportTexts{}, nullptr, nullptr, f.locale);
        EXPECT_FALSE(outcome.Error);
        // The counters are checked apart from the rows, so a row that is stored but miscounted
        // shows up too.
        EXPECT_EQ(outcome.Imported, int(f.expected.size()));
        EXPECT_EQ(outcome.Failed, 0);
        EXPECT_EQ(importedRows(db()), f.expected);
    }
}

// Works on the row reader alone, with no file and no database. The cases fix when two source
// columns merge: the first gives a date without a time, and the very next one gives a valid time.
// In every other case the first source decides alone.
TEST(ImportDateAndTime, ADateAloneFollowedByATimeAloneGiveThatDateAtThatTime)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The cells of each case's row stand in this order, since the reader finds a mapped caption by
    // its place in this list.
    const QStringList captions{"Date", "Time", "When", "Other"};
    // The 12-hour clock has two traps covered here: "12:00:00 AM" is hour 0 of the same day and
    // "12:00:00 PM" is hour 12. "13:30:00 PM" is no valid time, so it is dropped and the date
    // stands at midnight, just as with "soon" or an empty cell.
    const struct Case
    {
        const char* name;
        QStringList sources; // mapped to Start, in this order
        QStringList row;     // Date, Time, When, Other
        // Without a value the row has no start at all, which is different from a start at
        // midnight.
        std::optional<TDateTime> start;
    } cases[] = {
        {"date then time", {"Date", "Time"}, {"3/5/2026", "9:30:00 PM", "", ""}, At(2026, 3, 5, 21, 30)},
        {"short time form", {"Date", "Time"}, {"3/5/2026", "7:05 AM", "", ""}, At(2026, 3, 5, 7, 5)},
        {"midnight", {"Date", "Time"}, {"3/5/2026", "12:00:00 AM", "", ""}, At(2026, 3, 5)},
        {"noon", {"Date", "Time"}, {"3/5/2026", "12:00:00 PM", "", ""}, At(2026, 3, 5, 12)},
        {"empty time: the date alone", {"Date", "Time"}, {"3/5/2026", "", "", ""}, At(2026, 3, 5)},
        {"a time that is no time: the date alone", {"Date", "Time"}, {"3/5/2026", "soon", "", ""}, At(2026, 3, 5)},
        {"time first: the date alone", {"Time", "Date"}, {"3/5/2026", "9:30:00 PM", "", ""}, At(2026, 3, 5)},
        {"a date with its time stays the first", {"When", "Time"}, {"", "9:30:00 PM", "3/6/2026 8:00:00 AM", ""},
         At(2026, 3, 6, 8)},
        {"a date alone, then a full date-time", {"Date", "When"}, {"3/5/2026", "", "3/6/2026 8:00:00 AM", ""},
         At(2026, 3, 5)},
        {"the time must follow at once", {"Date", "Other", "Time"}, {"3/5/2026", "9:30:00 PM", "", "x"},
         At(2026, 3, 5)},
        {"a time alone is no date", {"Time"}, {"", "9:30:00 PM", "", ""}, std::nullopt},
        {"an out-of-range hour", {"Date", "Time"}, {"3/5/2026", "13:30:00 PM", "", ""}, At(2026, 3, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second list of the mapping is Start. The other four stay empty, so nothing but the
        // start can influence the outcome.
        const TImportRowReader reader(captions, TImportMapping{{{}, c.sources, {}, {}, {}}}, us);
        const TImportEntry entry = reader.Read(csvtest::FieldViews(c.row));
        EXPECT_EQ(entry.Start, c.start);
        // With only Start mapped, the entry is valid exactly when a start was found, so a lone
        // time makes the row invalid.
        EXPECT_EQ(entry.Valid, c.start.has_value());
    }
}

} // namespace
