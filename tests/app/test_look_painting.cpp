// The custom painters, pixel by pixel on small images: the gradient bands,
// the ellipsis cut, the pin, the date header, the calendar-area box, the
// options page title and tab headers, the line-width items, the day popup's
// frame and close button and the details popup's bands.
#include "app/look/CustomPainting.h"
#include "app/look/SkinPalette.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/PaintBox.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Every canvas starts in this colour, so a pixel that is still magenta was not painted. The alpha
// byte is FF because QImage::pixel() returns opaque values for the RGB32 images used here, and the
// comparisons are exact.
constexpr QRgb Magenta = 0xFFFF00FF;

// Converts a TColor to the form that QImage::pixel() returns. TColor keeps red in the lowest byte,
// so 0x0000FF is red and 0xFF0000 is blue, the reverse of a QRgb literal.
QRgb px(TColor c) { return ToQColor(c).rgb(); }

// A font whose metrics do not depend on the machine: DejaVu Sans from the
// Debian package, drawn without antialiasing so text pixels are in one colour.
QFont testFont()
{
    // The static initialiser registers the font once per process, however often testFont() is
    // called. A failed load gives a negative id and so an empty family name, which SetUp() checks
    // for.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    QFont f(family);
    // A size in pixels, not points, keeps the metrics independent of the screen's resolution.
    f.setPixelSize(12);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QImage canvasImage(int w, int h)
{
    // RGB32 has no transparency, so pixel() can be compared directly with qRgb() values. The fill
    // is also needed because a new QImage holds undefined pixels.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Magenta);
    return img;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops: QRect(0, 0, 100, 20) visits columns 0 to 99 and rows 0 to 19. The area must lie
// within the image.
int countPixels(const QImage& img, QRgb color, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) == color;
    return n;
}

// Turns the rows fromRow to toRow, both included, into lines of text: '#' for a pixel of exactly
// the ink colour, '.' for anything else. A failed comparison then prints both shapes as pictures.
QString art(const QImage& img, QRgb ink, int fromRow, int toRow)
{
    QString s;
    for (int y = fromRow; y <= toRow; ++y) {
        for (int x = 0; x < img.width(); ++x) s += img.pixel(x, y) == ink ? '#' : '.';
        s += '\n';
    }
    return s;
}

class PaintingTest : public ::testing::Test
{
protected:
    // Fixes the global look to one skin, so that the elements the tests fetch by the name
    // "iMaginary" are the ones the painters use. Only the controller is saved and put back; the
    // Palette variables are not, so a test that depends on a palette colour has to assign it
    // itself.
    void SetUp() override
    {
        ASSERT_FALSE(testFont().family().isEmpty()) << "fonts-dejavu-core is needed";
        m_saved = LookAndFeelController();
        LookAndFeelController().SkinName = "iMaginary";
        LookAndFeelController().NativeStyle = false;
    }
    // Some tests switch NativeStyle on halfway through; restoring the whole controller keeps that
    // from reaching the next test.
    void TearDown() override { LookAndFeelController() = m_saved; }

    // A paint box of the given size with the test font.
    std::unique_ptr<TPaintBox> box(int w, int h, const QString& hint = QString())
    {
        // The painters under test take the size and the hint text from this widget but draw
        // through a separate QPainter, so the box is never shown and its image can be larger than
        // the box to catch painting outside it.
        auto b = std::make_unique<TPaintBox>();
        b->resize(w, h);
        b->setFont(testFont());
        b->SetHint(hint);
        return b;
    }

private:
    TcxLookAndFeelController m_saved;
};

} // namespace

TEST_F(PaintingTest, FitTextWithEllipsis)
{
    const QFontMetrics fm(testFont());
    const QString text = "Calendar";
    EXPECT_EQ(FitTextWithEllipsis(text, fm, fm.horizontalAdvance(text)), text);      // fits exactly
    EXPECT_EQ(FitTextWithEllipsis(text, fm, fm.horizontalAdvance(text) + 50), text);
    EXPECT_EQ(FitTextWithEllipsis(text, fm, fm.horizontalAdvance("Cal...")), "Cal..."); // cut fits exactly
    // One pixel less than "Cal..." needs costs a whole letter, which together with the line above
    // pins the comparison to "less than or equal".
    EXPECT_EQ(FitTextWithEllipsis(text, fm, fm.horizontalAdvance("Cal...") - 1), "Ca...");
    EXPECT_EQ(FitTextWithEllipsis(text, fm, 1), "C...");  // wider than asked, one letter kept
    EXPECT_EQ(FitTextWithEllipsis(text, fm, -5), "C...");
    // A single character is never dropped, so the result can be longer and wider than the text
    // that did not fit.
    EXPECT_EQ(FitTextWithEllipsis("W", fm, 1), "W...");
    // The empty text has width 0 and so fits in 0; no dots are added.
    EXPECT_EQ(FitTextWithEllipsis("", fm, 0), "");
    EXPECT_EQ(FitTextWithEllipsis("A & B", fm, 0), "A...");
    // A character outside the basic plane goes as a whole.
    EXPECT_EQ(FitTextWithEllipsis(QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), fm, 0), "a...");
    // The pair is the first character here and must stay whole. Counting UTF-16 units instead
    // would leave half of it in front of the dots.
    EXPECT_EQ(FitTextWithEllipsis(QString::fromUtf8("\xF0\x9F\x98\x80" "b"), fm, 0),
              QString::fromUtf8("\xF0\x9F\x98\x80..."));
}

