/*
 * Reads RTF in two passes: Parser turns the bytes into its own tree of paragraphs and tables, then
 * Builder writes that tree into a QTextDocument through a cursor. In the parser, braces save and
 * restore a State whose destination decides what becomes of text and control words. Bytes wait in
 * m_bytes until their code page could change, which is why many steps begin with flushBytes().
 * Builder takes colours from the parser and adds to its picture count, so the parser must have run
 * and still be alive. ReadRtf replaces a whole document, InsertRtf adds at a cursor; both go
 * through Read.
 */
#include "platform/notes/RtfReader.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/RtfCodePages.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <memory>
#include <vector>

namespace {

using namespace RtfLimits;

// RTF measures in twips, 1440 to the inch; at 96 pixels to the inch that is 15 twips a pixel, so
// \li720 becomes 48 pixels.
constexpr double PixelsPerTwip = 1.0 / 15.0;
constexpr int ListIndentPixels = 40;

// --- what the parser collects before the document is built ----------------

struct RInline
{
    enum Kind { Text, Picture, CheckBox, Line } kind = Text;
    QString text;
    QTextCharFormat format;
    QByteArray picture;
    double width = 0, height = 0; // pixels; 0: the picture's own
    int align = -1;               // picture alignment code, -1: none
    bool checked = false;
    QColor lineColor;
    int lineWidth = 1;
};

struct RPara
{
    QTextBlockFormat format;
    // Paragraphs with the same key in the same frame end up in one QTextList. blockFormat builds
    // the key from the list number and level, or from the old-style list.
    int listKey = -1;   // >= 0: a list item
    int listStyle = 0;  // QTextListFormat::Style
    int listIndent = 1;
    std::vector<RInline> inlines;
};

struct RTable;

// The table is held by pointer because tables contain cells, cells contain items, and RTable is
// still incomplete here. With table set, para is not read.
struct RItem
{
    RPara para;
    std::unique_ptr<RTable> table; // set: this item is a table
};

// One cell as the row definition describes it: the words before \cellx fill it in and \cellx
// stores it. background and borderColor are colour table indexes, and right is the cell's right
// edge in twips, not its width.
struct RCellDef
{
    int right = 0;
    bool hFirst = false, hMerged = false, vFirst = false, vMerged = false;
    int background = -1;
    int borderWidth = 0; // twips
    int borderColor = -1;
    int vAlign = 0;      // 0 top, 1 centre, 2 bottom
    int widthType = 0;   // \clftsWidth
    int width = 0;       // \clwWidth
};

struct RRowDef
{
    std::vector<RCellDef> cells;
    int gap = 0;
    bool autofit = false;
    bool header = false;
    int align = 0; // 0 left, 1 centre, 2 right
    int spacing = 0; // half the cell spacing, twips
};

struct RCell
{
    std::vector<RItem> items;
};

// def.cells comes from \cellx and cells from \cell, so a file can give them different lengths.
// Builder counts columns by cells and looks definitions up through defAt, which copes with either
// being shorter.
struct RRow
{
    RRowDef def;
    std::vector<RCell> cells;
};

struct RTable
{
    std::vector<RRow> rows;
};

// --- parser state -------------------------------------------------------

enum class Dest : uint8_t {
    // A destination is kept in the current State, so groups opened inside inherit it and the
    // closing brace brings the outer one back. Skip makes Run drop the rest of the group.
    Text, Skip, FontTable, ColorTable, Pict, FieldInst, FormField, ListTable, LevelText,
    ListOverrideTable, Background, ShapeName, ShapeValue, Pn, StyleSheet,
};

struct CharState
{
    int font = -1;
    int size = 24; // half points: RTF's default is 12 pt (\fs24)
    bool bold = false, italic = false, strike = false, hidden = false;
    int underline = 0; // 0 none, else QTextCharFormat::UnderlineStyle
    int vertical = 0;  // 0 normal, 1 super, 2 sub
    int caps = 0;      // 0 none, 1 all caps, 2 small caps
    int foreground = -1, background = -1;
    int spacing = 0;   // twips
};

struct ParaState
{
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    // In twips, with first relative to left. line is negative for an exact height, positive for a
    // least height, or in 240ths of a single line when lineMultiple is set.
    int left = 0, right = 0, first = 0, before = 0, after = 0, line = 0;
    bool lineMultiple = false;
    bool inTable = false;
    int nesting = 0;
    int ls = -1, level = 0;
    int pnStyle = 0; // an old-style list (\pn): a QTextListFormat::Style, 0 none
    bool pageBreakBefore = false, rtl = false;
    int borderSides = 0, borderStyle = 0, borderWidth = 0, borderColor = -1;
    int spacing[4] = {0, 0, 0, 0}; // top, bottom, left, right (twips)
    int shading = -1;
};

// What a group saves and restores. What must outlast the group is carried over on purpose:
// popGroup stores a style's format, and \pn and \mvhline write into the saved state of the
// enclosing group.
struct State
{
    Dest dest = Dest::Text;
    CharState ch;
    ParaState para;
    int uc = 1;
    // Index into m_fields, inherited by the groups inside the field, so \fldinst, the form data
    // and \fldrslt find the same Field; -1 outside a field.
    int field = -1;
    QString link;
    int styleNumber = 0; // the style a stylesheet entry defines (\sN; 0 when none)
};

struct Font
{
    QString name;
    int codePage = 0;
};

struct ListLevel
{
    int nfc = 0;
    QString text;
};

struct ListDef
{
    int id = 0;
    std::vector<ListLevel> levels;
};

struct Field
{
    QString instruction;
    bool checkBox = false;
    bool checked = false;
    int formDefault = 0, formResult = 25;
};

struct Picture
{
    int kind = 0; // 1 png, 2 jpeg, 0 other
    int pixelsW = 0, pixelsH = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
    int align = -1;
    QByteArray data;
    int nibble = -1;
    bool tooLarge = false;
};

// Which border the \brdr... words that follow describe. Other takes in row borders and the like,
// so that their width and colour do not land on the paragraph or cell named before.
enum class BorderTarget { None, Paragraph, Cell, Other };

// A control word compared with literals by length first: the reader compares
// every word with many names.
struct WordRef
{
    explicit WordRef(const QByteArray& bytes) : data(bytes.constData()), size(bytes.size()) {}
    template <size_t N> bool operator==(const char (&s)[N]) const
    {
        return size == qsizetype(N - 1) && std::memcmp(data, s, N - 1) == 0;
    }
    template <size_t N> bool operator!=(const char (&s)[N]) const { return !(*this == s); }
    template <size_t N> bool startsWith(const char (&s)[N]) const
    {
        return size >= qsizetype(N - 1) && std::memcmp(data, s, N - 1) == 0;
    }
    const char* data;
    qsizetype size;
};

template <typename T, size_t N, typename Key, typename Value>
QHash<QByteArray, Value> TableHash(const T (&table)[N], Key T::*key, Value T::*value)
{
    QHash<QByteArray, Value> hash;
    for (const T& entry : table) hash.insert(QByteArray(entry.*key), entry.*value);
    return hash;
}

class Parser
{
public:
    // The input starts behind the document's own opening brace, so an empty m_stack means document
    // level. The parser keeps a view, not a copy: the bytes have to live until Run() returns. A
    // default page without a converter name is replaced by 1252.
    Parser(QByteArrayView input, const RtfReadOptions& options) : m_in(input), m_codePage(options.defaultCodePage)
    {
        if (RtfCodePages::ConverterName(m_codePage).isEmpty()) m_codePage = 1252;
    }

    void Run();

    std::vector<RItem> items;
    QColor background;
    int skippedPictures = 0;
    int droppedGroups = 0;
    std::vector<ListDef> lists;
    QHash<int, int> overrides; // \ls -> \listid
    const std::vector<QColor>& colors() const { return m_colors; }

private:
    // input
    bool atEnd() const { return m_pos >= m_in.size(); }
    void parseControl();
    void handleWord(const QByteArray& word, bool hasParam, int param);
    void handleDestinationWord(const QByteArray& word, bool hasParam, int param, bool starred);
    void skipGroup();
    void pushGroup();
    void popGroup();

    // text
    int currentCodePage() const;
    void addByte(char byte);
    void flushBytes();
    void addText(const QString& text);
    void addChar(char16_t ch) { addText(QString(QChar(ch))); }
    bool consumeFallback();
    QTextCharFormat charFormat();

    // paragraphs and tables
    enum class End { Paragraph, Cell, NestedCell };
    void endParagraph(End kind);
    void endRow(bool nested);
    int paragraphLevel() const;
    void setLevel(int level);
    void closeTable();
    std::vector<RItem>& target();
    QTextBlockFormat blockFormat(RPara& para);
    void finishPicture();
    void finishField();
    RRowDef& rowDef();

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    std::vector<State> m_stack;
    State m_state;
    int m_codePage;
    int m_defaultFont = 0;
    // Set by \* and cleared by the word after it: a destination so marked is skipped when it is
    // unknown.
    bool m_star = false;
    int m_skipFallback = 0;
    QByteArray m_bytes; // \'xx bytes waiting to be decoded

    QHash<int, Font> m_fonts;
    QHash<int, CharState> m_styles; // character formats of the paragraph styles (\sN)
    qsizetype m_styleSheetDepth = -1; // group depth of the stylesheet's entries' parent
    int m_fontBeingDefined = -1;
    std::vector<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    std::vector<Field> m_fields;
    Picture m_picture;
    QString m_levelText;
    QString m_shapeName, m_shapeValue;
    bool m_inOverride = false;
    // \listid comes before \ls in an override entry and waits here until \ls pairs the two.
    int m_pendingListId = 0;
    bool m_afterLine = false; // the paragraph holds a horizontal line: it takes nothing else

