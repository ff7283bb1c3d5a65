#pragma once
// Reading delimited text files for the import: the bytes decoded (by their
// byte-order mark, else in an 8-bit code page), cut into lines, and the lines
// cut into fields. The first line gives the column captions, every further
// line one row. Free of widgets and databases.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The text of a file: UTF-8, UTF-16 LE or UTF-16 BE when it starts with that
// byte-order mark (the mark is dropped); without a mark UTF-8 when the bytes
// are well-formed UTF-8 beyond ASCII, otherwise the bytes in codePage
// ("windows-1251", ...). A NUL character ends the text.
QString DecodeImportText(const QByteArray& bytes, const QByteArray& codePage);

// Told now and then how far a reading has come (a huge file takes a while):
// `permille` of the whole, from 0 to 1000. Answering false stops the reading.
class ICsvReadProgress
{
public:
    virtual ~ICsvReadProgress() = default;
    virtual bool CsvReading(int permille) = 0;
};

// The lines of a text, cut at CR LF, a lone CR and a lone LF. A line break at
// the very end starts no further line; an empty text has no lines.
QStringList SplitImportLines(const QString& text);

// Cuts the next field off `line` (the rest of lines[index]) and returns it;
// `line` loses the field and the separator after it. A field in double quotes
// may hold separators, doubled quotes (one quote each) and line breaks: when
// its closing quote is on a later line, `index` moves on to that line, `line`
// becomes what follows the field there, and the lines are joined with CR LF.
// A field whose quote never closes takes the rest of the file.
QString SplitCsvField(QString& line, QChar separator, const QStringList& lines, qsizetype& index);

// One row of the preview: a cell is missing when its line had fewer fields.
using TCsvRow = std::vector<std::optional<QString>>;

struct TCsvTable
{
    QStringList Captions; // unique without regard to letter case
    std::vector<TCsvRow> Rows;
};

// The header and rows of a file's lines.
TCsvTable ReadCsvLines(const QStringList& lines, QChar separator);

// The header and rows of a file's text: ReadCsvLines(SplitImportLines(text)),
// without a text of its own for every line.
TCsvTable ReadCsvText(const QString& text, QChar separator);

// Reads a file from disk; throws std::runtime_error naming the file when it
// cannot be opened or read.
TCsvTable ReadCsvFile(const QString& path, QChar separator, const QByteArray& codePage);

// The same, telling `progress` how far it has come; nothing when the progress
// answered stop.
std::optional<TCsvTable> ReadCsvFile(const QString& path, QChar separator, const QByteArray& codePage,
                                     ICsvReadProgress& progress);
