#include "transfer/ExportText.h"

#include "app/language/LanguageCodePage.h"
#include "app/language/RowTexts.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QTime>
#include <QtEndian>
#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <iconv.h>
#include <memory>
#include <stdexcept>
#include <variant>

namespace {

// Walks a Qt date/time format, calling `token` for each run of one pattern
// letter and `literal` for everything else (quoted text included, quotes kept).
template <class Token, class Literal>
void walkFormat(const QString& format, Token token, Literal literal)
{
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            qsizetype end = format.indexOf(u'\'', i + 1);
            end = end < 0 ? format.size() : end + 1;
            literal(format.mid(i, end - i));
            i = end;
        } else if (c.isLetter()) {
            qsizetype end = i + 1;
            while (end < format.size() && format[end] == c) ++end;
            token(c, end - i, format.mid(i, end - i));
            i = end;
        } else {
            literal(QString(c));
            ++i;
        }
    }
}

// The short date with the year always in four digits, as Windows writes it.
QString shortDateFormat(const QLocale& locale)
{
    QString result;
    walkFormat(
        locale.dateFormat(QLocale::ShortFormat),
        [&](QChar c, qsizetype count, const QString& run) {
            result += (c == u'y' && count <= 2) ? QStringLiteral("yyyy") : run;
        },
        [&](const QString& text) { result += text; });
    return result;
}

// The long time without the time zone Qt adds: local wall-clock time only.
QString longTimeFormat(const QLocale& locale)
{
    QString result;
    walkFormat(
        locale.timeFormat(QLocale::LongFormat),
        [&](QChar c, qsizetype, const QString& run) {
            if (c != u't') result += run;
        },
        [&](const QString& text) { result += text; });
    // Newer locale data puts a narrow no-break space before AM/PM; Windows
    // writes a plain blank there.
    result.replace(QChar(0x202F), QLatin1Char(' '));
    return result.trimmed();
}

QString xmlAttribute(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        // Written as references, so a reader's attribute normalisation
        // keeps them instead of turning them into blanks.
        case u'\r': out += QLatin1String("&#xD;"); break;
        case u'\n': out += QLatin1String("&#xA;"); break;
        case u'\t': out += QLatin1String("&#x9;"); break;
        default:
            // Other control characters cannot appear in XML 1.0 at all, not
            // even as references; they are dropped rather than making the
            // document unreadable.
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) break;
            out += c;
        }
    }
    return out;
}

