// RTF written by other programs (hand-written fixtures in tests/data/rtf in
// their style) is read with the right text, code pages and structure; input
// that is not RTF, or is broken, is refused or read as far as it goes.
#include "NoteTestSupport.h"

#include "platform/notes/NoteFormats.h"
#include "platform/notes/RtfReader.h"

#include <QFile>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using namespace notetest;

// Each test turns RTF, from a fixture file or a literal, into a QTextDocument and then looks at
// the text, formats, lists and tables that came out. Fixture gives an empty array for a file it
// cannot open, and since the reader is expected to refuse empty input, a missing fixture stops a
// test at its ASSERT on ok. Later lines depend on such ASSERTs, as they follow table and list
// pointers. Paragraphs and CellText reduce a document or one cell to plain strings, so that a
// single comparison shows both wrong text and wrong breaks.
QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(MORVANTA_RTF_DATA_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Walks the blocks in document order, those inside table cells included. An empty block adds an
// empty string, so a stray paragraph changes the list and fails the comparison.
QStringList Paragraphs(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) out << b.text();
    return out;
}

// Selects from the first to the last position in the cell. Qt marks block ends in selected text
// with U+2029, which becomes a newline here so that expected strings stay readable. For a position
// covered by a merge, cellAt gives the merged cell, so its text is returned.
QString CellText(QTextTable* t, int r, int c)
{
    const QTextTableCell cell = t->cellAt(r, c);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, '\n');
}

TEST(RtfReader, Cp1251RussianWithFontCharsets)
{
    const QByteArray rtf = Fixture("cp1251-russian.rtf");
    // Checked apart from ReadRtf so that a missing file is told from a failed parse.
    ASSERT_FALSE(rtf.isEmpty());
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(doc, rtf).ok);
    // Code page 1251 has neither é nor Greek letters, so decoding all bytes with that one page
    // could not give this list.
    EXPECT_EQ(Paragraphs(doc), (QStringList{U("Привет, мир!"), U("café Ёлка"), U("Привет"), U("Αα")}));
    EXPECT_EQ(FormatOfText(doc, U("Привет, мир!")).fontFamilies().toStringList().value(0), "Arial CYR");
    // The first paragraph begins with the same word but is in Arial CYR, so this passes only if
    // the lookup lands on the run in the other font.
    const QTextCharFormat named = FormatOfText(doc, U("Привет"));
    EXPECT_EQ(named.fontFamilies().toStringList().value(0), U("Мой шрифт"));
    EXPECT_EQ(named.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(FormatOfText(doc, U("Привет, мир!")).fontPointSize(), 10);
}

TEST(RtfReader, UnicodeWithFallbacksSkippedAsUcSays)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(doc, Fixture("unicode-fallbacks.rtf")).ok);
    // The emoji lies beyond 16 bits and is two code units in a QString, so both halves must arrive
    // in order. In the last two paragraphs an x and a question mark belong to the text: skipping
    // one fallback too many would swallow them, one too few would leave extra characters.
    EXPECT_EQ(Paragraphs(doc), (QStringList{U("One При end"), U("Two 日本 end"), U("Three €end"), U("Four 😀 end"),
                                            U("Five —end"), U("Six Яx end"), U("Seven Я? end")}));
}

TEST(RtfReader, NestedTablesAndMergedCells)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(doc, Fixture("nested-tables.rtf")).ok);
    EXPECT_EQ(doc.begin().text(), "Before");
    EXPECT_EQ(doc.lastBlock().text(), "After");
    QTextTable* outer = FirstTable(doc.rootFrame());
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->rows(), 4);
    EXPECT_EQ(outer->columns(), 2);
    EXPECT_EQ(CellText(outer, 0, 0), "Outer A");
    EXPECT_GE(outer->format().border(), 1);
    // A QTextTable is itself a frame, so the same search started from the outer table finds the
    // nested one.
    QTextTable* inner = FirstTable(outer);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->rows(), 2);
    EXPECT_EQ(inner->columns(), 2);
    EXPECT_EQ(CellText(inner, 0, 0), "Inner 1");
    EXPECT_EQ(CellText(inner, 1, 1), "Inner 4");
    // This cell has text on both sides of the nested table. Its first and last blocks are read
    // separately because CellText would select across the inner table too.
    EXPECT_EQ(outer->cellAt(0, 1).firstCursorPosition().block().text(), "Outer B above");
    EXPECT_EQ(outer->cellAt(0, 1).lastCursorPosition().block().text(), "Outer B below");
    // Merged across the third row, down the first column of the last two.
    EXPECT_EQ(outer->cellAt(1, 0).columnSpan(), 2);
    EXPECT_EQ(CellText(outer, 1, 0), "Merged across");
    EXPECT_EQ(outer->cellAt(2, 0).rowSpan(), 2);
    // Row 3 is covered by the cell that starts in row 2, and Qt answers with that cell, hence 2
    // and not 3.
    EXPECT_EQ(outer->cellAt(3, 0).row(), 2);
    EXPECT_EQ(CellText(outer, 2, 0), "Down 1");
    EXPECT_EQ(CellText(outer, 3, 1), "Side 2");
    const QList<QTextLength> widths = outer->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_EQ(widths[0], QTextLength(QTextLength::FixedLength, 200));
}