namespace {

// The cut as it is defined: one character (a whole surrogate pair) at a time
// from the end while at least two remain, until the rest and "..." fit.
QString referenceFit(const QString& text, const QFontMetrics& fm, int maxWidth)
{
    // An empty text comes back unchanged for width 0, but for -5 the test 0 <= -5 fails and the
    // result is "..." alone. The comparison test below includes that case, so FitTextWithEllipsis
    // has to agree.
    if (fm.horizontalAdvance(text) <= maxWidth) return text;
    auto characters = [](const QString& s) {
        // Counts every unit except a low surrogate directly after a high one. A pair therefore
        // counts as one character and a lone half also as one.
        qsizetype n = 0;
        for (qsizetype i = 0; i < s.size(); ++i)
            if (!(i > 0 && s.at(i).isLowSurrogate() && s.at(i - 1).isHighSurrogate())) ++n;
        return n;
    };
    QString s = text;
    // The count is checked as well as the width, so the loop ends with one character left even if
    // that is still too wide.
    while (characters(s) >= 2 && fm.horizontalAdvance(s + "...") > maxWidth) {
        const qsizetype n = s.size();
        // For "a", a pair and "b" (4 units) the first pass removes 1 unit and the second removes
        // 2, leaving "a". A low half without its high half before it is removed alone.
        s.chop(n >= 2 && s.at(n - 1).isLowSurrogate() && s.at(n - 2).isHighSurrogate() ? 2 : 1);
    }
    return s + "...";
}

// The first count characters of the text (a surrogate pair is one).
QString firstCharacters(const QString& text, qsizetype count)
{
    // i counts UTF-16 units while k counts characters. A count beyond the end of the text simply
    // returns all of it.
    qsizetype i = 0;
    for (qsizetype k = 0; k < count && i < text.size(); ++k)
        i += i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return text.left(i);
}

} // namespace

TEST_F(PaintingTest, FitTextWithEllipsisCutsAsTheReferenceDoes)
{
    const QFontMetrics fm(testFont());
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The two halves of the smile above, used apart. In the text made of a lone low half, a whole
    // smile and a lone high half, the four units form three characters, since only the middle two
    // make a pair.
    const QChar loneHigh(0xD83D), loneLow(0xDE00);
    QString long70, long300;
    for (int i = 0; i < 70; ++i) long70 += QChar(u'a' + i % 26);
    // Each block is 6 units but 5 characters, because the smile takes two units. Sixty blocks give
    // 300 characters in 360 units, so a mix-up of the two counts shows.
    for (int i = 0; i < 60; ++i) long300 += QStringLiteral("Wi") + smile + QStringLiteral(" .");
    // The texts include letter pairs such as "AV" that kerning can draw closer, where a width need
    // not be the sum of single letters, and accents stored as separate characters, which the cut
    // may part from their letter.
    const QString texts[] = {
        "", "W", "Calendar", "A & B", "AVAVAVAV Ty", "Meeting with the whole team",
        "a" + smile + "b", smile + "b", smile + smile + smile, "x" + QString(loneHigh) + "y" + QString(loneLow) + "z",
        QString(loneLow) + smile + QString(loneHigh), QString::fromUtf8("e\xCC\x81te\xCC\x81 \xD0\x92\xD1\x81\xD1\x82\xD1\x80\xD0\xB5\xD1\x87\xD0\xB0"),
        long70, long300,
    };
    for (const QString& text : texts) {
        // Every width where the answer changes: each beginning with "..."
        // fitting exactly and one pixel short, the whole text likewise, and
        // widths below anything.
        std::vector<int> widths = {-5, 0, 1, fm.horizontalAdvance(text), fm.horizontalAdvance(text) - 1};
        // Finds the number of characters as the smallest count whose beginning is the whole text.
        // For the empty text it stays 0 and the next loop adds no widths.
        qsizetype n = 0; // characters
        while (firstCharacters(text, n).size() < text.size()) ++n;
        // Long texts are sampled to keep the slow reference affordable. Of the 300 characters of
        // long300 only the lengths 1 to 3, 61 to 69, 125 to 131 and 298 to 300 are used, which
        // covers both sides of 64 and 128.
        for (qsizetype k = 1; k <= n; ++k) {
            // The long texts around the lengths where the cut changes its step.
            if (n > 40 && !(k < 4 || (k > 60 && k < 70) || (k > 124 && k < 132) || k > n - 3)) continue;
            const int w = fm.horizontalAdvance(firstCharacters(text, k) + "...");
            widths.insert(widths.end(), {w, w - 1});
        }
        // The assertion ends the test at the first difference, so one mistake does not print a
        // message for each remaining width.
        for (int width : widths)
            ASSERT_EQ(FitTextWithEllipsis(text, fm, width), referenceFit(text, fm, width))
                << text.toStdString() << " in " << width;
    }
}

