#include "platform/database/TableSalvage.h"

#include "platform/database/FileLock.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The page types of a b-tree (file format, "B-tree Pages").
constexpr quint8 InteriorIndexPage = 0x02;
constexpr quint8 InteriorTablePage = 0x05;
constexpr quint8 LeafIndexPage = 0x0a;
constexpr quint8 LeafTablePage = 0x0d;
constexpr qint64 HeaderSize = 100; // the file header, at the start of page 1
constexpr int MaxTreeDepth = 40;   // far deeper than any real tree; stops a loop of pages

// Callers check `at` + 4 (or + 2) against the buffer first.
quint32 u32At(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

quint32 u16At(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return (quint32(p[0]) << 8) | p[1];
}

// SQLite's variable-length integer at `at`, not reading past `end`; moves
// `at` past it. Nothing when it runs past the end.
std::optional<quint64> varintAt(const QByteArray& b, qsizetype& at, qsizetype end)
{
    end = std::min(end, b.size());
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at < 0 || at >= end) return std::nullopt;
        const uchar c = uchar(b[at++]);
        if (i == 8) return (value << 8) | c;
        value = (value << 7) | (c & 0x7f);
        if (!(c & 0x80)) return value;
    }
    return value;
}

// One value of a record, as it is bound into the copy.
struct TValue
{
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// The values of a record of at most `maxFields` fields; false when its
// header and its body do not agree (every length is checked against the
// bytes there are, as unsigned 64-bit numbers).
bool decodeRecord(const QByteArray& record, qsizetype maxFields, std::vector<TValue>& values)
{
    const auto size = quint64(record.size());
    qsizetype at = 0;
    const std::optional<quint64> headerSize = varintAt(record, at, record.size());
    if (!headerSize || *headerSize > size || *headerSize < quint64(at)) return false;
    const auto headerEnd = qsizetype(*headerSize);
    std::vector<quint64> types;
    while (at < headerEnd) {
        const std::optional<quint64> type = varintAt(record, at, headerEnd);
        if (!type || *type == 10 || *type == 11 || qsizetype(types.size()) >= maxFields) return false;
        types.push_back(*type);
    }
    if (types.empty()) return false;
    quint64 data = *headerSize;
    values.clear();
    values.reserve(types.size());
    for (const quint64 type : types) {
        static const quint64 sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        const quint64 length = type < 12 ? sizes[type] : (type - 12) / 2;
        if (length > size - data) return false;
        const auto from = qsizetype(data);
        TValue v;
        if (type == 0) {
            v.kind = TValue::Null;
        } else if (type <= 6 || type == 8 || type == 9) {
            // Big-endian two's complement of `length` bytes.
            quint64 bits = 0;
            for (quint64 i = 0; i < length; ++i) bits = (bits << 8) | uchar(record[from + qsizetype(i)]);
            if (length > 0 && length < 8 && (uchar(record[from]) & 0x80)) bits |= ~quint64(0) << (8 * length);
            v.kind = TValue::Integer;
            v.integer = type == 8 ? 0 : type == 9 ? 1 : qint64(bits);
        } else if (type == 7) {
            quint64 bits = 0;
            for (qsizetype i = 0; i < 8; ++i) bits = (bits << 8) | uchar(record[from + i]);
            v.kind = TValue::Real;
            std::memcpy(&v.real, &bits, sizeof bits);
        } else {
            v.kind = (type & 1) ? TValue::Text : TValue::Blob;
            v.bytes = record.mid(from, qsizetype(length));
        }
        data += length;
        values.push_back(std::move(v));
    }
    return data == size;
}

// The number of fields a record's header lists; nothing when the header
// cannot be read.
std::optional<qsizetype> fieldCount(const QByteArray& record)
{
    qsizetype at = 0;
    const std::optional<quint64> headerSize = varintAt(record, at, record.size());
    if (!headerSize || *headerSize > quint64(record.size()) || *headerSize < quint64(at)) return std::nullopt;
    qsizetype fields = 0;
    while (at < qsizetype(*headerSize)) {
        if (!varintAt(record, at, qsizetype(*headerSize))) return std::nullopt;
        ++fields;
    }
    return fields;
}

using ReadBytes = std::function<QByteArray(qint64 offset, qint64 size)>;

// The file's pages, read one at a time as they are asked for.
class TPageReader
{
public:
    // `guessDamaged`: a header that is not SQLite's, or an impossible page
    // size, reserved space or encoding, is guessed past instead of refused.
    TPageReader(ReadBytes read, qint64 fileSize, const QString& path, bool guessDamaged) : m_read(std::move(read))
    {
        const QByteArray header = m_read(0, HeaderSize);
        const bool sqliteHeader = header.size() == HeaderSize && header.startsWith("SQLite format 3");
        if (header.size() < HeaderSize || (!sqliteHeader && !guessDamaged))
            throw DatabaseError(QStringLiteral("The header of \"%1\" cannot be read.").arg(path), 0, SQLITE_CORRUPT);
        const quint32 size = u16At(header, 16);
        m_pageSize = size == 1 ? 65536 : size;
        const quint32 reserved = uchar(header[20]);
        if (!validPageSize(m_pageSize) || m_pageSize - std::min(reserved, m_pageSize) < 480) {
            if (!guessDamaged)
                throw DatabaseError(QStringLiteral("The page size of \"%1\" cannot be read.").arg(path), 0, SQLITE_CORRUPT);
            if (!validPageSize(m_pageSize)) m_pageSize = guessPageSize(fileSize);
        }
        m_usable = m_pageSize - reserved;
        if (reserved >= m_pageSize || m_usable < 480) m_usable = m_pageSize;
        m_encoding = u32At(header, 56);
        if (m_encoding < 1 || m_encoding > 3) m_encoding = 1;
        m_firstFreeTrunk = u32At(header, 32);
        m_pageCount = quint32(std::clamp<qint64>(fileSize / m_pageSize, 0, std::numeric_limits<qint32>::max()));
        if (m_pageCount < 1)
            throw DatabaseError(QStringLiteral("\"%1\" holds no pages.").arg(path), 0, SQLITE_CORRUPT);
    }

