// A note written as RTF and read back keeps what it holds: one table of
// features, each built into a document, written, read and checked.
#include "NoteTestSupport.h"

#include "platform/notes/NoteFormats.h"
#include "platform/notes/RtfReader.h"
#include "platform/notes/RtfWriter.h"

#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace notetest;

// Builds a document for each feature, writes it as RTF, reads that into a second document and
// checks the feature there. A case pairs the function that builds through the cursor with the one
// that inspects the result, while the loop in the first test does all writing and reading, so a
// new feature needs only a new row in the table. The loop also compares the plain text and expects
// a second write to give the same bytes. Two further tests cover what the table does not: fallback
// bytes in a chosen code page, and a selection pasted into another document.
struct RoundTripCase
{
    const char* name;
    std::function<void(QTextDocument&, QTextCursor&)> build;
    std::function<void(const QTextDocument&)> check;
};

QTextCharFormat Bold()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}

// Finds an embedded object by its place in document order, counting from 0. The counter moves only
// when a fragment holds an object character, because && skips the second test otherwise: for index
// 1 the first object compares 0 and raises the counter, the second compares 1 and is returned.
// Neighbouring objects with one and the same format can share a fragment and then count once, so
// cases put text or different formats between them. An index past the last object gives an invalid
// format.
QTextCharFormat ObjectAt(const QTextDocument& doc, int objectIndex)
{
    int seen = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(QChar::ObjectReplacementCharacter) && seen++ == objectIndex)
                return it.fragment().charFormat();
    return {};
}

