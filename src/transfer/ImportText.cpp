#include "transfer/ImportText.h"

#include "app/language/RowTexts.h"
#include "platform/database/Database.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"
#include "transfer/ExportText.h"
#include "transfer/TransferHelpers.h"

#include <QDate>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Token = TImportDateParser::Token;

bool isBlankChar(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F); }

// Cuts a Qt date or time format into the tokens the parser matches.
// `numeric` becomes false for a format with a token they cannot read, `names`
// true for one with month names.
std::vector<Token> tokenize(const QString& format, bool& numeric, bool& names)
{
    std::vector<Token> tokens;
    const bool hasAmPm = format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    auto literal = [&](QChar c) {
        if (isBlankChar(c)) {
            if (tokens.empty() || tokens.back().kind != Token::Blank) tokens.push_back({Token::Blank, 0, {}});
        } else if (!tokens.empty() && tokens.back().kind == Token::Literal) {
            tokens.back().text += c;
        } else {
            tokens.push_back({Token::Literal, 0, QString(c)});
        }
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            const QString text = format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            if (text.isEmpty() && end == i + 1) literal(QLatin1Char('\'')); // '' is one quote
            for (const QChar t : text) literal(t);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (!c.isLetter()) {
            literal(c);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < format.size() && format[end] == c) ++end;
        const qsizetype count = end - i;
        i = end;
        switch (c.unicode()) {
        case u'd':
            if (count <= 2) tokens.push_back({Token::Day, 2, {}});
            else tokens.push_back({Token::Other, 0, {}});
            break;
        case u'M':
            if (count <= 2) {
                tokens.push_back({Token::Month, 2, {}});
            } else if (count <= 4) {
                tokens.push_back({Token::MonthName, 0, {}, count == 3 ? QLocale::ShortFormat : QLocale::LongFormat});
                names = true;
            } else {
                tokens.push_back({Token::Other, 0, {}});
            }
            break;
        case u'y': tokens.push_back({Token::Year, 4, {}}); break;
        case u'H': tokens.push_back({Token::Hour, 2, {}}); break;
        case u'h': tokens.push_back({hasAmPm ? Token::Hour12 : Token::Hour, 2, {}}); break;
        case u'm': tokens.push_back({Token::Minute, 2, {}}); break;
        case u's': tokens.push_back({Token::Second, 2, {}}); break;
        case u'z': tokens.push_back({Token::Msec, 3, {}}); break;
        case u'a':
        case u'A':
            tokens.push_back({Token::AmPm, 0, {}});
            break;
        case u'p':
        case u'P': break; // the second letter of "AP"
        case u't': break;  // no time zones in local wall-clock time
        default: tokens.push_back({Token::Other, 0, {}}); break;
        }
        if (!tokens.empty() && tokens.back().kind == Token::Other) numeric = false;
    }
    // Blanks at either end of a format are matched by the trimming.
    while (!tokens.empty() && tokens.back().kind == Token::Blank) tokens.pop_back();
    while (!tokens.empty() && tokens.front().kind == Token::Blank) tokens.erase(tokens.begin());
    return tokens;
}

bool hasLineBreak(QStringView value)
{
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
}

// A value without a line break is its one line (none when empty), taken
// without cutting: most values have none.
QStringList valueLines(QStringView value)
{
    if (!hasLineBreak(value)) return value.isEmpty() ? QStringList() : QStringList{value.toString()};
    return SplitImportLines(value);
}

// Appends the value's lines to text, a blank before each while the text is
// not empty.
void appendLines(QString& text, QStringView value)
{
    if (!value.isEmpty() && !hasLineBreak(value)) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += value;
        return;
    }
    for (const QString& line : valueLines(value)) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += line;
    }
}

// A missing cell reads as an empty one.
QStringView cell(const TCsvRow& row, int column)
{
    if (column < 0 || size_t(column) >= row.size()) return {};
    return row[size_t(column)];
}

std::optional<int> wholeNumber(QStringView text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

class Savepoint
{
public:
    explicit Savepoint(Database& db) : m_db(db) { m_db.Exec(QStringLiteral("SAVEPOINT import_entry")); }
    ~Savepoint()
    {
        if (m_done) return;
        try {
            // Takes back the entry's rows; the transaction stays for the rest.
            m_db.Exec(QStringLiteral("ROLLBACK TO import_entry; RELEASE import_entry"));
        } catch (...) {
        }
    }
    void Release()
    {
        m_db.Exec(QStringLiteral("RELEASE import_entry"));
        m_done = true;
    }

private:
    Database& m_db;
    bool m_done = false;
};

// Commits what the transaction holds; a failure here loses the whole import,
// which the caller learns as the outcome's error.
void finish(Transaction& transaction, TImportOutcome& outcome)
{
    try {
        transaction.Commit();
    } catch (...) {
        if (!outcome.Error) outcome.Error = std::current_exception();
        outcome.Imported = 0;
    }
}

} // namespace