    quint32 Usable() const { return m_usable; }
    quint64 FileBytes() const { return quint64(m_pageCount) * m_pageSize; }
    quint32 PageCount() const { return m_pageCount; }
    quint32 FirstFreeTrunk() const { return m_firstFreeTrunk; }
    bool Utf8() const { return m_encoding == 1; }
    bool LittleEndianUtf16() const { return m_encoding == 2; }
    qint64 Reads() const { return m_reads; }

    // The page's bytes up to its usable end; empty for a number outside the file.
    QByteArray Page(quint32 number) const
    {
        if (number < 1 || number > m_pageCount) return {};
        ++m_reads;
        QByteArray page = m_read(qint64(number - 1) * m_pageSize, m_pageSize);
        if (page.size() != qsizetype(m_pageSize)) return {};
        page.truncate(m_usable);
        return page;
    }

private:
    static bool validPageSize(quint32 size) { return size >= 512 && size <= 65536 && !(size & (size - 1)); }

    // The size at whose multiples most page headers are found: page starts
    // at every multiple; a smaller size lands mid-page, a larger one on every
    // other start, so the smallest of the best is taken.
    quint32 guessPageSize(qint64 fileSize) const
    {
        quint32 best = 4096;
        int bestScore = -1;
        for (quint32 size = 512; size <= 65536; size *= 2) {
            int score = 0;
            for (qint64 page = 2; page <= 33 && page * size <= fileSize; ++page) {
                const QByteArray head = m_read((page - 1) * size, 8);
                if (head.size() < 8) break;
                const quint8 type = uchar(head[0]);
                const bool known = type == InteriorIndexPage || type == InteriorTablePage || type == LeafIndexPage ||
                                   type == LeafTablePage;
                if (known && u16At(head, 3) <= (size - 8) / 2 && u16At(head, 5) <= size) ++score;
            }
            if (score > bestScore) best = size, bestScore = score;
        }
        return best;
    }