    // paragraph being read
    RPara m_para;
    // The format last built for text, reused until m_formatDirty is set. Character words in the
    // text, a new link and the end of a group set the flag; otherwise the text after them would
    // keep the old look.
    QTextCharFormat m_format;
    bool m_formatDirty = true;

    // tables being read, outermost first
    struct OpenTable
    {
        std::unique_ptr<RTable> table = std::make_unique<RTable>();
        // Content fills up in steps: current takes paragraphs until a cell ends, cells takes
        // finished cells until the row ends, and table takes finished rows.
        std::vector<RCell> cells; // finished cells of the current row
        RCell current;
    };
    std::vector<OpenTable> m_tables;
    // One row definition for each nesting depth, index 0 unused. A definition stays until the next
    // \trowd at its depth, so rows that bring none of their own repeat the last.
    RRowDef m_rowDefs[MaxTableDepth + 1];
    int m_rowDefLevel = 1;
    RCellDef m_cellDef;
    BorderTarget m_borderTarget = BorderTarget::None;
    int m_borderSide = 0;
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads to the end of the input or to the brace that closes the document, whichever comes first.
// Each turn of the loop moves m_pos on by one brace, one control, one run of text or one skipped
// group.
void Parser::Run()
{
    const char* data = m_in.data();
    const qsizetype n = m_in.size();
    while (m_pos < n) {
        if (m_state.dest == Dest::Skip && !m_stack.empty()) {
            skipGroup();
            continue;
        }
        const char c = data[m_pos];
        if (c == '{') {
            ++m_pos;
            if (int(m_stack.size()) >= MaxGroupDepth) {
                // Too deep to be a real document: drop the whole group.
                ++droppedGroups;
                pushGroup();
                m_state.dest = Dest::Skip;
                continue;
            }
            pushGroup();
        } else if (c == '}') {
            ++m_pos;
            if (m_stack.empty()) break; // the document's own group closed
            popGroup();
        } else if (c == '\\') {
            parseControl();
        } else if (c == '\r' || c == '\n' || c == 0) {
            ++m_pos;
        } else if (m_state.dest == Dest::Text && m_skipFallback == 0 && uchar(c) < 0x80 && m_bytes.isEmpty() &&
                   !m_state.ch.hidden) {
            // Fast path: a run of plain ASCII text.
            qsizetype end = m_pos;
            // Reached with no bytes waiting, because a low byte can be the second half of a
            // double-byte character: in Shift_JIS \'83 followed by a plain A is one katakana
            // letter, and that A must join the waiting byte through addByte.
            while (end < n) {
                const char d = data[end];
                if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n' || d == 0 || uchar(d) >= 0x80) break;
                ++end;
            }
            addText(QString::fromLatin1(data + m_pos, end - m_pos));
            m_pos = end;
        } else {
            ++m_pos;
            if (consumeFallback()) continue;
            m_star = false;
            addByte(c);
        }
    }
    flushBytes();
    // Whatever is still open ends with the document.
    if (!m_para.inlines.empty()) endParagraph(End::Paragraph);
    setLevel(0);
}

// Waiting bytes belong to the outer state, so they are decoded before the group can change the
// font. The copy on the stack is what popGroup returns to.
void Parser::pushGroup()
{
    flushBytes();
    m_skipFallback = 0;
    m_stack.push_back(m_state);
}

// Callers check that m_stack is not empty. The order matters: bytes are flushed under the closing
// state, the outer state comes back, and then the destination just left is finished, so
// finishPicture sees the format and destination around the picture.
void Parser::popGroup()
{
    flushBytes();
    m_skipFallback = 0;
    m_star = false;
    const State closing = m_state;
    m_state = m_stack.back();
    m_stack.pop_back();
    m_formatDirty = true;
    // A style is stored when its own entry closes, which is when the stack is back at the
    // stylesheet's depth; groups nested in an entry do not count. A new number needs room in the
    // table, a known one is overwritten.
    if (closing.dest == Dest::StyleSheet && m_state.dest == Dest::StyleSheet && closing.styleNumber >= 0
        && qsizetype(m_stack.size()) == m_styleSheetDepth
        && (m_styles.size() < MaxTableEntries || m_styles.contains(closing.styleNumber)))
        m_styles.insert(closing.styleNumber, closing.ch);
    // A group within a destination, such as one font's braces in the font table, finishes nothing;
    // that waits for the group which started the destination.
    if (closing.dest == m_state.dest) return;
    switch (closing.dest) {
    case Dest::Pict: finishPicture(); break;
    case Dest::FontTable:
        m_fontBeingDefined = -1;
        break;
    case Dest::LevelText:
        if (!lists.empty() && !lists.back().levels.empty()) lists.back().levels.back().text = m_levelText;
        m_levelText.clear();
        break;
    case Dest::ShapeValue:
        if (m_state.dest == Dest::Background || closing.dest == Dest::ShapeValue) {
            if (m_shapeName.trimmed() == QLatin1String("fillColor")) {
                bool ok = false;
                // The value is a decimal number with red in the lowest byte: 65535 is 0x00FFFF, so
                // red 255, green 255 and blue 0, a yellow. A value that is no number or exceeds 24
                // bits leaves the background as it was.
                const qint64 bgr = m_shapeValue.trimmed().toLongLong(&ok);
                if (ok && bgr >= 0 && bgr <= 0xFFFFFF) background = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
            }
        }
        m_shapeValue.clear();
        break;
    default: break;
    }
}

// Skips the rest of the current group (its destination is not read): braces
// are counted, escapes and \bin data stepped over, and the group is closed.
void Parser::skipGroup()
{
    const char* data = m_in.data();
    const qsizetype n = m_in.size();
    qsizetype depth = 1;
    while (m_pos < n) {
        const char c = data[m_pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) break;
        } else if (c == '\\' && m_pos < n) {
            // \bin data can hold braces and backslashes, so it is stepped over by its count. The
            // digit test keeps longer words that merely begin with bin out of this branch.
            if (data[m_pos] == 'b' && m_pos + 3 <= n && std::memcmp(data + m_pos, "bin", 3) == 0 &&
                (m_pos + 3 == n || isDigit(data[m_pos + 3]))) {
                m_pos += 3;
                qint64 count = 0;
                while (m_pos < n && isDigit(data[m_pos])) {
                    // Capped at the input size, so a long row of digits cannot overflow.
                    count = qMin<qint64>(count * 10 + (data[m_pos] - '0'), n);
                    ++m_pos;
                }
                if (m_pos < n && data[m_pos] == ' ') ++m_pos;
                m_pos += qMin<qint64>(count, n - m_pos);
            } else {
                ++m_pos; // the escaped character or the word's first letter
            }
        }
    }
    if (depth == 0 || m_pos >= n) {
        const bool closed = depth == 0;
        // Leave the skipped group (its state is discarded unread).
        m_state = m_stack.back();
        // The outer state is restored here and not in popGroup, so no destination is finished for
        // a skipped group.
        m_stack.pop_back();
        m_formatDirty = true;
        m_skipFallback = 0;
        m_star = false;
        if (!closed) m_pos = n;
    }
}

// Reads one control word, \'xx escape or symbol. A word is letters, an optional signed number and
// one optional space that belongs to the word; further spaces are text.
void Parser::parseControl()
{
    const char* data = m_in.data();
    const qsizetype n = m_in.size();
    ++m_pos; // the backslash
    if (m_pos >= n) return;
    const char c = data[m_pos];
    if (isAlpha(c)) {
        const qsizetype start = m_pos;
        while (m_pos < n && isAlpha(data[m_pos])) ++m_pos;
        // Words are at most 32 letters; a longer one is unknown anyway.
        const QByteArray word(data + start, qMin<qsizetype>(m_pos - start, 32));
        bool hasParam = false;
        bool negative = false;
        qint64 value = 0;
        if (m_pos < n && data[m_pos] == '-' && m_pos + 1 < n && isDigit(data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < n && isDigit(data[m_pos])) {
            hasParam = true;
            // Held at the largest int, so neither the value nor its negative overflows the
            // conversion below.
            value = qMin<qint64>(value * 10 + (data[m_pos] - '0'), 0x7FFFFFFF);
            ++m_pos;
        }
        if (m_pos < n && data[m_pos] == ' ') ++m_pos;
        const int param = int(negative ? -value : value);
        if (word == "bin") {
            // Binary data: never interpreted as RTF.
            const qsizetype count = hasParam && param > 0 ? qMin<qsizetype>(param, n - m_pos) : 0;
            if (m_state.dest == Dest::Pict && !m_picture.tooLarge) {
                if (m_picture.data.size() + count > MaxPictureBytes) m_picture.tooLarge = true;
                else m_picture.data.append(data + m_pos, count);
            }
            m_pos += count;
            consumeFallback();
            return;
        }
        if (consumeFallback()) return;
        const bool starred = m_star;
        m_star = false;
        handleDestinationWord(word, hasParam, param, starred);
        return;
    }
    ++m_pos;
    if (c == '\'') {
        const int hi = m_pos < n ? hexValue(data[m_pos]) : -1;
        const int lo = m_pos + 1 < n ? hexValue(data[m_pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            if (hi >= 0) ++m_pos; // a broken escape is dropped whole
            return;
        }
        m_pos += 2;
        if (consumeFallback()) return;
        m_star = false;
        // Not decoded yet: this may be the lead byte of a double-byte character.
        addByte(char(hi * 16 + lo));
        return;
    }
    if (c == '*') {
        m_star = true;
        return;
    }
    if (consumeFallback()) return;
    m_star = false;
    switch (c) {
    case '\\': case '{': case '}': addByte(c); break;
    case '~': addChar(0x00A0); break;
    case '-': addChar(0x00AD); break;
    case '_': addChar(0x2011); break;
    case '\r': case '\n': endParagraph(End::Paragraph); break;
    case '\t': addChar('\t'); break;
    default: break; // \| \: and unknown symbols
    }
}

bool Parser::consumeFallback()
{
    if (m_skipFallback <= 0) return false;
    --m_skipFallback;
    return true;
}

// Sorts a word before handleWord sees it: known destinations first, then words with a meaning
// inside one destination, then groups dropped by name, and last unknown words behind \*. Setting
// m_state.dest is enough to enter a destination, since the group's closing brace undoes it.
void Parser::handleDestinationWord(const QByteArray& rawWord, bool hasParam, int param, bool starred)
{
    const WordRef word(rawWord);
    const Dest dest = m_state.dest;
    // Destinations read here; every other starred destination is skipped.
    struct Known { const char* word; Dest dest; };
    static const Known kDestinations[] = {
        {"fonttbl", Dest::FontTable}, {"colortbl", Dest::ColorTable}, {"pict", Dest::Pict},
        {"fldinst", Dest::FieldInst}, {"listtable", Dest::ListTable}, {"listoverridetable", Dest::ListOverrideTable},
        {"background", Dest::Background}, {"pn", Dest::Pn},
    };
    static const QHash<QByteArray, Dest> kDestinationHash = TableHash(kDestinations, &Known::word, &Known::dest);
    if (const auto it = kDestinationHash.constFind(rawWord); it != kDestinationHash.constEnd()) {
        const Known k{nullptr, *it};
        {
            flushBytes();
            if (k.dest == Dest::FieldInst && m_state.field < 0) {
                m_state.dest = Dest::Skip;
            } else {
                m_state.dest = k.dest;
                if (k.dest == Dest::Pict) m_picture = Picture();
            }
            if (k.dest == Dest::ListOverrideTable) m_inOverride = true;
            if (k.dest == Dest::ListTable) m_inOverride = false;
            return;
        }
    }
    // Groups whose text is never document text.
    static const char* const kSkipped[] = {
        "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
        "footnote", "annotation", "pntext", "listtext", "nonesttables", "nonshppict", "xe", "tc", "txe", "rxe",
        "levelnumbers", "objdata", "objclass", "fldtype", "bkmkstart", "bkmkend", "pgdsctbl", "revtbl", "rsidtbl",
        "filetbl", "listpicture", "themedata", "colorschememapping", "datastore", "latentstyles", "xmlnstbl",
        "generator", "template", "userprops", "docvar", "falt", "panose", "atnid", "atnauthor", "leveltemplateid",
    };
    // \fldrslt comes after the instruction group has closed, so the instruction is complete here
    // and finishField can decide how the result is read. The words themselves leave the
    // destination as it is, which lets their content through.
    if (word == "nesttableprops" || word == "shppict" || word == "fldrslt" || word == "result" || word == "shprslt") {
        // Read as ordinary content.
        if (word == "fldrslt") finishField();
        return;
    }
    if (word == "stylesheet") {
        // Each entry starts from plain text; the formats of the paragraph
        // styles are kept for \sN in the text.
        flushBytes();
        m_state.dest = Dest::StyleSheet;
        // The stack size with the stylesheet group open. An entry raises it by one and its closing
        // brace brings it back, which popGroup takes as the sign of a finished entry.
        m_styleSheetDepth = qsizetype(m_stack.size());
        m_state.ch = CharState();
        m_state.ch.font = m_defaultFont;
        return;
    }
    if (word == "shpinst" && dest == Dest::Background) return;
    if ((word == "sn" || word == "sv") && dest == Dest::Background) {
        flushBytes();
        m_state.dest = word == "sn" ? Dest::ShapeName : Dest::ShapeValue;
        if (word == "sn") m_shapeName.clear();
        return;
    }
    if (word == "leveltext" && dest == Dest::ListTable) {
        m_state.dest = Dest::LevelText;
        m_levelText.clear();
        return;
    }
    if (word == "formfield" && dest == Dest::FieldInst) {
        m_state.dest = Dest::FormField;
        return;
    }
    if (word == "mvcheckbox" && dest == Dest::FieldInst) {
        if (m_state.field >= 0) {
            // Stored in the Field and not in the state, so it is still there when \fldrslt asks
            // for it. \mvcheckbox1 is a ticked box, \mvcheckbox0 or no number an empty one.
            m_fields[size_t(m_state.field)].checkBox = true;
            m_fields[size_t(m_state.field)].checked = hasParam && param != 0;
        }
        m_state.dest = Dest::Skip;
        return;
    }
    if (word == "mvpicalign" && dest == Dest::Pict) {
        m_picture.align = hasParam ? param : -1;
        // Skips to the end of the word's own group within \pict; standing loose among the
        // picture's words it would take the picture data with it.
        m_state.dest = Dest::Skip;
        return;
    }
    if (word == "mvhline" && dest == Dest::Text) {
        flushBytes();
        // A line is a paragraph of its own.
        if (!m_para.inlines.empty()) endParagraph(End::Paragraph);
        RInline line;
        line.kind = RInline::Line;
        line.format = charFormat();
        const int c = m_state.para.borderColor;
        line.lineColor = c >= 0 && size_t(c) < m_colors.size() ? m_colors[size_t(c)] : QColor(Qt::black);
        line.lineWidth = qBound(1, int(std::lround(m_state.para.borderWidth * PixelsPerTwip)), 5);
        m_para.inlines.push_back(std::move(line));
        m_afterLine = true;
        // The border that draws the line for other readers is not the paragraph's.
        m_state.para.borderSides = 0;
        // The word stands in a group of its own, so the borders are cleared in the saved outer
        // state too: that is the one in force when the paragraph ends.
        if (!m_stack.empty()) m_stack.back().para.borderSides = 0;
        m_state.dest = Dest::Skip;
        return;
    }
    static const QSet<QByteArray> kSkippedSet = [] {
        QSet<QByteArray> set;
        for (const char* skipped : kSkipped) set.insert(QByteArray(skipped));
        return set;
    }();
    if (kSkippedSet.contains(rawWord)) {
        flushBytes();
        m_state.dest = Dest::Skip;
        return;
    }
    // RTF's rule for \*: a reader that does not know the destination ignores the group. Words
    // handled above have returned before this, starred or not.
    if (starred && word != "ul" /* never a destination */) {
        flushBytes();
        m_state.dest = Dest::Skip;
        return;
    }
    handleWord(rawWord, hasParam, param);
}

RRowDef& Parser::rowDef() { return m_rowDefs[qBound(1, m_rowDefLevel, MaxTableDepth)]; }

// Carries out a word that opens no destination. Fonts, colours, pictures and lists have their own
// words and return early, so the formatting code further down does not see them. A word that
// matches nothing falls through without effect.
void Parser::handleWord(const QByteArray& rawWord, bool hasParam, int param)
{
    const WordRef w(rawWord);
    // For toggle words: \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;
    State& s = m_state;
    CharState& ch = s.ch;
    ParaState& p = s.para;
    // Waiting bytes are decoded with the font in force when flushBytes runs, so \f and \fs call
    // this before they store their value. The flag makes the next text build a new format.
    auto charChanged = [&] {
        flushBytes();
        m_formatDirty = true;
    };

    // Destination-specific words first.
    switch (s.dest) {
    case Dest::FontTable:
        if (w == "f" && hasParam) {
            flushBytes();
            m_fontBeingDefined = param;
            // A number seen before starts again from an empty Font. With the table full, a new
            // number is dropped and -1 keeps its charset and name from being stored.
            if (m_fonts.size() < MaxTableEntries || m_fonts.contains(param)) m_fonts[param] = Font();
            else m_fontBeingDefined = -1;
            ch.font = m_fontBeingDefined;
        } else if (w == "fcharset" && m_fontBeingDefined >= 0 && m_fonts.contains(m_fontBeingDefined)) {
            flushBytes();
            m_fonts[m_fontBeingDefined].codePage = RtfCodePages::CodePageForCharset(param);
        } else if (w == "cpg" && hasParam && m_fontBeingDefined >= 0 && m_fonts.contains(m_fontBeingDefined)) {
            flushBytes();
            if (!RtfCodePages::ConverterName(param).isEmpty()) m_fonts[m_fontBeingDefined].codePage = param;
        } else if (w == "u" && hasParam) {
            addChar(char16_t(param & 0xFFFF));
            m_skipFallback = s.uc;
        }
        return;
    case Dest::ColorTable:
        if (w == "red") m_red = qBound(0, param, 255);
        else if (w == "green") m_green = qBound(0, param, 255);
        else if (w == "blue") m_blue = qBound(0, param, 255);
        return;
    case Dest::Pict: {
        Picture& pic = m_picture;
        if (w == "pngblip") pic.kind = 1;
        else if (w == "jpegblip") pic.kind = 2;
        else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap" ||
                 w == "pmmetafile")
            pic.kind = 0;
        else if (w == "picw") pic.pixelsW = param;
        else if (w == "pich") pic.pixelsH = param;
        else if (w == "picwgoal") pic.goalW = param;
        else if (w == "pichgoal") pic.goalH = param;
        else if (w == "picscalex") pic.scaleX = param;
        else if (w == "picscaley") pic.scaleY = param;
        return;
    }
    case Dest::ListTable:
        if (w == "list") {
            if (int(lists.size()) < MaxTableEntries) lists.push_back(ListDef());
        } else if (w == "listlevel") {
            if (!lists.empty() && lists.back().levels.size() < 9) lists.back().levels.push_back(ListLevel());
        } else if ((w == "levelnfc" || w == "levelnfcn") && !lists.empty() && !lists.back().levels.empty()) {
            lists.back().levels.back().nfc = param;
        } else if (w == "listid" && !lists.empty()) {
            lists.back().id = param;
        }
        return;
    case Dest::ListOverrideTable: {
        if (w == "listid") m_pendingListId = param;
        else if (w == "ls" && overrides.size() < MaxTableEntries) overrides.insert(param, m_pendingListId);
        return;
    }
    // Old-style lists. \pnlvlbody and \pnlvlcont set decimal numbering just when no style is known
    // yet, and a more exact word after them, such as \pnlcrm, replaces it.
    case Dest::Pn:
        if (w == "pnlvlblt") p.pnStyle = QTextListFormat::ListDisc;
        else if (w == "pndec") p.pnStyle = QTextListFormat::ListDecimal;
        else if (w == "pnucltr") p.pnStyle = QTextListFormat::ListUpperAlpha;
        else if (w == "pnlcltr") p.pnStyle = QTextListFormat::ListLowerAlpha;
        else if (w == "pnucrm") p.pnStyle = QTextListFormat::ListUpperRoman;
        else if (w == "pnlcrm") p.pnStyle = QTextListFormat::ListLowerRoman;
        else if ((w == "pnlvlbody" || w == "pnlvlcont") && p.pnStyle == 0) p.pnStyle = QTextListFormat::ListDecimal;
        // The style was read into the \pn group's state, which goes with the closing brace; the
        // paragraph needs it in the enclosing one.
        if (!m_stack.empty() && p.pnStyle != 0) m_stack.back().para.pnStyle = p.pnStyle;
        return;
    case Dest::FormField:
        if (s.field >= 0) {
            if (w == "ffdefres") m_fields[size_t(s.field)].formDefault = param;
            else if (w == "ffres") m_fields[size_t(s.field)].formResult = param;
        }
        return;
    default: break;
    }

    // Special characters.
    static const struct { const char* word; char16_t ch; } kChars[] = {
        {"tab", '\t'},        {"line", 0x2028},     {"emdash", 0x2014},   {"endash", 0x2013},  {"emspace", 0x2003},
        {"enspace", 0x2002},  {"qmspace", 0x2005},  {"bullet", 0x2022},   {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},    {"zwnj", 0x200C},    {"ltrmark", 0x200E},
        {"rtlmark", 0x200F},
    };
    static const QHash<QByteArray, char16_t> kCharHash = [] {
        QHash<QByteArray, char16_t> hash;
        for (const auto& k : kChars) hash.insert(QByteArray(k.word), k.ch);
        return hash;
    }();
    if (const auto it = kCharHash.constFind(rawWord); it != kCharHash.constEnd()) {
        addChar(*it);
        return;
    }
    if (w == "u") {
        if (hasParam) {
            addChar(char16_t(param & 0xFFFF));
            m_skipFallback = s.uc;
        }
        return;
    }
    if (w == "uc") { s.uc = qBound(0, param, 16); return; }
    // Paragraph, cell and row ends; outside the text they mean nothing.
    if (w == "par" || w == "page" || w == "sect" || w == "cell" || w == "nestcell" || w == "row" || w == "nestrow") {
        if (s.dest != Dest::Text) return;
        if (w == "cell") endParagraph(End::Cell);
        else if (w == "nestcell") endParagraph(End::NestedCell);
        else if (w == "row") endRow(false);
        else if (w == "nestrow") endRow(true);
        else endParagraph(End::Paragraph);
        return;
    }

    // Document.
    if (w == "ansi") { m_codePage = 1252; return; }
    if (w == "mac") { m_codePage = 10000; return; }
    if (w == "pc") { m_codePage = 437; return; }
    if (w == "pca") { m_codePage = 850; return; }
    if (w == "ansicpg") {
        flushBytes();
        if (!RtfCodePages::ConverterName(param).isEmpty()) m_codePage = param;
        return;
    }
    if (w == "deff") { m_defaultFont = param; return; }
    if (w == "field") {
        if (m_fields.size() < size_t(std::numeric_limits<int>::max() / 2)) {
            m_fields.push_back(Field());
            // The index lives in the group's state, so a field inside another field's result gets
            // its own and the outer one returns at the closing brace.
            s.field = int(m_fields.size() - 1);
        }
        return;
    }

    // Character formatting.
    if (w == "plain") { ch = CharState(); ch.font = m_defaultFont; charChanged(); return; }
    if (w == "s" || w == "cs" || w == "ds" || w == "ts") {
        if (s.dest == Dest::StyleSheet) {
            s.styleNumber = w == "s" ? param : -1; // character, section and table styles are not kept
        } else if (s.dest == Dest::Text && w == "s") {
            // A paragraph style brings its character format, and words that follow in the text
            // change it further. An unknown number leaves the formatting alone.
            if (const auto it = m_styles.constFind(param); it != m_styles.constEnd()) {
                charChanged();
                ch = *it;
            }
        }
        return;
    }
    if (w == "f") { charChanged(); ch.font = param; return; }
    if (w == "fs") { charChanged(); ch.size = qBound(0, param, 3276); return; }
    if (w == "b") { charChanged(); ch.bold = on; return; }
    if (w == "i") { charChanged(); ch.italic = on; return; }
    if (w == "strike" || w == "striked") { charChanged(); ch.strike = on; return; }
    if (w == "v") { charChanged(); ch.hidden = on; return; }
    if (w == "caps") { charChanged(); ch.caps = on ? 1 : 0; return; }
    if (w == "scaps") { charChanged(); ch.caps = on ? 2 : 0; return; }
    if (w == "super") { charChanged(); ch.vertical = 1; return; }
    if (w == "sub") { charChanged(); ch.vertical = 2; return; }
    if (w == "nosupersub") { charChanged(); ch.vertical = 0; return; }
    // Double, thick and word-by-word underlines have no match among Qt's styles and become a
    // single line.
    if (w == "ul" || w == "ulw" || w == "uldb" || w == "ulth") {
        charChanged();
        ch.underline = on ? QTextCharFormat::SingleUnderline : 0;
        return;
    }
    if (w == "uld" || w == "ulthd") { charChanged(); ch.underline = on ? QTextCharFormat::DotLine : 0; return; }
    if (w == "uldash" || w == "ulthdash") { charChanged(); ch.underline = on ? QTextCharFormat::DashUnderline : 0; return; }
    if (w == "ulwave") { charChanged(); ch.underline = on ? QTextCharFormat::WaveUnderline : 0; return; }
    if (w == "ulnone") { charChanged(); ch.underline = 0; return; }
    if (w == "cf") { charChanged(); ch.foreground = param; return; }
    if (w == "cb" || w == "highlight" || w == "chcbpat") { charChanged(); ch.background = param; return; }
    if (w == "expndtw") { charChanged(); ch.spacing = qBound(-32767, param, 32767); return; }
    // \expnd counts quarter points, and a quarter point is 5 twips: \expnd4 gives 20.
    if (w == "expnd") { charChanged(); ch.spacing = qBound(-32767, param * 5, 32767); return; }

    // Paragraph formatting.
    if (w == "pard") {
        flushBytes();
        // Also takes the paragraph out of its table and list, since \intbl, \itap, \ls and the \pn
        // style live in ParaState; they have to be given again after \pard.
        p = ParaState();
        m_borderTarget = BorderTarget::None;
        return;
    }
    if (w == "ql") { p.align = 0; return; }
    if (w == "qc") { p.align = 1; return; }
    if (w == "qr") { p.align = 2; return; }
    if (w == "qj" || w == "qd") { p.align = 3; return; }
    if (w == "li" || w == "lin") { p.left = param; return; }
    if (w == "ri" || w == "rin") { p.right = param; return; }
    if (w == "fi") { p.first = param; return; }
    if (w == "sb") { p.before = param; return; }
    if (w == "sa") { p.after = param; return; }
    if (w == "sl") { p.line = param; return; }
    if (w == "slmult") { p.lineMultiple = on; return; }
    if (w == "intbl") { p.inTable = true; return; }
    if (w == "itap") { p.nesting = qBound(0, param, 1 << 20); return; }
    if (w == "ls") { p.ls = param; return; }
    if (w == "ilvl") { p.level = qBound(0, param, 8); return; }
    if (w == "pagebb") { p.pageBreakBefore = on; return; }
    if (w == "rtlpar") { p.rtl = true; return; }
    if (w == "ltrpar") { p.rtl = false; return; }
    if (w == "cbpat") { p.shading = param; return; }

    // Borders of paragraphs and cells.
    static const struct { const char* word; BorderTarget target; int side; } kBorders[] = {
        {"brdrt", BorderTarget::Paragraph, BorderTop},     {"brdrb", BorderTarget::Paragraph, BorderBottom},
        {"brdrl", BorderTarget::Paragraph, BorderLeft},    {"brdrr", BorderTarget::Paragraph, BorderRight},
        {"box", BorderTarget::Paragraph, BorderAllSides},  {"clbrdrt", BorderTarget::Cell, BorderTop},
        {"clbrdrb", BorderTarget::Cell, BorderBottom},     {"clbrdrl", BorderTarget::Cell, BorderLeft},
        {"clbrdrr", BorderTarget::Cell, BorderRight},      {"trbrdrt", BorderTarget::Other, 0},
        {"trbrdrb", BorderTarget::Other, 0},               {"trbrdrl", BorderTarget::Other, 0},
        {"trbrdrr", BorderTarget::Other, 0},               {"trbrdrh", BorderTarget::Other, 0},
        {"trbrdrv", BorderTarget::Other, 0},               {"brdrbtw", BorderTarget::Other, 0},
        {"brdrbar", BorderTarget::Other, 0},
    };
    static const QHash<QByteArray, std::pair<BorderTarget, int>> kBorderHash = [] {
        QHash<QByteArray, std::pair<BorderTarget, int>> hash;
        for (const auto& b : kBorders) hash.insert(QByteArray(b.word), {b.target, b.side});
        return hash;
    }();
    // Names the border and nothing more. \brdrs, \brdrw and the others that follow apply to it
    // until another border is named or \pard, \trowd or \cellx ends it.
    if (const auto it = kBorderHash.constFind(rawWord); it != kBorderHash.constEnd()) {
        m_borderTarget = it->first;
        m_borderSide = it->second;
        return;
    }
    if (w.startsWith("brdr") || w == "brsp") {
        static const struct { const char* word; NoteBorderStyle style; } kStyles[] = {
            {"brdrs", NoteBorderStyle::Single},        {"brdrth", NoteBorderStyle::Single},
            {"brdrsh", NoteBorderStyle::Single},       {"brdrdot", NoteBorderStyle::Single},
            {"brdrdash", NoteBorderStyle::Single},     {"brdrhair", NoteBorderStyle::Single},
            {"brdrdb", NoteBorderStyle::Double},       {"brdrtriple", NoteBorderStyle::Triple},
            {"brdrtnthmg", NoteBorderStyle::ThickInside}, {"brdrtnthsg", NoteBorderStyle::ThickInside},
            {"brdrtnthlg", NoteBorderStyle::ThickInside}, {"brdrthtnmg", NoteBorderStyle::ThickOutside},
            {"brdrthtnsg", NoteBorderStyle::ThickOutside}, {"brdrthtnlg", NoteBorderStyle::ThickOutside},
            {"brdrnone", NoteBorderStyle::None},
        };
        if (m_borderTarget == BorderTarget::Paragraph) {
            if (w == "brdrw") p.borderWidth = qBound(0, param, 1000);
            else if (w == "brdrcf") p.borderColor = param;
            else if (w == "brsp") {
                // Bit i of the side mask goes with spacing[i], so the order top, bottom, left,
                // right has to be the same in both.
                for (int i = 0; i < 4; ++i)
                    if (m_borderSide & (1 << i)) p.spacing[i] = qBound(0, param, 32767);
            } else {
                for (const auto& st : kStyles) {
                    if (rawWord == st.word) {
                        if (st.style == NoteBorderStyle::None) {
                            p.borderSides &= ~m_borderSide;
                        } else {
                            // Sides add up, while style, width and colour are one value for the
                            // whole paragraph, so the last border read decides them.
                            p.borderSides |= m_borderSide;
                            p.borderStyle = int(st.style);
                            if (p.borderWidth == 0) p.borderWidth = 15;
                        }
                    }
                }
            }
        } else if (m_borderTarget == BorderTarget::Cell) {
            if (w == "brdrw") m_cellDef.borderWidth = qMax(m_cellDef.borderWidth, qBound(0, param, 1000));
            else if (w == "brdrcf") m_cellDef.borderColor = param;
            else if (w != "brdrnone" && w != "brsp" && m_cellDef.borderWidth == 0) m_cellDef.borderWidth = 15;
        }
        return;
    }

    // Table rows and cells.
    if (w == "trowd") {
        // Rows of nested tables are defined inside \nesttableprops, just
        // before their \nestrow; every other row definition is the outer table's.
        m_rowDefLevel = m_tables.size() >= 2 && paragraphLevel() >= 2 ? int(m_tables.size()) : 1;
        rowDef() = RRowDef();
        m_cellDef = RCellDef();
        m_borderTarget = BorderTarget::None;
        return;
    }
    // \trgaph is half the gap between two cells, which is the room on each side of the text;
    // emitTable uses it as cell padding.
    if (w == "trgaph") { rowDef().gap = qBound(0, param, 32767); return; }
    if (w == "trautofit") { rowDef().autofit = on; return; }
    if (w == "trhdr") { rowDef().header = true; return; }
    if (w == "trspdl" || w == "trspdt" || w == "trspdr" || w == "trspdb") {
        rowDef().spacing = qBound(0, param, 32767);
        return;
    }
    if (w == "trqc") { rowDef().align = 1; return; }
    if (w == "trqr") { rowDef().align = 2; return; }
    if (w == "trql") { rowDef().align = 0; return; }
    if (w == "clmgf") { m_cellDef.hFirst = true; return; }
    if (w == "clmrg") { m_cellDef.hMerged = true; return; }
    if (w == "clvmgf") { m_cellDef.vFirst = true; return; }
    if (w == "clvmrg") { m_cellDef.vMerged = true; return; }
    if (w == "clcbpat") { m_cellDef.background = param; return; }
    if (w == "clvertalc") { m_cellDef.vAlign = 1; return; }
    if (w == "clvertalb") { m_cellDef.vAlign = 2; return; }
    if (w == "clvertalt") { m_cellDef.vAlign = 0; return; }
    if (w == "clftsWidth") { m_cellDef.widthType = param; return; }
    if (w == "clwWidth") { m_cellDef.width = param; return; }
    if (w == "cellx") {
        RRowDef& def = rowDef();
        // \cellx completes a cell: the words before it have filled m_cellDef, which is stored here
        // and then started again even when the row is full.
        if (int(def.cells.size()) < MaxTableColumns * 4) {
            m_cellDef.right = param;
            def.cells.push_back(m_cellDef);
        }
        m_cellDef = RCellDef();
        m_borderTarget = BorderTarget::None;
        return;
    }
}

// The page of the font in force, or the document's when the font is unknown or has no page. Inside
// the font table it is the font being defined, so that its name is read in its own charset.
int Parser::currentCodePage() const
{
    if (m_state.dest == Dest::FontTable && m_fontBeingDefined >= 0) {
        const auto it = m_fonts.constFind(m_fontBeingDefined);
        if (it != m_fonts.constEnd() && it->codePage) return it->codePage;
        return m_codePage;
    }
    const auto it = m_fonts.constFind(m_state.ch.font);
    if (it != m_fonts.constEnd() && it->codePage) return it->codePage;
    return m_codePage;
}

void Parser::addByte(char byte)
{
    if (m_state.dest == Dest::Pict) {
        Picture& pic = m_picture;
        const int v = hexValue(byte);
        if (v < 0 || pic.tooLarge) return;
        if (pic.nibble < 0) {
            // Two digits make a byte: after an 8 the nibble holds 8, and a following 9 stores 8 *
            // 16 + 9 = 0x89. Characters that are no hex digits may stand between them.
            pic.nibble = v;
        } else {
            if (pic.data.size() >= MaxPictureBytes) pic.tooLarge = true;
            else pic.data.append(char(pic.nibble * 16 + v));
            pic.nibble = -1;
        }
        return;
    }
    if (m_state.dest == Dest::ColorTable) {
        if (byte == ';') {
            // An entry without components is stored as an invalid colour and not left out, because
            // the text refers to colours by position. A table commonly opens with such an entry
            // for the automatic colour.
            if (int(m_colors.size()) < MaxTableEntries)
                m_colors.push_back(m_red < 0 && m_green < 0 && m_blue < 0
                                       ? QColor()
                                       : QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue)));
            m_red = m_green = m_blue = -1;
        }
        return;
    }
    if (m_state.dest == Dest::FontTable && byte == ';') {
        flushBytes();
        m_fontBeingDefined = -1;
        return;
    }
    m_bytes.append(byte);
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty()) return;
    // Emptied before the call, since addText flushes again as long as bytes are waiting and would
    // come back here without end.
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    addText(RtfCodePages::Decode(currentCodePage(), bytes));
}

