/*
 * Converts a note document to a compact CBOR stream and back by way of a Model: a tree of blocks,
 * tables and frames that refers to shared formats and lists by index. ModelBuilder fills it from a
 * document and writeModel writes it; NoteParser reads it with checks and DocumentBuilder makes a
 * document of it. Two short cuts avoid a document: raw text is taken straight from the parsed
 * items, and notes of plain lines are written onto a prepared head. The order of the stream's
 * parts matters, because later parts are checked against the formats read first.
 */
#include "platform/notes/NoteStream.h"

#include "platform/notes/NoteDocument.h"

#include <QBrush>
#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextOption>
#include <QTextTable>

#include <cmath>
#include <vector>

namespace {

// Value types of a property, as written in the stream. Never renumber.
enum ValueType : int {
    VBool = 1,
    VInt = 2,
    VDouble = 3,
    VString = 4,
    VColor = 5,   // rgba64
    VNoColor = 6, // an invalid QColor: null
    VBrush = 7,   // [style, rgba64]
    VPen = 8,     // [style, width, rgba64, cap, join]
    VLength = 9,  // [type, value]
    VLengthList = 10,
    VStringList = 11,
    VTabList = 12, // [[position, type, delimiter], ...]
};

// Written as the first element of an item, which tells the reader what the rest of the item holds.
enum ItemKind : int { KBlock = 0, KTable = 1, KFrame = 2 };

// Bounds that no real note comes near; they keep damaged data from asking the
// layout for absurd sizes or the document for millions of cells.
constexpr double MaxMagnitude = 1e6;
// Both limits apply to a table: 1000 rows of 200 columns make 200,000 cells and pass, while 1000
// rows of 256 make 256,000 and are refused.
constexpr qint64 MaxColumns = 256;
constexpr qint64 MaxCells = 200000;
// Counts frames as well as tables. The outermost content has depth 0, so 64 levels below it are
// read and the next is refused. This also bounds the recursion of the functions that walk the
// parsed tree.
constexpr int MaxDepth = 64; // tables in tables: far beyond any real note

// A run of text with one format. The format is an index into Model::formats, as it is in the other
// structures here.
struct Fragment
{
    QString text;
    int format = -1;
};

// Item and Cell contain each other. Declaring Cell first is enough, since a vector member may name
// a type that is completed later.
struct Cell;

// One node of the content; kind decides which fields count. A block uses charFormat, list and
// fragments, a table uses rows, columns and cells, a frame uses content.
struct Item
{
    int kind = KBlock;
    int format = -1;     // block, table or frame format
    int charFormat = -1; // block's own character format; -1: none of its own
    // Index into Model::lists, or -1 for a paragraph outside any list.
    int list = -1;
    std::vector<Fragment> fragments;
    int rows = 0, columns = 0;
    std::vector<Cell> cells; // rows * columns, row by row
    std::vector<Item> content;
};

struct Cell
{
    // Cells start as covered, that is, hidden under a merged neighbour. The builder and the parser
    // clear this for the cell at the top left of its span, and the other fields mean something
    // there alone.
    bool covered = true;
    int rowSpan = 1, columnSpan = 1;
    int format = -1;
    std::vector<Item> content;
};

// A whole note apart from any QTextDocument. The entries of lists are themselves indexes into
// formats, so a paragraph reaches its list format in two steps.
struct Model
{
    std::vector<QTextFormat> formats;
    std::vector<std::pair<QString, QByteArray>> pictures;
    std::vector<int> lists;
    int rootFormat = -1;
    std::vector<Item> content;
};

// --- writing ---------------------------------------------------------------

quint64 Rgba64(const QColor& c) { return quint64(c.rgba64()); }

// The first element stands for the whole list; the others are taken to be of the same type. An
// empty list is neither a tab list nor a length list.
bool IsTabList(const QVariantList& l) { return !l.isEmpty() && l.first().canConvert<QTextOption::Tab>() && l.first().userType() == qMetaTypeId<QTextOption::Tab>(); }
bool IsLengthList(const QVariantList& l) { return !l.isEmpty() && l.first().userType() == qMetaTypeId<QTextLength>(); }

// Writes one property value; false (nothing written) for a type the stream
// does not carry.
bool CanWriteValue(const QVariant& v)
{
    // WriteFormat asks this twice, once to count and once to write. The answer depends on the
    // value alone, so the announced length matches what follows.
    const int t = v.userType();
    if (t == QMetaType::Bool || t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::Float
        || t == QMetaType::QString || t == QMetaType::QColor || t == QMetaType::QStringList
        || t == qMetaTypeId<QTextLength>())
        return true;
    // For a brush the style decides, since a colour and a pattern are all the stream has room for.
    if (t == QMetaType::QBrush) {
        const Qt::BrushStyle s = v.value<QBrush>().style();
        return s <= Qt::DiagCrossPattern; // gradients and textures are not kept
    }
    if (t == QMetaType::QPen) {
        const Qt::BrushStyle s = v.value<QPen>().brush().style();
        return s <= Qt::DiagCrossPattern;
    }
    if (t == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        return l.isEmpty() || IsTabList(l) || IsLengthList(l);
    }
    return false;
}

// Writes two elements: the type number, then the value. Expects a value that CanWriteValue
// accepted; the code after the switch takes what is left for a length or a list.
void WriteValue(QCborStreamWriter& w, const QVariant& v)
{
    const int t = v.userType();
    switch (t) {
    case QMetaType::Bool: w.append(VBool); w.append(v.toBool()); return;
    case QMetaType::Int: w.append(VInt); w.append(qint64(v.toInt())); return;
    case QMetaType::Double:
    // Both widths are written as a double, so a float property comes back as a double.
    case QMetaType::Float: w.append(VDouble); w.append(v.toDouble()); return;
    case QMetaType::QString: w.append(VString); w.append(v.toString()); return;
    case QMetaType::QColor: {
        const QColor c = v.value<QColor>();
        if (!c.isValid()) {
            w.append(VNoColor);
            w.append(nullptr);
        } else {
            w.append(VColor);
            w.append(Rgba64(c));
        }
        return;
    }
    case QMetaType::QBrush: {
        const QBrush b = v.value<QBrush>();
        w.append(VBrush);
        w.startArray(2);
        w.append(qint64(b.style()));
        w.append(Rgba64(b.color()));
        w.endArray();
        return;
    }
    case QMetaType::QPen: {
        const QPen p = v.value<QPen>();
        w.append(VPen);
        w.startArray(5);
        w.append(qint64(p.style()));
        w.append(p.widthF());
        w.append(Rgba64(p.color()));
        w.append(qint64(p.capStyle()));
        w.append(qint64(p.joinStyle()));
        w.endArray();
        return;
    }
    case QMetaType::QStringList: {
        const QStringList l = v.toStringList();
        w.append(VStringList);
        w.startArray(quint64(l.size()));
        for (const QString& s : l) w.append(s);
        w.endArray();
        return;
    }
    default: break;
    }
    if (t == qMetaTypeId<QTextLength>()) {
        const QTextLength l = v.value<QTextLength>();
        w.append(VLength);
        w.startArray(2);
        w.append(qint64(l.type()));
        w.append(l.rawValue());
        w.endArray();
        return;
    }
    // An empty list ends in the branch for lengths and is written as one with no entries, which
    // reads back as an empty list.
    const QVariantList l = v.toList();
    if (IsTabList(l)) {
        w.append(VTabList);
        w.startArray(quint64(l.size()));
        for (const QVariant& e : l) {
            const auto tab = e.value<QTextOption::Tab>();
            w.startArray(3);
            w.append(tab.position);
            w.append(qint64(tab.type));
            w.append(qint64(tab.delimiter.unicode()));
            w.endArray();
        }
        w.endArray();
    } else {
        w.append(VLengthList);
        w.startArray(quint64(l.size()));
        for (const QVariant& e : l) {
            const QTextLength len = e.value<QTextLength>();
            w.startArray(2);
            w.append(qint64(len.type()));
            w.append(len.rawValue());
            w.endArray();
        }
        w.endArray();
    }
}

void WriteFormat(QCborStreamWriter& w, const QTextFormat& f)
{
    const QMap<int, QVariant> props = f.properties(); // ordered by id: stable bytes
    // The array's length comes before its elements, so the properties must be counted first. With
    // four properties of which one is a gradient, 3 are counted and 9 elements announced: id, type
    // and value for each.
    int count = 0;
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        if (CanWriteValue(it.value())) ++count;
    w.startArray(2);
    w.append(qint64(f.type()));
    w.startArray(quint64(count) * 3);
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (!CanWriteValue(it.value())) continue;
        w.append(qint64(it.key()));
        WriteValue(w, it.value());
    }
    w.endArray();
    w.endArray();
}