    ReadBytes m_read;
    quint32 m_pageSize = 0;
    quint32 m_usable = 0;
    quint32 m_encoding = 1;
    quint32 m_firstFreeTrunk = 0;
    quint32 m_pageCount = 0;
    mutable qint64 m_reads = 0;
};

struct TTableShape
{
    QString name;
    QString createSql;
    QStringList indexSql;
    quint32 root = 0; // 0: not known, every leaf page that fits is looked at
    std::vector<quint32> otherTableRoots;
    bool sqliteReadsTable = false; // SQLite's schema has the table: rows can be asked of it
    // The table's name and columns as SQLite's schema gives them, when the
    // copy's columns are not the file's: the copy's column i is read from
    // the file's column i, which is the records' field i whatever its name.
    QString sourceName;
    QStringList sourceColumns;
    bool byPlace = false;
};

void refuseWithoutRowids(const QString& table, const QString& createSql)
{
    if (createSql.contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("The table \"%1\" cannot be read back: it has no row IDs.").arg(table));
}

// The table as SQLite's schema gives it.
TTableShape shapeFromSqlite(Database& db, const QString& table)
{
    TTableShape shape;
    {
        Query q = db.Prepare(QStringLiteral(
            "SELECT type, name, rootpage, sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE ORDER BY rowid"));
        q.Bind(1, table);
        while (q.Next()) {
            const QString type = q.StringAt(0);
            if (type == u"table") {
                shape.name = q.StringAt(1);
                shape.root = quint32(std::clamp<qint64>(q.Int64At(2), 0, std::numeric_limits<qint32>::max()));
                shape.createSql = q.StringAt(3);
            } else if (type == u"index" && q.TypeAt(3) != Query::ColumnType::Null) {
                shape.indexSql << q.StringAt(3);
            }
        }
    }
    if (shape.createSql.isEmpty() || shape.root < 1)
        throw DatabaseError(QStringLiteral("The table \"%1\" cannot be read back: it is not in \"%2\".").arg(table, db.Path()));
    refuseWithoutRowids(table, shape.createSql);
    {
        Query q = db.Prepare(QStringLiteral(
            "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND rootpage > 0 AND name <> ?1"));
        q.Bind(1, shape.name);
        while (q.Next()) shape.otherTableRoots.push_back(quint32(std::clamp<qint64>(q.Int64At(0), 0, std::numeric_limits<qint32>::max())));
        shape.otherTableRoots.push_back(1); // sqlite_master itself
    }
    shape.sqliteReadsTable = true;
    return shape;
}

// A cell of a table leaf page.
struct TCell
{
    qint64 rowid = 0;
    quint64 payload = 0; // the payload's length as the cell gives it
    QByteArray record;   // the whole payload, while it can be read
    enum Status : quint8 {
        Sound,      // read whole
        Unreadable, // its payload runs off its page, out of the file, or its chain ends early
        ChainsMeet, // its overflow chain shares a page with another cell's, or runs into itself
    } status = Sound;
    bool schema = false; // a cell of sqlite_master, not of the table
};

class TSalvager
{
public:
    TSalvager(const TPageReader& pages, TTableShape& shape, Database& copy)
        : m_pages(pages), m_shape(shape), m_copy(copy), m_use(size_t(pages.PageCount()) + 1, Unknown)
    {
    }

    // The table's root, definition and the other tables' roots from the rows
    // of sqlite_master on page 1 and below, for a file whose schema SQLite
    // cannot read. Keeps what `expected` says where those rows do not tell.
    void ShapeFromPages(const TTableDefinition& expected)
    {
        m_shape.name = expected.name;
        m_shape.createSql = expected.createSql;
        m_shape.indexSql = expected.indexSql;
        m_shape.root = 0;
        walkTree(1, Schema);
        QStringList fileIndexes;
        QString fileCreate;
        quint32 fileRoot = 0;
        std::vector<TValue> v;
        for (TCell& cell : m_cells) {
            if (cell.status != TCell::Sound || !decodeRecord(cell.record, 5, v) || v.size() != 5) continue;
            if (v[0].kind != TValue::Text || v[1].kind != TValue::Text || v[2].kind != TValue::Text) continue;
            const QString type = textOf(v[0].bytes), name = textOf(v[1].bytes), table = textOf(v[2].bytes);
            const qint64 root = v[3].kind == TValue::Integer ? v[3].integer : 0;
            const QString sql = v[4].kind == TValue::Text ? textOf(v[4].bytes) : QString();
            const bool ours = table.compare(expected.name, Qt::CaseInsensitive) == 0;
            if (type == u"table" && root >= 2 && root <= m_pages.PageCount()) {
                if (ours && name.compare(expected.name, Qt::CaseInsensitive) == 0 && !sql.isEmpty()) {
                    fileRoot = quint32(root);
                    fileCreate = sql;
                    m_shape.name = name;
                } else if (!ours) {
                    m_shape.otherTableRoots.push_back(quint32(root));
                }
            } else if (type == u"index" && ours && !sql.isEmpty()) {
                fileIndexes << sql;
            }
        }
        m_cells.clear();
        m_owner.clear(); // its overflow pages stay marked as not the table's
        if (fileRoot) {
            refuseWithoutRowids(m_shape.name, fileCreate);
            m_shape.root = fileRoot;
            m_shape.createSql = fileCreate;
            m_shape.indexSql = fileIndexes;
        }
    }

    // The table's columns, as the copy defines them.
    void UseColumns(Database& copy)
    {
        Query q = copy.Prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid"));
        q.Bind(1, m_shape.name);
        int keys = 0, keyColumn = -1;
        bool keyIsInteger = false;
        while (q.Next()) {
            if (q.Int64At(2) > 0) {
                ++keys;
                keyColumn = int(m_columns.size());
                keyIsInteger = q.StringAt(1).compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
            }
            m_columns << q.StringAt(0);
        }
        if (keys == 1 && keyIsInteger) m_rowidColumn = keyColumn;
    }