// --- Dates -------------------------------------------------------------------

TImportDateParser::TImportDateParser(const QLocale& locale)
    : m_locale(locale), m_dateFormat(ExportDateFormat(locale)), m_am(locale.amText()), m_pm(locale.pmText())
{
    m_timeFormats << ExportTimeFormat(locale);
    QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    shortTime.replace(QChar(0x202F), QLatin1Char(' '));
    if (!m_timeFormats.contains(shortTime)) m_timeFormats << shortTime;
    m_date = tokenize(m_dateFormat, m_numeric, m_names);
    for (const QString& format : m_timeFormats) m_times.push_back(tokenize(format, m_numeric, m_names));
    if (m_names) {
        for (int month = 1; month <= 12; ++month) {
            m_shortMonths.inDate[size_t(month - 1)] = locale.monthName(month, QLocale::ShortFormat);
            m_shortMonths.standalone[size_t(month - 1)] = locale.standaloneMonthName(month, QLocale::ShortFormat);
            m_longMonths.inDate[size_t(month - 1)] = locale.monthName(month, QLocale::LongFormat);
            m_longMonths.standalone[size_t(month - 1)] = locale.standaloneMonthName(month, QLocale::LongFormat);
        }
    }
}

int TImportDateParser::matchMonthName(QStringView text, QLocale::FormatType form, qsizetype& length) const
{
    const MonthNames& names = form == QLocale::ShortFormat ? m_shortMonths : m_longMonths;
    int found = 0;
    length = 0;
    for (const std::array<QString, 12>* list : {&names.inDate, &names.standalone}) {
        for (size_t i = 0; i < list->size(); ++i) {
            const QString& name = (*list)[i];
            if (name.size() > length && text.startsWith(name, Qt::CaseInsensitive)) {
                found = int(i) + 1;
                length = name.size();
            }
        }
    }
    return found;
}

bool TImportDateParser::match(const std::vector<Token>& tokens, QStringView text, qsizetype& pos, Parts& parts) const
{
    for (const Token& token : tokens) {
        switch (token.kind) {
        case Token::Blank:
            if (pos >= text.size() || !isBlankChar(text[pos])) return false;
            while (pos < text.size() && isBlankChar(text[pos])) ++pos;
            break;
        case Token::Literal:
            if (!text.sliced(pos).startsWith(token.text, Qt::CaseInsensitive)) return false;
            pos += token.text.size();
            break;
        case Token::MonthName: {
            qsizetype length = 0;
            parts.month = matchMonthName(text.sliced(pos), token.nameForm, length);
            if (parts.month == 0) return false;
            pos += length;
            break;
        }
        case Token::AmPm: {
            const QStringView rest = text.sliced(pos);
            if (!m_am.isEmpty() && rest.startsWith(m_am, Qt::CaseInsensitive)) {
                parts.ampm = 0;
                pos += m_am.size();
            } else if (!m_pm.isEmpty() && rest.startsWith(m_pm, Qt::CaseInsensitive)) {
                parts.ampm = 1;
                pos += m_pm.size();
            } else {
                return false;
            }
            break;
        }
        case Token::Other: return false;
        default: {
            int value = 0, digits = 0;
            while (pos < text.size() && digits < token.maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
                value = value * 10 + (text[pos].unicode() - u'0');
                ++pos;
                ++digits;
            }
            if (digits == 0) return false;
            switch (token.kind) {
            case Token::Day: parts.day = value; break;
            case Token::Month: parts.month = value; break;
            case Token::Year:
                if (digits != 4) return false;
                parts.year = value;
                break;
            case Token::Hour: parts.hour = value; break;
            case Token::Hour12: parts.hour = value; break;
            case Token::Minute: parts.minute = value; break;
            case Token::Second: parts.second = value; break;
            case Token::Msec:
                for (int d = digits; d < 3; ++d) value *= 10;
                parts.msec = value;
                break;
            default: break;
            }
        }
        }
    }
    return true;
}

bool TImportDateParser::matchTime(QStringView text, qsizetype pos, Parts& parts) const
{
    for (const auto& tokens : m_times) {
        Parts withTime = parts;
        qsizetype at = pos;
        if (match(tokens, text, at, withTime) && at == text.size()) {
            parts = withTime;
            return true;
        }
    }
    return false;
}

