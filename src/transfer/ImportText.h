#pragma once
// The import's work, free of widgets: dates read in the locale's forms, the
// rows of a text file turned into entries through the field mapping, and the
// entries of another calendar database copied with their exception rows.
//
// Both imports write inside one transaction of the target database. Every
// entry (a text row; a master row with its exception rows) goes in under a
// savepoint of its own: when one fails, its rows are taken back, the entries
// before it are committed and it is reported as failed, so no entry is ever
// half written and nothing before the failure is lost or written twice.
#include "platform/core/TDateTime.h"
#include "platform/core/SystemLocale.h"
#include "store/AppendedEntries.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportWriter.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <optional>
#include <vector>

class Database;

// Dates as the CSV export writes them: the locale's short date with a
// four-digit year, optionally a blank and the locale's long (or short) time.
// Everything the locale gives (formats, month names, the AM and PM texts) is
// read once, when the parser is made: asked of the system's locale, each
// costs a query of the system, and an import reads many thousands of dates.
// The digits and names are read by hand and the date made without a time
// zone (local wall-clock time). Only a format with parts that are not read so
// (day names) leaves a text to the locale's own parser, as does a text with
// month names that is not in the exact form (the locale's parser is more
// lenient there).
class TImportDateParser
{
public:
    explicit TImportDateParser(const QLocale& locale = SystemLocale());
    // None for a text that is no date in these forms (or lies before the
    // first day a date can hold). *hasTime, when given, tells whether the
    // text held a time after the date.
    std::optional<TDateTime> Parse(QStringView text, bool* hasTime = nullptr) const;
    // A time alone in the locale's long or short form: its milliseconds
    // since midnight; none for anything else.
    std::optional<int64_t> ParseTime(QStringView text) const;

    struct Token
    {
        enum Kind { Day, Month, MonthName, Year, Hour, Hour12, Minute, Second, Msec, AmPm, Blank, Literal, Other };
        Kind kind = Literal;
        int maxDigits = 0;
        QString text; // a literal
        QLocale::FormatType nameForm = QLocale::ShortFormat; // a month name: MMM short, MMMM long
    };

private:
    struct Parts
    {
        int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0, msec = 0;
        int ampm = -1; // 0 am, 1 pm
    };
    bool match(const std::vector<Token>& tokens, QStringView text, qsizetype& pos, Parts& parts) const;
    // The time formats matched at `pos` up to the end of the text.
    bool matchTime(QStringView text, qsizetype pos, Parts& parts) const;
    // The month whose name (in the form asked for) starts the text: the
    // longest such name; 0 for none.
    int matchMonthName(QStringView text, QLocale::FormatType form, qsizetype& length) const;
    // The locale's own parser, for what the formats' tokens cannot read.
    std::optional<TDateTime> ParseByLocale(QStringView text, bool& timed) const;

    // The month names in both forms, in the grammatical form the locale
    // writes in a date and the one that stands alone (they differ in some
    // languages); [0] is January.
    struct MonthNames
    {
        std::array<QString, 12> inDate, standalone;
    };

    QLocale m_locale;
    QString m_dateFormat;
    QStringList m_timeFormats;
    std::vector<Token> m_date;
    std::vector<std::vector<Token>> m_times;
    MonthNames m_shortMonths, m_longMonths;
    QString m_am, m_pm;
    bool m_numeric = true; // every token is one the tokens read (no Other)
    bool m_names = false;  // a format has month names
};

// The five destinations of the field mapping, in the wizard's order.
enum class TImportField : int { Title = 0, Start, End, Completion, Description };
inline constexpr int ImportFieldCount = 5;

// For each destination, the captions of the source columns mapped to it, in
// the order they were mapped.
using TImportMapping = std::array<QStringList, ImportFieldCount>;

// The texts the import writes: the state words and the title of an entry
// without one.
struct TImportTexts
{
    QString Done = QStringLiteral("Done");
    QString Failed = QStringLiteral("Failed");
    QString Untitled = QStringLiteral("Untitled");
};

// The results list of the wizard.
class IImportResults
{
public:
    virtual ~IImportResults() = default;
    // Adds a row and returns its index.
    virtual int AddResult(const QString& title, const QString& state) = 0;
    virtual void SetResultState(int row, const QString& state) = 0;
};

struct TImportOutcome
{
    int Imported = 0; // entries committed
    int Failed = 0;   // rows reported as failed
    bool Cancelled = false; // the user stopped it; what was imported before stays
    // The database error that ended the import early; null when it ran to
    // its end.
    std::exception_ptr Error;
};

// One row of a text file read through the mapping.
struct TImportEntry
{
    QString Title; // as collected; may be empty
    std::optional<TDateTime> Start, End; // after the completion rules
    int Completion = 0;
    QStringList DescriptionLines;
    bool Valid = false; // a start or an end was found
    bool AllDay = false;
};

// Reads one row: finds the mapped columns by caption (without regard to
// letter case) and applies the rules of the title, dates and completion.
// Among the sources of Start (and of End), a date alone followed at once by
// a time alone give that date at that time, as mail programs export them in
// separate date and time columns.
class TImportRowReader
{
public:
    TImportRowReader(const QStringList& captions, const TImportMapping& mapping, const QLocale& locale = SystemLocale());
    TImportEntry Read(const TCsvRow& row) const;

private:
    std::array<std::vector<int>, ImportFieldCount> m_columns;
    TImportDateParser m_dates;
};

// Whether a row holds nothing but blanks (no fields, empty fields, spaces):
// the import passes over such rows.
bool IsBlankImportRow(const TCsvRow& row);

// The note of an imported row: one plain paragraph per line, as a note stream.
QByteArray ImportNoteFromLines(const QStringList& lines);

// Writes the rows of a text file into table Calendar of `target` as new
// entries. Rows without a start or an end are reported as failed and skipped;
// blank rows are passed over without a word. `appended`, when given, gets the
// rows that are in the file at the end, as written (for the entry store's
// reload).
TImportOutcome ImportTextRows(Database& target, const TCsvTable& table, const TImportMapping& mapping,
                              const TImportTexts& texts, IImportResults* results = nullptr,
                              IExportProgress* progress = nullptr, const QLocale& locale = SystemLocale(),
                              TAppendedEntries* appended = nullptr);

// Copies every master row of `source`'s table Calendar, and the exception
// rows of each recurring master that has them (pointed at the new master),
// into table Calendar of `target`. The results get one row for the file
// (named sourceName), marked done at the end, and one failed row for the
// entry a database error stopped at. Throws DatabaseError, writing nothing,
// when the source's table Calendar lacks a column the copy needs.
TImportOutcome ImportDatabaseRows(Database& source, Database& target, const QString& sourceName,
                                  const TImportTexts& texts, IImportResults* results = nullptr,
                                  IExportProgress* progress = nullptr);