TEST_F(PaintingTest, FitTextWithEllipsisOfAHugeTitle)
{
    // 2 MB of title (a surrogate pair at the start of each block): only the
    // beginning a width can show is measured, so this returns at once; the
    // cut is the one the beginning alone gives.
    const QFontMetrics fm(testFont());
    // Each block is 2 + 17 = 19 units, and the loop runs until there are at least 1 << 20 units of
    // two bytes each.
    QString huge;
    const QString block = QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("Entry title word ");
    huge.reserve(1 << 20);
    while (huge.size() < (1 << 20)) huge += block;
    // The reference measures again after each character it removes, far too slow for the whole
    // title, so it gets only this beginning. 600 units are 31 blocks and 11 units, so the end does
    // not split a surrogate pair.
    const QString head = huge.left(600);
    for (int width : {0, 100, 499, 2000}) {
        const QString cut = FitTextWithEllipsis(huge, fm, width);
        EXPECT_EQ(cut, referenceFit(head, fm, width)) << width;
        // Shows that 600 units were enough. If the head itself fitted, the reference would return
        // it without dots and the comparison above would say nothing about the huge text.
        EXPECT_LT(cut.size(), head.size()) << width;
    }
    // Wide enough for all of a long title: the whole text comes back.
    const QString long10000 = huge.left(10000);
    EXPECT_EQ(FitTextWithEllipsis(long10000, fm, fm.horizontalAdvance(long10000)), long10000);
    // The largest int checks that no calculation on the width overflows on the way to the answer.
    EXPECT_EQ(FitTextWithEllipsis(long10000, fm, std::numeric_limits<int>::max()), long10000);
}

TEST_F(PaintingTest, FillGradientTruncatesItsSteps)
{
    struct Case
    {
        TColor start, end;
        int width;
        std::vector<int> reds; // the red channel of each column
    };
    // Column i has start + (end - start) * i / width, with the division truncated. Going up, 255 *
    // 1 / 4 gives 63; going down, -255 * 1 / 4 gives -63 and so 192, where rounding down would
    // give 191. The end colour itself is never reached: the last of four columns is 191, not 255.
    const Case cases[] = {
        {0x000000, 0x0000FF, 4, {0, 63, 127, 191}},   // up: truncation toward zero, not floor
        {0x0000FF, 0x000000, 4, {255, 192, 128, 64}}, // down
        {0x0000FF, 0x000000, 3, {255, 170, 85}},
        {0x000010, 0x0000FF, 1, {16}},                 // one band: the start colour only
    };
    for (const Case& c : cases) {
        // One column and one row more than the rectangle, so that painting past its right or
        // bottom edge changes a magenta pixel.
        QImage img = canvasImage(c.width + 1, 3);
        {
            // The inner block ends the painter before the pixels are read; the other tests use the
            // same pattern.
            QPainter p(&img);
            FillGradient(p, QRect(0, 0, c.width, 2), c.start, c.end, false);
        }
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(qRed(img.pixel(x, 0)), c.reds[x]) << x;
            EXPECT_EQ(img.pixel(x, 1), img.pixel(x, 0));
        }
        EXPECT_EQ(img.pixel(c.width, 0), Magenta); // the right edge is not painted
        EXPECT_EQ(img.pixel(0, 2), Magenta);       // nor the bottom edge
    }

    // Vertical: rows; all three channels; nothing for an empty band.
    QImage img = canvasImage(2, 4);
    {
        QPainter p(&img);
        FillGradient(p, QRect(0, 0, 2, 3), RGBColor(10, 100, 250), RGBColor(40, 70, 0), true);
        // A band of height 0 has no steps to divide by. It must return without painting, which the
        // last check of row 3 confirms.
        FillGradient(p, QRect(0, 3, 2, 0), clBlack, clBlack, true);
    }
    EXPECT_EQ(img.pixel(1, 0), qRgb(10, 100, 250));
    // One step of three: red 10 + 30 / 3 = 20, green 100 - 30 / 3 = 90, blue 250 - 83 = 167,
    // because 250 / 3 is truncated to 83. The next row takes off 500 / 3 = 166 and has blue 84.
    EXPECT_EQ(img.pixel(1, 1), qRgb(20, 90, 167));
    EXPECT_EQ(img.pixel(1, 2), qRgb(30, 80, 84));
    EXPECT_EQ(img.pixel(0, 3), Magenta);
}

TEST_F(PaintingTest, PinGlyphUprightAndLying)
{
    auto draw = [](bool pinned) {
        QImage img = canvasImage(18, 18);
        QPainter p(&img);
        DrawPinGlyph(p, QRect(0, 0, 18, 18), clBlack, pinned);
        // The painter has to let go of the image before the lambda's local image is read and
        // destroyed.
        p.end();
        return art(img, qRgb(0, 0, 0), 4, 14);
    };
    // The pictures show rows 4 to 14 of the 18, so the upright pin fills rows 5 to 13 and columns
    // 6 to 12. The blank first and last lines prove that it goes no further up or down within
    // them.
    EXPECT_EQ(draw(true), QString("..................\n"
                                  ".......#####......\n"
                                  ".......##..#......\n"
                                  ".......##..#......\n"
                                  ".......##..#......\n"
                                  ".......##..#......\n"
                                  "......#######.....\n"
                                  ".........#........\n"
                                  ".........#........\n"
                                  ".........#........\n"
                                  "..................\n"));
    // Not pinned, the needle points left from column 4 and the head ends at column 12, in rows 5
    // to 11.
    EXPECT_EQ(draw(false), QString("..................\n"
                                   ".......#..........\n"
                                   ".......######.....\n"
                                   ".......######.....\n"
                                   "....####....#.....\n"
                                   ".......#....#.....\n"
                                   ".......######.....\n"
                                   ".......#..........\n"
                                   "..................\n"
                                   "..................\n"
                                   "..................\n"));
}