namespace {

// The hour of a 12-hour clock made a 24-hour one, and the ranges checked;
// false for a time that does not exist.
template <typename Parts>
bool normaliseTime(Parts& parts)
{
    if (parts.ampm >= 0) {
        if (parts.hour < 1 || parts.hour > 12) return false;
        parts.hour = parts.hour % 12 + (parts.ampm == 1 ? 12 : 0);
    }
    return parts.hour <= 23 && parts.minute <= 59 && parts.second <= 59;
}

template <typename Parts>
int64_t timeOfDayMs(const Parts& parts)
{
    return ((int64_t(parts.hour) * 60 + parts.minute) * 60 + parts.second) * 1000 + parts.msec;
}

} // namespace

std::optional<TDateTime> TImportDateParser::ParseByLocale(QStringView text, bool& timed) const
{
    const QString whole = text.toString();
    QDate date = m_locale.toDate(whole, m_dateFormat);
    QTime time(0, 0);
    if (!date.isValid()) {
        for (const QString& format : m_timeFormats) {
            const QDateTime both = m_locale.toDateTime(whole, m_dateFormat + QLatin1Char(' ') + format);
            if (both.isValid()) {
                date = both.date();
                time = both.time();
                timed = true;
                break;
            }
        }
    }
    if (!date.isValid()) return std::nullopt;
    const std::optional<TDateTime> day = TDateTime::TryFromDate(date.year(), date.month(), date.day());
    if (!day) return std::nullopt;
    return day->AddMs(time.msecsSinceStartOfDay());
}

std::optional<TDateTime> TImportDateParser::Parse(QStringView text, bool* hasTime) const
{
    if (hasTime) *hasTime = false;
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;

    std::optional<TDateTime> result;
    bool timed = false;
    if (m_numeric) {
        Parts parts;
        qsizetype pos = 0;
        bool read = match(m_date, text, pos, parts);
        if (read && pos < text.size()) {
            read = isBlankChar(text[pos]);
            while (pos < text.size() && isBlankChar(text[pos])) ++pos;
            read = read && matchTime(text, pos, parts);
            timed = read;
        }
        if (read && normaliseTime(parts)) {
            if (const std::optional<TDateTime> day = TDateTime::TryFromDate(parts.year, parts.month, parts.day))
                result = day->AddMs(timeOfDayMs(parts));
        }
    }
    // What the tokens did not read in a form with names may still be a date
    // to the locale's parser.
    if (!result && (!m_numeric || m_names)) {
        timed = false;
        result = ParseByLocale(text, timed);
    }
    if (!result || result->DayIndex() <= TDateTime::MinDay) return std::nullopt; // the "no date" value
    if (hasTime) *hasTime = timed;
    return result;
}

std::optional<int64_t> TImportDateParser::ParseTime(QStringView text) const
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    Parts parts;
    if (matchTime(text, 0, parts)) {
        if (!normaliseTime(parts)) return std::nullopt;
        return timeOfDayMs(parts);
    }
    if (m_numeric) return std::nullopt;
    // Formats with parts the tokens do not read: the locale reads them.
    for (const QString& format : m_timeFormats) {
        const QTime time = m_locale.toTime(text.toString(), format);
        if (time.isValid()) return time.msecsSinceStartOfDay();
    }
    return std::nullopt;
}

// --- Rows ------------------------------------------------------------------------

TImportRowReader::TImportRowReader(const QStringList& captions, const TImportMapping& mapping, const QLocale& locale)
    : m_dates(locale)
{
    QHash<QString, int> byCaption;
    for (int i = 0; i < captions.size(); ++i) byCaption.insert(captions[i].toCaseFolded(), i);
    for (int field = 0; field < ImportFieldCount; ++field)
        for (const QString& source : mapping[size_t(field)])
            m_columns[size_t(field)].push_back(byCaption.value(source.toCaseFolded(), -1));
}

