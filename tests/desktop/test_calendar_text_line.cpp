// The calendar's own text line: every text it takes on must leave the same
// pixels as the canvas's drawText with the same clip, whatever it keeps
// between calls; what it does not take on it leaves to the canvas.
#include "app/look/CustomPainting.h"
#include "desktop/CalendarTextLine.h"
#include "desktop/DesktopTestSupport.h"

#include <QFontMetrics>
#include <QPainter>
#include <QThread>

#include <functional>

using namespace desktoptest;

namespace {

// Detail in every channel, so that any difference in blending shows.
QImage noisyBackground(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < 3 * w; ++x) line[x] = uchar((x * (7 + seed) + y * 13 + seed * 31) ^ (x >> 3));
    }
    return image;
}

QFont font(int pixels, bool bold = false, bool italic = false, bool underline = false, bool strikeOut = false)
{
    QFont f(TestFontFamily());
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

// One line as the canvas draws it.
void canvasLine(QImage& image, const QFont& f, const QRect& clip, QPoint pen, const QString& text, const QColor& c)
{
    QPainter p(&image);
    p.setFont(f);
    p.setClipRect(clip);
    p.setPen(c);
    p.drawText(pen, text);
}

// One line through DrawCalendarTextLine; whether it took it on.
bool ownLine(QImage& image, const QFont& f, const QRect& clip, QPoint pen, const QString& text, const QColor& c)
{
    QPainter p(&image);
    p.setFont(f);
    return DrawCalendarTextLine(p, clip, pen.x(), pen.y(), text, c);
}

// The first differing pixel, or a null point.
QPoint firstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (PixelColor(a, x, y) != PixelColor(b, x, y)) return QPoint(x, y);
    return QPoint(-1, -1);
}

class CalendarTextLine : public ::testing::Test
{
protected:
    void SetUp() override { ClearCalendarTextCache(); }
    void TearDown() override { ClearCalendarTextCache(); }
};

} // namespace

TEST_F(CalendarTextLine, SamePixelsAsTheCanvas)
{
    struct Case
    {
        const char* name;
        QFont font;
        QString text;
        QRect clip; // the pen stands at (20, 40)
        QColor colour;
    };
    const QRect wide(0, 0, 400, 80);
    const Case cases[] = {
        {"plain", font(13), "Entry number 12 of a busy day", wide, QColor(255, 255, 255)},
        {"shadow colour", font(13), "Entry number 12 of a busy day", wide, QColor(0x19, 0x19, 0x19)},
        {"bold caption", font(13, true), "July, 2024", wide, QColor(250, 250, 0)},
        {"italic overhangs", font(16, false, true), "fj office Tô ÿ", wide, QColor(10, 200, 90)},
        {"large", font(27), "Quarterly planning", wide, QColor(200, 30, 60)},
        {"underlined", font(13, false, false, true), "Underlined title", wide, QColor(255, 255, 255)},
        {"struck out", font(13, false, false, false, true), "Completed entry", wide, QColor(255, 255, 255)},
        {"both lines, large", font(27, true, false, true, true), "Both lines", wide, QColor(30, 60, 250)},
        {"Cyrillic", font(13), "Встреча с Иваном", wide, QColor(255, 255, 255)},
        {"cut on the right", font(13), "Entry number 12 of a busy day", QRect(20, 25, 90, 20), Qt::white},
        {"cut at the descent", font(13), "gypsy jig", QRect(20, 28, 200, 14), Qt::white},
        {"struck out and cut", font(13, false, false, false, true), "Completed", QRect(30, 20, 30, 30), Qt::white},
        {"past the image", font(13), "Entry number 12 of a busy day", QRect(-50, -50, 1000, 1000), Qt::white},
    };
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage background = noisyBackground(220, 60, seed++);
        QImage expected = background, actual = background;
        canvasLine(expected, c.font, c.clip, QPoint(20, 40), c.text, c.colour);
        ASSERT_TRUE(ownLine(actual, c.font, c.clip, QPoint(20, 40), c.text, c.colour));
        EXPECT_EQ(firstDifference(expected, actual), QPoint(-1, -1));
        // Drawn again from what was kept: still the canvas's pixels.
        QImage again = background;
        ASSERT_TRUE(ownLine(again, c.font, c.clip, QPoint(20, 40), c.text, c.colour));
        EXPECT_EQ(firstDifference(expected, again), QPoint(-1, -1));
    }
}

