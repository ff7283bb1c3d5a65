#include "platform/database/TableSalvage.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace {

// The page types of a table's b-tree (file format, "B-tree Pages").
constexpr quint8 InteriorTablePage = 0x05;
constexpr quint8 LeafTablePage = 0x0d;
constexpr int HeaderSize = 100; // the file header, at the start of page 1
constexpr int MaxTreeDepth = 40; // far deeper than any real tree; stops a loop of pages

quint32 u32At(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

int u16At(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return (p[0] << 8) | p[1];
}

// SQLite's variable-length integer at `at`, not reading past `end`; moves
// `at` past it. Nothing when it runs past the end.
std::optional<quint64> varintAt(const QByteArray& b, qsizetype& at, qsizetype end)
{
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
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

class TPageReader
{
public:
    explicit TPageReader(Database& db) : m_db(db)
    {
        const QByteArray header = db.ReadFileBytes(0, HeaderSize);
        if (header.size() < HeaderSize || !header.startsWith("SQLite format 3"))
            throw DatabaseError(QStringLiteral("The header of \"%1\" cannot be read.").arg(db.Path()), 0, SQLITE_CORRUPT);
        const int size = u16At(header, 16);
        m_pageSize = size == 1 ? 65536 : size;
        if (m_pageSize < 512 || m_pageSize > 65536 || (m_pageSize & (m_pageSize - 1)))
            throw DatabaseError(QStringLiteral("The page size of \"%1\" cannot be read.").arg(db.Path()), 0, SQLITE_CORRUPT);
        m_usable = m_pageSize - uchar(header[20]);
        if (m_usable < 480)
            throw DatabaseError(QStringLiteral("The page size of \"%1\" cannot be read.").arg(db.Path()), 0, SQLITE_CORRUPT);
        m_encoding = int(u32At(header, 56));
        m_firstFreeTrunk = u32At(header, 32);
        m_pageCount = quint32(std::clamp<qint64>(db.FileSize() / m_pageSize, 0, 0x7fffffff));
    }

    int Usable() const { return m_usable; }
    quint32 PageCount() const { return m_pageCount; }
    quint32 FirstFreeTrunk() const { return m_firstFreeTrunk; }
    bool Utf8() const { return m_encoding != 2 && m_encoding != 3; }
    bool LittleEndianUtf16() const { return m_encoding == 2; }

    // The page's bytes; empty for a number outside the file.
    QByteArray Page(quint32 number) const
    {
        if (number < 1 || number > m_pageCount) return {};
        QByteArray page = m_db.ReadFileBytes(qint64(number - 1) * m_pageSize, m_pageSize);
        return page.size() == m_pageSize ? page : QByteArray();
    }

private:
    Database& m_db;
    int m_pageSize = 0;
    int m_usable = 0;
    int m_encoding = 1;
    quint32 m_firstFreeTrunk = 0;
    quint32 m_pageCount = 0;
};

struct TTableShape
{
    QString name;
    QString createSql;
    QStringList indexSql;
    quint32 root = 0;
    QStringList columns;
    int rowidColumn = -1; // the INTEGER PRIMARY KEY column that is the row ID, -1 for none
    std::vector<quint32> otherTableRoots;
};

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

TTableShape shapeOf(Database& db, const QString& table)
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
                shape.root = quint32(q.Int64At(2));
                shape.createSql = q.StringAt(3);
            } else if (type == u"index" && q.TypeAt(3) != Query::ColumnType::Null) {
                shape.indexSql << q.StringAt(3);
            }
        }
    }
    if (shape.createSql.isEmpty() || shape.root < 1)
        throw DatabaseError(QStringLiteral("The table \"%1\" cannot be read back: it is not in \"%2\".").arg(table, db.Path()));
    if (shape.createSql.contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("The table \"%1\" cannot be read back: it has no row IDs.").arg(table));
    {
        Query q = db.Prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid"));
        q.Bind(1, shape.name);
        int keys = 0, keyColumn = -1;
        bool keyIsInteger = false;
        while (q.Next()) {
            if (q.Int64At(2) > 0) {
                ++keys;
                keyColumn = int(shape.columns.size());
                keyIsInteger = q.StringAt(1).compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
            }
            shape.columns << q.StringAt(0);
        }
        if (keys == 1 && keyIsInteger) shape.rowidColumn = keyColumn;
    }
    {
        Query q = db.Prepare(QStringLiteral(
            "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND rootpage > 0 AND name <> ?1"));
        q.Bind(1, shape.name);
        while (q.Next()) shape.otherTableRoots.push_back(quint32(q.Int64At(0)));
        shape.otherTableRoots.push_back(1); // sqlite_master itself
    }
    return shape;
}

class TSalvager
{
public:
    TSalvager(const TPageReader& pages, const TTableShape& shape, Database& copy)
        : m_pages(pages), m_shape(shape), m_copy(copy)
    {
    }