    void Run(Database* source, TSalvagedTable& result)
    {
        m_result = &result;
        if (m_shape.root) walkTree(m_shape.root, Table);
        if (m_lostInterior || !m_shape.root) {
            // The leaves below a damaged interior page hang on nothing now;
            // they are the table's pages that no other tree holds and that
            // are not free.
            for (const quint32 root : m_shape.otherTableRoots) walkTree(root, Other);
            walkTree(1, Other);
            markFreePages();
            for (quint32 number = 2; number <= m_pages.PageCount(); ++number) {
                if (m_use[number] != Unknown) continue;
                m_use[number] = Looked;
                const QByteArray page = m_pages.Page(number);
                if (!page.isEmpty() && uchar(page[0]) == LeafTablePage) readLeaf(page, number, Table);
            }
        }
        result.recordFields = commonFieldCount();
        // Where the file's schema has fewer columns than the copy, SQLite
        // reads only the records' first fields: a record read whole from the
        // pages gives the rest, and SQLite the rows the pages do not.
        const bool pagesFirst = m_shape.byPlace && m_shape.sourceColumns.size() < m_columns.size();
        if (pagesFirst) insertCellRows();
        if (source && m_shape.sqliteReadsTable) rowsFromSqlite(*source);
        if (!pagesFirst) insertCellRows();
        result.pagesRead = m_pages.Reads();
    }

private:
    enum Tree : quint8 { Table, Schema, Other };
    // What a page is known to be: each page is read once for what it is,
    // and an overflow page once more at most.
    enum Use : quint8 { Unknown, TreePage, OtherTreePage, FreePage, OverflowPage, Looked };

    static qsizetype offsetOf(quint32 page) { return page == 1 ? HeaderSize : 0; }

    // The number of fields most of the table's records read whole hold.
    int commonFieldCount() const
    {
        std::unordered_map<qsizetype, int> counts;
        for (const TCell& cell : m_cells)
            if (!cell.schema && cell.status == TCell::Sound)
                if (const std::optional<qsizetype> fields = fieldCount(cell.record)) ++counts[*fields];
        qsizetype most = 0;
        int seen = 0;
        for (const auto& [fields, cells] : counts)
            if (cells > seen || (cells == seen && fields > most)) most = fields, seen = cells;
        return int(std::min<qsizetype>(most, std::numeric_limits<int>::max()));
    }

    // A tree from `root` down, each page once: the rows of the table's or
    // sqlite_master's leaves; another table's pages are only marked.
    void walkTree(quint32 root, Tree tree)
    {
        struct Step
        {
            quint32 page;
            int depth;
        };
        std::vector<Step> pending{{root, 0}};
        while (!pending.empty()) {
            const Step step = pending.back();
            pending.pop_back();
            const quint32 number = step.page;
            const bool inFile = number >= 1 && number <= m_pages.PageCount();
            if (!inFile || step.depth > MaxTreeDepth || (m_use[number] != Unknown && m_use[number] != Looked)) {
                // A page out of the file, or one that points back up: the
                // damage is above the leaves.
                if (tree == Table) {
                    if (!inFile) ++m_result->lostPages;
                    m_lostInterior = true;
                }
                continue;
            }
            m_use[number] = tree == Table ? TreePage : OtherTreePage;
            const QByteArray page = m_pages.Page(number);
            const qsizetype base = offsetOf(number);
            if (page.size() < base + 12) {
                if (tree == Table) ++m_result->lostPages, m_lostInterior = true;
                continue;
            }
            if (const auto children = childrenOf(page, base, tree)) {
                // Right to left on the stack, so leaves are read in row order.
                for (auto child = children->rbegin(); child != children->rend(); ++child)
                    pending.push_back({*child, step.depth + 1});
                continue;
            }
            if (uchar(page[base]) == LeafTablePage) {
                if (tree != Other) readLeaf(page, number, tree);
                continue;
            }
            if (tree == Table) {
                ++m_result->lostPages;
                // Whether it was a leaf or held the way to many is unknown.
                m_lostInterior = true;
            }
        }
    }

    void markFreePages()
    {
        quint32 trunk = m_pages.FirstFreeTrunk();
        const quint32 entries = (m_pages.Usable() - 8) / 4;
        while (trunk >= 2 && trunk <= m_pages.PageCount() && m_use[trunk] == Unknown) {
            m_use[trunk] = FreePage;
            const QByteArray page = m_pages.Page(trunk);
            if (page.isEmpty()) return;
            const quint32 leaves = std::min(u32At(page, 4), entries);
            for (quint32 i = 0; i < leaves; ++i) {
                const quint32 leaf = u32At(page, 8 + 4 * qsizetype(i));
                if (leaf >= 1 && leaf <= m_pages.PageCount() && m_use[leaf] == Unknown) m_use[leaf] = FreePage;
            }
            trunk = u32At(page, 0);
        }
    }