// Walks a document once and turns it into a Model. Formats are stored when first met, so their
// order follows the walk.
class ModelBuilder
{
public:
    explicit ModelBuilder(const QTextDocument& doc) : m_doc(doc) {}

    // Serves one call: the finished model is moved out of the builder. Pictures come last because
    // their names are found in the formats that the walk collected.
    Model Build()
    {
        m_model.rootFormat = Index(m_doc.rootFrame()->frameFormat());
        AddFrame(m_doc.rootFrame()->begin(), m_doc.rootFrame()->end(), m_model.content);
        CollectPictures();
        return std::move(m_model);
    }

private:
    // Gives the place of a format in the model and adds it when it is new. Two formats are the
    // same when their written bytes are, so those that differ just in a property the stream cannot
    // carry share one entry.
    int Index(QTextFormat f)
    {
        f.clearProperty(QTextFormat::ObjectIndex); // the document's own bookkeeping
        // Spans belong to the table's cells and are written with them; Qt also
        // leaves copies in the formats of text typed into a merged cell.
        f.clearProperty(QTextFormat::TableCellRowSpan);
        f.clearProperty(QTextFormat::TableCellColumnSpan);
        // The writer sits in its own scope so that it is finished with the key before the key is
        // looked up.
        QByteArray key;
        {
            QCborStreamWriter w(&key);
            WriteFormat(w, f);
        }
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) return *found;
        const int i = int(m_model.formats.size());
        m_model.formats.push_back(f);
        m_index.insert(key, i);
        return i;
    }

    void AddFrame(QTextFrame::iterator it, const QTextFrame::iterator& end, std::vector<Item>& out)
    {
        // Serves the root frame, child frames and table cells alike, as all three offer the same
        // kind of iterator.
        for (; it != end && !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    out.push_back(TableItem(table));
                } else {
                    Item item;
                    item.kind = KFrame;
                    item.format = Index(child->frameFormat());
                    AddFrame(child->begin(), child->end(), item.content);
                    out.push_back(std::move(item));
                }
            } else {
                out.push_back(BlockItem(it.currentBlock()));
            }
        }
    }

    Item BlockItem(const QTextBlock& block)
    {
        Item item;
        item.kind = KBlock;
        item.format = Index(block.blockFormat());
        // The first block of a cell or frame reports the cell's or frame's
        // format here; only a block's own character format is kept.
        const QTextCharFormat cf = block.charFormat();
        if (cf.type() == QTextFormat::CharFormat && cf.objectType() == QTextFormat::NoObject)
            item.charFormat = Index(cf);
        if (QTextList* list = block.textList()) {
            // Lists are told apart by object, not by format: two lists that look alike stay two
            // lists and number their paragraphs separately.
            auto found = m_lists.constFind(list);
            if (found == m_lists.cend()) {
                found = m_lists.insert(list, int(m_model.lists.size()));
                m_model.lists.push_back(Index(list->format()));
            }
            item.list = *found;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Empty fragments are left out, and must be, since the reader refuses empty text.
            if (!frag.isValid() || frag.length() == 0) continue;
            item.fragments.push_back({frag.text(), Index(frag.charFormat())});
        }
        return item;
    }

    Item TableItem(QTextTable* table)
    {
        Item item;
        item.kind = KTable;
        item.format = Index(table->format());
        item.rows = table->rows();
        item.columns = table->columns();
        // The grid has a place for each row and column, covered ones included, so the cell at row
        // r and column c is found at r * columns + c. In a table of 3 columns, row 1, column 2 is
        // place 5.
        item.cells.resize(size_t(item.rows) * size_t(item.columns));
        for (int r = 0; r < item.rows; ++r) {
            for (int c = 0; c < item.columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                Cell& out = item.cells[size_t(r) * size_t(item.columns) + size_t(c)];
                // Skipped places keep the default, covered. For a merged cell, cellAt reports the
                // row and column of its top left corner, and there alone both comparisons hold.
                if (!cell.isValid() || cell.row() != r || cell.column() != c) continue; // covered by a merged cell
                out.covered = false;
                out.rowSpan = cell.rowSpan();
                out.columnSpan = cell.columnSpan();
                out.format = Index(cell.format());
                AddFrame(cell.begin(), cell.end(), out.content);
            }
        }
        return item;
    }

    void CollectPictures()
    {
        QStringList names;
        // Reading the formats instead of the text finds each picture without a second walk. Frame
        // formats are included for the background picture, whose name they hold.
        for (const QTextFormat& f : m_model.formats) {
            QString name;
            if (f.isImageFormat())
                name = f.toImageFormat().name();
            else if (f.isFrameFormat())
                name = f.stringProperty(NoteProp::BackgroundPicture);
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        }
        for (const QString& name : names) {
            QByteArray bytes = NotePictureBytes(m_doc, name);
            if (bytes.isEmpty()) {
                // A picture made in memory (pasted): keep it as PNG.
                const QImage image = NotePictureImage(m_doc, name);
                // A name without bytes or image is left out of the stream; when the note is read,
                // the document builder gives that name an empty picture.
                if (image.isNull()) continue;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
            }
            m_model.pictures.emplace_back(name, bytes);
        }
    }

    // Held by reference, so the document must outlive the builder.
    const QTextDocument& m_doc;
    Model m_model;
    // From the written bytes of a format to its place in the model's formats.
    QHash<QByteArray, int> m_index;
    // Keyed by address, which holds as long as the document is left unchanged during the walk.
    QHash<QTextList*, int> m_lists;
};