TEST_F(PaintingTest, DateHeaderBackgroundLinesAndChevrons)
{
    // Each role gets its own colour, so a wrong pixel also tells which palette entry was used in
    // its place.
    PaletteDisabledColor = 0x000000;
    PaletteEditorColor = 0x0000B0; // red 176 = 16 * 11
    PaletteFrameColor = 0x010101;
    PaletteBevelColor2 = 0x020202;
    PaletteBevelColor1 = 0x030303;
    PaletteDisabledTextColor = 0x00FF00;
    PaletteTextColor = 0xFF0000;

    for (bool highlighted : {false, true}) {
        QImage img = canvasImage(22, 21);
        // DrawDateHeader changes the rectangle it is given into the text rectangle, so each pass
        // needs a new one.
        QRect r(0, 0, 21, 20);
        {
            QPainter p(&img);
            DrawDateHeader(p, r, highlighted, QString(), false, false, false);
        }
        // Highlighted, the red channel climbs and falls by 176 / 11 = 16 per column: column 9 has
        // 144, column 10 the full 176 and column 20 is back at 16. Without the highlight the row
        // stays in the disabled colour, red 0.
        for (int x = 0; x < 21; ++x) {
            EXPECT_EQ(img.pixel(x, 0), px(0x010101)) << x;
            EXPECT_EQ(img.pixel(x, 1), px(0x020202)) << x;
            EXPECT_EQ(img.pixel(x, 19), px(0x030303)) << x;
            // Row 17 is clear of the chevrons.
            const int red = !highlighted ? 0 : x < 10 ? 16 * x : 176 - 16 * (x - 10);
            EXPECT_EQ(img.pixel(x, 17), qRgb(red, 0, 0)) << x << (highlighted ? " highlighted" : "");
        }
        EXPECT_EQ(img.pixel(21, 5), Magenta);
        EXPECT_EQ(img.pixel(5, 20), Magenta);
        // Expanded chevrons point down from (10, 10) and (10, 14).
        const QRgb green = px(0x00FF00);
        for (QPoint on : {QPoint(10, 10), QPoint(7, 7), QPoint(13, 7), QPoint(10, 14), QPoint(7, 11), QPoint(13, 11)})
            EXPECT_EQ(img.pixel(on), green) << on.x() << "," << on.y();
        // The first two points lie one step beyond the ends of the upper chevron's arms, which
        // limits each arm to three pixels from the tip. The third lies just under the upper tip,
        // in the gap between the arms of the lower chevron.
        for (QPoint off : {QPoint(6, 6), QPoint(14, 6), QPoint(10, 11)}) EXPECT_NE(img.pixel(off), green);
    }

    // Collapsed: pointing up from (10, 10) and (10, 6); the chevrons at the right.
    QImage img = canvasImage(40, 20);
    QRect r(0, 0, 40, 20);
    {
        QPainter p(&img);
        // The last two flags put the chevrons at the right and draw them collapsed. Their middle
        // is then column 40 - 10 = 30, and the place at (10, 10), where they would be at the left,
        // must stay free.
        DrawDateHeader(p, r, false, QString(), false, true, true);
    }
    const QRgb green = px(0x00FF00);
    for (QPoint on : {QPoint(30, 10), QPoint(27, 13), QPoint(33, 13), QPoint(30, 6), QPoint(27, 9)})
        EXPECT_EQ(img.pixel(on), green) << on.x() << "," << on.y();
    for (QPoint off : {QPoint(26, 14), QPoint(34, 14), QPoint(10, 10)}) EXPECT_NE(img.pixel(off), green);
}

TEST_F(PaintingTest, DateHeaderTextRectangleAndStyle)
{
    // Everything except the text is white or grey here, so counting blue pixels counts the ink of
    // the text alone.
    PaletteDisabledColor = PaletteEditorColor = 0xFFFFFF;
    PaletteFrameColor = PaletteBevelColor1 = PaletteBevelColor2 = PaletteDisabledTextColor = 0x808080;
    PaletteTextColor = 0xFF0000;
    struct Case
    {
        bool chevronsAtRight;
        QRect text;
    };
    // Chevrons take 20 pixels on their side and the text has a margin of 5. At the right, the text
    // runs from 5 to 100 - 20 = 80, which is 75 wide; at the left, from 20 + 5 = 25 to 100 - 5 =
    // 95, which is 70 wide.
    for (const Case& c : {Case{true, QRect(5, 0, 75, 20)}, Case{false, QRect(25, 0, 70, 20)}}) {
        QImage img = canvasImage(100, 20);
        QRect r(0, 0, 100, 20);
        QPainter p(&img);
        p.setFont(testFont());
        DrawDateHeader(p, r, false, "Today", false, c.chevronsAtRight, false);
        EXPECT_EQ(r, c.text);
        EXPECT_FALSE(p.font().bold()); // the canvas font is given back
        p.end();
        const int blue = countPixels(img, px(0xFF0000), QRect(0, 0, 100, 20));
        EXPECT_GT(blue, 0);
        // The total over the whole image was counted first, so equal numbers mean that no text
        // pixel lies outside the returned rectangle.
        EXPECT_EQ(countPixels(img, px(0xFF0000), c.text), blue); // all inside the text rectangle
    }
    auto render = [](bool underlined) {
        QImage img = canvasImage(100, 20);
        QRect r(0, 0, 100, 20);
        QPainter p(&img);
        p.setFont(testFont());
        DrawDateHeader(p, r, false, "Today", underlined, true, false);
        return img;
    };
    const QImage plain = render(false), underlined = render(true);
    // The same text in the same place differs only by the line under it, so underlining must add
    // blue pixels.
    EXPECT_GT(countPixels(underlined, px(0xFF0000), underlined.rect()),
              countPixels(plain, px(0xFF0000), plain.rect()));
}