// Sends decoded text to where the current destination keeps it; destinations without a case drop
// it. Bytes waiting from before are added first to keep the order.
void Parser::addText(const QString& text)
{
    if (!m_bytes.isEmpty()) flushBytes();
    switch (m_state.dest) {
    case Dest::Text: {
        if (m_state.ch.hidden) return;
        // Control characters other than the tab are no text of a note.
        for (const QChar c : text) {
            if (c.unicode() < 0x20 && c != '\t') {
                QString clean = text;
                clean.removeIf([](QChar ch) { return ch.unicode() < 0x20 && ch != '\t'; });
                if (!clean.isEmpty()) addText(clean);
                return;
            }
        }
        if (m_formatDirty) {
            QTextCharFormat f = charFormat();
            m_format = f;
            m_formatDirty = false;
        }
        // A horizontal line has a paragraph to itself: text after it ends that paragraph first,
        // which also clears m_afterLine.
        if (m_afterLine) endParagraph(End::Paragraph);
        if (!m_para.inlines.empty()) {
            RInline& last = m_para.inlines.back();
            // Runs of equal format are joined, so escapes and group ends do not split a word into
            // many inserts.
            if (last.kind == RInline::Text && last.format == m_format) {
                last.text += text;
                return;
            }
        }
        RInline run;
        run.text = text;
        run.format = m_format;
        m_para.inlines.push_back(std::move(run));
        return;
    }
    case Dest::FontTable:
        if (m_fontBeingDefined >= 0 && m_fonts.contains(m_fontBeingDefined)) {
            QString& name = m_fonts[m_fontBeingDefined].name;
            // The length is tested before adding, so the text may pass the limit by one piece; the
            // same holds for the limits below.
            if (name.size() < 256) name += text;
        }
        return;
    case Dest::FieldInst:
        if (m_state.field >= 0) {
            QString& inst = m_fields[size_t(m_state.field)].instruction;
            if (inst.size() < 4096) inst += text;
        }
        return;
    case Dest::LevelText:
        if (m_levelText.size() < 64) m_levelText += text;
        return;
    case Dest::ShapeName:
        if (m_shapeName.size() < 64) m_shapeName += text;
        return;
    case Dest::ShapeValue:
        if (m_shapeValue.size() < 64) m_shapeValue += text;
        return;
    default: return;
    }
}