QString xmlDateTime(TDateTime value)
{
    const QDate date = value.Date();
    const QTime time = value.Time();
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(time.hour(), 2, 10, QLatin1Char('0'))
                       .arg(time.minute(), 2, 10, QLatin1Char('0'))
                       .arg(time.second(), 2, 10, QLatin1Char('0'));
    if (time.msec() != 0) text += QStringLiteral(".%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
    return text;
}

// The schema of CalendarExp as ADO describes a Jet table: a counter key,
// texts of 255 characters, dates, long integers and a memo.
constexpr const char* kAdoXmlSchema =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
    "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
    "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
    "\txmlns:z='#RowsetSchema'>\r\n"
    "<s:Schema id='RowsetSchema'>\r\n"
    "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n"
    "\t\t<s:AttributeType name='ID' rs:number='1' rs:maydefer='true' rs:writeunknown='true'"
    " rs:basetable='CalendarExp' rs:basecolumn='ID' rs:keycolumn='true' rs:autoincrement='true'>\r\n"
    "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'"
    " rs:maybenull='false'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Title' rs:number='2' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='Title'>\r\n"
    "\t\t\t<s:datatype dt:type='string' dt:maxLength='255'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='BeginDate' rs:number='3' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='BeginDate'>\r\n"
    "\t\t\t<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16'"
    " rs:fixedlength='true'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='EndDate' rs:number='4' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='EndDate'>\r\n"
    "\t\t\t<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16'"
    " rs:fixedlength='true'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Completion' rs:number='5' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='Completion'>\r\n"
    "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Repeat' rs:number='6' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='Repeat'>\r\n"
    "\t\t\t<s:datatype dt:type='string' dt:maxLength='255'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Description' rs:number='7' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='Description'>\r\n"
    "\t\t\t<s:datatype dt:type='string' dt:maxLength='536870910' rs:long='true'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Priority' rs:number='8' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='Priority'>\r\n"
    "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Reminder' rs:number='9' rs:nullable='true' rs:maydefer='true'"
    " rs:writeunknown='true' rs:basetable='CalendarExp' rs:basecolumn='Reminder'>\r\n"
    "\t\t\t<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16'"
    " rs:fixedlength='true'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:extends type='rs:rowbase'/>\r\n"
    "\t</s:ElementType>\r\n"
    "</s:Schema>\r\n";

struct IconvCloser
{
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// glibc's name for a Windows code page name where the two differ.
QByteArray iconvName(const QByteArray& codePage)
{
    const QByteArray upper = codePage.toUpper();
    if (upper == "WINDOWS-949") return "CP949";
    return upper;
}

} // namespace

QString RecurrenceName(const QString& repeatCode, const TExportRecurrenceTexts& texts)
{
    const QChar first = repeatCode.isEmpty() ? QChar() : repeatCode.front();
    switch (first.unicode()) {
    case u'1': return texts.Daily;
    case u'2': return texts.Weekly;
    case u'3': return texts.Monthly;
    case u'4': return texts.Annually;
    default: return texts.OneTime;
    }
}

QString QuoteCsvValue(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return quoted;
}

QString CharToString(int code) { return QString(QChar(char16_t(code & 0x7F))); }

QString ExportNoteLines(const QString& plainText)
{
    if (plainText.isEmpty()) return {};
    // At most two characters for each one, and a last line break.
    QString result(2 * plainText.size() + 2, Qt::Uninitialized);
    QChar* out = result.data();
    const QChar* c = plainText.constData();
    const QChar* const end = c + plainText.size();
    for (; c != end; ++c) {
        if (*c == u'\r' || *c == u'\n') {
            if (*c == u'\r' && c + 1 != end && c[1] == u'\n') ++c;
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = *c;
        }
    }
    // A text that ends with a line break has no empty line after it.
    if (end[-1] != u'\r' && end[-1] != u'\n') {
        *out++ = u'\r';
        *out++ = u'\n';
    }
    result.truncate(out - result.constData());
    return result;
}

QString ExportDateTimeText(TDateTime value, const QLocale& locale)
{
    QString text = locale.toString(value.Date(), shortDateFormat(locale));
    if (!value.IsMidnight()) text += QLatin1Char(' ') + locale.toString(value.Time(), longTimeFormat(locale));
    return text;
}

QString ExportDateFormat(const QLocale& locale) { return shortDateFormat(locale); }

QString ExportTimeFormat(const QLocale& locale) { return longTimeFormat(locale); }

namespace {

// The CSV goes either into text ...
class TextSink
{
public:
    using Chunk = QString;

    explicit TextSink(qsizetype reserve) { m_out.reserve(reserve); }
    Chunk Make(const QString& text) const { return text; }
    void Append(const Chunk& chunk) { m_out += chunk; }
    void Append(char c) { m_out += QLatin1Char(c); }
    void StartLine() {}
    void AppendNumber(int value) { m_out += QString::number(value); }
    void AppendPlain(QStringView text) { m_out += text; }
    // The text with every double quote doubled.
    void AppendDoublingQuotes(QStringView text)
    {
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(u'"'); at >= 0; at = text.indexOf(u'"', from)) {
            m_out += text.mid(from, at + 1 - from);
            m_out += u'"';
            from = at + 1;
        }
        m_out += text.mid(from);
    }
    QString Take() { return std::move(m_out); }

private:
    QString m_out;
};

// ... or straight into the bytes of a single-byte code page, each character
// through the page's table as EncodeToCodePage does it.
class ByteSink
{
public:
    using Chunk = QByteArray;

    ByteSink(const char* table, qsizetype reserve) : m_table(table) { grow(reserve); }
    Chunk Make(const QString& text) const
    {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        bytes.truncate(encode(text, bytes.data(), false) - bytes.data());
        return bytes;
    }
    void Append(const Chunk& chunk)
    {
        room(chunk.size());
        std::memcpy(m_at, chunk.constData(), size_t(chunk.size()));
        m_at += chunk.size();
    }
    // Single characters go in unchecked: a line starts with Slack bytes free
    // and every other append leaves as many, more than the separators and
    // line ends of a line take.
    void StartLine() { room(0); }
    void Append(char c)
    {
        Q_ASSERT(m_at < m_end);
        *m_at++ = byteOf(char16_t(uchar(c)));
    }
    void AppendNumber(int value)
    {
        char digits[16];
        const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value);
        room(end - digits);
        for (const char* c = digits; c != end; ++c) *m_at++ = byteOf(char16_t(uchar(*c)));
    }
    void AppendPlain(QStringView text)
    {
        room(text.size());
        m_at = encode(text, m_at, false);
    }
    void AppendDoublingQuotes(QStringView text)
    {
        room(2 * text.size()); // every character doubled at most
        m_at = encode(text, m_at, true);
    }
    QByteArray Take()
    {
        m_out.truncate(m_at - m_out.data());
        m_at = m_end = nullptr;
        return std::move(m_out);
    }
    // The bytes so far, and a start again in the same room: a large file
    // is written in pieces through one buffer instead of a buffer of its
    // size, all of whose pages a fresh process would have to be given.
    QByteArrayView Built() const { return QByteArrayView(m_out.constData(), m_at ? m_at - m_out.constData() : 0); }
    void Forget()
    {
        if (m_at) m_at = m_out.data();
    }

private:
    static constexpr qsizetype Slack = 64;

    void room(qsizetype bytes)
    {
        if (m_end - m_at < bytes + Slack) grow(std::max(bytes + Slack, m_out.size()));
    }
    void grow(qsizetype more)
    {
        const qsizetype used = m_at ? m_at - m_out.data() : 0;
        m_out.resize(m_out.size() + more + Slack);
        m_at = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    char byteOf(char16_t c) const
    {
        if (c == 0) return '\0';
        const char b = m_table[c];
        if (b != '\0') return b;
        m_lost = true;
        return '?';
    }
    char* encode(QStringView text, char* dst, bool doubleQuotes) const
    {
        const QChar* src = text.data();
        const QChar* const end = src + text.size();
        for (; src != end; ++src) {
            const char16_t c = src->unicode();
            if (QChar::isHighSurrogate(c) && src + 1 != end && (src + 1)->isLowSurrogate()) {
                *dst++ = '?'; // beyond the BMP: no single-byte page holds it
                m_lost = true;
                ++src;
                continue;
            }
            const char b = byteOf(c);
            *dst++ = b;
            if (doubleQuotes && c == u'"') *dst++ = b;
        }
        return dst;
    }

public:
    // Whether a character has been written as "?" because the page lacks it.
    bool Lost() const { return m_lost; }

private:
    const char* m_table;
    mutable bool m_lost = false;
    QByteArray m_out; // its size is the room; m_at is where the bytes end
    char* m_at = nullptr;
    char* m_end = nullptr;
};

// The CSV's header line, then one line per row.
template <class Sink>
class CsvWriter
{
public:
    CsvWriter(Sink sink, const QStringList& columns, const QLocale& locale)
        : m_csv(std::move(sink)), m_locale(locale), m_dateFormat(shortDateFormat(locale)),
          m_timeFormat(longTimeFormat(locale))
    {
        m_csv.StartLine();
        bool first = true;
        for (qsizetype i = 1; i < columns.size(); ++i) {
            if (columns[i] == u"Priority" || columns[i] == u"Reminder") continue;
            if (!first) m_csv.Append(',');
            first = false;
            m_csv.Append('"');
            m_csv.AppendPlain(columns[i]);
            m_csv.Append('"');
        }
        m_csv.Append('\r');
        m_csv.Append('\n');
    }

    void Add(const TExportRow& row)
    {
        m_csv.StartLine();
        if (row.Title && !row.Title->isEmpty()) quoted(*row.Title);
        m_csv.Append(',');
        m_csv.Append('"');
        if (row.BeginDate) appendDate(*row.BeginDate);
        m_csv.Append('"');
        m_csv.Append(',');
        m_csv.Append('"');
        if (row.EndDate) appendDate(*row.EndDate);
        m_csv.Append('"');
        m_csv.Append(',');
        if (row.Completion) {
            m_csv.Append('"');
            m_csv.AppendNumber(*row.Completion);
            m_csv.Append('"');
        }
        m_csv.Append(',');
        // Quotes inside a (translated) recurrence name are doubled too, so
        // every field reads back as written.
        if (row.Repeat && !row.Repeat->isEmpty()) quoted(*row.Repeat);
        m_csv.Append(',');
        if (row.Description && !row.Description->isEmpty()) {
            // Lines end with CR LF in the table; inside the field a bare LF
            // joins them and the last one has none.
            QStringView lines(*row.Description);
            if (lines.endsWith(u"\r\n")) lines.chop(2);
            m_csv.Append('"');
            qsizetype from = 0;
            for (qsizetype at = lines.indexOf(u"\r\n"); at >= 0; at = lines.indexOf(u"\r\n", from)) {
                m_csv.AppendDoublingQuotes(lines.mid(from, at - from));
                m_csv.Append('\n');
                from = at + 2;
            }
            m_csv.AppendDoublingQuotes(lines.mid(from));
            m_csv.Append('"');
        }
        m_csv.Append('\r');
        m_csv.Append('\n');
    }

    Sink& Output() { return m_csv; }
    const Sink& Output() const { return m_csv; }

private:
    void quoted(QStringView text)
    {
        m_csv.Append('"');
        m_csv.AppendDoublingQuotes(text);
        m_csv.Append('"');
    }

    // Formatting through the locale is slow and exports repeat days and
    // times a lot: each day and each time of day is formatted once.
    void appendDate(TDateTime value)
    {
        auto day = m_days.constFind(value.DayIndex());
        if (day == m_days.constEnd())
            day = m_days.insert(value.DayIndex(), m_csv.Make(m_locale.toString(value.Date(), m_dateFormat)));
        m_csv.Append(*day);
        if (value.IsMidnight()) return;
        auto time = m_times.constFind(value.TimeOfDayMs());
        if (time == m_times.constEnd())
            time = m_times.insert(value.TimeOfDayMs(),
                                  m_csv.Make(QLatin1Char(' ') + m_locale.toString(value.Time(), m_timeFormat)));
        m_csv.Append(*time);
    }

    Sink m_csv;
    QLocale m_locale;
    QString m_dateFormat, m_timeFormat;
    QHash<qint64, typename Sink::Chunk> m_days, m_times;
};

qsizetype csvSizeGuess(qsizetype rows) { return rows * 112 + 128; }

} // namespace