TEST_F(PaintingTest, CalendarAreaFrame)
{
    // A preview whose pixels tell where they come from.
    QImage tint(200, 150, QImage::Format_RGB32);
    // Red holds the column and green the row. Both sizes are below 256, so no value wraps and each
    // pixel names its own position.
    for (int y = 0; y < tint.height(); ++y)
        for (int x = 0; x < tint.width(); ++x) tint.setPixel(x, y, qRgb(x, y, 77));
    auto area = box(60, 50);
    area->move(30, 20);
    QImage img = canvasImage(60, 50);
    {
        QPainter p(&img);
        DrawCalendarAreaFrame(p, *area, QPoint(10, 5), tint);
    }
    // The box sits at (30, 20) and the offset passed is (10, 5), so its top left pixel shows the
    // preview at (20, 15). The pixel (5, 12) of the box must then be the preview's (25, 27).
    const int dx = 20, dy = 15;
    EXPECT_EQ(img.pixel(5, 12), qRgb(dx + 5, dy + 12, 77));
    EXPECT_EQ(img.pixel(54, 30), qRgb(dx + 54, dy + 30, 77));
    EXPECT_EQ(img.pixel(45, 44), qRgb(dx + 45, dy + 44, 77));
    EXPECT_EQ(img.pixel(56, 30), Magenta); // outside the frame, between the handles

    // The frame at 4 .. W-5: three black, three white, from its top left corner.
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Columns 0 to 9 and from 25 on are hidden under handles, so the top line can be read only
    // between them. Columns 10 to 12 are black and 13 to 15 white.
    for (int x = 10; x < 25; ++x) EXPECT_EQ(img.pixel(x, 4), (x - 4) % 6 < 3 ? black : white) << x;
    // The pattern runs on round the corner: 51 steps along the top and 8 down make 59, and 59 % 6
    // = 5 is white.
    EXPECT_EQ(img.pixel(55, 12), (55 - 4 + 12 - 4) % 6 < 3 ? black : white);
    EXPECT_EQ(img.pixel(56, 12), Magenta);

    // Handles: black outline, white inside, 10 by 10.
    for (QPoint corner : {QPoint(0, 0), QPoint(25, 0), QPoint(50, 0), QPoint(0, 20), QPoint(50, 20), QPoint(0, 40),
                          QPoint(25, 40), QPoint(50, 40)}) {
        EXPECT_EQ(img.pixel(corner), black) << corner.x() << "," << corner.y();
        EXPECT_EQ(img.pixel(corner + QPoint(9, 9)), black);
        EXPECT_EQ(img.pixel(corner + QPoint(1, 1)), white);
        EXPECT_EQ(img.pixel(corner + QPoint(8, 8)), white);
    }
    // The pixel diagonally beyond the first handle, which shows that the handle's outline ends at
    // 9.
    EXPECT_NE(img.pixel(10, 10), black);
}

TEST_F(PaintingTest, CalendarAreaCaptionNeverBelowTwenty)
{
    QImage tint(300, 300, QImage::Format_RGB32);
    tint.fill(Qt::black);
    const QRgb yellow = qRgb(255, 255, 0), shadow = qRgb(0x19, 0x19, 0x19);
    const int th = QFontMetrics(testFont()).height();
    // The caption is centred but starts no lower than row 20. At height 100 the centred position
    // is below that and 20 applies; the second height makes (H - th) / 2 = 34 / 2 = 17, so
    // centring applies, whatever the font's height th is.
    for (int H : {100, 2 * 20 + th - 6}) {
        auto area = box(150, H, "Calendar Area");
        QImage img = canvasImage(150, H);
        {
            QPainter p(&img);
            DrawCalendarAreaFrame(p, *area, QPoint(0, 0), tint.copy());
        }
        const int top = std::min((H - th) / 2, 20) - 1; // the yellow copy is one pixel up
        int firstYellowRow = -1;
        // Looks for the first row with yellow in it, in columns that stay clear of the corner
        // handles.
        for (int y = 0; y < H && firstYellowRow < 0; ++y)
            for (int x = 11; x < 139; ++x)
                if (img.pixel(x, y) == yellow) {
                    firstYellowRow = y;
                    break;
                }
        // The ink need not begin at the very top of a text line, so the first yellow row only has
        // to fall within the line's height.
        EXPECT_GE(firstYellowRow, top) << H;
        EXPECT_LT(firstYellowRow, top + th) << H;
        // The dark copy of the text must be there too. The preview is pure black, so this slightly
        // lighter grey can be told apart from it.
        EXPECT_GT(countPixels(img, shadow, QRect(11, 11, 128, H - 22)), 0);
    }
}