// Resolves the numbers in CharState against the font and colour tables. A font or colour number
// without an entry sets nothing, and the document's default shows through.
QTextCharFormat Parser::charFormat()
{
    const CharState& c = m_state.ch;
    QTextCharFormat f;
    if (const auto it = m_fonts.constFind(c.font); it != m_fonts.constEnd() && !it->name.trimmed().isEmpty())
        f.setFontFamilies(QStringList{it->name.trimmed()});
    if (c.size > 0) f.setFontPointSize(c.size / 2.0);
    if (c.bold) f.setFontWeight(QFont::Bold);
    if (c.italic) f.setFontItalic(true);
    if (c.underline) {
        f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(c.underline));
    }
    if (c.strike) f.setFontStrikeOut(true);
    if (c.caps == 1) f.setFontCapitalization(QFont::AllUppercase);
    else if (c.caps == 2) f.setFontCapitalization(QFont::SmallCaps);
    if (c.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.spacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(c.spacing * PixelsPerTwip);
    }
    // Number 0 is treated as the automatic colour, and so is an entry stored without components;
    // both leave the property unset.
    if (c.foreground > 0 && size_t(c.foreground) < m_colors.size() && m_colors[size_t(c.foreground)].isValid())
        f.setForeground(m_colors[size_t(c.foreground)]);
    if (c.background > 0 && size_t(c.background) < m_colors.size() && m_colors[size_t(c.background)].isValid())
        f.setBackground(m_colors[size_t(c.background)]);
    if (!m_state.link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(m_state.link);
        SetNoteItemTag(f, m_state.link);
    }
    return f;
}