// Writes the items as one array, each with the element count that ParseContent demands: 5 for a
// block, 5 for a table, 3 for a frame. A change to these shapes has to be made in both places.
void WriteContent(QCborStreamWriter& w, const std::vector<Item>& items)
{
    w.startArray(items.size());
    for (const Item& item : items) {
        switch (item.kind) {
        case KBlock:
            w.startArray(5);
            w.append(qint64(KBlock));
            w.append(qint64(item.format));
            w.append(qint64(item.charFormat));
            // Shifted by one so that 0 means no list: list 0 is written as 1. The reader takes the
            // one off again.
            w.append(qint64(item.list + 1));
            w.startArray(item.fragments.size() * 2);
            for (const Fragment& f : item.fragments) {
                w.append(f.text);
                w.append(qint64(f.format));
            }
            w.endArray();
            w.endArray();
            break;
        case KTable:
            w.startArray(5);
            w.append(qint64(KTable));
            w.append(qint64(item.format));
            w.append(qint64(item.rows));
            w.append(qint64(item.columns));
            w.startArray(item.cells.size());
            for (const Cell& cell : item.cells) {
                // A covered place is written as a null, which keeps the number of elements at rows
                // times columns.
                if (cell.covered) {
                    w.append(nullptr);
                    continue;
                }
                w.startArray(4);
                w.append(qint64(cell.rowSpan));
                w.append(qint64(cell.columnSpan));
                w.append(qint64(cell.format));
                WriteContent(w, cell.content);
                w.endArray();
            }
            w.endArray();
            w.endArray();
            break;
        default:
            w.startArray(3);
            w.append(qint64(KFrame));
            w.append(qint64(item.format));
            WriteContent(w, item.content);
            w.endArray();
            break;
        }
    }
    w.endArray();
}

// --- reading ---------------------------------------------------------------

class NoteParser
{
public:
    // For the text only, formats keep no more than what the checks read of
    // them (their kind and object type) and pictures are checked, not kept.
    enum class Keep { Everything, TextOnly };
    explicit NoteParser(const QByteArray& bytes, Keep keep = Keep::Everything)
        : m_size(bytes.size()), m_keepAll(keep == Keep::Everything), m_r(bytes)
    {
    }

    // Fills the model part by part in the order of the stream. On failure the model may be half
    // filled, so callers must not use it then.
    bool Parse(Model& model)
    {
        quint64 n = 0;
        if (!m_r.isArray() || !EnterArray(n) || n < 2) return Fail("not a note");
        quint64 magic = 0, version = 0;
        // Checked before the version and the count, so that foreign data is reported as no note
        // and not as a damaged one.
        if (!ReadUInt(magic) || magic != NoteStreamMagic) return Fail("not a note");
        if (!ReadUInt(version)) return false;
        // The version is judged before the element count: a newer stream may have another number
        // of parts and should still be named as newer.
        if (version > quint64(NoteStreamVersion)) return Fail("the note was saved by a newer version");
        if (version != quint64(NoteStreamVersion)) return Fail("unknown note version");
        // Seven parts: magic number, version, formats, pictures, lists, root format and content.
        if (n != 7) return Fail("damaged note");
        if (!ParseFormats(model) || !ParsePictures(model) || !ParseLists(model)) return false;
        qint64 root = 0;
        if (!ReadInt(root) || !CheckFormat(model, root, RoleRoot)) return false;
        model.rootFormat = int(root);
        // Everything before this offset is the head that ReadNoteStreamRawText keeps for the next
        // note.
        contentOffset = m_r.currentOffset();
        if (!ParseContent(model, model.content, 0)) return false;
        if (!Leave()) return false;
        if (m_r.lastError() != QCborError::NoError) return Fail("damaged note");
        // CBOR would allow more data to follow; here the array has to end exactly with the bytes.
        if (m_r.currentOffset() != m_size) return Fail("damaged note: data after the end");
        return true;
    }

    // The content alone (the bytes given start with it), read against the
    // formats of a stream that had everything before it alike: the checks
    // and their outcome are those of Parse from where the content starts.
    bool ParseContentOf(const Model& head, std::vector<Item>& content)
    {
        // Works on a bare content because arrays of known length have no closing byte: the outer
        // array adds nothing after it.
        if (!ParseContent(head, content, 0)) return false;
        if (m_r.lastError() != QCborError::NoError) return Fail("damaged note");
        if (m_r.currentOffset() != m_size) return Fail("damaged note: data after the end");
        return true;
    }

    QString error;
    qint64 contentOffset = -1; // where Parse found the content

private:
    // The place where a format is used. CheckFormat demands the kind of format that fits the
    // place.
    enum Role { RoleBlock, RoleBlockChar, RoleText, RoleList, RoleTable, RoleCell, RoleFrame, RoleRoot };

    bool Fail(const char* why)
    {
        // The first reason is kept. Callers may fail again with a vaguer text while they unwind,
        // and that must not replace the precise one.
        if (error.isEmpty()) error = QString::fromLatin1(why);
        return false;
    }
    qint64 Remaining() const { return m_size - m_r.currentOffset(); }