TEST_F(PaintingTest, OptionsPageTitle)
{
    PaletteEditorColor = 0x000000;
    PaletteDisabledColor = 0x0000F0; // red 240 over 120 columns: 2 per column
    PaletteBevelColor1 = 0xFF0000;
    PaletteTextColor = 0x00FF00;
    auto title = box(120, 30);
    QPixmap image(20, 20);
    image.fill(Qt::green);
    // The index chooses from a list of one picture: 0 draws it and 1 is outside the list, which
    // must leave the title without a picture.
    for (int index : {0, 1}) {
        QImage img = canvasImage(121, 31);
        {
            QPainter p(&img);
            DrawOptionsPageTitle(p, *title, {image}, index);
        }
        const QRgb frame = px(0xFF0000);
        for (QPoint edge : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 29), QPoint(119, 29), QPoint(60, 0), QPoint(0, 15)})
            EXPECT_EQ(img.pixel(edge), frame);
        EXPECT_EQ(img.pixel(120, 15), Magenta);
        EXPECT_EQ(img.pixel(60, 30), Magenta);
        EXPECT_EQ(img.pixel(1, 1), qRgb(2, 0, 0));
        // Column 50 has red 2 * 50 = 100, so the gradient counts from the left edge of the box and
        // not from inside the frame.
        EXPECT_EQ(img.pixel(50, 28), qRgb(100, 0, 0));
        const QRgb green = qRgb(0, 255, 0);
        if (index == 0) {
            // The picture starts 23 pixels from the right edge, 120 - 23 = 97, and in the middle
            // of the height, (30 - 20) / 2 = 5. With 20 pixels each way its last one is (116, 24).
            EXPECT_EQ(img.pixel(97, 5), green);
            EXPECT_EQ(img.pixel(116, 24), green);
            EXPECT_NE(img.pixel(96, 5), green);
            EXPECT_NE(img.pixel(97, 4), green);
        } else {
            // The text colour is this same green, but the box has no hint, so any green pixel
            // could come only from the picture.
            EXPECT_EQ(countPixels(img, green, img.rect()), 0);
        }
    }
    // The hint in bold text colour, kept clear of the picture's 23 pixels.
    auto titled = box(120, 30, "General settings of the program");
    QImage img = canvasImage(120, 30);
    {
        QPainter p(&img);
        DrawOptionsPageTitle(p, *titled, {}, 0);
    }
    EXPECT_GT(countPixels(img, px(0x00FF00), QRect(5, 1, 92, 28)), 0);
    // The list of pictures is empty here, yet the text still keeps out of columns 97 to 119: the
    // room is reserved whether or not there is a picture.
    EXPECT_EQ(countPixels(img, px(0x00FF00), QRect(97, 0, 23, 30)), 0);
}