// The rows do not depend on one another, as each gets new documents. Values within a row are
// chosen to differ from their neighbours, so that two swapped settings show up.
const RoundTripCase kCases[] = {
    {"character formats",
     [](QTextDocument&, QTextCursor& c) {
         QTextCharFormat f;
         f.setFontFamilies({"DejaVu Serif"});
         f.setFontPointSize(15);
         f.setFontWeight(QFont::Bold);
         f.setFontItalic(true);
         f.setFontUnderline(true);
         f.setFontStrikeOut(true);
         // Three different components, so exchanged colour channels would be noticed.
         f.setForeground(QColor(0x12, 0x34, 0x56));
         f.setBackground(QColor(0xFF, 0xEE, 0x00));
         c.insertText("styled", f);
         QTextCharFormat sup;
         sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
         // The runs follow each other without a space, so only their formats keep them apart, and
         // each starts from an empty format. Anything that leaks from one run into the next comes
         // from writing or reading.
         c.insertText("sup", sup);
         QTextCharFormat sub;
         sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
         sub.setFontUnderline(true);
         // Set after setFontUnderline, which chooses a single underline; in the other order the
         // dotted style would be lost.
         sub.setUnderlineStyle(QTextCharFormat::DotLine);
         c.insertText("sub", sub);
         QTextCharFormat caps;
         caps.setFontCapitalization(QFont::SmallCaps);
         c.insertText("caps", caps);
     },
     [](const QTextDocument& doc) {
         const QTextCharFormat f = FormatOfText(doc, "styled");
         EXPECT_EQ(f.fontFamilies().toStringList().value(0), "DejaVu Serif");
         EXPECT_EQ(f.fontPointSize(), 15);
         EXPECT_EQ(f.fontWeight(), QFont::Bold);
         EXPECT_TRUE(f.fontItalic());
         EXPECT_TRUE(f.fontUnderline());
         EXPECT_TRUE(f.fontStrikeOut());
         EXPECT_EQ(f.foreground().color(), QColor(0x12, 0x34, 0x56));
         EXPECT_EQ(f.background().color(), QColor(0xFF, 0xEE, 0x00));
         EXPECT_EQ(FormatOfText(doc, "sup").verticalAlignment(), QTextCharFormat::AlignSuperScript);
         const QTextCharFormat sub = FormatOfText(doc, "sub");
         EXPECT_EQ(sub.verticalAlignment(), QTextCharFormat::AlignSubScript);
         EXPECT_EQ(sub.underlineStyle(), QTextCharFormat::DotLine);
         // The bold of the first run must have ended before this one.
         EXPECT_NE(sub.fontWeight(), QFont::Bold);
         EXPECT_EQ(FormatOfText(doc, "caps").fontCapitalization(), QFont::SmallCaps);
     }},
    {"text in every script and the characters RTF escapes",
     [](QTextDocument&, QTextCursor& c) {
         // Semicolons end entries in RTF's font and colour tables but are ordinary characters
         // here. The backslash and braces are RTF syntax and must be escaped, and the tab,
         // no-break space, soft hyphen and no-break hyphen have control words or symbols of their
         // own.
         c.insertText(U("Привет, мир; Ελληνικά; 日本語; 😀; a\\b{c}d\te\u00A0f\u00ADg\u2011h"));
         c.insertText(QString(QChar::LineSeparator) + "next line");
     },
     [](const QTextDocument& doc) {
         // Compared on the block's text because toPlainText, used by the loop, turns no-break
         // spaces into plain ones and would hide their loss.
         EXPECT_EQ(doc.begin().text(), U("Привет, мир; Ελληνικά; 日本語; 😀; a\\b{c}d\te\u00A0f\u00ADg\u2011h") +
                                           QChar::LineSeparator + "next line");
         // The line separator has to come back as a break within the paragraph; read as a
         // paragraph end it would give two blocks.
         EXPECT_EQ(doc.blockCount(), 1);
     }},
    {"paragraph formats",
     [](QTextDocument&, QTextCursor& c) {
         QTextBlockFormat b;
         b.setAlignment(Qt::AlignHCenter);
         b.setLeftMargin(30);
         b.setRightMargin(20);
         b.setTextIndent(10);
         b.setTopMargin(6);
         b.setBottomMargin(12);
         b.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
         // Formats the block that an empty document already has. Inserting a block here would
         // leave an empty paragraph in front.
         c.setBlockFormat(b);
         c.insertText("centred");
         QTextBlockFormat r;
         r.setAlignment(Qt::AlignRight);
         r.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
         r.setLineHeight(20, QTextBlockFormat::FixedHeight);
         // The format is passed in full, so the centred paragraph's margins do not carry over to
         // this one.
         c.insertBlock(r);
         c.insertText("right");
         QTextBlockFormat j;
         j.setAlignment(Qt::AlignJustify);
         j.setLineHeight(18, QTextBlockFormat::MinimumHeight);
         c.insertBlock(j);
         c.insertText("justified");
     },
     [](const QTextDocument& doc) {
         const QTextBlockFormat b = BlockOfText(doc, "centred").blockFormat();
         // The mask leaves only the horizontal part, as the alignment value can hold vertical
         // flags as well.
         EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
         // Lengths are compared exactly: whatever units they pass through in the file, they must
         // return as the same number, not just a close one.
         EXPECT_EQ(b.leftMargin(), 30);
         EXPECT_EQ(b.rightMargin(), 20);
         EXPECT_EQ(b.textIndent(), 10);
         EXPECT_EQ(b.topMargin(), 6);
         EXPECT_EQ(b.bottomMargin(), 12);
         EXPECT_EQ(b.lineHeightType(), QTextBlockFormat::ProportionalHeight);
         EXPECT_EQ(b.lineHeight(), 150);
         const QTextBlockFormat r = BlockOfText(doc, "right").blockFormat();
         EXPECT_EQ(r.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
         // The policy is a set of flags, so only the one of interest is tested.
         EXPECT_TRUE(r.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
         EXPECT_EQ(r.lineHeightType(), QTextBlockFormat::FixedHeight);
         EXPECT_EQ(r.lineHeight(), 20);
         const QTextBlockFormat j = BlockOfText(doc, "justified").blockFormat();
         EXPECT_EQ(j.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
         EXPECT_EQ(j.lineHeightType(), QTextBlockFormat::MinimumHeight);
         EXPECT_EQ(j.lineHeight(), 18);
     }},
    {"paragraph borders and shading",
     [](QTextDocument&, QTextCursor& c) {
         QTextBlockFormat b;
         b.setProperty(NoteProp::BorderStyle, int(NoteBorderStyle::Double));
         b.setProperty(NoteProp::BorderWidth, 2.0);
         b.setProperty(NoteProp::BorderColor, QColor(Qt::blue));
         // Only two of the four sides, with a different spacing for each, so a border drawn all
         // round or a mixed-up side is caught.
         b.setProperty(NoteProp::BorderSides, int(BorderTop | BorderLeft));
         b.setProperty(NoteProp::BorderSpacingTop, 4.0);
         b.setProperty(NoteProp::BorderSpacingLeft, 6.0);
         b.setProperty(NoteProp::Shading, QColor(0xEE, 0xFF, 0xEE));
         c.setBlockFormat(b);
         c.insertText("boxed");
         QTextBlockFormat all;
         // Sets no sides at all. The check expects this to mean all four, so the missing property
         // and the full set must count as the same.
         all.setProperty(NoteProp::BorderStyle, int(NoteBorderStyle::ThickOutside));
         all.setProperty(NoteProp::BorderWidth, 1.0);
         c.insertBlock(all);
         c.insertText("all sides");
     },
     [](const QTextDocument& doc) {
         const QTextBlockFormat b = BlockOfText(doc, "boxed").blockFormat();
         EXPECT_EQ(NoteBorderStyleOf(b), NoteBorderStyle::Double);
         EXPECT_EQ(b.doubleProperty(NoteProp::BorderWidth), 2.0);
         EXPECT_EQ(b.colorProperty(NoteProp::BorderColor), QColor(Qt::blue));
         EXPECT_EQ(NoteBorderSides(b), BorderTop | BorderLeft);
         EXPECT_EQ(b.doubleProperty(NoteProp::BorderSpacingTop), 4.0);
         EXPECT_EQ(b.doubleProperty(NoteProp::BorderSpacingLeft), 6.0);
         EXPECT_EQ(b.colorProperty(NoteProp::Shading), QColor(0xEE, 0xFF, 0xEE));
         const QTextBlockFormat all = BlockOfText(doc, "all sides").blockFormat();
         EXPECT_EQ(NoteBorderStyleOf(all), NoteBorderStyle::ThickOutside);
         EXPECT_EQ(NoteBorderSides(all), int(BorderAllSides));
     }},
    {"lists of every style and a nested level",
     [](QTextDocument&, QTextCursor& c) {
         // The style's number goes into the item text, and the check finds the items by it. Qt
         // numbers these styles from -1 for the disc down to -8 for upper-case Roman, so the first
         // items are "item -1 a" and "item -1 b".
         const QTextListFormat::Style styles[] = {QTextListFormat::ListDisc,       QTextListFormat::ListCircle,
                                                  QTextListFormat::ListSquare,     QTextListFormat::ListDecimal,
                                                  QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha,
                                                  QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman};
         bool first = true;
         for (auto style : styles) {
             // Qt keeps list membership in the block format, so a new block with an empty format
             // stands outside the list before it. The first style needs none, as it uses the
             // document's own first block.
             if (!first) c.insertBlock(QTextBlockFormat());
             first = false;
             QTextListFormat lf;
             lf.setStyle(style);
             c.createList(lf);
             c.insertText(QString("item %1 a").arg(int(style)));
             // Without a format the new block copies the current one and so stays in the same
             // list; this makes the second item.
             c.insertBlock();
             c.insertText(QString("item %1 b").arg(int(style)));
             c.insertBlock(QTextBlockFormat());
             c.insertText("between");
         }
         c.insertBlock(QTextBlockFormat());
         QTextListFormat outer;
         outer.setStyle(QTextListFormat::ListDecimal);
         c.createList(outer);
         c.insertText("outer");
         c.insertBlock(QTextBlockFormat());
         QTextListFormat inner;
         inner.setStyle(QTextListFormat::ListDisc);
         // Qt has no parent link between lists. The nested level is a second list whose indent is
         // 2, where the outer one keeps the default of 1.
         inner.setIndent(2);
         c.createList(inner);
         c.insertText("inner");
     },
     [](const QTextDocument& doc) {
         // Runs from -8 up to -1 and so meets each of the eight styles once.
         for (int style = QTextListFormat::ListUpperRoman; style <= QTextListFormat::ListDisc; ++style) {
             const QTextBlock a = BlockOfText(doc, QString("item %1 a").arg(style));
             const QTextBlock b = BlockOfText(doc, QString("item %1 b").arg(style));
             ASSERT_TRUE(a.textList()) << style;
             EXPECT_EQ(a.textList()->format().style(), style);
             // Both items must share one list object; two lists of the same style would restart
             // the numbering.
             EXPECT_EQ(a.textList(), b.textList()) << style;
         }
         EXPECT_FALSE(BlockOfText(doc, "between").textList());
         const QTextBlock inner = BlockOfText(doc, "inner");
         ASSERT_TRUE(inner.textList());
         EXPECT_EQ(inner.textList()->format().indent(), 2);
         EXPECT_EQ(inner.textList()->format().style(), QTextListFormat::ListDisc);
         EXPECT_EQ(BlockOfText(doc, "outer").textList()->format().indent(), 1);
         // The depth is held by the list's indent alone. A left margin added on top would push the
         // item in twice.
         EXPECT_EQ(BlockOfText(doc, "inner").blockFormat().leftMargin(), 0);
     }},
    {"table with merged cells, colours, borders and widths",
     [](QTextDocument&, QTextCursor& c) {
         c.insertText("before");
         QTextTableFormat tf;
         tf.setBorder(1);
         tf.setCellPadding(3);
         tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 60),
                                       QTextLength(QTextLength::FixedLength, 80)});
         QTextTable* t = c.insertTable(3, 3, tf);
         // The first merge covers rows 0 and 1 of columns 0 and 1, the second covers columns 1 and
         // 2 of row 2. That leaves five cells.
         t->mergeCells(0, 0, 2, 2);
         t->mergeCells(2, 1, 1, 2);
         for (int r = 0; r < 3; ++r)
             for (int col = 0; col < 3; ++col) {
                 QTextTableCell cell = t->cellAt(r, col);
                 // cellAt gives the merged cell for each position it covers, so without this test
                 // its text would be inserted several times. Position (1,1), for example, answers
                 // with row 0 and is passed over; text goes to r0c0, r0c2, r1c2, r2c0 and r2c1.
                 if (cell.row() == r && cell.column() == col)
                     cell.firstCursorPosition().insertText(QString("r%1c%2").arg(r).arg(col));
             }
         QTextTableCell corner = t->cellAt(0, 2);
         // Starts from the cell's present format, so that setting it back changes nothing but the
         // background.
         QTextTableCellFormat cf = corner.format().toTableCellFormat();
         cf.setBackground(QColor(Qt::yellow));
         corner.setFormat(cf);
         // The end of the merged cell, so the new block becomes a second paragraph inside it and
         // not a row or a block after the table.
         QTextCursor inCell = t->cellAt(0, 0).lastCursorPosition();
         inCell.insertBlock();
         inCell.insertText("second paragraph", Bold());
         // insertTable leaves the cursor in the first cell, so it has to move to the block behind
         // the table before "after" is inserted.
         c.movePosition(QTextCursor::End);
         c.insertText("after");
     },
     [](const QTextDocument& doc) {
         QTextTable* t = FirstTable(doc.rootFrame());
         ASSERT_TRUE(t);
         EXPECT_EQ(t->rows(), 3);
         EXPECT_EQ(t->columns(), 3);
         // Positions covered by a merge report where their cell starts: (1,1) belongs to row 0
         // here, and (2,2) below to column 1.
         EXPECT_EQ(t->cellAt(1, 1).row(), 0);
         EXPECT_EQ(t->cellAt(0, 0).rowSpan(), 2);
         EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
         EXPECT_EQ(t->cellAt(2, 2).column(), 1);
         EXPECT_EQ(t->cellAt(2, 1).columnSpan(), 2);
         EXPECT_EQ(t->cellAt(2, 0).columnSpan(), 1);
         QTextCursor c0 = t->cellAt(0, 0).firstCursorPosition();
         // Selects the whole cell, so the paragraph break between its two blocks is compared along
         // with their text.
         c0.setPosition(t->cellAt(0, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
         EXPECT_EQ(c0.selectedText(), QString("r0c0") + QChar::ParagraphSeparator + "second paragraph");
         EXPECT_EQ(t->cellAt(0, 2).format().background().color(), QColor(Qt::yellow));
         EXPECT_EQ(t->format().border(), 1);
         EXPECT_EQ(t->format().cellPadding(), 3);
         const QList<QTextLength> widths = t->format().columnWidthConstraints();
         ASSERT_EQ(widths.size(), 3);
         EXPECT_EQ(widths[0], QTextLength(QTextLength::FixedLength, 100));
         EXPECT_EQ(widths[2], QTextLength(QTextLength::FixedLength, 80));
         EXPECT_EQ(doc.begin().text(), "before");
         EXPECT_EQ(doc.lastBlock().text(), "after");
         EXPECT_EQ(t->cellAt(2, 1).firstCursorPosition().block().text(), "r2c1");
     }},
    {"nested table and a table of automatic widths",
     [](QTextDocument&, QTextCursor& c) {
         // No format and so no column widths. The fourth cell of this table stays empty and must
         // still count, or the last row would come back short.
         QTextTable* outer = c.insertTable(2, 2);
         outer->cellAt(0, 0).firstCursorPosition().insertText("outer a");
         QTextCursor in = outer->cellAt(0, 1).firstCursorPosition();
         in.insertText("above");
         // Puts the inner table after a paragraph of the same cell, so the reader has to go from
         // cell text into a nested table and back out again.
         in.insertBlock();
         QTextTable* inner = in.insertTable(2, 2);
         inner->cellAt(0, 0).firstCursorPosition().insertText("inner 1");
         inner->cellAt(1, 1).firstCursorPosition().insertText("inner 4");
         outer->cellAt(1, 0).firstCursorPosition().insertText("outer c");
     },
     [](const QTextDocument& doc) {
         QTextTable* outer = FirstTable(doc.rootFrame());
         ASSERT_TRUE(outer);
         EXPECT_EQ(outer->rows(), 2);
         EXPECT_EQ(outer->columns(), 2);
         // An RTF row states a right edge for its cells even when the widths are automatic, so the
         // reader has to tell these from fixed widths and report none.
         EXPECT_TRUE(outer->format().columnWidthConstraints().isEmpty());
         EXPECT_EQ(outer->cellAt(0, 0).firstCursorPosition().block().text(), "outer a");
         EXPECT_EQ(outer->cellAt(1, 0).firstCursorPosition().block().text(), "outer c");
         EXPECT_EQ(outer->cellAt(0, 1).firstCursorPosition().block().text(), "above");
         QTextTable* inner = FirstTable(outer);
         ASSERT_TRUE(inner);
         EXPECT_EQ(inner->rows(), 2);
         EXPECT_EQ(inner->columns(), 2);
         EXPECT_EQ(inner->cellAt(0, 0).firstCursorPosition().block().text(), "inner 1");
         EXPECT_EQ(inner->cellAt(1, 1).firstCursorPosition().block().text(), "inner 4");
         // currentTable gives the innermost table round a position, which proves that the cell
         // lies in the nested table and not beside it.
         QTextCursor at(inner->cellAt(0, 0).firstCursorPosition());
         EXPECT_EQ(at.currentTable(), inner);
     }},
    {"pictures keep their bytes; others become PNG",
     [](QTextDocument& doc, QTextCursor& c) {
         c.insertText("pictures: ");
         // The picture is added to the document first, because the name this returns is what the
         // inserted image refers to.
         InsertNotePicture(c, AddNotePicture(doc, PictureBytes("PNG", Qt::red)), NotePictureAlign::AbsMiddle);
         const QString jpeg = AddNotePicture(doc, PictureBytes("JPEG", Qt::green, {16, 8}));
         // Shown at twice its own 16 by 8, so the display size must be stored apart from the
         // bytes, which have to stay as they are.
         QTextImageFormat scaled;
         scaled.setName(jpeg);
         scaled.setWidth(32);
         scaled.setHeight(16);
         c.insertImage(scaled);
         InsertNotePicture(c, AddNotePicture(doc, GifBytes()));
     },
     [](const QTextDocument& doc) {
         const QTextImageFormat png = ObjectAt(doc, 0).toImageFormat();
         const QTextImageFormat jpeg = ObjectAt(doc, 1).toImageFormat();
         const QTextImageFormat gif = ObjectAt(doc, 2).toImageFormat();
         ASSERT_TRUE(png.isValid() && jpeg.isValid() && gif.isValid());
         // Compares the encoded bytes: a picture that was decoded and encoded again could look the
         // same and still fail here.
         EXPECT_EQ(NotePictureBytes(doc, png.name()), PictureBytes("PNG", Qt::red));
         EXPECT_EQ(NotePictureAlignOf(png), NotePictureAlign::AbsMiddle);
         EXPECT_EQ(NotePictureBytes(doc, jpeg.name()), PictureBytes("JPEG", Qt::green, {16, 8}));
         EXPECT_EQ(jpeg.width(), 32);
         EXPECT_EQ(jpeg.height(), 16);
         // RTF has no picture type for GIF, so the image is converted and its pixels are compared
         // below instead of its bytes. PNG loses nothing, which allows exact colours.
         EXPECT_EQ(NotePictureFormat(doc, gif.name()), "png");
         const QImage image = NotePictureImage(doc, gif.name());
         // Stops here on a wrong size, as the next lines read pixels that a smaller image would
         // not have.
         ASSERT_EQ(image.size(), QSize(2, 1));
         EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
         EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::blue));
     }},
    {"check boxes, a horizontal line and a link",
     [](QTextDocument&, QTextCursor& c) {
         InsertNoteCheckBox(c, true);
         c.insertText(" done ");
         InsertNoteCheckBox(c, false);
         c.insertText(" open");
         c.insertBlock();
         c.insertText("see ");
         QTextCharFormat link;
         link.setAnchor(true);
         // The quotes matter because an RTF link keeps its address between quotes inside a field.
         // The check expects them back as %22, with the ampersand unchanged.
         link.setAnchorHref("https://example.org/a?b=\"c\"&d");
         link.setForeground(QColor(Qt::blue));
         c.insertText("the site", link);
         // An explicit empty format, as insertText would otherwise go on with the link's format
         // and make this text part of it.
         c.insertText(" now", QTextCharFormat());
         c.insertBlock();
         InsertNoteHorizontalLine(c, QColor(0x80, 0, 0x80), 3);
         c.insertText("below the line");
     },
     [](const QTextDocument& doc) {
         const QTextCharFormat on = ObjectAt(doc, 0);
         const QTextCharFormat off = ObjectAt(doc, 1);
         EXPECT_TRUE(IsNoteCheckBox(on));
         EXPECT_TRUE(NoteCheckBoxChecked(on));
         EXPECT_TRUE(IsNoteCheckBox(off));
         EXPECT_FALSE(NoteCheckBoxChecked(off));
         EXPECT_EQ(doc.begin().text(), QChar(QChar::ObjectReplacementCharacter) + QString(" done ") +
                                           QChar(QChar::ObjectReplacementCharacter) + " open");
         const QTextCharFormat link = FormatOfText(doc, "the site");
         EXPECT_TRUE(link.isAnchor());
         EXPECT_EQ(link.anchorHref(), "https://example.org/a?b=%22c%22&d");
         EXPECT_EQ(link.foreground().color(), QColor(Qt::blue));
         EXPECT_FALSE(FormatOfText(doc, " now").isAnchor());
         // The two check boxes are objects 0 and 1, so the line is number 2.
         const QTextCharFormat line = ObjectAt(doc, 2);
         ASSERT_TRUE(IsNoteHorizontalLine(line));
         EXPECT_EQ(NoteLineColor(line), QColor(0x80, 0, 0x80));
         EXPECT_EQ(NoteLineWidth(line), 3);
         // Looks for a block with nothing but the object character in it, so the line must stand
         // in a paragraph of its own, with the text below in the next one.
         const QTextBlock lineBlock = BlockOfText(doc, QString(QChar::ObjectReplacementCharacter));
         ASSERT_TRUE(lineBlock.isValid());
         // The line must return as an object only; a border left on its paragraph would draw a
         // second line.
         EXPECT_EQ(NoteBorderStyleOf(lineBlock.blockFormat()), NoteBorderStyle::None);
         EXPECT_EQ(lineBlock.next().text(), "below the line");
     }},
    {"background colour",
     [](QTextDocument& doc, QTextCursor& c) {
         c.insertText("on colour");
         // Belongs to the document and not to any text, which is why the build functions receive
         // the document as well as the cursor.
         SetNoteBackgroundColor(doc, QColor(0x10, 0x80, 0xF0));
     },
     [](const QTextDocument& doc) { EXPECT_EQ(NoteBackgroundColor(doc), QColor(0x10, 0x80, 0xF0)); }},
};

