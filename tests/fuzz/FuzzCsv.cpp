// The text reader of the import: any bytes, in any of its encodings and with
// any separator, are read without a crash and without reading past the end;
// the captions are unique and one line each, no row is longer than the
// header; and the table, written again with every field in quotes, reads back
// to the same captions and cells.
#include "FuzzCheck.h"
#include "transfer/CsvReader.h"

#include <QSet>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

QString quoted(const QString& field)
{
    QString text = field;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A row's fields as texts: a missing cell is one past the row's end.
std::vector<QStringList> rowTexts(const TCsvRows& rows)
{
    std::vector<QStringList> texts;
    for (const TCsvRow row : rows) {
        QStringList fields;
        for (const QStringView field : row) fields << field.toString();
        texts.push_back(fields);
    }
    return texts;
}

QString writeQuoted(const TCsvTable& table, QChar separator)
{
    QStringList lines;
    QStringList header;
    for (const QString& caption : table.Captions) header << quoted(caption);
    lines << header.join(separator);
    for (const TCsvRow row : table.Rows) {
        QStringList fields;
        for (const QStringView cell : row) fields << quoted(cell.toString());
        lines << fields.join(separator);
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // The first byte chooses the separator and the code page of a file
    // without a byte-order mark.
    const QChar separators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    const QChar separator = separators[data[0] % 3];
    const QByteArray codePage = (data[0] & 0x10) != 0 ? QByteArray("windows-1251") : QByteArray("windows-1252");
    // Copied so that a read past the end of the input is seen by the sanitizers.
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const QString text = DecodeImportText(bytes, codePage);
    FUZZ_CHECK(!text.contains(QChar(u'\0')));
    const QStringList lines = SplitImportLines(text);
    for (const QString& line : lines) FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));

    const TCsvTable table = ReadCsvLines(lines, separator);
    QSet<QString> folded;
    for (const QString& caption : table.Captions) {
        FUZZ_CHECK(!caption.contains(QLatin1Char('\r')) && !caption.contains(QLatin1Char('\n')));
        FUZZ_CHECK(!folded.contains(caption.toCaseFolded()));
        folded.insert(caption.toCaseFolded());
    }
    FUZZ_CHECK(table.Rows.size() <= size_t(lines.size()));
    // The file's way, without a text for every line: the same table.
    const TCsvTable fromText = ReadCsvText(text, separator);
    FUZZ_CHECK(fromText.Captions == table.Captions);
    const std::vector<QStringList> rows = rowTexts(table.Rows);
    FUZZ_CHECK(rowTexts(fromText.Rows) == rows);
    for (const TCsvRow row : table.Rows) FUZZ_CHECK(row.size() <= size_t(table.Captions.size()));

    // Every field in quotes: the same table again.
    const TCsvTable again = ReadCsvLines(SplitImportLines(writeQuoted(table, separator)), separator);
    FUZZ_CHECK(again.Captions == table.Captions);
    FUZZ_CHECK(rowTexts(again.Rows) == rows);

    // The cutter on its own, line by line, always moves forward and ends.
    qsizetype index = 0;
    int guard = 0;
    while (index < lines.size()) {
        QString line = lines[index];
        const qsizetype before = index;
        while (!line.isEmpty()) {
            const qsizetype length = line.size();
            const qsizetype at = index;
            (void)SplitCsvField(line, separator, lines, index);
            FUZZ_CHECK(index >= at && index < lines.size());
            FUZZ_CHECK(index > at || line.size() < length);
            FUZZ_CHECK(++guard < 10'000'000);
        }
        FUZZ_CHECK(index >= before);
        ++index;
    }
    return 0;
}