TEST_F(PaintingTest, OptionsTabHeaderStates)
{
    PaletteTabTextColor = 0x0000FF;
    PaletteActiveTabTextColor = 0x00FF00;
    PaletteHotTabTextColor = 0xFF0000;
    const TdxSkinElement* tab = GetSkinElement("iMaginary", "Docking", "TabHeader");
    // The loop uses the element without checking it again, so a missing one has to end the test
    // here.
    ASSERT_NE(tab, nullptr);
    struct Case
    {
        int tag;
        std::optional<TdxSkinElementState> state;
        TColor text;
    };
    // The Tag selects both the skin state and the text colour. A Tag outside 0 to 2 draws no
    // background and leaves the pen alone, so its expected image is the untouched canvas and its
    // text has the painter's own colour.
    const Case cases[] = {
        {0, esNormal, 0x0000FF}, {1, esPressed, 0x00FF00}, {2, esHot, 0xFF0000}, {3, std::nullopt, 0xFF00FF},
        {-1, std::nullopt, 0xFF00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto header = box(80, 22);
        header->Tag = c.tag;
        QImage img = canvasImage(80, 22), reference = canvasImage(80, 22);
        {
            QPainter p(&img);
            DrawOptionsTabHeader(p, *header);
            QPainter q(&reference);
            if (c.state) tab->Draw(q, QRect(0, 0, 80, 22), 0, *c.state);
        }
        EXPECT_EQ(img, reference);

        // The first comparison needs a header without text, since the reference has only the
        // background. The hint is added afterwards for a second drawing.
        header->SetHint("WWW");
        QImage text = canvasImage(80, 22);
        {
            QPainter p(&text);
            p.setPen(Qt::magenta); // the colour a Tag outside 0 to 2 keeps
            // The background has to be white for the Tags that paint none: on the usual magenta
            // canvas each empty pixel would count as magenta text.
            p.fillRect(text.rect(), Qt::white);
            DrawOptionsTabHeader(p, *header);
        }
        const int n = countPixels(text, px(c.text), text.rect());
        EXPECT_GT(n, 0);
        // Centred: as much ink left of the middle as right of it, give or take a column.
        const int left = countPixels(text, px(c.text), QRect(0, 0, 40, 22));
        EXPECT_NEAR(left, n - left, 22);
    }
}

TEST_F(PaintingTest, LineStyleItemBars)
{
    PaletteEditorColor = 0xEEEEEE;
    struct Case
    {
        int index;
        int firstRow, lastRow;
    };
    // Item rectangle 30 by 11: middle row 5.
    const Case cases[] = {{0, 5, 5}, {1, 5, 6}, {2, 4, 6}, {3, 4, 7}, {4, 3, 7}};
    for (const Case& c : cases)
        for (bool selected : {false, true}) {
            QImage img = canvasImage(31, 12);
            {
                QPainter p(&img);
                DrawLineStyleItem(p, c.index, selected, QRect(0, 0, 30, 11), 0x000080);
            }
            // clHighlight stands for a system colour and is not an RGB value itself, so it goes
            // through ColorToRGB first. The selection changes only the background; the bar keeps
            // its own colour.
            const QRgb background = selected ? px(ColorToRGB(clHighlight)) : px(0xEEEEEE);
            for (int y = 0; y < 11; ++y) {
                const bool bar = y >= c.firstRow && y <= c.lastRow;
                // The bar leaves 4 pixels free on each side, so it covers columns 4 to 30 - 4 - 1
                // = 25. The columns 3 and 26 just outside it must show the background in every
                // row.
                EXPECT_EQ(img.pixel(4, y), bar ? px(0x000080) : background) << c.index << " row " << y;
                EXPECT_EQ(img.pixel(25, y), bar ? px(0x000080) : background);
                EXPECT_EQ(img.pixel(3, y), background);
                EXPECT_EQ(img.pixel(26, y), background);
            }
            EXPECT_EQ(img.pixel(30, 5), Magenta);
            EXPECT_EQ(img.pixel(5, 11), Magenta);
        }
}

TEST_F(PaintingTest, CaptionBarLeavesRoomForTheButton)
{
    const TdxSkinElement* caption = GetSkinElement("iMaginary", "NavPane", "Caption");
    auto bar = box(120, 24, "Calendar with a long caption that does not fit");
    QImage img = canvasImage(120, 24), reference = canvasImage(120, 24);
    {
        QPainter p(&img);
        DrawCaptionBar(p, *bar);
        QPainter q(&reference);
        caption->Draw(q, QRect(0, 0, 120, 24));
    }
    // The last 24 columns must equal the bare skin element, so the long caption has been cut
    // before them. The first 6 columns show the same for the left margin.
    EXPECT_EQ(img.copy(96, 0, 24, 24), reference.copy(96, 0, 24, 24));
    EXPECT_EQ(img.copy(0, 0, 6, 24), reference.copy(0, 0, 6, 24));
    EXPECT_GT(countPixels(img, px(caption->TextColor()), QRect(6, 0, 90, 24)), 0);

    // Native colours paint the fixed native skin.
    LookAndFeelController().NativeStyle = true;
    QImage native = canvasImage(120, 24), nativeReference = canvasImage(120, 24);
    {
        QPainter p(&native);
        // This box has no hint, so the images can be compared whole. The temporary box lives until
        // the call returns.
        DrawCaptionBar(p, *box(120, 24));
        QPainter q(&nativeReference);
        GetSkinElement("Office2007Silver", "NavPane", "Caption")->Draw(q, QRect(0, 0, 120, 24));
    }
    EXPECT_EQ(native, nativeReference);
}

TEST_F(PaintingTest, CollapseButtonStatesAndPin)
{
    const TdxSkinElement* button = GetSkinElement("iMaginary", "Editors", "EditorButton");
    struct Case
    {
        bool hot, pressed, autoHide;
        TdxSkinElementState state;
    };
    // When the button is both hot and pressed, the hot state wins, as the last case shows.
    const Case cases[] = {
        {false, false, false, esNormal}, {true, false, false, esHot}, {false, true, true, esPressed},
        {true, true, true, esHot},
    };
    for (const Case& c : cases) {
        QImage img = canvasImage(18, 18), reference = canvasImage(18, 18);
        {
            QPainter p(&img);
            DrawCollapseButton(p, QSize(150, 24), QSize(18, 18), c.hot, c.pressed, c.autoHide);
            QPainter q(&reference);
            button->Draw(q, QRect(0, 0, 18, 18), 0, c.state);
            // The reference uses DrawPinGlyph, whose pixels have their own test above. Only the
            // choice of shape matters here: the pin is upright while the button does not hide
            // automatically.
            DrawPinGlyph(q, QRect(0, 0, 18, 18), button->TextColor(), !c.autoHide);
        }
        EXPECT_EQ(img, reference) << c.hot << c.pressed << c.autoHide;
    }
}

TEST_F(PaintingTest, EntriesListFrameSetsMarginsAndPaintsTheBorder)
{
    TEntriesListFrame popup;
    popup.Size = QSize(200, 150);
    popup.CaptionHeight = 24;
    popup.Caption = "Monday, 3 March";
    popup.CloseButtonWidth = 16;
    QImage img = canvasImage(200, 150);
    {
        QPainter p(&img);
        p.setFont(testFont());
        DrawEntriesListFrame(p, popup);
    }
    // The painter also writes results back into the popup. The border of 4 pixels is left free at
    // the sides and the bottom for the grid, but only at the sides for the dock; the top is 0 in
    // both.
    EXPECT_EQ(popup.GridMargins, QMargins(4, 0, 4, 4));
    EXPECT_EQ(popup.DockMargins, QMargins(4, 0, 4, 0));

    auto element = [](const char* name) { return GetSkinElement("iMaginary", "Form", name); };
    QImage reference = canvasImage(200, 150);
    {
        // The border surrounds what the caption leaves: the bottom strip starts at 150 - 4 = 146,
        // and the side strips run from 24 to there, 122 rows.
        QPainter q(&reference);
        element("FormCaption")->Draw(q, QRect(0, 0, 200, 24));
        element("FormFrameBottom")->Draw(q, QRect(0, 146, 200, 4), 0, esActive);
        element("FormFrameLeft")->Draw(q, QRect(0, 24, 4, 122), 0, esActive);
        element("FormFrameRight")->Draw(q, QRect(196, 24, 4, 122), 0, esActive);
    }
    // Only the rows below the caption are compared as a whole, because the reference caption has
    // no text.
    EXPECT_EQ(img.copy(0, 24, 200, 126), reference.copy(0, 24, 200, 126));
    EXPECT_EQ(img.pixel(100, 80), Magenta);
    // The caption text stays left of the close button.
    const QRgb text = px(element("FormCaption")->TextColor());
    EXPECT_GT(countPixels(img, text, QRect(4, 0, 171, 24)), 0);
    // The skin's own caption picture may contain pixels of the text colour, so the area by the
    // button is compared with the textless reference and not with zero.
    EXPECT_EQ(countPixels(img, text, QRect(175, 0, 25, 24)), countPixels(reference, text, QRect(175, 0, 25, 24)));
}

TEST_F(PaintingTest, EntriesListCloseButton)
{
    TEntriesListFrame popup;
    popup.Size = QSize(200, 150);
    popup.CaptionHeight = 24;
    // Set by hand because DrawEntriesListFrame, which fills in these margins, is not called here.
    // The right margin of 4 enters into the button's position.
    popup.DockMargins = QMargins(4, 0, 4, 0);
    const TdxSkinElement* close = GetSkinElement("iMaginary", "Form", "SmallFormButtonClose");

    // No popup, or native colours: the box is left as it is.
    for (bool native : {false, true}) {
        LookAndFeelController().NativeStyle = native;
        QWidget button;
        button.setGeometry(7, 7, 30, 30);
        QImage img = canvasImage(30, 30);
        {
            QPainter p(&img);
            // Each pass has one reason to do nothing: first no popup under the skin, then a popup
            // under native colours. Neither the geometry nor any of the 30 * 30 = 900 pixels may
            // change.
            DrawEntriesListCloseButton(p, button, native ? &popup : nullptr, true, false);
        }
        EXPECT_EQ(button.geometry(), QRect(7, 7, 30, 30));
        EXPECT_EQ(countPixels(img, Magenta, img.rect()), 900);
    }

    LookAndFeelController().NativeStyle = false;
    for (auto [hot, pressed, state] : {std::tuple{false, false, esNormal}, std::tuple{true, false, esHot},
                                       std::tuple{false, true, esPressed}}) {
        QWidget button;
        // A position and size that are both wrong on purpose, so that the check below proves the
        // painter moved and resized the button.
        button.setGeometry(7, 7, 30, 30);
        QImage img = canvasImage(16, 16), reference = canvasImage(16, 16);
        {
            QPainter p(&img);
            DrawEntriesListCloseButton(p, button, &popup, hot, pressed);
            QPainter q(&reference);
            close->Draw(q, QRect(0, 0, 16, 16), 0, state);
        }
        // Drawing also places the button: 4 pixels from the right edge of the popup, at 180, and
        // centred in the caption, at row 4. The picture itself is drawn from (0, 0), in the
        // button's own coordinates.
        EXPECT_EQ(button.geometry(), QRect(200 - 4 - 16, (24 - 16) / 2, 16, 16));
        EXPECT_EQ(img, reference);
    }
}

TEST_F(PaintingTest, PreviewGradientBands)
{
    QWidget band;
    // Two columns give two steps: the start colour and the value half way to the end colour.
    band.resize(2, 1);
    QImage header = canvasImage(3, 1), footer = canvasImage(3, 1);
    {
        QPainter p(&header);
        DrawPreviewHeaderGradient(p, band);
        QPainter q(&footer);
        DrawPreviewFooterGradient(q, band);
    }
    EXPECT_EQ(header.pixel(0, 0), qRgb(255, 255, 255));
    // Red is 255 - 72 / 2 = 219, green 255 - 37 / 2 = 237 and blue 255 - 9 / 2 = 251. The halves
    // are dropped from the difference, so the falling channels end up on the higher number.
    EXPECT_EQ(header.pixel(1, 0), qRgb(219, 237, 251)); // half way to $F6DAB7, truncated
    EXPECT_EQ(header.pixel(2, 0), Magenta);
    EXPECT_EQ(footer.pixel(0, 0), qRgb(0x53, 0xA7, 0xEB));
    EXPECT_EQ(footer.pixel(1, 0), qRgb(0x53 + (0xBD - 0x53) / 2, 0xA7 + (0xDD - 0xA7) / 2, 0xEB + (0xF7 - 0xEB) / 2));
}

TEST_F(PaintingTest, OptionsTreeKeepsAColouredSelectionWithoutFocus)
{
    PaletteFrameColor = 0x112233;
    PaletteBevelColor1 = 0x445566;
    struct Case
    {
        bool selected, focused, editing, native;
        std::optional<TColor> highlight;
    };
    // The colours are replaced only for a selected item with neither focus nor an open editor: the
    // bevel colour under a skin, the frame colour under native style. An empty highlight means
    // that the option's palette must stay as it was.
    const Case cases[] = {
        {true, false, false, false, 0x445566}, {true, false, false, true, 0x112233},
        {true, true, false, false, std::nullopt}, {true, false, true, false, std::nullopt},
        {false, false, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        LookAndFeelController().NativeStyle = c.native;
        QStyleOptionViewItem option;
        // Cyan and yellow serve as markers: if they are still there after the call, the palette
        // was not touched.
        option.palette.setColor(QPalette::Highlight, Qt::cyan);
        option.palette.setColor(QPalette::HighlightedText, Qt::yellow);
        if (c.selected) option.state |= QStyle::State_Selected;
        DrawOptionsTreeItem(option, c.focused, c.editing);
        // Which group a style reads depends on whether the window is active, so both have to carry
        // the same colours.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(option.palette.color(g, QPalette::Highlight), c.highlight ? ToQColor(*c.highlight) : QColor(Qt::cyan));
            EXPECT_EQ(option.palette.color(g, QPalette::HighlightedText), c.highlight ? QColor(Qt::black) : QColor(Qt::yellow));
        }
    }
}