    bool EnterArray(quint64& n)
    {
        if (!m_r.isArray() || !m_r.isLengthKnown()) return Fail("damaged note");
        // A header that announces 1000 elements with 20 bytes left is refused here, before a loop
        // or an allocation relies on the number.
        n = m_r.length();
        // Every element takes at least one byte: a longer declared length is a lie.
        if (n > quint64(Remaining())) return Fail("damaged note: length beyond the data");
        return m_r.enterContainer() || Fail("damaged note");
    }
    bool Leave()
    {
        // Elements left over mean that the array is longer than its shape allows, so they are an
        // error and are not skipped.
        if (m_r.hasNext()) return Fail("damaged note");
        return m_r.leaveContainer() || Fail("damaged note");
    }
    bool ReadUInt(quint64& v)
    {
        if (!m_r.isUnsignedInteger()) return Fail("damaged note");
        v = m_r.toUnsignedInteger();
        return m_r.next() || Fail("damaged note");
    }
    bool ReadInt(qint64& v)
    {
        if (!m_r.isInteger()) return Fail("damaged note");
        const QCborStreamReader::Type t = m_r.type();
        // CBOR integers reach beyond qint64, and toInteger gives no sign of an overflow. The size
        // is therefore compared first.
        if (t == QCborStreamReader::UnsignedInteger && m_r.toUnsignedInteger() > quint64(std::numeric_limits<qint64>::max()))
            return Fail("damaged note");
        if (t == QCborStreamReader::NegativeInteger && quint64(m_r.toNegativeInteger()) > quint64(std::numeric_limits<qint64>::max()))
            return Fail("damaged note");
        v = m_r.toInteger();
        return m_r.next() || Fail("damaged note");
    }
    // Both ends belong to the range. The value is tested after it was read, so on failure v may
    // hold the refused number.
    bool ReadSmallInt(qint64& v, qint64 lo, qint64 hi) { return ReadInt(v) && ((v >= lo && v <= hi) || Fail("damaged note: value out of range")); }
    bool ReadDouble(double& v)
    {
        if (!m_r.isDouble()) return Fail("damaged note");
        v = m_r.toDouble();
        // Not-a-number passes any comparison with the limit as false, so finiteness is tested
        // separately.
        if (!std::isfinite(v) || std::fabs(v) > MaxMagnitude) return Fail("damaged note: value out of range");
        return m_r.next() || Fail("damaged note");
    }
    bool ReadString(QString& s)
    {
        if (!m_r.isString() || !m_r.isLengthKnown()) return Fail("damaged note");
        if (m_r.length() > quint64(Remaining())) return Fail("damaged note: length beyond the data");
        s.clear();
        // Qt hands out strings in pieces. The loop ends at the end-of-string status, by which time
        // the reader has moved on to the next element, so no call of next is needed.
        for (;;) {
            auto chunk = m_r.readString();
            if (chunk.status == QCborStreamReader::Error) return Fail("damaged note");
            s += chunk.data;
            if (chunk.status == QCborStreamReader::EndOfString) return true;
        }
    }
    bool ReadBytes(QByteArray& b)
    {
        if (!m_r.isByteArray() || !m_r.isLengthKnown()) return Fail("damaged note");
        if (m_r.length() > quint64(Remaining())) return Fail("damaged note: length beyond the data");
        b.clear();
        for (;;) {
            auto chunk = m_r.readByteArray();
            if (chunk.status == QCborStreamReader::Error) return Fail("damaged note");
            b += chunk.data;
            if (chunk.status == QCborStreamReader::EndOfString) return true;
        }
    }
    bool ReadRgba(QColor& c)
    {
        quint64 v = 0;
        if (!ReadUInt(v)) return false;
        c = QColor::fromRgba64(QRgba64::fromRgba64(v));
        return true;
    }
    bool ReadLength(QTextLength& len)
    {
        quint64 n = 0;
        qint64 type = 0;
        double value = 0;
        // The types 0 to 2 are Qt's variable, fixed and percentage lengths. Checking the range
        // first makes the cast below valid.
        if (!EnterArray(n) || n != 2 || !ReadSmallInt(type, 0, 2) || !ReadDouble(value) || !Leave())
            return Fail("damaged note");
        len = QTextLength(QTextLength::Type(type), value);
        return true;
    }

    // The counterpart of WriteValue: the type number decides how the next element is read. An
    // unknown number is an error because the size and meaning of what follows cannot be known.
    bool ReadValue(QVariant& v)
    {
        qint64 type = 0;
        if (!ReadInt(type)) return false;
        switch (type) {
        case VBool:
            if (!m_r.isBool()) return Fail("damaged note");
            v = m_r.toBool();
            return m_r.next() || Fail("damaged note");
        case VInt: {
            qint64 i = 0;
            // The two ends differ: down to -1,000,000, but up to the largest int, so the cast
            // below cannot lose anything.
            if (!ReadSmallInt(i, -qint64(MaxMagnitude), std::numeric_limits<int>::max())) return false;
            v = int(i);
            return true;
        }
        case VDouble: {
            double d = 0;
            if (!ReadDouble(d)) return false;
            v = d;
            return true;
        }
        case VString: {
            QString s;
            if (!ReadString(s)) return false;
            v = s;
            return true;
        }
        case VColor: {
            QColor c;
            if (!ReadRgba(c)) return false;
            v = c;
            return true;
        }
        case VNoColor:
            // The invalid colour has a null in place of a value, which has to be read so that the
            // next property starts at the right element.
            if (!m_r.isNull()) return Fail("damaged note");
            v = QColor();
            return m_r.next() || Fail("damaged note");
        case VBrush: {
            quint64 n = 0;
            qint64 style = 0;
            QColor c;
            if (!EnterArray(n) || n != 2 || !ReadSmallInt(style, 0, Qt::DiagCrossPattern) || !ReadRgba(c) || !Leave())
                return Fail("damaged note");
            v = QBrush(c, Qt::BrushStyle(style));
            return true;
        }
        case VPen: {
            quint64 n = 0;
            qint64 style = 0, cap = 0, join = 0;
            double width = 0;
            QColor c;
            if (!EnterArray(n) || n != 5 || !ReadSmallInt(style, 0, Qt::CustomDashLine) || !ReadDouble(width)
                || !ReadRgba(c) || !ReadSmallInt(cap, 0, Qt::RoundCap) || !ReadSmallInt(join, 0, Qt::MiterJoin) || !Leave())
                return Fail("damaged note");
            if (width < 0 || width > 1000) return Fail("damaged note: value out of range");
            v = QPen(QBrush(c), width, Qt::PenStyle(style), Qt::PenCapStyle(cap), Qt::PenJoinStyle(join));
            return true;
        }
        case VLength: {
            QTextLength len;
            if (!ReadLength(len)) return false;
            v = QVariant::fromValue(len);
            return true;
        }
        case VLengthList: {
            quint64 n = 0;
            if (!EnterArray(n)) return false;
            QVariantList l;
            // The list grows as entries are read. Memory thus follows the data that is really
            // there.
            for (quint64 i = 0; i < n; ++i) {
                QTextLength len;
                if (!ReadLength(len)) return false;
                l.append(QVariant::fromValue(len));
            }
            v = l;
            return Leave();
        }
        case VStringList: {
            quint64 n = 0;
            if (!EnterArray(n)) return false;
            QStringList l;
            for (quint64 i = 0; i < n; ++i) {
                QString s;
                if (!ReadString(s)) return false;
                l.append(s);
            }
            v = l;
            return Leave();
        }
        case VTabList: {
            quint64 n = 0;
            if (!EnterArray(n)) return false;
            QVariantList l;
            for (quint64 i = 0; i < n; ++i) {
                quint64 m = 0;
                double pos = 0;
                qint64 kind = 0, delim = 0;
                if (!EnterArray(m) || m != 3 || !ReadDouble(pos) || !ReadSmallInt(kind, 0, QTextOption::DelimiterTab)
                    || !ReadSmallInt(delim, 0, 0xFFFF) || !Leave())
                    return Fail("damaged note");
                l.append(QVariant::fromValue(QTextOption::Tab(pos, QTextOption::TabType(kind), QChar(char16_t(delim)))));
            }
            v = l;
            return Leave();
        }
        default: return Fail("damaged note: unknown value type");
        }
    }