    void Run(TSalvagedTable& result)
    {
        m_result = &result;
        walk(m_shape.root, 0);
        if (m_lostInterior) {
            // The leaves below a damaged interior page hang on nothing now;
            // they are the table's pages that no other tree holds and that
            // are not free.
            for (const quint32 root : m_shape.otherTableRoots) markTree(root, 0);
            markFreePages();
            for (quint32 number = 1; number <= m_pages.PageCount(); ++number) {
                if (m_reached.count(number)) continue;
                const QByteArray page = m_pages.Page(number);
                if (page.isEmpty() || uchar(page[offsetOf(number)]) != LeafTablePage) continue;
                m_reached.insert(number);
                readLeaf(page, number);
            }
        }
    }

private:
    static qsizetype offsetOf(quint32 page) { return page == 1 ? HeaderSize : 0; }

    // The table's tree from `number` down: rows from its leaves.
    void walk(quint32 number, int depth)
    {
        if (depth > MaxTreeDepth || m_reached.count(number)) {
            m_lostInterior = true; // pages that point back up: the damage is above the leaves
            return;
        }
        const QByteArray page = m_pages.Page(number);
        m_reached.insert(number);
        const qsizetype base = offsetOf(number);
        const std::optional<std::vector<quint32>> children = page.isEmpty() ? std::nullopt : childrenOf(page, base);
        if (children) {
            for (const quint32 child : *children) walk(child, depth + 1);
            return;
        }
        if (!page.isEmpty() && uchar(page[base]) == LeafTablePage) {
            readLeaf(page, number);
            return;
        }
        ++m_result->lostPages;
        // Whether it was a leaf or held the way to many is unknown.
        m_lostInterior = true;
    }

    // Another table's tree: its pages are not this table's.
    void markTree(quint32 number, int depth)
    {
        if (depth > MaxTreeDepth || m_reached.count(number)) return;
        const QByteArray page = m_pages.Page(number);
        if (page.isEmpty()) return;
        m_reached.insert(number);
        if (const auto children = childrenOf(page, offsetOf(number)))
            for (const quint32 child : *children) markTree(child, depth + 1);
    }

    void markFreePages()
    {
        quint32 trunk = m_pages.FirstFreeTrunk();
        while (trunk >= 1 && trunk <= m_pages.PageCount() && !m_reached.count(trunk)) {
            m_reached.insert(trunk);
            const QByteArray page = m_pages.Page(trunk);
            if (page.isEmpty()) return;
            const quint32 leaves = u32At(page, 4);
            for (quint32 i = 0; i < leaves && 8 + 4 * qsizetype(i) + 4 <= m_pages.Usable(); ++i)
                m_reached.insert(u32At(page, 8 + 4 * qsizetype(i)));
            trunk = u32At(page, 0);
        }
    }

    // The child pages of an interior table page; nothing for any other page
    // or one whose cells do not fit it.
    std::optional<std::vector<quint32>> childrenOf(const QByteArray& page, qsizetype base) const
    {
        if (uchar(page[base]) != InteriorTablePage) return std::nullopt;
        const int cells = u16At(page, base + 3);
        const qsizetype pointers = base + 12;
        if (pointers + 2 * qsizetype(cells) > m_pages.Usable()) return std::nullopt;
        std::vector<quint32> children;
        for (int i = 0; i < cells; ++i) {
            const qsizetype cell = u16At(page, pointers + 2 * i);
            if (cell < pointers + 2 * qsizetype(cells) || cell + 4 > m_pages.Usable()) return std::nullopt;
            children.push_back(u32At(page, cell));
        }
        children.push_back(u32At(page, base + 8));
        return children;
    }

    void readLeaf(const QByteArray& page, quint32 number)
    {
        const qsizetype base = offsetOf(number);
        const int cells = u16At(page, base + 3);
        const qsizetype pointers = base + 8;
        const qsizetype usable = m_pages.Usable();
        if (pointers + 2 * qsizetype(cells) > usable) {
            ++m_result->lostPages;
            return;
        }
        for (int i = 0; i < cells; ++i) {
            qsizetype at = u16At(page, pointers + 2 * i);
            if (at < pointers + 2 * qsizetype(cells) || at >= usable) continue;
            const std::optional<quint64> size = varintAt(page, at, usable);
            const std::optional<quint64> rowid = varintAt(page, at, usable);
            if (!size || !rowid) continue;
            const std::optional<QByteArray> payload = payloadOf(page, at, *size);
            if (!payload) continue;
            std::vector<TValue> values;
            if (!decodeRecord(*payload, values)) continue;
            insert(qint64(*rowid), values);
        }
    }