QString BuildCsvText(const QStringList& columns, const std::vector<TExportRow>& rows, const QLocale& locale)
{
    CsvWriter<TextSink> csv(TextSink(csvSizeGuess(qsizetype(rows.size()))), columns, locale);
    for (const TExportRow& row : rows) csv.Add(row);
    return csv.Output().Take();
}

QByteArray BuildAdoXml(const std::vector<TExportRow>& rows)
{
    QString body;
    body.reserve(qsizetype(rows.size()) * 160 + 32);
    body += QLatin1String("<rs:data>\r\n");
    for (const TExportRow& row : rows) {
        body += QLatin1String("\t<z:row ID='") + QString::number(row.ID) + QLatin1Char('\'');
        if (row.Title) body += QLatin1String(" Title='") + xmlAttribute(*row.Title) + QLatin1Char('\'');
        if (row.BeginDate) body += QLatin1String(" BeginDate='") + xmlDateTime(*row.BeginDate) + QLatin1Char('\'');
        if (row.EndDate) body += QLatin1String(" EndDate='") + xmlDateTime(*row.EndDate) + QLatin1Char('\'');
        if (row.Completion) body += QLatin1String(" Completion='") + QString::number(*row.Completion) + QLatin1Char('\'');
        if (row.Repeat) body += QLatin1String(" Repeat='") + xmlAttribute(*row.Repeat) + QLatin1Char('\'');
        if (row.Description)
            body += QLatin1String(" Description='") + xmlAttribute(*row.Description) + QLatin1Char('\'');
        body += QLatin1String("/>\r\n");
    }
    body += QLatin1String("</rs:data>\r\n</xml>");
    return QByteArray(kAdoXmlSchema) + body.toUtf8();
}