    bool ParseFormats(Model& model)
    {
        quint64 n = 0;
        if (!EnterArray(n)) return false;
        for (quint64 i = 0; i < n; ++i) {
            quint64 m = 0, pn = 0;
            qint64 type = 0;
            if (!EnterArray(m) || m != 2 || !ReadInt(type)) return Fail("damaged note");
            // Refused before a QTextFormat is made from the number; tables and pictures are frame
            // and character formats with an object type.
            if (type != QTextFormat::BlockFormat && type != QTextFormat::CharFormat && type != QTextFormat::ListFormat
                && type != QTextFormat::FrameFormat)
                return Fail("damaged note: unknown format");
            QTextFormat f{int(type)};
            // Properties come as id, type and value, so a count that is no multiple of 3 cannot be
            // right.
            if (!EnterArray(pn) || pn % 3 != 0) return Fail("damaged note");
            qint64 last = -1;
            for (quint64 p = 0; p < pn; p += 3) {
                qint64 id = 0;
                QVariant v;
                // Ids must rise strictly, as the writer's ordered map gives them; a repeated id is
                // refused. Starting at 1 also shuts out Qt's object index, which is id 0 and
                // belongs to a live document.
                if (!ReadSmallInt(id, 1, std::numeric_limits<int>::max()) || id <= last || !ReadValue(v))
                    return Fail("damaged note: bad property");
                last = id;
                // Runs in both modes, before the choice of what to keep, so reading for text alone
                // refuses the same properties as a full read.
                if (!CheckProperty(int(id), v)) return false;
                if (m_keepAll || id == QTextFormat::ObjectType) f.setProperty(int(id), v);
            }
            if (!Leave() || !Leave()) return false;
            model.formats.push_back(f);
        }
        return Leave();
    }

    // Values that would make the layout misbehave are refused.
    bool CheckProperty(int id, const QVariant& v)
    {
        switch (id) {
        case QTextFormat::FontPointSize:
            // The stored type has to be right as well as the range: a point size must be a double
            // above 0 and at most 2000.
            if (v.userType() != QMetaType::Double || v.toDouble() <= 0 || v.toDouble() > 2000) return Fail("damaged note: bad font size");
            break;
        case QTextFormat::FontPixelSize:
            if (v.userType() != QMetaType::Int || v.toInt() <= 0 || v.toInt() > 2000) return Fail("damaged note: bad font size");
            break;
        case QTextFormat::ImageWidth:
        case QTextFormat::ImageHeight:
            // Zero is allowed here, unlike for fonts; negative sizes are not.
            if (v.userType() != QMetaType::Double || v.toDouble() < 0 || v.toDouble() > 100000) return Fail("damaged note: bad picture size");
            break;
        case QTextFormat::TableCellRowSpan:
        case QTextFormat::TableCellColumnSpan:
            return Fail("damaged note: bad cell"); // spans come with the cell, never in a format
        default: break;
        }
        return true;
    }

    bool CheckFormat(const Model& model, qint64 index, Role role)
    {
        // The range is tested before the lookup, so the indexes that the parsed model holds can be
        // used later without another test.
        if (index < 0 || index >= qint64(model.formats.size())) return Fail("damaged note: bad format reference");
        const QTextFormat& f = model.formats[size_t(index)];
        const int object = f.objectType();
        bool ok = false;
        switch (role) {
        case RoleBlock: ok = f.type() == QTextFormat::BlockFormat && object == QTextFormat::NoObject; break;
        case RoleBlockChar: ok = f.type() == QTextFormat::CharFormat && object == QTextFormat::NoObject; break;
        case RoleText:
            // A fragment may be plain text or one of the three objects a note knows: picture,
            // check box and horizontal line.
            ok = f.type() == QTextFormat::CharFormat
                 && (object == QTextFormat::NoObject || object == QTextFormat::ImageObject || object == NoteObject::CheckBox
                     || object == NoteObject::HorizontalLine);
            break;
        case RoleList: ok = f.type() == QTextFormat::ListFormat && object == QTextFormat::NoObject; break;
        case RoleTable: ok = f.type() == QTextFormat::FrameFormat && object == QTextFormat::TableObject; break;
        case RoleCell: ok = f.type() == QTextFormat::CharFormat && (object == QTextFormat::NoObject || object == QTextFormat::TableCellObject); break;
        case RoleFrame:
        // The object type has to be absent: tables are frame formats as well, and this keeps a
        // table format from being used for a plain frame.
        case RoleRoot: ok = f.type() == QTextFormat::FrameFormat && object == QTextFormat::NoObject; break;
        }
        return ok || Fail("damaged note: format of the wrong kind");
    }

    bool ParsePictures(Model& model)
    {
        quint64 n = 0;
        if (!EnterArray(n)) return false;
        for (quint64 i = 0; i < n; ++i) {
            quint64 m = 0;
            QString name;
            QByteArray bytes;
            if (!EnterArray(m) || m != 2 || !ReadString(name) || !ReadBytes(bytes) || !Leave()) return Fail("damaged note");
            if (name.isEmpty()) return Fail("damaged note: picture without a name");
            // In text mode the bytes were read and checked all the same; they are just not kept.
            if (m_keepAll) model.pictures.emplace_back(name, bytes);
        }
        return Leave();
    }

    bool ParseLists(Model& model)
    {
        quint64 n = 0;
        if (!EnterArray(n)) return false;
        for (quint64 i = 0; i < n; ++i) {
            qint64 f = 0;
            // Needs the formats, which is why they come earlier in the stream. Paragraphs later
            // refer to a list by its place here.
            if (!ReadInt(f) || !CheckFormat(model, f, RoleList)) return false;
            model.lists.push_back(int(f));
        }
        return Leave();
    }

