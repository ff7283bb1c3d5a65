#pragma once
// Where the cells of a table's leaf pages lie in a database file, read with
// the file format's rules for a cell's layout, so a test (or a benchmark)
// can damage one field of one cell: its pointer, row ID, record or the
// number of its first overflow page.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QtGlobal>

namespace leafcells {

struct TLeafCell
{
    qint64 page = 0;
    qsizetype pointerAt = 0;   // its entry in the page's cell pointer array
    qsizetype at = 0;          // the cell
    qsizetype rowidAt = 0;     // its row ID's varint
    qsizetype payloadAt = 0;   // its record
    qsizetype overflowAt = -1; // the number of its first overflow page, -1 for none
};

inline quint32 BigEndianAt(const QByteArray& b, qsizetype at, int bytes = 4)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | uchar(b[at + i]);
    return value;
}

inline void SetBigEndian(QByteArray& b, qsizetype at, quint32 value, int bytes = 4)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) b[at + i] = char(value & 0xff);
}

inline quint64 VarintAt(const QByteArray& b, qsizetype& at)
{
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        const uchar c = uchar(b[at++]);
        if (i == 8) return (value << 8) | c;
        value = (value << 7) | (c & 0x7f);
        if (!(c & 0x80)) break;
    }
    return value;
}

// The cells of an intact file's table leaves (pages without reserved space), by row ID.
inline QMap<qint64, TLeafCell> CellsOf(const QByteArray& file, const QList<qint64>& leaves, qint64 pageSize)
{
    QMap<qint64, TLeafCell> cells;
    const qint64 usable = pageSize;
    for (const qint64 leaf : leaves) {
        const qsizetype page = (leaf - 1) * pageSize;
        const int count = int(BigEndianAt(file, page + 3, 2));
        for (int i = 0; i < count; ++i) {
            TLeafCell c;
            c.page = leaf;
            c.pointerAt = page + 8 + 2 * i;
            c.at = page + BigEndianAt(file, c.pointerAt, 2);
            qsizetype at = c.at;
            const auto size = qint64(VarintAt(file, at));
            c.rowidAt = at;
            const auto rowid = qint64(VarintAt(file, at));
            c.payloadAt = at;
            const qint64 most = usable - 35, least = (usable - 12) * 32 / 255 - 23;
            if (size > most) {
                const qint64 k = least + (size - least) % (usable - 4);
                c.overflowAt = at + (k <= most ? k : least);
            }
            cells.insert(rowid, c);
        }
    }
    return cells;
}

} // namespace leafcells