QByteArray AnsiCodePage(const QLocale& locale) { return LanguageFileCodePage(locale); }

namespace {

// For a single-byte page: the byte of every BMP character the page holds
// (0 for none, except U+0000 itself), built once from iconv's own table.
struct SingleByteTable
{
    bool singleByte = false;
    QByteArray bytes; // 65536 entries
};

SingleByteTable buildTable(const QByteArray& name)
{
    SingleByteTable table;
    iconv_t raw = iconv_open("UTF-32LE", name.constData());
    if (raw == iconv_t(-1)) return table;
    std::unique_ptr<void, IconvCloser> cd(raw);
    table.bytes = QByteArray(65536, '\0');
    for (int b = 1; b < 256; ++b) {
        char in = char(b);
        char* inPtr = &in;
        size_t inLeft = 1;
        char32_t out[2] = {0, 0};
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof(out);
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
        if (iconv(raw, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            // An incomplete sequence: a lead byte of a multi-byte page.
            if (errno == EINVAL) return {};
            continue; // a byte the page leaves undefined
        }
        if (outLeft != sizeof(out) - 4) return {}; // one byte, one character, or not a single-byte page
        const char32_t c = qFromLittleEndian(out[0]);
        if (c < 65536 && table.bytes[qsizetype(c)] == '\0') table.bytes[qsizetype(c)] = char(b);
    }
    table.singleByte = true;
    return table;
}

const SingleByteTable& tableFor(const QByteArray& name)
{
    static QMutex mutex;
    static QHash<QByteArray, SingleByteTable> tables;
    QMutexLocker lock(&mutex);
    auto it = tables.constFind(name);
    if (it == tables.constEnd()) it = tables.insert(name, buildTable(name));
    return *it;
}

QByteArray encodeThroughIconv(const QString& text, const QByteArray& name, const QByteArray& codePage, bool& lost);

} // namespace

QByteArray EncodeToCodePage(const QString& text, const QByteArray& codePage, bool* lost)
{
    bool dummy = false;
    bool& replaced = lost ? *lost : dummy;
    replaced = false;
    const QByteArray name = iconvName(codePage);
    const SingleByteTable& table = tableFor(name);
    if (!table.singleByte) return encodeThroughIconv(text, name, codePage, replaced);

    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    const char* map = table.bytes.constData();
    const QChar* src = text.constData();
    const QChar* const end = src + text.size();
    for (; src != end; ++src) {
        const char16_t c = src->unicode();
        if (c == 0) {
            *dst++ = '\0';
        } else if (QChar::isHighSurrogate(c) && src + 1 != end && (src + 1)->isLowSurrogate()) {
            *dst++ = '?'; // beyond the BMP: no single-byte page holds it
            replaced = true;
            ++src;
        } else {
            const char b = map[c];
            *dst++ = b != '\0' ? b : '?';
            if (b == '\0') replaced = true;
        }
    }
    out.truncate(dst - out.data());
    return out;
}

// Single-byte pages are written straight into bytes; any other page (or one
// iconv does not know, which then fails) goes through the text.
struct TCsvFileBuilder::Writers
{
    QByteArray codePage;
    std::variant<CsvWriter<ByteSink>, CsvWriter<TextSink>> writer;
    bool lost = false; // of a page encoded at the end
};

namespace {

bool isUtf8(const QByteArray& codePage) { return iconvName(codePage) == "UTF-8"; }

std::variant<CsvWriter<ByteSink>, CsvWriter<TextSink>> csvWriterFor(const QStringList& columns,
                                                                    const QByteArray& codePage,
                                                                    const QLocale& locale, qsizetype expectedRows)
{
    const SingleByteTable& table = tableFor(iconvName(codePage));
    if (table.singleByte)
        return CsvWriter<ByteSink>(ByteSink(table.bytes.constData(), csvSizeGuess(expectedRows)), columns, locale);
    return CsvWriter<TextSink>(TextSink(csvSizeGuess(expectedRows)), columns, locale);
}

} // namespace

TCsvFileBuilder::TCsvFileBuilder(const QStringList& columns, const QByteArray& codePage, const QLocale& locale,
                                 qsizetype expectedRows)
    : m_writers(new Writers{codePage, csvWriterFor(columns, codePage, locale, expectedRows)})
{
}

TCsvFileBuilder::~TCsvFileBuilder() = default;

void TCsvFileBuilder::Add(const TExportRow& row)
{
    std::visit([&row](auto& writer) { writer.Add(row); }, m_writers->writer);
}

QByteArrayView TCsvFileBuilder::BuiltBytes() const
{
    if (const auto* bytes = std::get_if<CsvWriter<ByteSink>>(&m_writers->writer)) return bytes->Output().Built();
    return {};
}

void TCsvFileBuilder::ForgetBuiltBytes()
{
    if (auto* bytes = std::get_if<CsvWriter<ByteSink>>(&m_writers->writer)) bytes->Output().Forget();
}

QByteArray TCsvFileBuilder::Finish()
{
    if (auto* bytes = std::get_if<CsvWriter<ByteSink>>(&m_writers->writer)) return bytes->Output().Take();
    const QString text = std::get<CsvWriter<TextSink>>(m_writers->writer).Output().Take();
    // UTF-8 holds every character; its mark tells readers what the file is.
    if (isUtf8(m_writers->codePage)) return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    return EncodeToCodePage(text, m_writers->codePage, &m_writers->lost);
}

bool TCsvFileBuilder::Lossy() const
{
    if (const auto* bytes = std::get_if<CsvWriter<ByteSink>>(&m_writers->writer)) return bytes->Output().Lost();
    return m_writers->lost;
}

QByteArray BuildCsvFile(const QStringList& columns, const std::vector<TExportRow>& rows, const QByteArray& codePage,
                        const QLocale& locale)
{
    TCsvFileBuilder csv(columns, codePage, locale, qsizetype(rows.size()));
    for (const TExportRow& row : rows) csv.Add(row);
    return csv.Finish();
}

namespace {

QByteArray encodeThroughIconv(const QString& text, const QByteArray& name, const QByteArray& codePage, bool& lost)
{
    iconv_t raw = iconv_open(name.constData(), "UTF-32LE");
    if (raw == iconv_t(-1))
        throw std::runtime_error(
            TPlatformMessage(RowTexts::UnknownCodePage, {QString::fromLatin1(codePage)}).Text().toStdString());
    std::unique_ptr<void, IconvCloser> cd(raw);

    // UTF-32 input: a character the page cannot hold is always 4 bytes to
    // skip. Lone surrogates already became U+FFFD here.
    const QList<uint> ucs4 = text.toUcs4();
    QList<char32_t> input;
    input.reserve(ucs4.size());
    for (const uint c : ucs4) input.append(qToLittleEndian(char32_t(c)));

    QByteArray out;
    out.resize(qsizetype(input.size()) + 16);
    char* in = reinterpret_cast<char*>(input.data());
    size_t inLeft = size_t(input.size()) * 4;
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(raw, &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2 + 16);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        } else if (errno == EILSEQ || errno == EINVAL) {
            if (outLeft == 0) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + 16);
                dst = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            *dst++ = '?';
            --outLeft;
            lost = true;
            in += 4;
            inLeft -= std::min<size_t>(4, inLeft);
        } else {
            throw std::runtime_error(
                TPlatformMessage(RowTexts::CodePageConversion, {QString::fromLatin1(codePage)}).Text().toStdString());
        }
    }
    // A stateful page ends its shift sequence.
    size_t flushed = 0;
    while (iconv(raw, nullptr, nullptr, &dst, &outLeft) == size_t(-1) && errno == E2BIG && flushed++ < 4) {
        const qsizetype used = dst - out.data();
        out.resize(out.size() + 16);
        dst = out.data() + used;
        outLeft = size_t(out.size() - used);
    }
    out.resize(dst - out.data());
    return out;
}

} // namespace