    // Reads one level of content and calls itself for cells and frames. CheckFormat and the list
    // bound look into the model, so its formats and lists must be complete by now.
    bool ParseContent(const Model& model, std::vector<Item>& out, int depth)
    {
        if (depth > MaxDepth) return Fail("damaged note: nested too deeply");
        quint64 n = 0;
        if (!EnterArray(n)) return false;
        for (quint64 i = 0; i < n; ++i) {
            quint64 m = 0;
            qint64 kind = 0;
            if (!EnterArray(m) || !ReadInt(kind)) return false;
            Item item;
            item.kind = int(kind);
            qint64 format = 0;
            if (kind == KBlock) {
                qint64 charFormat = 0, list = 0;
                quint64 fn = 0;
                if (m != 5 || !ReadInt(format) || !CheckFormat(model, format, RoleBlock) || !ReadInt(charFormat)
                    || (charFormat != -1 && !CheckFormat(model, charFormat, RoleBlockChar))
                    || !ReadSmallInt(list, 0, qint64(model.lists.size())) || !EnterArray(fn) || fn % 2 != 0)
                    return Fail("damaged note");
                item.format = int(format);
                item.charFormat = int(charFormat);
                // Back to the model's counting, where -1 means no list.
                item.list = int(list) - 1;
                for (quint64 k = 0; k < fn; k += 2) {
                    Fragment frag;
                    qint64 ff = 0;
                    if (!ReadString(frag.text) || !ReadInt(ff) || !CheckFormat(model, ff, RoleText)) return false;
                    frag.format = int(ff);
                    if (!CheckText(frag.text, model.formats[size_t(ff)])) return false;
                    item.fragments.push_back(std::move(frag));
                }
                if (!Leave()) return false;
            } else if (kind == KTable) {
                qint64 rows = 0, columns = 0;
                quint64 cn = 0;
                // Each side is limited before the two are multiplied: 200,000 times 256 is
                // 51,200,000, which a qint64 holds easily.
                if (m != 5 || !ReadInt(format) || !CheckFormat(model, format, RoleTable) || !ReadSmallInt(rows, 1, MaxCells)
                    || !ReadSmallInt(columns, 1, MaxColumns) || rows * columns > MaxCells || !EnterArray(cn)
                    || cn != quint64(rows * columns))
                    return Fail("damaged note: bad table");
                item.format = int(format);
                item.rows = int(rows);
                item.columns = int(columns);
                // The number of cells has been matched against the array's length, which cannot
                // exceed the bytes left, so a short stream cannot cause a large allocation.
                item.cells.resize(size_t(cn));
                for (quint64 k = 0; k < cn; ++k) {
                    Cell& cell = item.cells[size_t(k)];
                    // Nothing needs to be set for a null: cells start out as covered.
                    if (m_r.isNull()) {
                        if (!m_r.next()) return Fail("damaged note");
                        continue;
                    }
                    quint64 cm = 0;
                    qint64 rs = 0, cs = 0, cf = 0;
                    // A span is limited here by the size of the table alone. Whether it fits from
                    // its own place and meets no other cell is checked once all cells are read.
                    if (!EnterArray(cm) || cm != 4 || !ReadSmallInt(rs, 1, rows) || !ReadSmallInt(cs, 1, columns)
                        || !ReadInt(cf) || !CheckFormat(model, cf, RoleCell))
                        return Fail("damaged note: bad cell");
                    cell.covered = false;
                    cell.rowSpan = int(rs);
                    cell.columnSpan = int(cs);
                    cell.format = int(cf);
                    if (!ParseContent(model, cell.content, depth + 1) || !Leave()) return false;
                }
                if (!Leave() || !CheckSpans(item)) return false;
            } else if (kind == KFrame) {
                if (m != 3 || !ReadInt(format) || !CheckFormat(model, format, RoleFrame)) return Fail("damaged note: bad frame");
                item.format = int(format);
                if (!ParseContent(model, item.content, depth + 1)) return false;
            } else {
                return Fail("damaged note: unknown item");
            }
            if (!Leave()) return false;
            out.push_back(std::move(item));
        }
        return Leave();
    }

    // Text of one fragment: the characters Qt uses for paragraph and frame
    // boundaries would reshape the document and never occur inside a fragment.
    bool CheckText(const QString& text, const QTextFormat& f)
    {
        // The writer leaves out empty fragments, so an empty text cannot come from it.
        if (text.isEmpty()) return Fail("damaged note: empty text");
        const bool object = f.objectType() != QTextFormat::NoObject;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u'\n' || u == u'\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1)
                return Fail("damaged note: bad text");
            // A picture, check box or line consists of object replacement characters (U+FFFC)
            // alone, one for each object. Letters under such a format are refused.
            if (object && u != 0xFFFC) return Fail("damaged note: bad object");
        }
        return true;
    }

    // Every cell of the grid belongs to exactly one anchor cell.
    bool CheckSpans(const Item& table)
    {
        // Marks the places that an anchor cell has claimed. In a grid of 2 by 2 whose first cell
        // spans two columns, it claims (0,0) and (0,1), the second of which must be covered; (1,0)
        // and (1,1) claim themselves.
        std::vector<char> owned(table.cells.size(), 0);
        for (int r = 0; r < table.rows; ++r) {
            for (int c = 0; c < table.columns; ++c) {
                const Cell& cell = table.cells[size_t(r) * size_t(table.columns) + size_t(c)];
                if (cell.covered) continue;
                if (r + cell.rowSpan > table.rows || c + cell.columnSpan > table.columns) return Fail("damaged note: bad cell span");
                for (int rr = r; rr < r + cell.rowSpan; ++rr)
                    for (int cc = c; cc < c + cell.columnSpan; ++cc) {
                        const size_t k = size_t(rr) * size_t(table.columns) + size_t(cc);
                        // Stopping at the first place claimed twice also keeps the work small: no
                        // place is marked more than once, however large the spans claim to be.
                        if (owned[k] || ((rr != r || cc != c) && !table.cells[k].covered)) return Fail("damaged note: bad cell span");
                        owned[k] = 1;
                    }
            }
        }
        // A covered place that no span reaches would be a hole in the table.
        for (char o : owned)
            if (!o) return Fail("damaged note: bad cell span");
        return true;
    }

    qint64 m_size;
    bool m_keepAll;
    QCborStreamReader m_r;
};

// Turns a parsed model into the content of a document. It looks formats and lists up without
// checking the indexes, so it needs a model that NoteParser accepted.
class DocumentBuilder
{
public:
    // One place for each list of the model, empty until the first paragraph of that list is built.
    DocumentBuilder(const Model& model, QTextDocument& doc) : m_model(model), m_doc(doc), m_lists(model.lists.size(), nullptr) {}

    void Build()
    {
        // Removes the old content first, and with it the pictures stored in the document, so the
        // new ones must be added after this.
        m_doc.clear();
        for (const auto& [name, bytes] : m_model.pictures)
            if (!AddNotePictureNamed(m_doc, name, bytes)) {
                // Keep the bytes even when this system cannot show them.
                m_doc.addResource(QTextDocument::ImageResource, QUrl(name), QImage());
                m_doc.addResource(NoteResource::PictureBytes, NotePictureBytesKey(name), bytes);
            }
        // A picture name the stream does not supply must not make the document
        // look for a file of that name: give it an empty picture.
        for (const QTextFormat& f : m_model.formats) {
            QString name;
            if (f.isImageFormat()) name = f.toImageFormat().name();
            else if (f.isFrameFormat()) name = f.stringProperty(NoteProp::BackgroundPicture);
            // Formats of other kinds, and frames without a background picture, leave the name
            // empty.
            if (name.isEmpty()) continue;
            bool known = false;
            for (const auto& p : m_model.pictures) known = known || p.first == name;
            if (!known) m_doc.addResource(QTextDocument::ImageResource, QUrl(name), QImage());
        }
        // Sets the note's own frame, whose format also names the background picture; the picture
        // is in place by now.
        m_doc.rootFrame()->setFrameFormat(m_model.formats[size_t(m_model.rootFormat)].toFrameFormat());
        QTextCursor cursor(&m_doc);
        // One edit block: the layout hears of the change once, at the end,
        // instead of after every insertion.
        cursor.beginEditBlock();
        BuildContent(cursor, m_model.content);
        cursor.endEditBlock();
    }

private:
    const QTextFormat& F(int i) const { return m_model.formats[size_t(i)]; }