TEST_F(CalendarTextLine, KeptLinesAreToldApartByTextAndFont)
{
    // Two titles of the same length and font, then one title in two fonts
    // that differ only in the strike-out: each is drawn as itself, not as the
    // one kept before it.
    struct Draw
    {
        QFont font;
        QString text;
        QPoint pen;
    };
    const Draw draws[] = {
        {font(13), "Dentist", QPoint(5, 20)},
        {font(13), "Meeting", QPoint(5, 45)},
        {font(13), "Meeting", QPoint(110, 20)},
        {font(13, false, false, false, true), "Meeting", QPoint(110, 45)},
        {font(14), "Meeting", QPoint(200, 20)},
        {font(13), "Dentist", QPoint(201, 45)}, // another whole-pixel pen position
    };
    const QImage background = noisyBackground(300, 60, 3);
    QImage expected = background, actual = background;
    for (const Draw& d : draws) {
        canvasLine(expected, d.font, expected.rect(), d.pen, d.text, Qt::white);
        ASSERT_TRUE(ownLine(actual, d.font, actual.rect(), d.pen, d.text, Qt::white));
    }
    EXPECT_EQ(firstDifference(expected, actual), QPoint(-1, -1));
}

TEST_F(CalendarTextLine, LeavesToTheCanvasWhatItDoesNotTakeOn)
{
    const QImage background = noisyBackground(200, 40, 1);
    const QRect clip(0, 0, 200, 40);
    const QString title = "Entry";
    // Texts: right to left, a tab, a line separator, nothing.
    for (const QString& text : {QString::fromUtf8("שלום"), QString("a\tb"), QString("a") + QChar(0x2028) + "b",
                                QString()}) {
        QImage image = background;
        EXPECT_FALSE(ownLine(image, font(13), clip, QPoint(5, 20), text, Qt::white)) << text.toStdString();
        EXPECT_EQ(image, background);
    }
    // Colours with transparency.
    {
        QImage image = background;
        EXPECT_FALSE(ownLine(image, font(13), clip, QPoint(5, 20), title, QColor(255, 255, 255, 128)));
    }
    // Canvases with a clip, a transform or another composition of their own.
    const auto withCanvas = [&](const std::function<void(QPainter&)>& prepare) {
        QImage image = background;
        QPainter p(&image);
        p.setFont(font(13));
        prepare(p);
        return DrawCalendarTextLine(p, clip, 5, 20, title, Qt::white);
    };
    EXPECT_FALSE(withCanvas([](QPainter& p) { p.setClipRect(0, 0, 50, 50); }));
    EXPECT_FALSE(withCanvas([](QPainter& p) { p.translate(3, 0); }));
    EXPECT_FALSE(withCanvas([](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }));
    EXPECT_FALSE(withCanvas([](QPainter& p) { p.setOpacity(0.5); }));
    // Other image formats.
    {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(font(13));
        EXPECT_FALSE(DrawCalendarTextLine(p, clip, 5, 20, title, Qt::white));
    }
    // Other threads keep nothing and leave it to their canvas.
    bool taken = true;
    QThread* thread = QThread::create([&] {
        QImage image = background;
        QPainter p(&image);
        p.setFont(font(13));
        taken = DrawCalendarTextLine(p, clip, 5, 20, title, Qt::white);
    });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_FALSE(taken);
}

TEST_F(CalendarTextLine, FittedTextsAreToldApartByWidthAndFont)
{
    const QString title = "Quarterly planning meeting with the whole team";
    const QFont small = font(13), large = font(20);
    const QFontMetrics smallMetrics(small), largeMetrics(large);
    struct Case
    {
        const QFont* font;
        const QFontMetrics* metrics;
        int width;
    };
    const Case cases[] = {{&small, &smallMetrics, 120}, {&small, &smallMetrics, 60}, {&large, &largeMetrics, 120},
                          {&small, &smallMetrics, 120}, {&small, &smallMetrics, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(FitCalendarText(title, *c.font, *c.metrics, c.width),
                  FitTextWithEllipsis(title, *c.metrics, c.width));
    }
    EXPECT_EQ(FitCalendarText("Short", small, smallMetrics, 60), "Short");
}