    // The child pages of an interior table page; nothing for any other page
    // or one whose cells do not fit it. Its keys are row IDs of the table.
    std::optional<std::vector<quint32>> childrenOf(const QByteArray& page, qsizetype base, Tree tree)
    {
        if (uchar(page[base]) != InteriorTablePage) return std::nullopt;
        const qsizetype cells = u16At(page, base + 3);
        const qsizetype pointers = base + 12;
        const qsizetype usable = page.size();
        if (pointers + 2 * cells > usable) return std::nullopt;
        std::vector<quint32> children;
        children.reserve(size_t(cells) + 1);
        for (qsizetype i = 0; i < cells; ++i) {
            qsizetype cell = u16At(page, pointers + 2 * i);
            if (cell < pointers + 2 * cells || cell + 4 > usable) return std::nullopt;
            children.push_back(u32At(page, cell));
            cell += 4;
            if (const auto key = varintAt(page, cell, usable); key && tree == Table) m_candidates.insert(qint64(*key));
        }
        children.push_back(u32At(page, base + 8));
        return children;
    }

    void readLeaf(const QByteArray& page, quint32 number, Tree tree)
    {
        const qsizetype base = offsetOf(number);
        const qsizetype usable = page.size();
        if (base + 8 > usable) return;
        qsizetype cells = u16At(page, base + 3);
        const qsizetype pointers = base + 8;
        if (pointers + 2 * cells > usable) {
            // More cells than fit: the pointers that do fit are tried.
            if (tree == Table) ++m_result->lostPages;
            cells = (usable - pointers) / 2;
        }
        for (qsizetype i = 0; i < cells; ++i) {
            qsizetype at = u16At(page, pointers + 2 * i);
            if (at < pointers + 2 * cells || at >= usable) continue;
            const std::optional<quint64> size = varintAt(page, at, usable);
            const std::optional<quint64> rowid = varintAt(page, at, usable);
            if (!size || !rowid) continue;
            TCell& cell = m_cells.emplace_back();
            cell.rowid = qint64(*rowid);
            cell.payload = *size;
            cell.schema = tree == Schema;
            if (tree == Table) m_candidates.insert(cell.rowid), m_cellRowids.insert(cell.rowid);
            cell.status = readPayload(page, at, *size, m_cells.size() - 1);
            if (cell.status != TCell::Sound) m_cells.back().record.clear();
        }
    }

    // A cell's record: its part on the page and the overflow pages it goes
    // on to. Each overflow page is taken by the first cell that reaches it;
    // a second one marks both cells, and no page is read for it again.
    TCell::Status readPayload(const QByteArray& page, qsizetype at, quint64 size, size_t cellIndex)
    {
        const quint64 usable = quint64(page.size());
        const quint64 most = usable - 35;
        quint64 local = size;
        if (size > most) {
            const quint64 least = (usable - 12) * 32 / 255 - 23;
            const quint64 k = least + (size - least) % (usable - 4);
            local = k <= most ? k : least;
        }
        if (local > usable - quint64(at) || (local < size && local + 4 > usable - quint64(at))) return TCell::Unreadable;
        QByteArray record = page.mid(at, qsizetype(local));
        if (local < size) {
            quint64 remaining = size - local;
            quint32 next = u32At(page, at + qsizetype(local));
            record.reserve(qsizetype(std::min<quint64>(size, quint64(m_pages.PageCount()) * usable)));
            while (remaining > 0) {
                if (next < 2 || next > m_pages.PageCount()) return TCell::Unreadable;
                const auto [owner, first] = m_owner.try_emplace(next, cellIndex);
                if (!first) {
                    m_cells[owner->second].status = TCell::ChainsMeet;
                    m_cells[owner->second].record.clear();
                    return TCell::ChainsMeet;
                }
                if (m_use[next] == Unknown || m_use[next] == Looked) m_use[next] = OverflowPage;
                const QByteArray overflow = m_pages.Page(next);
                if (overflow.size() < 4) return TCell::Unreadable;
                const quint64 take = std::min<quint64>(remaining, usable - 4);
                record.append(overflow.constData() + 4, qsizetype(take));
                remaining -= take;
                next = u32At(overflow, 0);
            }
        }
        m_cells[cellIndex].record = std::move(record);
        return TCell::Sound;
    }