void Parser::finishPicture()
{
    Picture& pic = m_picture;
    // The first bytes of the data decide, not the word that named the type: PNG data under
    // \jpegblip is kept, while a metafile is counted as skipped.
    const bool png = pic.data.startsWith("\x89PNG");
    const bool jpeg = pic.data.startsWith("\xFF\xD8");
    if (pic.tooLarge || pic.data.isEmpty() || !(png || jpeg) || (pic.kind == 0 && !png && !jpeg)) {
        ++skippedPictures;
        pic = Picture();
        return;
    }
    RInline inl;
    inl.kind = RInline::Picture;
    inl.picture = std::move(pic.data);
    inl.format = charFormat();
    const double sx = pic.scaleX > 0 ? pic.scaleX / 100.0 : 1.0;
    const double sy = pic.scaleY > 0 ? pic.scaleY / 100.0 : 1.0;
    // The goal size in twips is preferred to the size in pixels: \picwgoal1500 with \picscalex50
    // is 1500 / 15 * 0.5, or 50 pixels. With neither, the width stays 0 and Builder sets none.
    if (pic.goalW > 0) inl.width = pic.goalW * PixelsPerTwip * sx;
    else if (pic.pixelsW > 0) inl.width = pic.pixelsW * sx;
    if (pic.goalH > 0) inl.height = pic.goalH * PixelsPerTwip * sy;
    else if (pic.pixelsH > 0) inl.height = pic.pixelsH * sy;
    inl.width = qMin(inl.width, 20000.0);
    inl.height = qMin(inl.height, 20000.0);
    inl.align = pic.align;
    // The state is already the one around the picture. In hidden text or another destination the
    // picture is dropped without being counted.
    if (m_state.dest == Dest::Text && !m_state.ch.hidden) {
        if (m_afterLine) endParagraph(End::Paragraph);
        m_para.inlines.push_back(std::move(inl));
    }
    pic = Picture();
}

