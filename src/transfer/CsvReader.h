#pragma once
// Reading delimited text files for the import: the bytes decoded (by their
// byte-order mark, else in an 8-bit code page), cut into lines, and the lines
// cut into fields. The first line gives the column captions, every further
// line one row. Free of widgets and databases.
#include "platform/core/HugePages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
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
QStringList SplitImportLines(QStringView text);

// Cuts the next field off `line` (the rest of lines[index]) and returns it;
// `line` loses the field and the separator after it. A field in double quotes
// may hold separators, doubled quotes (one quote each) and line breaks: when
// its closing quote is on a later line, `index` moves on to that line, `line`
// becomes what follows the field there, and the lines are joined with CR LF.
// A field whose quote never closes takes the rest of the file.
QString SplitCsvField(QString& line, QChar separator, const QStringList& lines, qsizetype& index);

// One row: the fields its line had, in order, as views into the table that
// holds it. A cell past the end of the row is missing (its line had fewer
// fields); missing cells are only ever at the end.
using TCsvRow = std::span<const QStringView>;

// The rows of a table. A file's rows run to many thousands of fields, so a
// field is a view into the text it was read from (or into the few fields that
// had to be built: quoted ones with doubled or stray quotes, or running over
// lines) and all of them lie in one array, each row a stretch of it. The
// texts behind the views are held here; copied or moved, the rows keep them
// (a QString's copy shares its buffer and a move takes it along), so the
// views stay valid.
class TCsvRows
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TCsvRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TCsvRow;

        const_iterator() = default;
        TCsvRow operator*() const { return (*m_rows)[m_row]; }
        const_iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }

    private:
        friend class TCsvRows;
        const_iterator(const TCsvRows* rows, size_t row) : m_rows(rows), m_row(row) {}
        const TCsvRows* m_rows = nullptr;
        size_t m_row = 0;
    };

    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    TCsvRow operator[](size_t row) const
    {
        const size_t begin = row == 0 ? 0 : m_ends[row - 1];
        return TCsvRow(m_fields.data() + begin, m_ends[row] - begin);
    }
    TCsvRow front() const { return (*this)[0]; }
    TCsvRow back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    friend class TCsvTableReader;
    // What the views point into: the decoded text, or the lines given.
    QString m_text;
    QStringList m_lines;
    std::vector<QString> m_built;
    // A large file's arrays are new memory: in huge pages, filling them
    // faults in a few pages instead of thousands.
    std::vector<QStringView, THugePageAllocator<QStringView>> m_fields;
    std::vector<size_t, THugePageAllocator<size_t>> m_ends; // where each row's fields end in m_fields
};

struct TCsvTable
{
    QStringList Captions; // unique without regard to letter case
    TCsvRows Rows;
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