    // Rows SQLite reads by row ID, range after range between the row IDs of
    // cells whose chains meet; after a row or page it cannot read, the next
    // range starts at the next row ID the pages know of (a cell's, or a key
    // of an interior page). Every start lies past the rows read before, so
    // each row is read once. Then the cells whose rows that left out are
    // asked for one by one, those whose chains meet last.
    void rowsFromSqlite(Database& source)
    {
        std::set<qint64> skipped;
        for (const TCell& cell : m_cells)
            if (!cell.schema && cell.status == TCell::ChainsMeet) skipped.insert(cell.rowid);
        QStringList columns;
        if (m_shape.byPlace) {
            // The file's column i reads the records' field i; the row ID's
            // column reads the row ID, whatever the damage made of its type.
            m_sourceFields = int(std::min(m_columns.size(), m_shape.sourceColumns.size()));
            for (int i = 0; i < m_sourceFields; ++i)
                columns << (i == m_rowidColumn ? QStringLiteral("rowid") : QuotedSqlName(m_shape.sourceColumns[i]));
        } else {
            m_sourceFields = int(m_columns.size());
            for (const QString& column : m_columns) columns << QuotedSqlName(column);
        }
        if (columns.isEmpty()) return;
        const QString table = m_shape.byPlace ? m_shape.sourceName : m_shape.name;
        const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 NOT INDEXED WHERE ")
                                   .arg(columns.join(QStringLiteral(", ")), QuotedSqlName(table));
        Query from, fromTo, one;
        try {
            from = source.Prepare(select + QStringLiteral("rowid >= ?1 ORDER BY rowid"));
            fromTo = source.Prepare(select + QStringLiteral("rowid >= ?1 AND rowid < ?2 ORDER BY rowid"));
            one = source.Prepare(select + QStringLiteral("rowid = ?1"));
        } catch (const DatabaseError&) {
            return; // SQLite cannot read the table's definition
        }
        constexpr qint64 Least = std::numeric_limits<qint64>::min();
        std::optional<qint64> start = Least;
        for (const qint64 skip : skipped) {
            if (*start < skip) readRange(fromTo, one, *start, skip);
            start = skip == std::numeric_limits<qint64>::max() ? std::nullopt : std::optional(skip + 1);
            if (!start) break;
        }
        if (start) readRange(from, one, *start, std::nullopt);
        std::unordered_set<qint64> asked;
        for (const TCell& cell : m_cells) {
            if (cell.schema || cell.status == TCell::ChainsMeet || skipped.count(cell.rowid)) continue;
            if (!asked.insert(cell.rowid).second) continue;
            readOne(one, cell.rowid);
        }
        // SQLite reads a row's chain as far as the row's length, which it
        // refuses beyond the file's size; around a loop or along a chain many
        // cells share, that is as many bytes again for each cell. What it is
        // asked to read for them is kept to a few times the file's size.
        const quint64 fileBytes = m_pages.FileBytes();
        quint64 budget = 4 * fileBytes + (quint64(4) << 20);
        for (const TCell& cell : m_cells) {
            if (cell.schema || !skipped.count(cell.rowid) || !asked.insert(cell.rowid).second) continue;
            if (m_fromSqlite.count(cell.rowid)) continue;
            const quint64 cost = std::min(cell.payload, fileBytes);
            if (cost > budget) continue;
            budget -= cost;
            readOne(one, cell.rowid);
        }
    }

    // The row `rowid` as SQLite reads it by that row ID alone, unless it gave it already.
    void readOne(Query& one, qint64 rowid)
    {
        if (m_fromSqlite.count(rowid)) return;
        try {
            one.Bind(1, rowid);
            if (one.Next() && m_fromSqlite.insert(rowid).second) copyRow(one);
            one.Reset();
        } catch (const DatabaseError&) {
        }
    }

    // A row the scan gives whose row ID no cell of the pages has (SQLite
    // stepped onto a cell the damage made) is taken only when SQLite finds
    // it by that row ID as well.
    void readRange(Query& q, Query& one, qint64 start, std::optional<qint64> end)
    {
        for (;;) {
            std::optional<qint64> last;
            try {
                q.Bind(1, start);
                if (end) q.Bind(2, *end);
                while (q.Next()) {
                    last = q.Int64At(0);
                    if (m_cellRowids.count(*last)) {
                        if (m_fromSqlite.insert(*last).second) copyRow(q);
                    } else {
                        readOne(one, *last);
                    }
                }
                return;
            } catch (const DatabaseError&) {
            }
            // On damaged pages a scan may go back below its start: the next
            // start lies past both, so the starts only grow.
            const auto next = m_candidates.upper_bound(last ? std::max(*last, start) : start);
            if (next == m_candidates.end() || (end && *next >= *end)) return;
            start = *next;
        }
    }

    // The current row of `q` (row ID, then the table's columns), as SQLite gives it.
    void copyRow(const Query& q)
    {
        if (!m_copyFromSqlite.IsPrepared()) {
            QStringList names, parameters;
            if (m_rowidColumn < 0 || m_rowidColumn >= m_sourceFields) names << QStringLiteral("rowid");
            for (int i = 0; i < m_sourceFields; ++i) names << QuotedSqlName(m_columns[i]);
            for (int i = 1; i <= int(names.size()); ++i) parameters << QStringLiteral("?%1").arg(i);
            m_copyFromSqlite = m_copy.Prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                                  .arg(QuotedSqlName(m_shape.name), names.join(QStringLiteral(", ")),
                                                       parameters.join(QStringLiteral(", "))));
        }
        int parameter = 1;
        if (m_rowidColumn < 0 || m_rowidColumn >= m_sourceFields) m_copyFromSqlite.BindColumn(parameter++, q, 0);
        for (int i = 0; i < m_sourceFields; ++i) m_copyFromSqlite.BindColumn(parameter++, q, i + 1);
        try {
            m_copyFromSqlite.Exec();
            m_result->rows += m_copy.Changes();
        } catch (const DatabaseError&) {
            // a value the table's constraints refuse
        }
    }