// Called when a field's result starts: what the instruction asks for decides
// how the result is read.
void Parser::finishField()
{
    flushBytes();
    if (m_state.field < 0) return;
    Field& field = m_fields[size_t(m_state.field)];
    const QString inst = field.instruction.trimmed();
    if (inst.startsWith(QLatin1String("FORMCHECKBOX"), Qt::CaseInsensitive)) {
        field.checkBox = true;
        // 25 stands for no stored result, and then the default counts: \ffdefres1 without \ffres
        // gives a ticked box.
        field.checked = (field.formResult == 25 ? field.formDefault : field.formResult) == 1;
    }
    if (field.checkBox) {
        RInline box;
        box.kind = RInline::CheckBox;
        box.checked = field.checked;
        box.format = charFormat();
        if (m_state.dest == Dest::Text) {
            if (m_afterLine) endParagraph(End::Paragraph);
            m_para.inlines.push_back(std::move(box));
        }
        m_state.dest = Dest::Skip; // the result only shows the box to other readers
        return;
    }
    if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return;
    // HYPERLINK "target" [\l "place"] [other switches]
    QString target, place;
    const QString args = inst.mid(9);
    qsizetype i = 0;
    // Reads one argument, in quotes or up to the next space. Inside quotes a backslash makes the
    // next character literal, so "C:\\dir" is read as C:\dir.
    auto readArgument = [&](QString& out) {
        while (i < args.size() && args.at(i).isSpace()) ++i;
        if (i < args.size() && args.at(i) == '"') {
            ++i;
            while (i < args.size() && args.at(i) != '"') {
                if (args.at(i) == '\\' && i + 1 < args.size()) ++i;
                out += args.at(i++);
            }
            // Past the closing quote. Without one, i ends one beyond the text, which the i <
            // args.size() tests allow for.
            ++i;
        } else {
            while (i < args.size() && !args.at(i).isSpace()) out += args.at(i++);
        }
    };
    while (i < args.size()) {
        while (i < args.size() && args.at(i).isSpace()) ++i;
        if (i >= args.size()) break;
        if (args.at(i) == '\\' && i + 1 < args.size()) {
            // \l names a place in the target; \o, \t and \m take a value that is read just to get
            // past it. Other switches are taken to have no argument.
            const QChar sw = args.at(i + 1);
            i += 2;
            QString value;
            if (sw == 'l') readArgument(place);
            else if (sw == 'o' || sw == 't' || sw == 'm') readArgument(value);
            continue;
        }
        if (target.isEmpty()) readArgument(target);
        else { QString ignored; readArgument(ignored); }
    }
    // notes.htm with \l "p2" gives notes.htm#p2; with no target the link is #p2 alone.
    if (!place.isEmpty()) target += '#' + place;
    if (!target.isEmpty()) {
        // m_state is that of the \fldrslt group, so the link ends with its closing brace.
        m_state.link = target;
        m_formatDirty = true;
    }
}

// \itap wins when it is above 0; \intbl alone means the outer table. Nesting deeper than
// MaxTableDepth is folded into the deepest level.
int Parser::paragraphLevel() const
{
    const ParaState& p = m_state.para;
    int level = p.nesting > 0 ? p.nesting : (p.inTable ? 1 : 0);
    return qMin(level, MaxTableDepth);
}

// The list that finished paragraphs and tables go to. The reference holds just until m_tables
// changes, so it has to be fetched anew after setLevel or closeTable.
std::vector<RItem>& Parser::target()
{
    return m_tables.empty() ? items : m_tables.back().current.items;
}

// Opens or closes tables until level of them are open. RTF has no word for the end of a table, so
// a paragraph at a lower level is what ends the deeper ones.
void Parser::setLevel(int level)
{
    while (int(m_tables.size()) > level) closeTable();
    while (int(m_tables.size()) < level) m_tables.emplace_back();
}

void Parser::closeTable()
{
    OpenTable open = std::move(m_tables.back());
    // Taken off the stack first, so that target() below is the cell around the table, or the
    // document. It also makes m_tables.size() + 1 the depth of the table just closed.
    m_tables.pop_back();
    if (!open.current.items.empty()) open.cells.push_back(std::move(open.current));
    // Cells without a closing \row are kept as a last row, with the definition in force at that
    // depth.
    if (!open.cells.empty()) {
        RRow row;
        row.def = m_rowDefs[qBound(1, int(m_tables.size()) + 1, MaxTableDepth)];
        row.cells = std::move(open.cells);
        open.table->rows.push_back(std::move(row));
    }
    if (open.table->rows.empty()) return;
    RItem item;
    item.table = std::move(open.table);
    target().push_back(std::move(item));
}

