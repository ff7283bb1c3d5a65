#include "transfer/CsvReader.h"

#include "app/language/RowTexts.h"
#include "platform/core/HugePages.h"
#include "platform/notes/RtfCodePages.h"
#include "transfer/TransferHelpers.h"

#include <QFile>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char16_t Quote = u'"';
const QString CrLf = QStringLiteral("\r\n");

// Thrown through the reading when its progress answers stop.
struct ReadingStopped
{
};

// How far a reading has come, in the shares of its parts (permille of the
// whole): the file's bytes up to 300, their decoding up to 400, the lines up
// to 500 and the fields up to 1000. Without a progress it tells nobody.
class Reporter
{
public:
    explicit Reporter(ICsvReadProgress* progress = nullptr) : m_progress(progress) {}
    bool Wanted() const { return m_progress != nullptr; }
    void Report(int permille)
    {
        if (m_progress && !m_progress->CsvReading(std::clamp(permille, 0, 1000))) throw ReadingStopped{};
    }
    // `done` of `total` of the part from `from` to `to`.
    void Part(int from, int to, qint64 done, qint64 total)
    {
        if (!m_progress) return;
        const double share = total > 0 ? std::min(1.0, double(done) / double(total)) : 1.0;
        Report(from + int(double(to - from) * share));
    }

private:
    ICsvReadProgress* m_progress;
};

constexpr int ReadPart = 300, DecodePart = 400, LinesPart = 500, FieldsPart = 1000;
// How often the loops look up from their work: every so many characters,
// lines or captions. Each look is cheap; the progress itself decides how
// often to answer the user.
constexpr qsizetype CharactersPerReport = qsizetype(1) << 16;
constexpr qsizetype LinesPerReport = 256;
constexpr qsizetype CaptionsPerReport = 1024;

QString decodeUtf16(const QByteArray& bytes, bool bigEndian)
{
    const qsizetype count = (bytes.size() - 2) / 2; // an odd last byte is no character
    QString text(count, Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uchar*>(bytes.constData()) + 2;
    QChar* dst = text.data();
    for (qsizetype i = 0; i < count; ++i, src += 2)
        dst[i] = QChar(bigEndian ? char16_t((src[0] << 8) | src[1]) : char16_t((src[1] << 8) | src[0]));
    return text;
}

// The lines of a text as views into it: a file's lines are only ever read,
// and a text of each would cost an allocation a line.
using LineViews = std::vector<QStringView, THugePageAllocator<QStringView>>;

// Moves on to the lines after the current one while `rest` is empty, as a
// quoted field that ran past the end of its line does: every empty line
// passed adds a line break to the field. Lines: a QStringList or LineViews.
template <class Lines>
void continueOnNextLines(QStringView& rest, QString& result, const Lines& lines, qsizetype& index)
{
    const qsizetype count = qsizetype(lines.size());
    while (rest.isEmpty() && index < count - 1) {
        ++index;
        rest = QStringView(lines[size_t(index)]);
        if (rest.isEmpty()) result += CrLf;
    }
}

// The field cutter over a view of the rest of the line. A field that stands
// whole in its line is a view of it: unquoted, or quoted without a doubled
// quote, a stray quote or a line break. Only the others are built (most rows
// have none): into `built`, which must keep them while their views are used.
template <class Lines>
QStringView splitField(QStringView& rest, QChar separator, const Lines& lines, qsizetype& index,
                       std::vector<QString>& built)
{
    if (rest.isEmpty()) return {};
    if (rest.front() != Quote) {
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) {
            const QStringView field = rest;
            rest = QStringView();
            return field;
        }
        const QStringView field = rest.first(at);
        rest = rest.sliced(at + 1);
        return field;
    }

    // The first quote after the opening one, closing the field at the end
    // of the line or before a separator: the field is what lies between.
    const qsizetype closing = rest.indexOf(QChar(Quote), 1);
    if (closing > 0) {
        const bool last = closing + 1 == rest.size();
        if (last || rest[closing + 1] == separator) {
            const QStringView field = rest.sliced(1, closing - 1);
            rest = last ? QStringView() : rest.sliced(closing + 2);
            return field;
        }
    }

    // What stands between quotes goes into the result in runs: growing a
    // text one character at a time costs an allocation for every few
    // characters.
    QString result;
    int quotes = 1; // the opening one
    qsizetype p = 1; // 0-based: just after the opening quote
    bool closed = false;
    if (rest.size() == 1) {
        // A lone opening quote ends the line: the field starts on the next.
        result += CrLf;
        rest = QStringView();
        continueOnNextLines(rest, result, lines, index);
        p = 0;
    }
    while (p < rest.size() && !closed) {
        const QChar c = rest[p];
        if (c != Quote) {
            qsizetype end = rest.indexOf(QChar(Quote), p);
            if (end < 0) end = rest.size();
            result += rest.sliced(p, end - p);
            p = end;
        } else if (p + 1 < rest.size() && rest[p + 1] == Quote) {
            quotes += 2;
            result += QChar(Quote);
            p += 2;
        } else {
            ++quotes;
            const bool last = p + 1 == rest.size();
            if (quotes % 2 == 0 && (last || rest[p + 1] == separator)) {
                closed = true;
                rest = last ? QStringView() : rest.mid(p + 2);
                break;
            }
            // A stray quote inside the field is dropped.
            ++p;
        }
        if (p >= rest.size() && !closed) {
            // The line ended inside the quotes: the field goes on.
            result += CrLf;
            rest = QStringView();
            continueOnNextLines(rest, result, lines, index);
            p = 0;
        }
    }
    built.push_back(std::move(result));
    return built.back();
}

