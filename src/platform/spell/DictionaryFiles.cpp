/*
 * Reads a dictionary file up to a byte limit and checks the bytes of affix and word files.
 * CheckAffixFile has to run first: it finds the encoding name from which the caller builds the
 * codec that CheckWordFile takes. Both checks refuse zero bytes, skip a leading UTF-8 byte order
 * mark and stop at the first problem. The line and field helpers return views into the caller's
 * bytes, which must therefore outlive them.
 */
#include "platform/spell/DictionaryFiles.h"

#include "platform/spell/DictionaryCodec.h"
#include "platform/spell/SpellTexts.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QSet>

#include <algorithm>

namespace DictionaryFiles {

QByteArray ReadAtMost(QIODevice& file, qint64 limit)
{
    QByteArray bytes;
    // What the file holds, and one byte more to see whether it goes on: it
    // may have grown since it was measured, and is then read on in steps.
    qint64 step = std::clamp<qint64>(file.size() - file.pos() + 1, 1, limit);
    while (bytes.size() < limit) {
        const QByteArray part = file.read(std::min<qint64>(step, limit - bytes.size()));
        if (part.isEmpty()) break;
        bytes += part;
        step = 1 << 20;
    }
    return bytes;
}

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QByteArrayView withoutBom(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    return view.startsWith(kBom) ? view.sliced(kBom.size()) : view;
}

// "a\r\n\nb\n" gives "a", "" and "b": empty lines are kept, so that index plus one is the line
// number, while a final newline starts no further line.
QList<QByteArrayView> splitLines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const qsizetype start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) out.append(line.sliced(start, i - start));
    }
    return out;
}

bool isDigits(QByteArrayView text)
{
    if (text.isEmpty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A plain decimal count of at most nine digits (so it fits an int), or -1.
qint64 parseCount(QByteArrayView text)
{
    // Leading zeros count as digits too, so a ten-digit "0000000001" gives -1.
    if (text.size() > 9 || !isDigits(text)) return -1;
    qint64 value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

bool isKeyword(QByteArrayView word)
{
    if (word.isEmpty() || word[0] < 'A' || word[0] > 'Z') return false;
    for (char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

} // namespace

SpellResult CheckAffixFile(const QByteArray& bytes, QString& encoding)
{
    // Cleared first, so a failure before the SET line is found leaves no earlier value with the
    // caller.
    encoding.clear();
    if (bytes.contains('\0')) return SpellResult::Failure(SpellTexts::NotText);
    const QList<QByteArrayView> lines = splitLines(withoutBom(bytes));

    for (const QByteArrayView line : lines) {
        if (!line.startsWith("SET")) continue;
        const auto f = fields(line);
        // The prefix test above also lets through a word such as "SETX"; only a whole first field
        // counts. The first SET line that has a value wins.
        if (f.size() >= 2 && f[0] == "SET") {
            encoding = QString::fromLatin1(f[1]);
            break;
        }
    }
    // Without a SET line the name is empty, which the codec takes as ISO8859-1, so that is no
    // error here.
    DictionaryCodec codec(encoding);
    if (!codec.IsValid())
        return SpellResult::Failure(SpellTexts::Encoding, {encoding});

    // Tables whose header gives the number of lines that follow.
    static const QSet<QByteArray> tables = {"REP", "MAP", "PHONE", "BREAK", "ICONV", "OCONV",
                                            "AF", "AM", "COMPOUNDRULE", "CHECKCOMPOUNDPATTERN"};
    // Remembers which tables have had their first line, so that a later entry such as "REP 1 one"
    // is not taken for a header with a count.
    QSet<QByteArray> headersSeen;
    QString decoded;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArrayView line = lines[n];
        // Hunspell ignores comments and lines that start with a blank.
        if (line.isEmpty() || line[0] == '#' || isBlank(line[0])) continue;
        const auto f = fields(line);
        const QString where = QString::number(n + 1);
        // f[0] exists: the line is not empty and does not start with a blank, so fields found at
        // least one word.
        if (!isKeyword(f[0])) return SpellResult::Failure(SpellTexts::NotDirective, {where});
        if (!codec.Decode(line, decoded))
            return SpellResult::Failure(SpellTexts::LineNotText, {where, codec.DeclaredName()});

        qint64 count = -1;
        // An affix class header has exactly four fields, as in "SFX A Y 2". The entry lines below
        // it start with the same keyword, so the form decides, not the keyword.
        if ((f[0] == "PFX" || f[0] == "SFX") && f.size() == 4 && (f[2] == "Y" || f[2] == "N")) {
            count = parseCount(f[3]);
            if (count < 0) return SpellResult::Failure(SpellTexts::BadCount, {where});
        } else if (f.size() >= 2 && tables.contains(f[0].toByteArray()) && !headersSeen.contains(f[0].toByteArray())) {
            // The first line of a table is its header when it gives a number.
            headersSeen.insert(f[0].toByteArray());
            if (isDigits(f[1])) {
                count = parseCount(f[1]);
                if (count < 0) return SpellResult::Failure(SpellTexts::BadCount, {where});
            }
        }
        if (count > lines.size() - n - 1)
            return SpellResult::Failure(SpellTexts::TooFewEntries, {where});
    }
    return SpellResult::Success();
}

SpellResult CheckWordFile(const QByteArray& bytes, DictionaryCodec& codec)
{
    if (bytes.contains('\0')) return SpellResult::Failure(SpellTexts::NotText);
    const QByteArrayView text = withoutBom(bytes);
    if (text.trimmed().isEmpty()) return SpellResult::Failure(SpellTexts::Empty);

    qsizetype firstEnd = text.indexOf('\n');
    if (firstEnd < 0) firstEnd = text.size();
    // Trimming also removes the '\r' of a Windows line end. Zero is refused below together with
    // the -1 of an unreadable count.
    const qint64 count = parseCount(text.first(firstEnd).trimmed());
    if (count < 1) return SpellResult::Failure(SpellTexts::NoWordCount);

    // When the first line has no newline, firstEnd is already the size and one more would lie
    // outside the text.
    const QByteArrayView rest = text.sliced(qMin(firstEnd + 1, text.size()));
    qint64 lines = rest.count('\n');
    // A last word without a newline is a line as well.
    if (!rest.isEmpty() && !rest.endsWith('\n')) ++lines;
    // With 100 lines a count of 300 still passes and 301 is refused; the constant leaves room for
    // very short files.
    if (count > 2 * lines + 100)
        return SpellResult::Failure(SpellTexts::CutShort, {QString::number(count), QString::number(lines)});

    if (codec.IsUtf8()) {
        QString decoded;
        if (!codec.Decode(text, decoded)) return SpellResult::Failure(SpellTexts::NotUtf8);
    }
    return SpellResult::Success();
}

} // namespace DictionaryFiles