    // The sound cells' rows for the row IDs SQLite gave none for; of two
    // cells with one row ID, the first in the tree's order.
    void insertCellRows()
    {
        std::vector<TValue> values;
        for (const TCell& cell : m_cells) {
            if (cell.schema || cell.status != TCell::Sound || m_fromSqlite.count(cell.rowid)) continue;
            if (!decodeRecord(cell.record, m_columns.size(), values)) continue;
            // The row ID's column is NULL in every record of the table: a
            // record with a value there is another table's or no record.
            if (m_rowidColumn >= 0 && m_rowidColumn < int(values.size()) &&
                values[size_t(m_rowidColumn)].kind != TValue::Null)
                continue;
            insert(cell.rowid, values);
        }
    }

    void insert(qint64 rowid, const std::vector<TValue>& values)
    {
        Query& statement = statementFor(int(values.size()));
        int parameter = 1;
        if (m_rowidColumn < 0 || m_rowidColumn >= int(values.size())) statement.Bind(parameter++, rowid);
        for (int i = 0; i < int(values.size()); ++i) {
            const TValue& v = values[size_t(i)];
            if (i == m_rowidColumn) {
                statement.Bind(parameter++, rowid); // the record holds NULL for the row ID's column
                continue;
            }
            switch (v.kind) {
            case TValue::Null: statement.Bind(parameter++, nullptr); break;
            case TValue::Integer: statement.Bind(parameter++, v.integer); break;
            case TValue::Real: statement.Bind(parameter++, v.real); break;
            case TValue::Text: statement.Bind(parameter++, textOf(v.bytes)); break;
            case TValue::Blob: statement.Bind(parameter++, v.bytes.isNull() ? QByteArray("") : v.bytes); break;
            }
        }
        try {
            statement.Exec();
            m_result->rows += m_copy.Changes();
        } catch (const DatabaseError&) {
            // a value the table's constraints refuse
        }
    }

    // Empty text stays text, not NULL.
    QString textOf(const QByteArray& bytes) const
    {
        if (bytes.isEmpty()) return QStringLiteral("");
        if (m_pages.Utf8()) return QString::fromUtf8(bytes);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const uchar a = uchar(bytes[2 * i]), b = uchar(bytes[2 * i + 1]);
            text[i] = QChar(m_pages.LittleEndianUtf16() ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
        }
        return text;
    }

    // INSERT for a record of `fields` values: a record written before columns
    // were added has fewer, and the rest take their defaults. A row ID that
    // is already there (a page read twice) keeps its first row.
    Query& statementFor(int fields)
    {
        if (fields >= int(m_inserts.size())) m_inserts.resize(size_t(fields) + 1);
        Query& statement = m_inserts[size_t(fields)];
        if (!statement.IsPrepared()) {
            QStringList names;
            if (m_rowidColumn < 0 || m_rowidColumn >= fields) names << QStringLiteral("rowid");
            for (int i = 0; i < fields; ++i) names << QuotedSqlName(m_columns[i]);
            QStringList parameters;
            for (int i = 1; i <= int(names.size()); ++i) parameters << QStringLiteral("?%1").arg(i);
            statement = m_copy.Prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                           .arg(QuotedSqlName(m_shape.name), names.join(QStringLiteral(", ")),
                                                parameters.join(QStringLiteral(", "))));
        }
        return statement;
    }

    const TPageReader& m_pages;
    TTableShape& m_shape;
    Database& m_copy;
    QStringList m_columns;
    int m_rowidColumn = -1; // the INTEGER PRIMARY KEY column that is the row ID, -1 for none
    int m_sourceFields = 0; // the copy's first columns that SQLite's rows give
    TSalvagedTable* m_result = nullptr;
    std::vector<Use> m_use;                           // by page number
    std::unordered_map<quint32, size_t> m_owner;      // overflow page -> the cell whose chain holds it
    std::vector<TCell> m_cells;                       // in the tree's order, then orphan leaves
    std::set<qint64> m_candidates;                    // row IDs the pages know of
    std::unordered_set<qint64> m_cellRowids;          // row IDs of the table's cells
    std::unordered_set<qint64> m_fromSqlite;          // row IDs SQLite gave a row for
    bool m_lostInterior = false;
    std::vector<Query> m_inserts;
    Query m_copyFromSqlite;
};