TEST(RtfRoundTrip, EveryFeatureSurvivesAndASecondSaveIsTheSame)
{
    for (const RoundTripCase& tc : kCases) {
        SCOPED_TRACE(tc.name);
        QTextDocument original;
        QTextCursor cursor(&original);
        tc.build(original, cursor);
        const QByteArray rtf = WriteRtf(original);

        QTextDocument read;
        const RtfReadResult result = ReadRtf(read, rtf);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // Checked before the feature itself, so a dropped picture is reported as such and not only
        // as a missing object.
        EXPECT_EQ(result.skippedPictures, 0);
        // An ASSERT that fails in here leaves only this function, so the comparisons below still
        // run for the same case.
        tc.check(read);
        EXPECT_EQ(read.toPlainText(), original.toPlainText()) << rtf.toStdString();
        // The same bytes again mean that what the reader puts into the formats is written just as
        // it was found. Otherwise a note would change a little with each save, even without an
        // edit.
        EXPECT_EQ(WriteRtf(read), rtf);
    }
}

TEST(RtfRoundTrip, FallbacksAreInTheChosenCodePage)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(U("Ёж €"));
    RtfWriteOptions cyrillic;
    cyrillic.codePage = 1251;
    const QByteArray rtf = WriteRtf(doc, cyrillic);
    EXPECT_TRUE(rtf.contains("\\ansicpg1251")) << rtf.toStdString();
    // Each character is written as its decimal code followed by its byte in page 1251: Ё is
    // U+0401, or 1025, with byte A8; ж is 1078 with E6; € is 8364 with 88. The space between is
    // text, as \' takes exactly two hex digits and needs no delimiter.
    EXPECT_TRUE(rtf.contains("\\u1025\\'a8\\u1078\\'e6 \\u8364\\'88")) << rtf.toStdString();
    // A reader without \u support sees the fallbacks; ours the characters.
    QTextDocument read;
    ASSERT_TRUE(ReadRtf(read, rtf).ok);
    EXPECT_EQ(read.toPlainText(), U("Ёж €"));
    // Characters the page lacks fall back to "?".
    QTextDocument greek;
    QTextCursor(&greek).insertText(U("Ω"));
    // Ω is U+03A9, or 937, and 3f is the code of the question mark.
    EXPECT_TRUE(WriteRtf(greek, cyrillic).contains("\\u937\\'3f"));
}