// Turns the paragraph state into a block format and, for a list item, fills in the list fields of
// para as well. It is called at the paragraph's end, so the words in force at \par count, not
// those at its start.
QTextBlockFormat Parser::blockFormat(RPara& para)
{
    const ParaState& p = m_state.para;
    QTextBlockFormat f;
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    if (p.align != 0) f.setAlignment(kAlign[p.align]);
    if (p.rtl) f.setLayoutDirection(Qt::RightToLeft);

    // Lists: \listtable lists first, the older \pn form otherwise.
    int style = QTextListFormat::ListStyleUndefined; // Qt's list styles are negative
    if (p.ls > 0 && overrides.contains(p.ls)) {
        const int id = overrides.value(p.ls);
        for (const ListDef& def : lists) {
            if (def.id != id) continue;
            // A level the list does not define takes the list's last one; a list without levels
            // gives a default ListLevel, which is decimal.
            const ListLevel level = size_t(p.level) < def.levels.size() ? def.levels[size_t(p.level)]
                                                                        : (def.levels.empty() ? ListLevel() : def.levels.back());
            switch (level.nfc) {
            case 0: style = QTextListFormat::ListDecimal; break;
            case 1: style = QTextListFormat::ListUpperRoman; break;
            case 2: style = QTextListFormat::ListLowerRoman; break;
            case 3: style = QTextListFormat::ListUpperAlpha; break;
            case 4: style = QTextListFormat::ListLowerAlpha; break;
            default: {
                const char16_t bullet = level.text.size() > 1 ? level.text.at(1).unicode() : 0x2022;
                if (bullet == 'o' || bullet == 0x25E6 || bullet == 0x25CB) style = QTextListFormat::ListCircle;
                else if (bullet == 0x25AA || bullet == 0x25A0 || bullet == 0xF0A7 || bullet == 0xA7)
                    style = QTextListFormat::ListSquare;
                else style = QTextListFormat::ListDisc;
            }
            }
            break;
        }
        // List number and level in one number: \ls3\ilvl2 is 3 * 16 + 2 = 50. The mask keeps the
        // product within int.
        if (style != QTextListFormat::ListStyleUndefined) para.listKey = (p.ls & 0x3FFFFFF) * 16 + p.level;
    } else if (p.pnStyle != 0) {
        style = p.pnStyle;
        // pnStyle is negative, so these keys lie just above 0x7FFF0000, out of reach of the \ls
        // keys, which stay below 0x40000000.
        para.listKey = 0x7FFF0000 - p.pnStyle;
    }
    double left = p.left * PixelsPerTwip;
    if (style != QTextListFormat::ListStyleUndefined) {
        para.listStyle = style;
        para.listIndent = p.level + 1;
        // Qt indents a list itself, by 40 pixels a level unless the document says otherwise, so
        // that share comes off: \li720 is 48 pixels, and an item at level 0 keeps 8. The
        // first-line indent of a list item is not used.
        left = qMax(0.0, left - para.listIndent * ListIndentPixels);
    } else if (p.first != 0) {
        f.setTextIndent(p.first * PixelsPerTwip);
    }
    if (left != 0) f.setLeftMargin(left);
    if (p.right != 0) f.setRightMargin(p.right * PixelsPerTwip);
    if (p.before != 0) f.setTopMargin(p.before * PixelsPerTwip);
    if (p.after != 0) f.setBottomMargin(p.after * PixelsPerTwip);
    if (p.line != 0) {
        // With \slmult1 the value is in 240ths of a line and Qt wants percent: \sl360 gives 360 /
        // 2.4 = 150. Otherwise a negative value is an exact height and a positive one a minimum.
        if (p.lineMultiple && p.line > 0) f.setLineHeight(std::round(p.line / 2.4), QTextBlockFormat::ProportionalHeight);
        else if (p.line < 0) f.setLineHeight(-p.line * PixelsPerTwip, QTextBlockFormat::FixedHeight);
        else f.setLineHeight(p.line * PixelsPerTwip, QTextBlockFormat::MinimumHeight);
    }
    if (p.pageBreakBefore) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.borderSides && p.borderStyle) {
        f.setProperty(NoteProp::BorderStyle, p.borderStyle);
        // At least a pixel, as a border of a few twips would round to 0.
        f.setProperty(NoteProp::BorderWidth, qMax(1.0, std::round(p.borderWidth * PixelsPerTwip)));
        if (p.borderSides != BorderAllSides) f.setProperty(NoteProp::BorderSides, p.borderSides);
        if (p.borderColor > 0 && size_t(p.borderColor) < m_colors.size() && m_colors[size_t(p.borderColor)].isValid())
            f.setProperty(NoteProp::BorderColor, m_colors[size_t(p.borderColor)]);
        static const int kSpacing[] = {NoteProp::BorderSpacingTop, NoteProp::BorderSpacingBottom,
                                       NoteProp::BorderSpacingLeft, NoteProp::BorderSpacingRight};
        for (int i = 0; i < 4; ++i)
            if (p.spacing[i] > 0) f.setProperty(kSpacing[i], std::round(p.spacing[i] * PixelsPerTwip));
    }
    if (p.shading > 0 && size_t(p.shading) < m_colors.size() && m_colors[size_t(p.shading)].isValid())
        f.setProperty(NoteProp::Shading, m_colors[size_t(p.shading)]);
    return f;
}

// Files the paragraph read so far, empty or not, under the table level it belongs to; for a cell
// end it also closes the cell. The format is taken after the waiting bytes have been added.
void Parser::endParagraph(End kind)
{
    flushBytes();
    int level = paragraphLevel();
    // \cell belongs to the outer table and \nestcell to an inner one, whatever \itap says: a \cell
    // met while a nested table is open first closes that table into the outer cell.
    if (kind == End::Cell) level = 1;
    else if (kind == End::NestedCell) level = qBound(2, level, MaxTableDepth);
    setLevel(level);
    m_para.format = blockFormat(m_para);
    target().push_back(RItem{std::move(m_para), nullptr});
    m_para = RPara();
    m_afterLine = false;
    if (kind != End::Paragraph) {
        OpenTable& open = m_tables.back();
        open.cells.push_back(std::move(open.current));
        open.current = RCell();
    }
}

// Ends a row of the outer table or, with nested, of the innermost open one. Text or paragraphs
// left after the last cell end become one more cell rather than being lost.
void Parser::endRow(bool nested)
{
    flushBytes();
    int level = 1;
    if (nested) level = qMax(1, qMin(int(m_tables.size()), MaxTableDepth));
    if (!m_para.inlines.empty()) endParagraph(level == 1 ? End::Cell : End::NestedCell);
    if (int(m_tables.size()) < level) return; // a row without cells
    while (int(m_tables.size()) > level) closeTable();
    OpenTable& open = m_tables.back();
    if (!open.current.items.empty()) {
        open.cells.push_back(std::move(open.current));
        open.current = RCell();
    }
    if (open.cells.empty()) return;
    RRow row;
    // A copy, since the definition stays in place for following rows without a \trowd.
    row.def = m_rowDefs[qBound(1, level, MaxTableDepth)];
    row.cells = std::move(open.cells);
    open.cells.clear();
    open.table->rows.push_back(std::move(row));
}

// --- building the document ----------------------------------------------

class Builder
{
public:
    // The cursor is the caller's own and is moved along: after Build it stands at the end of what
    // was inserted.
    Builder(QTextCursor& cursor, Parser& parser) : m_cursor(cursor), m_doc(*cursor.document()), m_parser(parser) {}

    void Build(bool joinFirst)
    {
        // One edit block makes the whole insertion a single undo step.
        m_cursor.beginEditBlock();
        m_mode = joinFirst ? Mode::Join : Mode::Fresh;
        emitItems(m_parser.items, m_doc.rootFrame());
        m_cursor.endEditBlock();
        // After the content: a layout made earlier would follow every insertion.
        RegisterNoteObjects(m_doc);
    }

private:
    // What the next paragraph does with the cursor's block: Fresh fills it and sets its format,
    // Join fills it and keeps its format, Next starts a new block. emitPara leaves Next behind;
    // emitTable sets Fresh for a cell's first paragraph and for the one after the table.
    enum class Mode { Fresh, Join, Next };

    // Objects take the format of the text around them without its link, so a picture in a
    // hyperlink is no anchor.
    QTextCharFormat objectFormat(const RInline& inl)
    {
        QTextCharFormat f = inl.format;
        f.clearProperty(QTextFormat::IsAnchor);
        f.clearProperty(QTextFormat::AnchorHref);
        f.clearProperty(NoteProp::ItemTag);
        return f;
    }

    void emitPara(RPara& para, QTextFrame* frame)
    {
        if (m_mode == Mode::Next) {
            m_cursor.insertBlock(para.format, para.inlines.empty() ? QTextCharFormat() : para.inlines.front().format);
        } else if (m_mode == Mode::Fresh) {
            // Not the block's char format: in a cell's first paragraph that
            // is where Qt keeps the cell's own format (spans, colour).
            m_cursor.setBlockFormat(para.format);
        }
        m_mode = Mode::Next;
        if (para.listKey >= 0) {
            // The frame is part of the key, so a list in a table stays apart from one with the
            // same number in the text around it. Cells of one table pass the same frame and share
            // their lists.
            const auto key = std::make_pair(frame, para.listKey);
            auto it = m_listsByKey.find(key);
            if (it != m_listsByKey.end() && it->second) {
                it->second->add(m_cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::Style(para.listStyle));
                lf.setIndent(para.listIndent);
                m_listsByKey[key] = m_cursor.createList(lf);
            }
        }
        for (RInline& inl : para.inlines) {
            switch (inl.kind) {
            case RInline::Text: {
                QString text = inl.text;
                // In a document that character stands for an object described by its format;
                // coming from plain text it would be an object without a description.
                text.replace(QChar::ObjectReplacementCharacter, QChar(0xFFFD));
                m_cursor.insertText(text, inl.format);
                break;
            }
            case RInline::Picture: {
                // An empty name means the picture was not taken. It is counted with those the
                // parser skipped, which is why Read fetches the count after Build.
                const QString name = AddNotePicture(m_doc, inl.picture);
                if (name.isEmpty()) {
                    ++m_parser.skippedPictures;
                    break;
                }
                QTextImageFormat f;
                f.merge(objectFormat(inl));
                f.setObjectType(QTextFormat::ImageObject);
                f.setName(name);
                if (inl.width > 0) f.setWidth(inl.width);
                if (inl.height > 0) f.setHeight(inl.height);
                if (inl.align >= 0 && inl.align <= 6) SetNotePictureAlign(f, NotePictureAlign(inl.align));
                m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
                break;
            }
            case RInline::CheckBox: {
                QTextCharFormat f = objectFormat(inl);
                f.setObjectType(NoteObject::CheckBox);
                f.setProperty(NoteProp::CheckBoxChecked, inl.checked);
                SetNotePictureAlign(f, NotePictureAlign::AbsMiddle);
                m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
                break;
            }
            case RInline::Line: {
                QTextCharFormat f = objectFormat(inl);
                f.setObjectType(NoteObject::HorizontalLine);
                f.setProperty(NoteProp::LineColor, inl.lineColor.isValid() ? inl.lineColor : QColor(Qt::black));
                f.setProperty(NoteProp::LineWidth, qBound(1, inl.lineWidth, 5));
                m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
                break;
            }
            }
        }
    }

    void emitItems(std::vector<RItem>& items, QTextFrame* frame)
    {
        for (RItem& item : items) {
            if (item.table) emitTable(*item.table);
            else emitPara(item.para, frame);
        }
    }

    // For a table over the cell limit: the paragraphs of its cells follow one another in reading
    // order. Tables inside are still tried as tables, each against the cells left.
    void emitFlattened(RTable& table, QTextFrame* frame)
    {
        for (RRow& row : table.rows)
            for (RCell& cell : row.cells) emitItems(cell.items, frame);
    }