// Blanks and control characters, as a caption's test for emptiness sees them.
bool isBlankCaption(QStringView field)
{
    for (const QChar c : field)
        if (c.unicode() > u' ') return false;
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether every byte is well-formed UTF-8, as Qt's decoder takes it: no
// overlong form, no surrogate, nothing beyond U+10FFFF, no sequence cut
// short. Checked without decoding: a file in a code page would otherwise be
// decoded twice. Text in an 8-bit code page with letters beyond ASCII is
// practically never well-formed UTF-8, so such files still go to the code
// page.
bool isWellFormedUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    while (p != end) {
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) { // eight ASCII bytes
                p += 8;
                continue;
            }
        }
        const uchar lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // The bytes that follow the lead, and the range of the first of them
        // (narrower where a wider range would be overlong, a surrogate or
        // beyond U+10FFFF); the others are 0x80 to 0xBF.
        qsizetype more = 0;
        uchar low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < low || p[1] > high) return false;
        for (qsizetype i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += more + 1;
    }
    return true;
}

} // namespace

QString DecodeImportText(const QByteArray& bytes, const QByteArray& codePage)
{
    constexpr int Utf8 = 65001;
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        text = decodeUtf16(bytes, false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = decodeUtf16(bytes, true);
    } else {
        QByteArrayView body(bytes);
        int page = Utf8;
        // Without a mark, UTF-8 too where the bytes are well-formed UTF-8
        // beyond ASCII: Linux programs write it so, and read in a code page
        // it would be garbled.
        if (body.startsWith("\xEF\xBB\xBF"))
            body = body.sliced(3);
        else if (isAscii(bytes) || !isWellFormedUtf8(bytes))
            page = RtfCodePages::CodePageFromName(codePage);
        // No page gives more characters than bytes.
        text = QString(body.size(), Qt::Uninitialized);
        AdviseHugePages(text.data(), size_t(text.size()) * sizeof(QChar));
        text.truncate(RtfCodePages::DecodeTo(page, body, text.data()));
    }
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    return text;
}

