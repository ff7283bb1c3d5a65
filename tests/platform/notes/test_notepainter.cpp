// The shared note painter: the background picture in each of its positions,
// paragraph borders and shading, and the note's own objects.
#include "NoteTestSupport.h"
#include "platform/notes/NotePainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace notetest;

namespace {

// A 10 x 10 picture: top half red, bottom half green.
QByteArray SplitPicture()
{
    // Green fills the whole picture and the five top rows are then painted red. PNG stores pixels
    // without loss, so the tests can compare exact colours.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Paints the part of the note from `visible` into an image of its size.
QImage Render(QTextDocument& doc, const QRectF& visible)
{
    // White stands for the caller's own base, so whatever PaintNote leaves out stays white.
    QImage image(visible.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The shift puts the top left of the visible part at pixel 0,0 of the image, while PaintNote
    // still gets note coordinates. For a part from y = 305, note row 306 lands in image row 1.
    painter.translate(-visible.topLeft());
    PaintNote(painter, doc, visible);
    painter.end();
    return image;
}

struct Pixel
{
    int x, y;
    QColor color;
};

struct PositionCase
{
    const char* name;
    NoteBackgroundPosition position;
    std::vector<Pixel> pixels; // in the 200 x 100 view
};

TEST(NotePainter, BackgroundPictureInEachPosition)
{
    const QColor blue(Qt::blue), red(Qt::red), green(Qt::green);
    // The view shows the note from y = 305: tiles fixed to the view start a
    // picture at its top, tiles fixed to the text are 5 pixels into one.
    const QRectF visible(0, 305, 200, 100);
    // Tiles repeat every 10 pixels. Image row 1 is note row 306: FixedTiles, which are fixed to
    // the text, are there in row 6 of a picture, green, and Tiles, fixed to the view, in row 1,
    // red. The centred picture covers columns 95 to 104 and rows 45 to 54, so row 46 is red and
    // row 53 green.
    const PositionCase cases[] = {
        {"tiles", NoteBackgroundPosition::Tiles, {{2, 1, red}, {2, 6, green}, {192, 91, red}, {197, 97, green}}},
        {"fixed tiles", NoteBackgroundPosition::FixedTiles, {{2, 1, green}, {2, 6, red}, {192, 91, green}}},
        {"stretched", NoteBackgroundPosition::Stretched, {{2, 2, red}, {198, 48, red}, {2, 52, green}, {198, 97, green}}},
        {"center", NoteBackgroundPosition::Center, {{100, 46, red}, {100, 53, green}, {2, 2, blue}, {197, 97, blue}}},
        {"top left", NoteBackgroundPosition::TopLeft, {{2, 2, red}, {2, 7, green}, {12, 2, blue}, {197, 97, blue}}},
        {"top right", NoteBackgroundPosition::TopRight, {{197, 2, red}, {197, 7, green}, {187, 2, blue}, {2, 2, blue}}},
        {"bottom left", NoteBackgroundPosition::BottomLeft, {{2, 92, red}, {2, 97, green}, {2, 88, blue}, {197, 97, blue}}},
        {"bottom right", NoteBackgroundPosition::BottomRight, {{197, 92, red}, {197, 97, green}, {187, 97, blue}, {2, 2, blue}}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteDocument doc;
        // Blue is in neither half of the picture, so a blue pixel proves that the picture does not
        // reach there.
        SetNoteBackgroundColor(doc, blue);
        SetNoteBackgroundPicture(doc, AddNotePicture(doc, SplitPicture()), c.position);
        const QImage image = Render(doc, visible);
        for (const Pixel& p : c.pixels) EXPECT_EQ(image.pixelColor(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
    }
}

TEST(NotePainter, ColourOnlyAndNoBackground)
{
    TNoteDocument doc;
    QTextCursor(&doc).insertText("x");
    EXPECT_EQ(Render(doc, QRectF(0, 0, 50, 50)).pixelColor(45, 45), QColor(Qt::white)) << "no background: the caller's base";
    SetNoteBackgroundColor(doc, QColor(0xFA, 0xF0, 0xE6));
    EXPECT_EQ(Render(doc, QRectF(0, 0, 50, 50)).pixelColor(45, 45), QColor(0xFA, 0xF0, 0xE6));
    // A picture name the note does not hold leaves the colour.
    SetNoteBackgroundPicture(doc, "missing.png", NoteBackgroundPosition::Stretched);
    EXPECT_EQ(Render(doc, QRectF(0, 0, 50, 50)).pixelColor(45, 45), QColor(0xFA, 0xF0, 0xE6));
}

TEST(NotePainter, ParagraphBorderOnItsSidesAroundShading)
{
    TNoteDocument doc;
    doc.setTextWidth(300);
    QTextCursor c(&doc);
    c.insertText("plain before");
    // The margins of 12 leave room for 4 of spacing and a border 2 wide, so the frame does not
    // reach the paragraphs around it.
    QTextBlockFormat boxed;
    boxed.setTopMargin(12);
    boxed.setBottomMargin(12);
    boxed.setLeftMargin(12);
    boxed.setRightMargin(12);
    boxed.setProperty(NoteProp::BorderStyle, int(NoteBorderStyle::Single));
    boxed.setProperty(NoteProp::BorderWidth, 2);
    boxed.setProperty(NoteProp::BorderColor, QColor(Qt::darkGreen));
    boxed.setProperty(NoteProp::BorderSides, BorderTop | BorderLeft);
    boxed.setProperty(NoteProp::BorderSpacingTop, 4);
    boxed.setProperty(NoteProp::BorderSpacingBottom, 4);
    boxed.setProperty(NoteProp::BorderSpacingLeft, 4);
    boxed.setProperty(NoteProp::BorderSpacingRight, 4);
    boxed.setProperty(NoteProp::Shading, QColor(Qt::yellow));
    c.insertBlock(boxed);
    c.insertText("boxed text");
    // A fresh format, since insertBlock() without one would carry the border and shading on to the
    // next paragraph.
    c.insertBlock(QTextBlockFormat());
    c.insertText("plain after");

    const QTextBlock block = BlockOfText(doc, "boxed text");
    const QRectF box = NoteParagraphBorderBox(doc, block);
    const QRectF paragraph = doc.documentLayout()->blockBoundingRect(block);
    ASSERT_FALSE(box.isEmpty());
    // The box is the text plus the spacing, inside the paragraph's margins.
    const qreal margin = doc.documentMargin();
    // Spacing reaches out from the text into the margin: with a document margin of 4 the left edge
    // is 4 + 12 - 4 = 12 and the right edge 300 - 4 - 12 + 4 = 288.
    EXPECT_NEAR(box.left(), margin + 12 - 4, 1);
    EXPECT_NEAR(box.right(), 300 - margin - 12 + 4, 1);
    EXPECT_NEAR(box.top(), paragraph.top() - 4, 1); // the paragraph starts below its top margin
    // One line of text with 4 above and 4 below; the text must stay short enough not to wrap.
    EXPECT_NEAR(box.height(), QFontMetricsF(doc.defaultFont()).height() + 8, 2);

    const QImage image = Render(doc, QRectF(0, 0, 320, doc.size().height()));
    const int midY = int(box.center().y()), midX = int(box.center().x());
    const QColor green(Qt::darkGreen), yellow(Qt::yellow);
    // One pixel inside the edge is still in the spacing of 4 before the first letter, so this
    // samples the shading and not the text.
    EXPECT_EQ(image.pixelColor(int(box.left()) + 1, midY), yellow) << "shading inside";
    // The border lies outside the box: one pixel beyond the edge is within its width of 2.
    EXPECT_EQ(image.pixelColor(int(box.left()) - 1, midY), green) << "left border";
    EXPECT_EQ(image.pixelColor(midX, int(box.top()) - 1), green) << "top border";
    EXPECT_NE(image.pixelColor(int(box.right()) + 1, midY), green) << "no right border";
    EXPECT_NE(image.pixelColor(midX, int(box.bottom()) + 1), green) << "no bottom border";
    EXPECT_NE(image.pixelColor(int(box.right()) + 1, midY), yellow) << "shading stays in the box";

    // A paragraph without border or shading gets nothing.
    const QRectF plain = NoteParagraphBorderBox(doc, BlockOfText(doc, "plain after"));
    // The box is worked out for a plain paragraph too, and serves here only to find a point past
    // the end of its short text.
    EXPECT_EQ(image.pixelColor(int(plain.right()) - 2, int(plain.center().y())), QColor(Qt::white));
}

TEST(NotePainter, CheckBoxesAndLinesHaveTheirSizeAndColour)
{
    TNoteDocument doc;
    doc.setTextWidth(400);
    doc.setDocumentMargin(10);
    QTextCursor c(&doc);
    InsertNoteCheckBox(c, true);
    c.insertText(" done");
    InsertNoteHorizontalLine(c, QColor(Qt::magenta), 4);
    c.insertText("after");
    doc.documentLayout()->documentSize(); // lay out

    const QTextBlock first = doc.begin();
    const QTextLine line0 = first.layout()->lineAt(0);
    ASSERT_TRUE(line0.isValid());
    // The check box is as wide as high: the first glyph run is a square object.
    TNoteObjectHandler handler;
    const QTextCharFormat boxFormat = first.begin().fragment().charFormat();
    const QSizeF boxSize = handler.intrinsicSize(&doc, 0, boxFormat);
    EXPECT_EQ(boxSize.width(), boxSize.height());
    EXPECT_GT(boxSize.height(), 5);

    // The line gets a paragraph of its own right after the check box and its text.
    const QTextBlock lineBlock = first.next();
    ASSERT_TRUE(IsNoteHorizontalLine(lineBlock.begin().fragment().charFormat()));
    const QRectF lineRect = doc.documentLayout()->blockBoundingRect(lineBlock);
    EXPECT_NEAR(handler.intrinsicSize(&doc, lineBlock.position(), lineBlock.begin().fragment().charFormat()).width(), 400 - 2 * 10,
                2);

    const QImage image = Render(doc, QRectF(0, 0, 400, doc.size().height()));
    const int y = int(lineRect.center().y());
    int magenta = 0;
    // Each comparison adds 1 or 0, so the sum is the number of magenta pixels in the row through
    // the line's middle. About 380 are expected, 400 less two margins of 10; the limits allow 371
    // to 384.
    for (int x = 0; x < 400; ++x) magenta += image.pixelColor(x, y) == QColor(Qt::magenta);
    EXPECT_GT(magenta, 370) << "the line runs across the text width";
    EXPECT_LT(magenta, 385) << "and stays inside the margins";
}

TEST(NotePainter, PicturesAreDrawnAtTheirSizeFromTheNoteOnly)
{
    TNoteDocument doc;
    doc.setTextWidth(300);
    // Without a margin the picture starts at 0,0, so the pixels below can be read off its size
    // directly.
    doc.setDocumentMargin(0);
    QTextCursor c(&doc);
    QTextImageFormat sized;
    sized.setName(AddNotePicture(doc, PictureBytes("PNG", Qt::red, {8, 6})));
    sized.setWidth(40); // the height follows the picture's proportions
    c.insertImage(sized);
    c.insertBlock();
    QTextImageFormat unknown;
    // The note was given no picture by this name, which is also a file path. Painting and lookup
    // must not turn to the file system for it.
    unknown.setName("/etc/hostname");
    c.insertImage(unknown);
    doc.documentLayout()->documentSize();

    const QImage image = Render(doc, QRectF(0, 0, 300, doc.size().height()));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    // The picture grows five times, from 8 x 6 to 40 x 30: pixel 38,28 is still inside near the
    // far corner, and 42,10 is just past the right edge.
    EXPECT_EQ(image.pixelColor(38, 28), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(42, 10), QColor(Qt::red));
    const QRectF second = doc.documentLayout()->blockBoundingRect(doc.begin().next());
    EXPECT_NEAR(second.top(), 30, 6) << "the first line is as high as the scaled picture";
    EXPECT_TRUE(NotePictureImage(doc, "/etc/hostname").isNull()) << "never read from the file";
}

} // namespace