TEST(RtfReader, MetafilesAndBinaryDataAreSkippedCleanly)
{
    QTextDocument doc;
    const RtfReadResult result = ReadRtf(doc, Fixture("wmf-picture.rtf"));
    ASSERT_TRUE(result.ok);
    // The WMF, the EMF in \bin (braces in its data) and the broken PNG.
    EXPECT_EQ(result.skippedPictures, 3);
    // The double spaces remain where nothing stands between two spaces any more. Picture bytes
    // read as text, or a brace in the binary data taken for the end of a group, would change this
    // list.
    EXPECT_EQ(Paragraphs(doc), (QStringList{"Text before  between  after", "Last"}));
}

TEST(RtfReader, LinksListsFormCheckBoxesAndSkippedDestinations)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(doc, Fixture("word-features.rtf")).ok);
    const QTextCharFormat link = FormatOfText(doc, "Example");
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "http://example.com/x");
    EXPECT_EQ(NoteItemTag(link), "http://example.com/x");
    EXPECT_EQ(link.foreground().color(), QColor(Qt::blue));
    EXPECT_TRUE(link.fontUnderline());
    // The space before the word is part of the unlinked run, so the link must end exactly with its
    // own text.
    EXPECT_FALSE(FormatOfText(doc, " today.").isAnchor());
    EXPECT_EQ(FormatOfText(doc, "here").anchorHref(), "#anchor");

    const QTextBlock one = BlockOfText(doc, "Bullet one");
    const QTextBlock two = BlockOfText(doc, "Bullet two");
    ASSERT_TRUE(one.textList());
    // Compares the list objects, not their formats: both items must belong to one list, or
    // numbering and later edits would treat them as two.
    EXPECT_EQ(one.textList(), two.textList());
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);

    const QTextBlock box = BlockOfText(doc, QChar(QChar::ObjectReplacementCharacter) + QString(" ticked"));
    ASSERT_TRUE(box.isValid());
    // The box has a format of its own, so it forms the first fragment of the block, apart from the
    // text after it.
    const QTextCharFormat boxFormat = box.begin().fragment().charFormat();
    EXPECT_TRUE(IsNoteCheckBox(boxFormat));
    EXPECT_TRUE(NoteCheckBoxChecked(boxFormat));

    EXPECT_TRUE(BlockOfText(doc, "Shown text end").isValid());
    const QString all = doc.toPlainText();
    // A plain, case-sensitive substring search over the whole text. Visible text added to the
    // fixture must not contain these even inside a longer word, as "tip" would be in "multiple".
    for (const char* absent : {"Not text", "Nobody", "Header text", "Normal", "skipped", "not here", "hidden", "tip"})
        EXPECT_FALSE(all.contains(absent)) << absent;
}

// Office suites define their sizes in the stylesheet and name the style in
// the text; text after \plain with no size of its own is RTF's 12 pt.
TEST(RtfReader, StylesheetSizesAndThePlainDefault)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(doc, Fixture("office-stylesheet.rtf")).ok);
    EXPECT_EQ(Paragraphs(doc), (QStringList{"Heading text", "Body text", "Plain text", "Quoted text", "Small text"}));
    struct Expected { const char* text; double points; bool bold; bool italic; const char* family; };
    // One row for each paragraph of the fixture, with the size, weight, slant and family that
    // remain once style and direct formatting are combined.
    const Expected cases[] = {
        {"Heading text", 16, true, false, "Liberation Sans"},
        {"Body text", 12, false, false, "Liberation Serif"},
        {"Plain text", 12, false, false, "Liberation Serif"},
        {"Quoted text", 11, false, true, "Liberation Sans"},
        {"Small text", 10, false, false, "Liberation Serif"},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.text);
        const QTextCharFormat f = FormatOfText(doc, QString::fromLatin1(e.text));
        EXPECT_EQ(f.fontPointSize(), e.points);
        // Reduced to a yes or no, so weights above Bold count as bold too.
        EXPECT_EQ(f.fontWeight() >= QFont::Bold, e.bold);
        EXPECT_EQ(f.fontItalic(), e.italic);
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QString::fromLatin1(e.family));
    }
    // The style names and the table style's size are no text and no format.
    for (const char* absent : {"Normal", "Heading 1", "Quotations", "Internet Link", "Strong", "Table Grid"})
        EXPECT_FALSE(doc.toPlainText().contains(QString::fromLatin1(absent))) << absent;

    // Without any \fs or \plain the text is 12 pt as well.
    QTextDocument bare;
    ASSERT_TRUE(ReadRtf(bare, "{\\rtf1 bare}").ok);
    // RTF counts font sizes in half points and starts at 24, which makes 12 pt.
    EXPECT_EQ(FormatOfText(bare, "bare").fontPointSize(), 12);
}