TImportEntry TImportRowReader::Read(const TCsvRow& row) const
{
    TImportEntry entry;
    auto columns = [this](TImportField field) -> const std::vector<int>& { return m_columns[size_t(field)]; };

    for (const int column : columns(TImportField::Title)) {
        const QStringView value = cell(row, column);
        if (!value.isEmpty()) appendLines(entry.Title, value);
    }
    auto firstDate = [&](TImportField field) -> std::optional<TDateTime> {
        const std::vector<int>& sources = columns(field);
        for (size_t i = 0; i < sources.size(); ++i) {
            const QStringView value = cell(row, sources[i]);
            if (value.isEmpty()) continue;
            bool hasTime = false;
            const auto date = m_dates.Parse(value, &hasTime);
            if (!date) continue;
            if (!hasTime && i + 1 < sources.size())
                if (const auto time = m_dates.ParseTime(cell(row, sources[i + 1]))) return date->AddMs(*time);
            return date;
        }
        return std::nullopt;
    };
    entry.Start = firstDate(TImportField::Start);
    entry.End = firstDate(TImportField::End);
    for (const int column : columns(TImportField::Completion)) {
        if (const auto value = wholeNumber(cell(row, column))) {
            entry.Completion = *value > 0 ? 100 : 0;
            break;
        }
    }
    for (const int column : columns(TImportField::Description)) {
        const QStringView value = cell(row, column);
        if (!value.isEmpty()) entry.DescriptionLines << valueLines(value);
    }

    if (!entry.Start && !entry.End) return entry;
    entry.Valid = true;
    if (!entry.Start) entry.Start = entry.End;
    if (!entry.End) entry.End = entry.Start;
    if (*entry.Start > *entry.End) entry.End = entry.Start;
    const bool midnight = entry.Start->IsMidnight() && entry.End->IsMidnight();
    if (midnight && *entry.Start == *entry.End) entry.End = entry.End->AddDays(1);
    entry.AllDay = midnight && *entry.Start != *entry.End;
    return entry;
}

bool IsBlankImportRow(const TCsvRow& row)
{
    for (const QStringView field : row)
        for (const QChar c : field)
            if (c.unicode() > u' ' && !c.isSpace()) return false;
    return true;
}

QByteArray ImportNoteFromLines(const QStringList& lines)
{
    // Building a document for every note would cost most of a large import.
    if (std::optional<QByteArray> plain = WritePlainNoteStream(lines)) return *std::move(plain);
    TNoteDocument doc;
    QTextCursor cursor(&doc);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock();
        cursor.insertText(lines[i]);
    }
    return WriteNoteStream(doc);
}

namespace {

// The columns every imported row sets: ?1 is the time of writing, the same
// for every row of a statement, and each row has six values of its own; the
// rest are fixed. The reminder is off; its lead time is the one every new
// entry gets, 15 minutes. Each value bound costs a call and a copy, for
// every row of a large import.
constexpr const char* ImportColumns =
    "INSERT INTO Calendar (Title, B_Date, End_Date, All_Day, Completion, Description, HasAttachment, Priority,"
    " Remind, Remind_Check, Remind_Before, Remind_Before_Val, Alarm_Action, Play_Sound, Repeat, Per_Date,"
    " Repeat_Count, Per_Type, Count_Val, Week_Days, Day_M, Month_Y, W_NUM, DOW, DismissDate, Modified) VALUES ";
constexpr int ValuesPerRow = 6;
// Rows written by one statement: each statement also reads and writes the
// key sequence and ends its own run, which for single rows was a third of a
// large import.
constexpr int RowsPerStatement = 64;

QString importStatement(int rows)
{
    QString sql = QLatin1String(ImportColumns);
    for (int r = 0; r < rows; ++r) {
        const int p = 1 + r * ValuesPerRow;
        sql += QStringLiteral("%1(?%2, ?%3, ?%4, ?%5, ?%6, ?%7, 'N', 2, ?%3, 'N', 15, 0, 0, 'N', '0', NULL,"
                              " 0, '0', 0, '', 0, 0, 0, 0, NULL, ?1)")
                   .arg(r == 0 ? QString() : QStringLiteral(", "))
                   .arg(p + 1)
                   .arg(p + 2)
                   .arg(p + 3)
                   .arg(p + 4)
                   .arg(p + 5)
                   .arg(p + 6);
    }
    return sql;
}

// A row read and waiting for its statement, or a row that failed to read,
// kept in the file's order so that the results list them in that order.
struct PendingRow
{
    bool blank = false; // nothing on the line: passed over
    bool valid = false;
    QString title; // as collected: empty is stored as the untitled text
    TDateTime start, end;
    bool allDay = false;
    int completion = 0;
    QByteArray note;
    QStringList noteLines; // a note that needs a document built (main thread only)
    int64_t id = 0; // once written
};

// A row of the file as it waits to be written. The note is written here
// unless its lines need a document: documents are built on the main thread.
void readRow(const TImportRowReader& reader, const TCsvRow& row, PendingRow& read)
{
    read = PendingRow();
    // A blank line (an extra line break, a spreadsheet's row of bare
    // separators) holds no entry: it is passed over, not failed.
    if (IsBlankImportRow(row)) {
        read.blank = true;
        return;
    }
    TImportEntry entry = reader.Read(row);
    read.valid = entry.Valid;
    read.title = std::move(entry.Title);
    if (!entry.Valid) return;
    read.start = *entry.Start;
    read.end = *entry.End;
    read.allDay = entry.AllDay;
    read.completion = entry.Completion;
    if (entry.DescriptionLines.isEmpty()) return;
    if (std::optional<QByteArray> plain = WritePlainNoteStream(entry.DescriptionLines))
        read.note = *std::move(plain);
    else
        read.noteLines = std::move(entry.DescriptionLines);
}

// Reads the file's rows into entries on a thread of its own, a stretch at a
// time and a few stretches ahead, while the caller writes the ones before:
// reading the dates and fields is a good part of a large import, and the
// writing waits for nothing else. The stretches come in the file's order.
// The reader and the table must stay as they are while this lives.
class RowReadAhead
{
public:
    static constexpr size_t ChunkRows = 512;
    static constexpr size_t ChunksAhead = 4;