TEST(RtfRoundTrip, SelectionCarriesItsPictures)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("left ");
    InsertNotePicture(c, AddNotePicture(doc, PictureBytes("PNG", Qt::blue)));
    c.insertText(" right");
    QTextCursor selection(&doc);
    // "left " fills positions 0 to 4, the picture is at 5 and " right" starts at 6. From 2 to 8
    // this takes "ft ", the picture and " r".
    selection.setPosition(2);
    selection.setPosition(8, QTextCursor::KeepAnchor);
    const QByteArray rtf = WriteRtfSelection(selection);

    // A different document, which does not hold the picture, so its bytes can only come from the
    // RTF itself.
    QTextDocument target;
    QTextCursor at(&target);
    at.insertText("[]");
    at.setPosition(1);
    ASSERT_TRUE(InsertRtf(at, rtf).ok);
    // The brackets show that the pasted text joined the paragraph on both sides, with no break
    // added.
    EXPECT_EQ(target.toPlainText(), QString("[ft ") + QChar(QChar::ObjectReplacementCharacter) + " r]");
    const QTextImageFormat image = ObjectAt(target, 0).toImageFormat();
    EXPECT_EQ(NotePictureBytes(target, image.name()), PictureBytes("PNG", Qt::blue));
}

} // namespace