    // Inserts a table at the cursor in three steps: the format from the first and the widest row,
    // then the merges, then the cells' content. Leaves the cursor in the paragraph after the
    // table.
    void emitTable(RTable& table)
    {
        QTextFrame* frame = m_cursor.currentFrame();
        int columns = 0;
        for (const RRow& row : table.rows) columns = qMax(columns, int(row.cells.size()));
        columns = qMin(columns, MaxTableColumns);
        const int rows = int(table.rows.size());
        if (columns == 0 || rows == 0) return;
        // The limit is for one whole Build: m_cells adds up over its tables, nested ones included,
        // and so does not pass MaxTableCells.
        if (qsizetype(rows) * columns > MaxTableCells - m_cells) {
            emitFlattened(table, frame);
            return;
        }
        m_cells += qsizetype(rows) * columns;

        // Qt puts the table after the cursor's paragraph (an empty one at
        // the start of a document or cell) and an empty paragraph after it.
        const RRowDef& first = table.rows.front().def;
        QTextTableFormat tf;
        tf.setCellPadding(first.gap * PixelsPerTwip);
        // spacing is half the distance, so 30 twips make 30 * 2 / 15 = 4 pixels.
        tf.setCellSpacing(std::round(first.spacing * 2 * PixelsPerTwip));
        int borderWidth = 0;
        QColor borderColor;
        // The format set here has one border for the whole table: the widest in the first row
        // gives its width, and the last colour index in range its colour.
        for (const RCellDef& def : first.cells) {
            if (def.borderWidth > borderWidth) borderWidth = def.borderWidth;
            if (def.borderColor > 0 && size_t(def.borderColor) < colors().size()) borderColor = colors()[size_t(def.borderColor)];
        }
        tf.setBorder(borderWidth > 0 ? qMax(1.0, std::round(borderWidth * PixelsPerTwip)) : 0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        if (borderColor.isValid()) tf.setBorderBrush(borderColor);
        tf.setBorderCollapse(true);
        if (first.align == 1) tf.setAlignment(Qt::AlignHCenter);
        else if (first.align == 2) tf.setAlignment(Qt::AlignRight);
        int headers = 0;
        while (headers < rows && table.rows[size_t(headers)].def.header) ++headers;
        // Header rows are counted from the top until the first row without \trhdr; a table made of
        // nothing else gets none.
        if (headers > 0 && headers < rows) tf.setHeaderRowCount(headers);
        // Column widths: percentages or fixed widths from the widest row's
        // definition; an automatic table keeps Qt's own layout.
        const RRow* widest = &table.rows.front();
        for (const RRow& row : table.rows)
            if (row.def.cells.size() > widest->def.cells.size()) widest = &row;
        const std::vector<RCellDef>& defs = widest->def.cells;
        if (int(defs.size()) == columns) {
            QList<QTextLength> widths;
            bool percent = true;
            for (const RCellDef& def : defs) percent = percent && def.widthType == 2 && def.width > 0;
            if (percent) {
                // \clftsWidth2 gives widths in fiftieths of a percent: 2500 / 50 is 50 percent.
                // One cell without such a width rules this branch out for the table.
                for (const RCellDef& def : defs) widths.append(QTextLength(QTextLength::PercentageLength, def.width / 50.0));
            } else if (!widest->def.autofit) {
                int edge = 0;
                for (const RCellDef& def : defs) {
                    // \cellx gives right edges, so a width is the distance to the edge before:
                    // 1500 and 4500 give 100 and 200 pixels. An edge that does not lie further
                    // right gives the least width, one twip.
                    widths.append(QTextLength(QTextLength::FixedLength, qBound(1, def.right - edge, 32767) * PixelsPerTwip));
                    edge = qMax(edge, def.right);
                }
            }
            tf.setColumnWidthConstraints(widths);
        }
        QTextTable* qtable = m_cursor.insertTable(rows, columns, tf);

        // Spans first, on the empty table.
        std::vector<std::vector<bool>> covered(size_t(rows), std::vector<bool>(size_t(columns), false));
        // Null where the row has no definition or no cell in this column; either one ends a span
        // in the loops below.
        auto defAt = [&](int r, int c) -> const RCellDef* {
            const RRow& row = table.rows[size_t(r)];
            return size_t(c) < row.def.cells.size() && size_t(c) < row.cells.size() ? &row.def.cells[size_t(c)] : nullptr;
        };
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (covered[size_t(r)][size_t(c)]) continue;
                const RCellDef* def = defAt(r, c);
                if (!def || def->hMerged || def->vMerged) continue;
                int colSpan = 1, rowSpan = 1;
                // \clmgf followed by two \clmrg counts colSpan up to 3; \clvmgf and \clvmrg do the
                // same down the column.
                if (def->hFirst)
                    while (c + colSpan < columns && defAt(r, c + colSpan) && defAt(r, c + colSpan)->hMerged &&
                           !covered[size_t(r)][size_t(c + colSpan)])
                        ++colSpan;
                if (def->vFirst)
                    while (r + rowSpan < rows && defAt(r + rowSpan, c) && defAt(r + rowSpan, c)->vMerged &&
                           !covered[size_t(r + rowSpan)][size_t(c)])
                        ++rowSpan;
                if (colSpan == 1 && rowSpan == 1) continue;
                for (int rr = r; rr < r + rowSpan; ++rr)
                    for (int cc = c; cc < c + colSpan; ++cc) covered[size_t(rr)][size_t(cc)] = true;
                // Done before the content is written, because mergeCells moves the text of the
                // cells it joins into the first one.
                qtable->mergeCells(r, c, rowSpan, colSpan);
            }
        }

        for (int r = 0; r < rows; ++r) {
            RRow& row = table.rows[size_t(r)];
            for (int c = 0; c < int(row.cells.size()); ++c) {
                const int column = qMin(c, columns - 1);
                QTextTableCell cell = qtable->cellAt(r, column);
                // For a covered cell cellAt returns the one that spans it, with another row or
                // column, so what the file holds for the covered cell is dropped.
                if (!cell.isValid() || cell.row() != r || cell.column() != column) continue;
                if (const RCellDef* def = defAt(r, c); def && c < columns) {
                    // Starts from the cell's own format, which holds its spans; a new one would
                    // lose them.
                    QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    if (def->background > 0 && size_t(def->background) < colors().size() &&
                        colors()[size_t(def->background)].isValid())
                        cf.setBackground(colors()[size_t(def->background)]);
                    if (def->vAlign == 1) cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                    else if (def->vAlign == 2) cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
                    cell.setFormat(cf);
                }
                // Cells beyond the last column join the last one.
                if (c >= columns) {
                    m_cursor = cell.lastCursorPosition();
                    m_mode = Mode::Next;
                } else {
                    m_cursor = cell.firstCursorPosition();
                    m_mode = Mode::Fresh;
                }
                emitItems(row.cells[size_t(c)].items, qtable);
            }
        }
        m_cursor = qtable->lastCursorPosition();
        // Out of the last cell into the paragraph behind the table. For a nested table that
        // paragraph is still in the outer cell.
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_mode = Mode::Fresh; // the empty paragraph Qt keeps after a table
    }

    const std::vector<QColor>& colors() const { return m_parser.colors(); }

    QTextCursor& m_cursor;
    QTextDocument& m_doc;
    Parser& m_parser;
    Mode m_mode = Mode::Fresh;
    qsizetype m_cells = 0;
    std::map<std::pair<QTextFrame*, int>, QTextList*> m_listsByKey;
};

} // namespace

bool LooksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

namespace {

// Parses everything before Builder changes the document. Parsing has no failure of its own: past
// the two checks ok is true, and dropped groups and pictures show in the counts.
RtfReadResult Read(QTextCursor& cursor, QByteArrayView rtf, const RtfReadOptions& options, bool join)
{
    RtfReadResult result;
    if (!cursor.document()) {
        result.error = QStringLiteral("No document to read into.");
        return result;
    }
    if (!LooksLikeRtf(rtf)) {
        result.error = QStringLiteral("The data is not in RTF.");
        return result;
    }
    qsizetype start = 0;
    while (rtf[start] != '{') ++start;
    // LooksLikeRtf has made sure of the brace. It is cut off here, so the one that closes the
    // document meets an empty stack and ends Run; data after it is not read.
    Parser parser(rtf.sliced(start + 1), options);
    parser.Run();
    Builder builder(cursor, parser);
    builder.Build(join);
    result.ok = true;
    result.skippedPictures = parser.skippedPictures;
    result.droppedGroups = parser.droppedGroups;
    result.background = parser.background;
    return result;
}

} // namespace

RtfReadResult InsertRtf(QTextCursor& cursor, QByteArrayView rtf, const RtfReadOptions& options)
{
    if (cursor.hasSelection()) cursor.removeSelectedText();
    // An empty block has length 1, its separator alone. There the first paragraph brings its own
    // format; in a block with text it joins, and the block's format stays.
    const bool join = !(cursor.atBlockStart() && cursor.block().length() <= 1);
    // The file's background colour comes back in the result; it is not applied to the document
    // here.
    return Read(cursor, rtf, options, join);
}

RtfReadResult ReadRtf(QTextDocument& doc, QByteArrayView rtf, const RtfReadOptions& options)
{
    // Checked before clear(), so data that is not RTF leaves the document as it was.
    if (!LooksLikeRtf(rtf)) {
        RtfReadResult result;
        result.error = QStringLiteral("The data is not in RTF.");
        return result;
    }
    doc.clear();
    // A document read from a file starts without undo steps; none are kept
    // while it is built.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    RtfReadResult result = Read(cursor, rtf, options, false);
    doc.setUndoRedoEnabled(undo);
    if (result.ok) SetNoteBackgroundColor(doc, result.background);
    return result;
}