    RowReadAhead(const TImportRowReader& reader, const TCsvRows& rows) : m_reader(reader), m_rows(rows)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~RowReadAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    RowReadAhead(const RowReadAhead&) = delete;
    RowReadAhead& operator=(const RowReadAhead&) = delete;

    // The next stretch into `chunk` (whose rows are taken back for reuse);
    // false after the last. Rethrows what reading failed with.
    bool Next(std::vector<PendingRow>& chunk)
    {
        std::unique_lock lock(m_mutex);
        if (!chunk.empty() || chunk.capacity() > 0) {
            chunk.clear();
            m_spare.push_back(std::move(chunk));
        }
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
        if (m_ready.empty()) {
            if (m_error) std::rethrow_exception(m_error);
            return false;
        }
        chunk = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return true;
    }

private:
    void run()
    {
        try {
            for (size_t first = 0; first < m_rows.size(); first += ChunkRows) {
                std::vector<PendingRow> chunk;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return m_stop || m_ready.size() < ChunksAhead; });
                    if (m_stop) break;
                    if (!m_spare.empty()) {
                        chunk = std::move(m_spare.back());
                        m_spare.pop_back();
                    }
                }
                const size_t last = std::min(first + ChunkRows, m_rows.size());
                chunk.resize(last - first);
                for (size_t i = first; i < last; ++i) readRow(m_reader, m_rows[i], chunk[i - first]);
                std::lock_guard lock(m_mutex);
                m_ready.push_back(std::move(chunk));
                m_changed.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_error = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    }

    const TImportRowReader& m_reader;
    const TCsvRows& m_rows;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<PendingRow>> m_ready;
    std::vector<std::vector<PendingRow>> m_spare;
    bool m_stop = false, m_done = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

// The row's own values, from parameter first + 1 on (the time of writing,
// parameter 1, is bound once for the statement).
void bindRow(Query& insert, int first, const PendingRow& row, const QString& title)
{
    insert.Bind(first + 1, title)
        .Bind(first + 2, row.start)
        .Bind(first + 3, row.end)
        .Bind(first + 4, row.allDay ? QStringLiteral("Y") : QStringLiteral("N"))
        .Bind(first + 5, row.completion)
        .Bind(first + 6, row.note);
}

// Writes the rows read so far, full statements of many rows where it can and
// single rows for the rest, and reports each in order. A failing statement of
// many rows is taken back whole by SQLite; its rows are then written one by
// one, so that the rows before the failing one stay and the failing one is
// the one reported, as if each had been written alone. False once a row has
// failed: the import ends there.
class PendingRows
{
public:
    PendingRows(Database& target, TImportOutcome& outcome, const TImportTexts& texts, IImportResults* results,
                TAppendedEntries* appended)
        : m_target(target), m_outcome(outcome), m_texts(texts), m_results(results), m_appended(appended),
          m_single(target.Prepare(importStatement(1)))
    {
    }

    void Add(PendingRow row)
    {
        if (row.valid) ++m_valid;
        m_rows.push_back(std::move(row));
    }
    bool Full() const { return m_valid >= RowsPerStatement || m_rows.size() >= 4 * size_t(RowsPerStatement); }