namespace {

// Cuts at CR LF, a lone CR and a lone LF; `add` takes each line as a view
// into the text.
template <class Add>
void cutLines(QStringView text, Reporter& reporter, Add add)
{
    const QChar* data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    qsizetype nextReport = CharactersPerReport;
    for (qsizetype i = 0; i < size; ++i) {
        if (i >= nextReport && reporter.Wanted()) {
            reporter.Part(DecodePart, LinesPart, i, size);
            nextReport = i + CharactersPerReport;
        }
        const char16_t c = data[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        add(QStringView(data + start, i - start));
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < size) add(QStringView(data + start, size - start));
}

QStringList splitLines(QStringView text, Reporter& reporter)
{
    QStringList lines;
    cutLines(text, reporter, [&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

// Views into `text`, which must outlive them.
LineViews lineViews(const QString& text, Reporter& reporter)
{
    LineViews lines;
    lines.reserve(size_t(text.size() / 32) + 1); // a guess that spares most of the growing
    cutLines(text, reporter, [&lines](QStringView line) { lines.push_back(line); });
    return lines;
}

} // namespace

QStringList SplitImportLines(QStringView text)
{
    Reporter nobody;
    return splitLines(text, nobody);
}

QString SplitCsvField(QString& line, QChar separator, const QStringList& lines, qsizetype& index)
{
    const qsizetype before = index;
    QStringView rest(line);
    std::vector<QString> built;
    const QStringView view = splitField(rest, separator, lines, index, built);
    // Taken before `line` changes: the view may be of it.
    QString field = built.empty() ? view.toString() : std::move(built.back());
    if (rest.isEmpty())
        line.clear();
    else if (index == before) // still the same line: drop what was cut, in place
        line.remove(0, rest.data() - line.constData());
    else
        line = rest.toString();
    return field;
}

// Reads a table from a text or from lines, which its rows then hold: the
// fields are views into them.
class TCsvTableReader
{
public:
    template <class Lines>
    static void Read(TCsvTable& table, const Lines& lines, QChar separator, Reporter& reporter);
    static void ReadText(TCsvTable& table, QString text, QChar separator, Reporter& reporter)
    {
        table.Rows.m_text = std::move(text);
        Read(table, lineViews(table.Rows.m_text, reporter), separator, reporter);
    }
    static void ReadLines(TCsvTable& table, const QStringList& lines, QChar separator, Reporter& reporter)
    {
        table.Rows.m_lines = lines;
        Read(table, table.Rows.m_lines, separator, reporter);
    }
};

template <class Lines>
void TCsvTableReader::Read(TCsvTable& table, const Lines& lines, QChar separator, Reporter& reporter)
{
    const qsizetype lineCount = qsizetype(lines.size());
    TCsvRows& rows = table.Rows;
    rows.m_ends.reserve(lines.empty() ? 0 : size_t(lineCount) - 1); // a row a line but the header, at most
    QSet<QString> taken; // case-folded captions
    // The next number to try after a case-folded caption: the lower ones are
    // all taken, so a header of many equal (or blank) captions is numbered in
    // one pass instead of counting up from 1 for each.
    QHash<QString, int> nextNumber;
    std::vector<QString> builtCaptions;
    bool header = true;
    qsizetype nextReport = 0;
    for (qsizetype index = 0; index < lineCount; ++index) {
        if (index >= nextReport) {
            reporter.Part(LinesPart, FieldsPart, index, lineCount);
            nextReport = index + LinesPerReport;
        }
        QStringView rest(lines[size_t(index)]);
        if (header) {
            header = false;
            // A very wide header would otherwise grow the set many times over.
            taken.reserve(rest.count(separator) + 1);
            while (!rest.isEmpty()) {
                if (table.Captions.size() % CaptionsPerReport == CaptionsPerReport - 1)
                    reporter.Part(LinesPart, FieldsPart, index, lineCount);
                QStringView field = splitField(rest, separator, lines, index, builtCaptions);
                const qsizetype lineBreak = field.indexOf(CrLf);
                if (lineBreak >= 0) field.truncate(lineBreak);
                const QString caption = isBlankCaption(field) ? QStringLiteral("Field") : field.toString();
                QString unique = caption;
                QString folded = unique.toCaseFolded();
                if (taken.contains(folded)) {
                    int& n = nextNumber[folded];
                    n = std::max(n, 1);
                    // Folding goes character by character, and digits fold
                    // to themselves: the numbered name folds to the folded
                    // caption and the number.
                    QString numberedFolded;
                    do {
                        const QString number = QString::number(n++);
                        unique = caption + number;
                        numberedFolded = folded + number;
                    } while (taken.contains(numberedFolded));
                    folded = numberedFolded;
                }
                taken.insert(folded);
                table.Captions.append(unique);
            }
            continue;
        }
        const size_t columns = size_t(table.Captions.size());
        const size_t first = rows.m_fields.size();
        while (!rest.isEmpty() && rows.m_fields.size() - first < columns)
            rows.m_fields.push_back(splitField(rest, separator, lines, index, rows.m_built));
        rows.m_ends.push_back(rows.m_fields.size());
    }
    reporter.Report(FieldsPart);
}

namespace {

TCsvTable readText(QString text, QChar separator, Reporter& reporter)
{
    TCsvTable table;
    TCsvTableReader::ReadText(table, std::move(text), separator, reporter);
    return table;
}

TCsvTable readFile(const QString& path, QChar separator, const QByteArray& codePage, Reporter& reporter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw TransferFileError(RowTexts::FileNotOpened, path, TPlatformMessage::SystemErrorText(file.errorString()));
    // Straight into one buffer of the file's size, in pieces, so that a large
    // file shows how far it has come.
    constexpr qint64 PieceSize = qint64(1) << 20;
    const qint64 expected = std::max<qint64>(file.size(), 0);
    QByteArray bytes(qsizetype(expected), Qt::Uninitialized);
    AdviseHugePages(bytes.data(), size_t(bytes.size()));
    reporter.Report(0);
    qint64 got = 0;
    for (;;) {
        qint64 n = 0;
        if (got < bytes.size()) {
            n = file.read(bytes.data() + got, std::min<qint64>(PieceSize, bytes.size() - got));
            if (n > 0) got += n;
        } else {
            // The file may have grown since its size was taken.
            char more[1 << 16];
            n = file.read(more, sizeof more);
            if (n > 0) {
                bytes.append(more, qsizetype(n));
                got += n;
            }
        }
        if (n <= 0) break;
        reporter.Part(0, ReadPart, got, std::max(expected, got));
    }
    bytes.truncate(qsizetype(got));
    if (file.error() != QFileDevice::NoError)
        throw TransferFileError(RowTexts::FileNotRead, path, TPlatformMessage::SystemErrorText(file.errorString()));
    reporter.Report(ReadPart);
    QString text = DecodeImportText(bytes, codePage);
    bytes = QByteArray(); // not held while the lines are cut
    reporter.Report(DecodePart);
    return readText(std::move(text), separator, reporter);
}

} // namespace

TCsvTable ReadCsvLines(const QStringList& lines, QChar separator)
{
    Reporter nobody;
    TCsvTable table;
    TCsvTableReader::ReadLines(table, lines, separator, nobody);
    return table;
}

TCsvTable ReadCsvText(const QString& text, QChar separator)
{
    Reporter nobody;
    return readText(text, separator, nobody);
}

TCsvTable ReadCsvFile(const QString& path, QChar separator, const QByteArray& codePage)
{
    Reporter nobody;
    return readFile(path, separator, codePage, nobody);
}

std::optional<TCsvTable> ReadCsvFile(const QString& path, QChar separator, const QByteArray& codePage,
                                     ICsvReadProgress& progress)
{
    Reporter reporter(&progress);
    try {
        return readFile(path, separator, codePage, reporter);
    } catch (const ReadingStopped&) {
        return std::nullopt;
    }
}