    // The cursor starts in the empty first block of a document, cell or frame.
    void BuildContent(QTextCursor& cursor, const std::vector<Item>& items)
    {
        // A new document, cell or frame has one empty block, and so has the place behind a table.
        // The next paragraph takes that block over; inserting another would leave a blank line in
        // front of it.
        bool reuse = true; // the cursor's block is empty and still unclaimed
        for (const Item& item : items) {
            if (item.kind == KBlock) {
                const QTextBlockFormat bf = F(item.format).toBlockFormat();
                if (reuse) {
                    cursor.setBlockFormat(bf);
                    if (item.charFormat >= 0) cursor.setBlockCharFormat(F(item.charFormat).toCharFormat());
                } else if (item.charFormat >= 0) {
                    cursor.insertBlock(bf, F(item.charFormat).toCharFormat());
                } else {
                    cursor.insertBlock(bf);
                }
                if (item.list >= 0) {
                    // The first paragraph creates the list and later ones join it, so they share
                    // one numbering even when they lie in different cells.
                    QTextList*& list = m_lists[size_t(item.list)];
                    if (!list)
                        list = cursor.createList(F(m_model.lists[size_t(item.list)]).toListFormat());
                    else
                        list->add(cursor.block());
                }
                for (const Fragment& frag : item.fragments) cursor.insertText(frag.text, F(frag.format).toCharFormat());
                reuse = false;
            } else if (item.kind == KTable) {
                QTextTable* table = cursor.insertTable(item.rows, item.columns, F(item.format).toTableFormat());
                // All merges are made while the cells are empty. Done after filling, a merge would
                // have to move the text of the cells it swallows.
                for (int r = 0; r < item.rows; ++r)
                    for (int c = 0; c < item.columns; ++c) {
                        const Cell& cell = item.cells[size_t(r) * size_t(item.columns) + size_t(c)];
                        if (!cell.covered && (cell.rowSpan > 1 || cell.columnSpan > 1))
                            table->mergeCells(r, c, cell.rowSpan, cell.columnSpan);
                    }
                for (int r = 0; r < item.rows; ++r)
                    for (int c = 0; c < item.columns; ++c) {
                        const Cell& cell = item.cells[size_t(r) * size_t(item.columns) + size_t(c)];
                        if (cell.covered) continue;
                        QTextTableCell tc = table->cellAt(r, c);
                        // The format is set before the content goes in, and the cursor then starts
                        // in the cell's empty first block, as BuildContent expects.
                        tc.setFormat(F(cell.format).toCharFormat());
                        QTextCursor cc = tc.firstCursorPosition();
                        BuildContent(cc, cell.content);
                    }
                // One past the last position inside the table is the block that follows it.
                cursor.setPosition(table->lastPosition() + 1);
                reuse = true;
            } else {
                QTextFrame* frame = cursor.insertFrame(F(item.format).toFrameFormat());
                // The same call fills frames: a fresh frame begins with an empty block, and the
                // outer cursor afterwards moves behind it.
                QTextCursor fc = frame->firstCursorPosition();
                BuildContent(fc, item.content);
                cursor.setPosition(frame->lastPosition() + 1);
                reuse = true;
            }
        }
    }

    const Model& m_model;
    QTextDocument& m_doc;
    std::vector<QTextList*> m_lists;
};

// The text a document built from the items holds, as QTextDocument's raw
// text shows it: a paragraph separator between two blocks; a table or frame
// starts with a frame-start character, which also ends the block before it,
// each further table cell starts with one more, and an end-of-frame
// character closes it. A block always follows a table or frame.
void AppendRawText(const std::vector<Item>& items, QString& out)
{
    // For a paragraph "ab", a table of two cells "c" and "d", and a paragraph "e", the result is
    // ab, FDD0, c, FDD0, d, FDD1, e. No separator stands before "e", because the end of the table
    // already starts a new block.
    bool afterBlock = false;
    for (const Item& item : items) {
        if (item.kind == KBlock) {
            if (afterBlock) out += QChar(QChar::ParagraphSeparator);
            for (const Fragment& f : item.fragments) out += f.text;
            afterBlock = true;
            continue;
        }
        if (item.kind == KTable) {
            for (const Cell& cell : item.cells) {
                if (cell.covered) continue;
                out += QChar(0xFDD0);
                AppendRawText(cell.content, out);
            }
        } else {
            out += QChar(0xFDD0);
            AppendRawText(item.content, out);
        }
        out += QChar(0xFDD1);
        afterBlock = false;
    }
}

} // namespace

namespace {

// The stream up to its content, and what it holds, of the last note whose
// text was read: notes saved alike share it (every note of plain lines
// does), and reading its formats again cost more than reading the text.
// One a thread, as readers run in several.
struct ReadHead
{
    // The exact bytes that led to the formats below. The two belong together and are replaced
    // together.
    QByteArray bytes;
    Model formats; // without content
};
thread_local ReadHead lastReadHead;

} // namespace

// Gives the raw text without building a document. When the stream starts with the remembered head,
// only the content is parsed; otherwise the whole stream is, and its head is remembered. The text
// is left alone on failure.
bool ReadNoteStreamRawText(const QByteArray& bytes, QString& text, QString* error)
{
    ReadHead& head = lastReadHead;
    // The stream must be longer than the head, as the content takes at least one byte. An empty
    // head means that this thread has read no note yet.
    if (!head.bytes.isEmpty() && bytes.size() > head.bytes.size() && bytes.startsWith(head.bytes)) {
        const qsizetype at = head.bytes.size();
        // A view onto the caller's bytes without a copy; it is valid here because those bytes
        // outlive the parser.
        const QByteArray content = QByteArray::fromRawData(bytes.constData() + at, bytes.size() - at);
        NoteParser parser(content, NoteParser::Keep::TextOnly);
        std::vector<Item> items;
        if (parser.ParseContentOf(head.formats, items)) {
            text.clear();
            AppendRawText(items, text);
            return true;
        }
        // A damaged content: the whole reading says why.
    }
    Model model;
    NoteParser parser(bytes, NoteParser::Keep::TextOnly);
    if (!parser.Parse(model)) {
        if (error) *error = parser.error.isEmpty() ? QStringLiteral("damaged note") : parser.error;
        return false;
    }
    text.clear();
    AppendRawText(model.content, text);
    // Reached after a successful parse alone, so a damaged note does not replace a good head. The
    // content is dropped before the model is kept, as it belongs to this one note.
    head.bytes = bytes.left(parser.contentOffset);
    model.content.clear();
    head.formats = std::move(model);
    return true;
}