// What the reader leaves out is counted, so the user can be told.
TEST(RtfReader, CountsWhatItLeavesOut)
{
    QTextDocument doc;
    // The nested braces count as one dropped group, not 100000. The reader still has to match the
    // closing braces inside it, or the "b" after them would be lost with "hidden".
    const QByteArray deep = "{\\rtf1 a" + QByteArray(100000, '{') + "hidden" + QByteArray(100000, '}') + "b}";
    RtfReadResult result = ReadRtf(doc, deep);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.droppedGroups, 1);
    EXPECT_EQ(doc.toPlainText(), "ab");

    // Ordinary groups must leave both counters at zero, or users would be told of losses that did
    // not happen.
    result = ReadRtf(doc, "{\\rtf1 {\\b fine} text}");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.droppedGroups, 0);
    EXPECT_EQ(result.skippedPictures, 0);
}

TEST(RtfReader, PasteJoinsTheCursorsParagraph)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("[]");
    // Between the brackets, so the first pasted paragraph has to join "[" and the last one "]".
    // Two \par make two breaks and thus three paragraphs, with no empty one at either end.
    c.setPosition(1);
    ASSERT_TRUE(InsertRtf(c, "{\\rtf1 one\\par two\\par three}").ok);
    EXPECT_EQ(Paragraphs(doc), (QStringList{"[one", "two", "three]"}));
}

TEST(RtfReader, RefusesWhatIsNotRtfAndSurvivesBrokenInput)
{
    QTextDocument doc;
    // Text already in the document shows that a refused read leaves it alone; it is checked after
    // each of the inputs.
    QTextCursor(&doc).insertText("kept");
    for (const QByteArray& notRtf : {QByteArray(), QByteArray("plain text"), QByteArray("{\\rtx1 x}"), QByteArray("{\\rt")}) {
        const RtfReadResult result = ReadRtf(doc, notRtf);
        EXPECT_FALSE(result.ok) << notRtf.constData();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(doc.toPlainText(), "kept");
    }

    // A null text means that the case only has to be read without an error, because its exact
    // result is not laid down.
    struct BrokenRtf { const char* name; QByteArray rtf; QString text; };
    const QByteArray deep = "{\\rtf1 a" + QByteArray(100000, '{') + "hidden" + QByteArray(100000, '}') + "b}";
    // What stands before the damage is kept: "bold more" comes out although three groups are never
    // closed, and the "y" after the outermost closing brace is dropped.
    const BrokenRtf cases[] = {
        {"unclosed groups", "{\\rtf1 {\\b bold {\\i more", "bold more"},
        {"extra closing braces", "{\\rtf1 x}}}} y", "x"},
        {"escape at the end", "{\\rtf1 x\\", "x"},
        {"hex escape cut off", "{\\rtf1 x\\'4", "x"},
        {"\\bin longer than the data", "{\\rtf1 x{\\pict\\bin999999 ab}", "x"},
        {"huge parameters", "{\\rtf1\\fs99999999999999\\li-99999999999 y\\uc999999999\\u99999999999 z}", QString()},
        {"nesting far deeper than documents go", deep, "ab"},
        {"cells without rows and rows without cells", "{\\rtf1 a\\cell b\\nestcell\\row\\nestrow\\itap99999 c\\par}",
         QString()},
        {"\\u at the very end", "{\\rtf1 x\\u1071", U("xЯ")},
    };
    for (const BrokenRtf& b : cases) {
        SCOPED_TRACE(b.name);
        QTextDocument read;
        ASSERT_TRUE(ReadRtf(read, b.rtf).ok);
        // Tests for null and not for empty, so a case may still expect an empty document by giving
        // an empty, non-null string.
        if (!b.text.isNull()) {
            // Trimmed, so blank paragraphs or spaces at the ends do not count as a difference.
            EXPECT_EQ(read.toPlainText().trimmed(), b.text);
        }
    }
}

} // namespace