    // A cell's record: its part on the page and the overflow pages it goes on to.
    std::optional<QByteArray> payloadOf(const QByteArray& page, qsizetype at, quint64 size)
    {
        const qint64 usable = m_pages.Usable();
        if (size > quint64(m_pages.PageCount()) * quint64(usable)) return std::nullopt;
        const qint64 total = qint64(size);
        const qint64 most = usable - 35;
        qint64 local = total;
        if (total > most) {
            const qint64 least = ((usable - 12) * 32 / 255) - 23;
            const qint64 k = least + (total - least) % (usable - 4);
            local = k <= most ? k : least;
        }
        if (at + local + (local < total ? 4 : 0) > usable) return std::nullopt;
        QByteArray payload = page.mid(at, local);
        if (local == total) return payload;
        quint32 next = u32At(page, at + local);
        std::set<quint32> seen;
        payload.reserve(total);
        while (payload.size() < total) {
            if (next < 2 || next > m_pages.PageCount() || !seen.insert(next).second) return std::nullopt;
            const QByteArray overflow = m_pages.Page(next);
            if (overflow.isEmpty()) return std::nullopt;
            m_reached.insert(next); // not a leaf of its own, whatever its first byte says
            payload += overflow.mid(4, std::min<qint64>(usable - 4, total - payload.size()));
            next = u32At(overflow, 0);
        }
        return payload;
    }

    bool decodeRecord(const QByteArray& record, std::vector<TValue>& values) const
    {
        qsizetype at = 0;
        const std::optional<quint64> headerSize = varintAt(record, at, record.size());
        if (!headerSize || *headerSize > quint64(record.size()) || qsizetype(*headerSize) < at) return false;
        const qsizetype headerEnd = qsizetype(*headerSize);
        std::vector<quint64> types;
        while (at < headerEnd) {
            const std::optional<quint64> type = varintAt(record, at, headerEnd);
            if (!type || *type == 10 || *type == 11) return false;
            types.push_back(*type);
        }
        if (types.empty() || types.size() > size_t(m_shape.columns.size())) return false;
        qsizetype data = headerEnd;
        for (const quint64 type : types) {
            TValue v;
            qsizetype length = 0;
            if (type == 0) {
                v.kind = TValue::Null;
            } else if (type <= 6 || type == 8 || type == 9) {
                static const int sizes[] = {0, 1, 2, 3, 4, 6, 8};
                length = type <= 6 ? sizes[type] : 0;
                if (data + length > record.size()) return false;
                // Big-endian two's complement of `length` bytes.
                quint64 bits = 0;
                for (qsizetype i = 0; i < length; ++i) bits = (bits << 8) | uchar(record[data + i]);
                if (length > 0 && length < 8 && (uchar(record[data]) & 0x80)) bits |= ~quint64(0) << (8 * length);
                v.kind = TValue::Integer;
                v.integer = type == 8 ? 0 : type == 9 ? 1 : qint64(bits);
            } else if (type == 7) {
                length = 8;
                if (data + length > record.size()) return false;
                quint64 bits = 0;
                for (qsizetype i = 0; i < 8; ++i) bits = (bits << 8) | uchar(record[data + i]);
                v.kind = TValue::Real;
                std::memcpy(&v.real, &bits, sizeof bits);
            } else {
                length = qsizetype((type - 12) / 2);
                if (data + length > record.size() || length < 0) return false;
                v.kind = (type & 1) ? TValue::Text : TValue::Blob;
                v.bytes = record.mid(data, length);
            }
            data += length;
            values.push_back(std::move(v));
        }
        return data == record.size();
    }

    void insert(qint64 rowid, const std::vector<TValue>& values)
    {
        Query& statement = statementFor(int(values.size()));
        int parameter = 1;
        if (m_shape.rowidColumn < 0 || m_shape.rowidColumn >= int(values.size())) statement.Bind(parameter++, rowid);
        for (int i = 0; i < int(values.size()); ++i) {
            const TValue& v = values[size_t(i)];
            if (i == m_shape.rowidColumn) {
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
        statement.Exec();
        m_result->rows += m_copy.Changes();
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
            if (m_shape.rowidColumn < 0 || m_shape.rowidColumn >= fields) names << QStringLiteral("rowid");
            for (int i = 0; i < fields; ++i) names << quoted(m_shape.columns[i]);
            QStringList parameters;
            for (int i = 1; i <= int(names.size()); ++i) parameters << QStringLiteral("?%1").arg(i);
            statement = m_copy.Prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                           .arg(quoted(m_shape.name), names.join(QStringLiteral(", ")),
                                                parameters.join(QStringLiteral(", "))));
        }
        return statement;
    }

    const TPageReader& m_pages;
    const TTableShape& m_shape;
    Database& m_copy;
    TSalvagedTable* m_result = nullptr;
    std::set<quint32> m_reached;
    bool m_lostInterior = false;
    std::vector<Query> m_inserts;
};

} // namespace

TSalvagedTable SalvageTable(Database& source, const QString& table)
{
    const TTableShape shape = shapeOf(source, table);
    const TPageReader pages(source);
    TSalvagedTable result;
    result.copy = Database::OpenInMemory();
    Database& copy = result.copy;
    copy.Exec(shape.createSql);
    {
        Transaction transaction(copy);
        TSalvager(pages, shape, copy).Run(result);
        transaction.Commit();
    }
    // An index the rows left do not fit (a unique one over what the damage
    // garbled) is left out: the rows matter, the index only speeds reading.
    for (const QString& index : shape.indexSql) {
        try {
            copy.Exec(index);
        } catch (const DatabaseError&) {
        }
    }
    copy.ForbidChanges();
    return result;
}