    bool Flush()
    {
        if (m_valid == RowsPerStatement) {
            const std::exception_ptr error = writeAsOneStatement();
            if (!error) return report(m_rows.size());
            if (!m_target.InTransaction()) {
                // The whole transaction is gone (a full disk, for one):
                // there is nothing to write the rows one by one into.
                m_outcome.Error = error;
                size_t firstValid = 0;
                while (!m_rows[firstValid].valid) ++firstValid;
                return report(firstValid);
            }
        }
        m_single.Bind(1, Now());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (!m_rows[i].valid) continue;
            try {
                bindRow(m_single, 1, m_rows[i], storedTitle(m_rows[i]));
                m_single.Exec();
                m_rows[i].id = m_target.LastInsertId();
            } catch (...) {
                // One statement is one row: SQLite has taken back whatever it
                // wrote, and the rows before stay in the transaction.
                m_outcome.Error = std::current_exception();
                return report(i);
            }
        }
        return report(m_rows.size());
    }

private:
    const QString& storedTitle(const PendingRow& row) const { return row.title.isEmpty() ? m_texts.Untitled : row.title; }

    // The valid rows (RowsPerStatement of them) in one statement; what it
    // failed with, or nothing.
    std::exception_ptr writeAsOneStatement()
    {
        try {
            if (!m_batch) m_batch = m_target.Prepare(importStatement(RowsPerStatement));
            m_batch->Bind(1, Now());
            int first = 1;
            for (const PendingRow& row : m_rows) {
                if (!row.valid) continue;
                bindRow(*m_batch, first, row, storedTitle(row));
                first += ValuesPerRow;
            }
            m_batch->Exec();
            // The rows of one statement are numbered in order, one after
            // another (the loader checks that before it relies on it).
            int64_t id = m_target.LastInsertId() - RowsPerStatement;
            for (PendingRow& row : m_rows)
                if (row.valid) row.id = ++id;
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }

    // Reports the first `done` rows as they came out, and the one at `done`
    // as the failed one when there is such a row.
    bool report(size_t done)
    {
        for (size_t i = 0; i < done; ++i) {
            const PendingRow& row = m_rows[i];
            if (row.valid) {
                ++m_outcome.Imported;
                if (m_appended)
                    m_appended->push_back({row.id, storedTitle(row), row.start, row.end, row.allDay,
                                           row.completion == 100, !row.note.isNull()});
                if (m_results) m_results->AddResult(storedTitle(row), m_texts.Done);
            } else {
                ++m_outcome.Failed;
                if (m_results) m_results->AddResult(row.title, m_texts.Failed);
            }
        }
        const bool failed = done < m_rows.size();
        if (failed) {
            ++m_outcome.Failed;
            if (m_results) m_results->AddResult(m_rows[done].title, m_texts.Failed);
        }
        m_rows.clear();
        m_valid = 0;
        return !failed;
    }

    Database& m_target;
    TImportOutcome& m_outcome;
    const TImportTexts& m_texts;
    IImportResults* m_results;
    TAppendedEntries* m_appended;
    Query m_single;
    std::optional<Query> m_batch;
    std::vector<PendingRow> m_rows;
    int m_valid = 0;
};

} // namespace

TImportOutcome ImportTextRows(Database& target, const TCsvTable& table, const TImportMapping& mapping,
                              const TImportTexts& texts, IImportResults* results, IExportProgress* progress,
                              const QLocale& locale, TAppendedEntries* appended)
{
    TImportOutcome outcome;
    SetProgressMaximum(progress, int(table.Rows.size()));
    const TImportRowReader reader(table.Captions, mapping, locale);
    if (appended) {
        appended->clear();
        appended->reserve(table.Rows.size());
    }

    Transaction transaction(target);
    PendingRows pending(target, outcome, texts, results, appended);
    bool failed = false;
    // The plain notes the reading thread writes take their shape from a
    // document built once, here on the main thread where documents belong.
    if (!mapping[size_t(TImportField::Description)].isEmpty()) (void)WritePlainNoteStream(QStringList());
    RowReadAhead reading(reader, table.Rows);
    std::vector<PendingRow> chunk;
    while (!failed && !outcome.Cancelled && reading.Next(chunk)) {
        for (PendingRow& read : chunk) {
            if (progress && progress->Cancelled()) {
                outcome.Cancelled = true;
                break;
            }
            if (read.blank) {
                StepProgress(progress);
                continue;
            }
            if (!read.noteLines.isEmpty()) read.note = ImportNoteFromLines(read.noteLines);
            pending.Add(std::move(read));
            if (pending.Full() && !pending.Flush()) {
                failed = true;
                break;
            }
            StepProgress(progress);
        }
    }
    if (!failed) pending.Flush();
    if (!target.InTransaction()) {
        // The failure took the whole transaction with it (a full disk, for
        // one): nothing of this import is in the file.
        outcome.Imported = 0;
        if (appended) appended->clear();
        return outcome;
    }
    finish(transaction, outcome);
    if (outcome.Imported == 0 && appended) appended->clear();
    if (!outcome.Error && !outcome.Cancelled && progress) progress->SetPosition(progress->Maximum());
    return outcome;
}