bool LooksLikeNoteStream(const QByteArray& bytes)
{
    // A cheap test of the first element. It does not look at the version or the rest, so reading
    // the stream may still fail.
    QCborStreamReader r(bytes);
    if (!r.isArray() || !r.enterContainer() || !r.isUnsignedInteger()) return false;
    return r.toUnsignedInteger() == NoteStreamMagic;
}

namespace {

QByteArray writeModel(const Model& model)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    // The sequence here is the one that NoteParser::Parse reads. The content stands last, and the
    // short cuts for plain notes and for raw text depend on that.
    w.startArray(7);
    w.append(quint64(NoteStreamMagic));
    w.append(quint64(NoteStreamVersion));
    w.startArray(model.formats.size());
    for (const QTextFormat& f : model.formats) WriteFormat(w, f);
    w.endArray();
    w.startArray(model.pictures.size());
    for (const auto& [name, bytes] : model.pictures) {
        w.startArray(2);
        w.append(name);
        w.append(bytes);
        w.endArray();
    }
    w.endArray();
    w.startArray(model.lists.size());
    for (int f : model.lists) w.append(qint64(f));
    w.endArray();
    w.append(qint64(model.rootFormat));
    WriteContent(w, model.content);
    w.endArray();
    return out;
}

// What every note of plain paragraphs shares, taken once from a real note
// document so that it is whatever the document gives: the stream up to its
// content, and the format indexes a paragraph and its text refer to.
struct PlainNoteShape
{
    QByteArray head;
    qint64 blockFormat = -1, blockCharFormat = -1, textFormat = -1;
};

const PlainNoteShape& plainNoteShape()
{
    // Made at the first call and then shared; C++ guarantees that a static local is set up once,
    // even with several threads.
    static const PlainNoteShape shape = [] {
        TNoteDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("x"));
        Model model = ModelBuilder(doc).Build();
        PlainNoteShape made;
        const Item& block = model.content.at(0);
        // The one paragraph with its "x" shows the indexes that a paragraph, its character format
        // and its text get.
        made.blockFormat = block.format;
        made.blockCharFormat = block.charFormat;
        made.textFormat = block.fragments.at(0).format;
        // The content is emptied but the formats stay, so the indexes noted above still fit the
        // head.
        model.content.clear();
        made.head = writeModel(model);
        // The stream ends with its content, here an empty array (one byte);
        // each note writes its own in its place.
        Q_ASSERT(made.head.endsWith(char(0x80)));
        made.head.chop(1);
        return made;
    }();
    return shape;
}

// The characters QTextCursor::insertText starts a new paragraph at.
bool breaksParagraph(char16_t c)
{
    // A line holding one of these would become several paragraphs in a document, while the plain
    // writer makes exactly one paragraph of a line.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

// Whether a paragraph of the items, in a table or frame too, holds an
// over-long word.
bool holdsOverlongWord(const std::vector<Item>& items)
{
    for (const Item& item : items) {
        if (item.kind == KBlock) {
            // The usual case of a single fragment is tested without joining strings.
            if (item.fragments.size() == 1) {
                if (HasOverlongWord(item.fragments.front().text)) return true;
                continue;
            }
            // Joined before the test, since a word may change its format halfway: two fragments of
            // one word can each be short and still make an over-long word together.
            QString text;
            for (const Fragment& f : item.fragments) text += f.text;
            if (HasOverlongWord(text)) return true;
        } else if (item.kind == KTable) {
            for (const Cell& cell : item.cells)
                if (holdsOverlongWord(cell.content)) return true;
        } else if (holdsOverlongWord(item.content)) {
            return true;
        }
    }
    return false;
}

} // namespace

QByteArray WriteNoteStream(const QTextDocument& doc) { return writeModel(ModelBuilder(doc).Build()); }

// Writes lines as plain paragraphs without making a document for them. Gives nothing when a line
// holds a paragraph break, and the caller then has to go another way.
std::optional<QByteArray> WritePlainNoteStream(const QStringList& lines)
{
    if (lines.isEmpty()) return WritePlainNoteStream(QStringList{QString()}); // a document has one paragraph at least
    qsizetype textSize = 0;
    for (const QString& line : lines) {
        for (const QChar c : line)
            if (breaksParagraph(c.unicode())) return std::nullopt;
        textSize += line.size();
    }
    const PlainNoteShape& shape = plainNoteShape();
    // The writer writes from the start of the array it is given (over what
    // it holds), so the content is written apart and joined to the head.
    QByteArray content;
    // Room for the text as UTF-8 of mostly one byte a character and a few
    // bytes of structure a paragraph; the writer grows it when needed.
    content.reserve(textSize + 8 * lines.size() + 16);
    QCborStreamWriter w(&content);
    w.startArray(quint64(lines.size()));
    for (const QString& line : lines) {
        // The same five elements that WriteContent writes for a block. A line "ab" becomes the
        // kind, the two formats, 0 for the list, and a pair of "ab" and its format.
        w.startArray(5);
        w.append(qint64(KBlock));
        w.append(shape.blockFormat);
        w.append(shape.blockCharFormat);
        w.append(qint64(0)); // no list
        if (line.isEmpty()) {
            w.startArray(0); // an empty paragraph has no text fragment
        } else {
            w.startArray(2);
            w.append(line);
            w.append(shape.textFormat);
        }
        w.endArray();
        w.endArray();
    }
    w.endArray();
    QByteArray out;
    out.reserve(shape.head.size() + content.size());
    // The head already announces seven parts and holds six; the content supplies the last.
    out += shape.head;
    out += content;
    return out;
}

bool ReadNoteStream(const QByteArray& bytes, QTextDocument& doc, QString* error)
{
    Model model;
    // The whole stream is parsed before the document is touched, so a damaged note leaves the
    // document as it was.
    NoteParser parser(bytes);
    if (!parser.Parse(model)) {
        if (error) *error = parser.error.isEmpty() ? QStringLiteral("damaged note") : parser.error;
        return false;
    }
    // Any document a note is read into wraps an over-long word in one pass,
    // and is laid out once: in the mode its text needs from the start.
    FollowOverlongWords(doc);
    WrapForOverlongWords(doc, holdsOverlongWord(model.content));
    // The old setting is remembered because building must not be undoable, while the user may undo
    // what is edited afterwards.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false); // also drops the old history
    DocumentBuilder(model, doc).Build();
    doc.setUndoRedoEnabled(undo);
    // Building the content marks the document as changed; a note just read counts as unmodified.
    doc.setModified(false);
    return true;
}