// Whether `sql` is a single statement of one of `kinds` ("CREATE TABLE"),
// whatever its case and spacing. A schema row's text is the file's, and the
// copy runs it as its own: a second statement after it, or text that ends
// early at a zero, is not a definition.
bool singleStatement(const QString& sql, std::initializer_list<const char*> kinds)
{
    constexpr qsizetype Longest = 100'000; // far beyond any table's definition
    if (sql.size() > Longest || sql.contains(QChar(u'\0'))) return false;
    const QString simplified = sql.simplified();
    if (std::none_of(kinds.begin(), kinds.end(), [&](const char* kind) {
            return simplified.startsWith(QLatin1String(kind), Qt::CaseInsensitive);
        }))
        return false;
    const QByteArray text = sql.toUtf8();
    for (qsizetype at = text.indexOf(';'); at >= 0; at = text.indexOf(';', at + 1))
        if (sqlite3_complete(text.left(at + 1).constData())) return text.mid(at + 1).trimmed().isEmpty();
    return true;
}

// The copy holds the table `name` and nothing else of its own.
bool holdsTableAlone(Database& copy, const QString& name)
{
    Query q = copy.Prepare(QStringLiteral(
        "SELECT count(*), count(CASE WHEN type = 'table' AND name = ?1 COLLATE NOCASE THEN 1 END) "
        "FROM sqlite_master WHERE name NOT LIKE 'sqlite%'"));
    q.Bind(1, name);
    return q.Next() && q.Int64At(0) == 1 && q.Int64At(1) == 1;
}

TSalvagedTable salvage(const TPageReader& pages, TTableShape shape, Database* source,
                       const std::optional<TTableDefinition>& expected)
{
    TSalvagedTable result;
    result.copy = Database::OpenInMemory();
    Database& copy = result.copy;
    {
        TSalvager salvager(pages, shape, copy);
        if (!shape.root && expected) salvager.ShapeFromPages(*expected);
        if (shape.byPlace && expected) {
            shape.createSql = expected->createSql;
            shape.indexSql = expected->indexSql;
            shape.name = expected->name;
        }
        const auto create = [&] {
            if (!singleStatement(shape.createSql, {"CREATE TABLE"}))
                throw DatabaseError(QStringLiteral("The definition of the table \"%1\" cannot be read.").arg(shape.name));
            copy.Exec(shape.createSql);
            if (!holdsTableAlone(copy, shape.name))
                throw DatabaseError(QStringLiteral("The definition of the table \"%1\" cannot be read.").arg(shape.name));
        };
        try {
            create();
        } catch (const DatabaseError&) {
            // The file's own statement is garbled: the program's is used, in
            // a copy that holds nothing of the file's statement.
            if (!expected || shape.createSql == expected->createSql) throw;
            shape.createSql = expected->createSql;
            shape.indexSql = expected->indexSql;
            shape.name = expected->name;
            copy = Database::OpenInMemory();
            create();
        }
        salvager.UseColumns(copy);
        Transaction transaction(copy);
        salvager.Run(source, result);
        transaction.Commit();
    }
    // An index the rows left do not fit (a unique one over what the damage
    // garbled) is left out: the rows matter, the index only speeds reading.
    for (const QString& index : shape.indexSql) {
        if (!singleStatement(index, {"CREATE INDEX", "CREATE UNIQUE INDEX"})) continue;
        try {
            copy.Exec(index);
        } catch (const DatabaseError&) {
        }
    }
    copy.ForbidChanges();
    return result;
}

ReadBytes readerOf(Database& db)
{
    return [&db](qint64 offset, qint64 size) { return db.ReadFileBytes(offset, size); };
}

} // namespace

TSalvagedTable SalvageTable(Database& source, const QString& table)
{
    TTableShape shape = shapeFromSqlite(source, table);
    const TPageReader pages(readerOf(source), source.FileSize(), source.Path(), false);
    return salvage(pages, std::move(shape), &source, std::nullopt);
}

TSalvagedTable SalvageTable(Database& source, const TTableDefinition& expected)
{
    TTableShape shape;
    try {
        shape = shapeFromSqlite(source, expected.name);
    } catch (const DatabaseError&) {
        shape = {}; // read from the pages
    }
    const TPageReader pages(readerOf(source), source.FileSize(), source.Path(), true);
    return salvage(pages, std::move(shape), &source, expected);
}

TSalvagedTable SalvageTableByPlace(Database& source, const TTableDefinition& expected)
{
    TTableShape shape = shapeFromSqlite(source, expected.name);
    shape.sourceName = shape.name;
    shape.sourceColumns = source.TableColumns(shape.name);
    shape.byPlace = true;
    const TPageReader pages(readerOf(source), source.FileSize(), source.Path(), false);
    return salvage(pages, std::move(shape), &source, expected);
}

TSalvagedTable SalvageTableFile(const QString& path, const TTableDefinition& expected)
{
    FileLock lock = FileLock::Acquire(path, FileLock::Mode::Shared);
    const TPageReader pages([&lock](qint64 offset, qint64 size) { return lock.ReadAt(offset, size); },
                            lock.FileSize(), path, true);
    return salvage(pages, TTableShape{}, nullptr, expected);
}