// --- Database files -----------------------------------------------------------------

namespace {

enum class ImportCopy { Text, Number, DateWhenSet, Whole, WholeWhenNotEmpty, Title, Completion };

struct ImportColumn
{
    const char* name;
    ImportCopy copy;
};

// The columns copied, in the order they are set. OwnerID is set by the copy;
// HasAttachment "N", Priority 2 and Remind_Check "N" are fixed; ID, Remind,
// DismissDate and Category keep the target table's defaults.
constexpr ImportColumn kCopied[] = {
    {"Type", ImportCopy::Text},
    {"HasException", ImportCopy::Text},
    {"Title", ImportCopy::Title},
    {"B_Date", ImportCopy::DateWhenSet},
    {"End_Date", ImportCopy::DateWhenSet},
    {"All_Day", ImportCopy::Text},
    {"Completion", ImportCopy::Completion},
    {"Remind_Before", ImportCopy::Number},
    {"Remind_Before_Val", ImportCopy::Number},
    {"Alarm_Action", ImportCopy::Number},
    {"Alarm_Tasks", ImportCopy::Whole},
    {"Play_Sound", ImportCopy::Text},
    {"Sound_File", ImportCopy::Text},
    {"Repeat", ImportCopy::Text},
    {"RecurrenceIndex", ImportCopy::Number},
    {"Repeat_Count", ImportCopy::Number},
    {"Per_Date", ImportCopy::DateWhenSet},
    {"Per_Type", ImportCopy::Text},
    {"Description", ImportCopy::WholeWhenNotEmpty},
    {"Count_Val", ImportCopy::Number},
    {"Week_Days", ImportCopy::Text},
    {"Day_M", ImportCopy::Number},
    {"Month_Y", ImportCopy::Number},
    {"W_NUM", ImportCopy::Number},
    {"DOW", ImportCopy::Number},
    {"Modified", ImportCopy::DateWhenSet},
};

bool isEmptyValue(const Query& row, int column)
{
    const Query::ColumnType type = row.TypeAt(column);
    if (type == Query::ColumnType::Null) return true;
    return (type == Query::ColumnType::Text || type == Query::ColumnType::Blob) && row.TextAt(column).isEmpty();
}

// Appends rows to the target's table Calendar. A column left unset keeps the
// table's default, so the statement depends on the columns a row sets; one is
// prepared per such set and kept.
class RowCopier
{
public:
    RowCopier(Database& target, const Query& sourceShape, const TImportTexts& texts)
        : m_target(target), m_texts(texts)
    {
        QStringList missing;
        for (const ImportColumn& c : kCopied) {
            const int column = sourceShape.ColumnIndex(QLatin1String(c.name));
            if (column < 0) missing << QLatin1String(c.name);
            m_sourceColumns.push_back(column);
        }
        for (const char* name : {"ID", "OwnerID"})
            if (sourceShape.ColumnIndex(QLatin1String(name)) < 0) missing << QLatin1String(name);
        if (!missing.isEmpty())
            throw DatabaseError(
                TPlatformMessage(RowTexts::ImportColumnMissing, {missing.join(QLatin1String(", "))}).Text());
    }

    int64_t Append(const Query& source, int64_t ownerID)
    {
        // Which columns this row sets, as a key for its statement.
        QByteArray key(std::size(kCopied), '1');
        for (size_t i = 0; i < std::size(kCopied); ++i) {
            const ImportCopy copy = kCopied[i].copy;
            const int column = m_sourceColumns[i];
            if ((copy == ImportCopy::DateWhenSet || copy == ImportCopy::WholeWhenNotEmpty) && isEmptyValue(source, column))
                key[qsizetype(i)] = '0';
            // A missing list keeps the column's empty default.
            if (copy == ImportCopy::Whole && source.TypeAt(column) == Query::ColumnType::Null) key[qsizetype(i)] = '0';
        }
        auto found = m_statements.find(key);
        if (found == m_statements.end()) {
            QStringList names{QStringLiteral("OwnerID"), QStringLiteral("HasAttachment"), QStringLiteral("Priority"),
                              QStringLiteral("Remind_Check")};
            QStringList values{QStringLiteral("?1"), QStringLiteral("'N'"), QStringLiteral("2"), QStringLiteral("'N'")};
            int parameter = 2;
            for (size_t i = 0; i < std::size(kCopied); ++i) {
                if (key[qsizetype(i)] == '0') continue;
                names << QLatin1String(kCopied[i].name);
                values << QStringLiteral("?%1").arg(parameter++);
            }
            found = m_statements.emplace(key, m_target.Prepare(QStringLiteral("INSERT INTO Calendar (%1) VALUES (%2)")
                                                                   .arg(names.join(QLatin1String(", ")),
                                                                        values.join(QLatin1String(", ")))))
                        .first;
        }
        Query& insert = found->second;
        insert.Bind(1, ownerID);
        int parameter = 2;
        for (size_t i = 0; i < std::size(kCopied); ++i) {
            if (key[qsizetype(i)] == '0') continue;
            const int column = m_sourceColumns[i];
            switch (kCopied[i].copy) {
            case ImportCopy::Text: BindTextColumn(insert, parameter, source, column); break;
            case ImportCopy::Number: insert.Bind(parameter, source.Value(column).AsInt64()); break;
            case ImportCopy::DateWhenSet: insert.Bind(parameter, *source.Value(column).AsDateTime()); break;
            case ImportCopy::Title:
                if (isEmptyValue(source, column))
                    insert.Bind(parameter, m_texts.Untitled);
                else
                    insert.BindColumn(parameter, source, column);
                break;
            case ImportCopy::Completion: insert.Bind(parameter, source.Value(column).AsDouble() == 100.0 ? 100 : 0); break;
            case ImportCopy::Whole:
            case ImportCopy::WholeWhenNotEmpty: insert.BindColumn(parameter, source, column); break;
            }
            ++parameter;
        }
        insert.Exec();
        return m_target.LastInsertId();
    }

private:
    Database& m_target;
    const TImportTexts& m_texts;
    std::vector<int> m_sourceColumns;
    std::map<QByteArray, Query> m_statements;
};

} // namespace

TImportOutcome ImportDatabaseRows(Database& source, Database& target, const QString& sourceName,
                                  const TImportTexts& texts, IImportResults* results, IExportProgress* progress)
{
    TImportOutcome outcome;
    {
        Query total = source.Prepare(QStringLiteral("SELECT count(*) FROM Calendar"));
        SetProgressMaximum(progress, total.Next() ? int(total.Int64At(0)) : 0);
    }
    Query masters = source.Prepare(QStringLiteral("Select * from [Calendar] where [OwnerID] = 0 "));
    Query exceptions = source.Prepare(QStringLiteral("Select * from [Calendar] where [OwnerID] = ?1 "));
    RowCopier copier(target, masters, texts); // checks the columns before anything is written
    const int fileRow = results ? results->AddResult(sourceName, QString()) : -1;

    const int idColumn = masters.ColumnIndex(QStringLiteral("ID"));
    const int repeatColumn = masters.ColumnIndex(QStringLiteral("Repeat"));
    const int hasExceptionColumn = masters.ColumnIndex(QStringLiteral("HasException"));
    const int titleColumn = masters.ColumnIndex(QStringLiteral("Title"));

    Transaction transaction(target);
    while (true) {
        QString title;
        int rows = 0;
        if (progress && progress->Cancelled()) {
            outcome.Cancelled = true;
            break;
        }
        try {
            if (!masters.Next()) break;
            title = masters.StringAt(titleColumn);
            Savepoint entry(target);
            const int64_t newID = copier.Append(masters, 0);
            ++rows;
            if (masters.StringAt(repeatColumn) != u"0" && masters.StringAt(hasExceptionColumn) == u"Y") {
                exceptions.Bind(1, masters.Int64At(idColumn));
                while (exceptions.Next()) {
                    copier.Append(exceptions, newID);
                    ++rows;
                }
                exceptions.Reset();
            }
            entry.Release();
        } catch (...) {
            outcome.Error = std::current_exception();
            ++outcome.Failed;
            if (results) {
                results->AddResult(title, texts.Failed);
                results->SetResultState(fileRow, texts.Failed);
            }
            break;
        }
        ++outcome.Imported;
        for (int i = 0; i < rows; ++i) StepProgress(progress);
    }
    if (!target.InTransaction()) {
        outcome.Imported = 0;
        return outcome;
    }
    finish(transaction, outcome);
    if (results && !outcome.Error && !outcome.Cancelled) results->SetResultState(fileRow, texts.Done);
    return outcome;
}
