// The wall-calendar page: its geometry on the printer, the sheet's
// background, the month's placement on the sheet, and whole pages printed to
// PDF and read back with poppler-utils (raster against a golden page, words
// against the cells they belong to).
#include "WallCalendarTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/language/LanguageLocale.h"
#include "desktop/MonthRenderer.h"
#include "printing/MonthSheet.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintCommon.h"
#include "printing/WallCalendar.h"
#include "support/FailureInjection.h"
#include <QDir>

#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

using namespace printtest;

namespace {

// Drops any alpha and returns the colour in the same form as RGBColor and clWhite, so the tests
// can compare pixels with EXPECT_EQ.
TColor pixel(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return RGBColor(c.red(), c.green(), c.blue());
}

QImage solidPicture(int w, int h, const QColor& color)
{
    // The image starts with undefined pixels, so the fill has to cover all of it.
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// A picture whose left and right halves differ, to see which part is kept.
QImage halvesPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    // The right half takes w - w / 2 columns, so an odd width leaves no unpainted column: with w =
    // 5 the halves are 2 and 3 wide.
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::green);
    return image;
}

// An A4 landscape PDF printer without margins of its own.
void pdfPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // With no margins here, the printable area is the whole A4 page, the size CellInPoints
    // assumes. The calendar's own margins come from the job.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Shared ground for the page tests: Job describes a month, PrintToPdf prints it and CellInPoints
// says where a cell should land. The jobs point at the fixture's options and storage, so a test
// sets those up before it prints.
class WallCalendarTest : public PrintTest
{
protected:
    TWallCalendarJob Job(int month, int year)
    {
        TWallCalendarJob job;
        job.Month = month;
        job.Year = year;
        // These are pointers into the fixture, not copies, so a change to the options made after
        // this call still reaches the print.
        job.Options = &options;
        job.Storage = &storage;
        job.PreviewSize = QSize(400, 240);
        return job;
    }
    // Prints the job to a PDF file in the temporary folder; the file's path.
    QString PrintToPdf(const TWallCalendarJob& job, const QString& name = QStringLiteral("page.pdf"))
    {
        const QString file = tmp.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, file);
        // A failed print is recorded but does not stop the helper. The path is returned either
        // way, and the printer is destroyed before the caller opens the file.
        EXPECT_TRUE(PrintWallCalendarPage(printer, job));
        return file;
    }
    // The day cell (column, row) of the printed page in points, as the job
    // lays out a full-size month on an A4 landscape page at 1200 dpi.
    QRectF CellInPoints(const TWallCalendarJob& job, int column, int row)
    {
        const QSize a4(14031, 9921); // 297 x 210 mm at 1200 dpi
        // The 1200 dpi and the 96 ppi window must match what the print itself uses, or the
        // expected cells drift away from the printed words.
        const TWallCalendarGeometry g = WallCalendarGeometry(1200, 1200, 96, 96, a4, job.MarginsMm);
        const TMonthGeometry m = LayoutMonth(g.Inner, options.CalendarSettings.CaptionFontSize,
                                             options.CalendarSettings.CellSpacing, true, g.Sheet);
        const QRect cell = m.DayCell(column, row);
        // The month is laid out on a small sheet that is stretched to the page box. The stretch is
        // not exactly ScaleX, because the sheet size drops a remainder: a box 12142 wide over a
        // scale of 12 gives a sheet of 1011, and 12142 / 1011 is about 12.01.
        const double sx = double(g.PageRect.width()) / g.Sheet.width();
        const double sy = double(g.PageRect.height()) / g.Sheet.height();
        // A point is 1/72 inch, so one printer pixel at 1200 dpi is 0.06 points.
        const double toPoints = 72.0 / 1200.0;
        // The page box's offset is already in printer pixels, so only the cell's sheet coordinates
        // are stretched. Both are then turned into points together.
        return QRectF((g.PageRect.left() + cell.left() * sx) * toPoints, (g.PageRect.top() + cell.top() * sy) * toPoints,
                      cell.width() * sx * toPoints, cell.height() * sy * toPoints);
    }

    // The folder and all files in it are deleted with the fixture, and each test gets its own.
    QTemporaryDir tmp;
};

} // namespace

// --- Geometry -------------------------------------------------------------------

TEST(WallCalendarGeometryTest, SheetAndBordersFollowThePrinterAndTheWindow)
{
    struct Case
    {
        const char* what;
        int dpi, windowDpi;
        QSize printable;
        QMargins margins;
        QRect page;
        int scale;
        QSize sheet;
        QRect inner;
    };
    // Margins are rounded to whole printer pixels (at 72 dpi 20 mm is 56.7, taken as 57), while
    // the sheet size is rounded down: 4016 / 6 gives 669. The inner border is 5 mm in printer
    // pixels divided by the scale, again rounded down: 118 / 6 is 19 at 600 dpi, and 14 / 1 is 14
    // at 72 dpi.
    const Case cases[] = {
        // 23.622047 px/mm: 20 mm is 472 px, 6070 px wide gives 1011 sheet px, 5 mm is 19.
        {"600 dpi, 96 ppi", 600, 96, QSize(7014, 4960), QMargins(20, 20, 20, 20), QRect(472, 472, 6070, 4016), 6,
         QSize(1011, 669), QRect(19, 19, 1011 - 38, 669 - 38)},
        {"margins of 0 reach the printable edges", 600, 96, QSize(7014, 4960), QMargins(0, 0, 0, 0),
         QRect(0, 0, 7014, 4960), 6, QSize(1169, 826), QRect(19, 19, 1169 - 38, 826 - 38)},
        {"uneven margins", 1200, 96, QSize(14031, 9921), QMargins(10, 5, 30, 0), QRect(472, 236, 14031 - 472 - 1417, 9921 - 236),
         12, QSize((14031 - 472 - 1417) / 12, (9921 - 236) / 12), QRect(19, 19, (14031 - 1889) / 12 - 38, 9685 / 12 - 38)},
        // A printer coarser than the window still gets one pixel per pixel.
        {"72 dpi printer", 72, 96, QSize(842, 595), QMargins(20, 20, 20, 20), QRect(57, 57, 728, 481), 1,
         QSize(728, 481), QRect(14, 14, 728 - 28, 481 - 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both axes get the same resolution, so a single expected scale serves for ScaleX and
        // ScaleY.
        const TWallCalendarGeometry g = WallCalendarGeometry(c.dpi, c.dpi, c.windowDpi, c.windowDpi, c.printable, c.margins);
        EXPECT_EQ(g.PageRect, c.page);
        EXPECT_EQ(g.ScaleX, c.scale);
        EXPECT_EQ(g.ScaleY, c.scale);
        EXPECT_EQ(g.Sheet, c.sheet);
        EXPECT_EQ(g.Inner, c.inner);
    }
    // 600 dpi over 25.4 mm per inch is 23.622047. The tolerance allows for float rounding.
    EXPECT_NEAR(WallCalendarGeometry(600, 600, 96, 96, QSize(100, 100), {}).PixelsPerMmX, 23.622047f, 1e-5);
}

TEST(MonthSheetAreaTest, FullSizeTakesTheInnerRectangleElseTheCalendarAreaKeptOnTheSheet)
{
    const QSize sheet(1000, 600);
    const QRect inner(19, 19, 962, 562);
    const auto box = [](int l, int t, int w, int h) {
        TAreaBox b;
        b.SetBounds(l, t, w, h);
        return b;
    };
    struct Case
    {
        const char* what;
        bool fullSize;
        TAreaBox area;
        QSize preview;
        QRect expected;
    };
    // The area's left and top count from 1, so 1 is taken off before scaling: (201 - 1) * 2.5 is
    // 500 and (61 - 1) * 2.5 is 150. In the push-back case 380 * 2.5 + 250 is 1200, past the
    // sheet's 1000, so the left edge moves to 750 and the size is kept. In the portrait case the
    // factor is 1000 / 500 = 2, which takes left 11 to 20.
    const Case cases[] = {
        {"full size ignores the area", true, box(10, 10, 50, 50), QSize(400, 240), inner},
        // k = 1000 / 400 = 2.5
        {"scaled by the longer sides", false, box(201, 61, 160, 120), QSize(400, 240), QRect(500, 150, 400, 300)},
        {"left and top before the sheet become 0", false, box(0, -3, 100, 100), QSize(400, 240), QRect(0, 0, 250, 250)},
        {"pushed back from the right and bottom edges", false, box(381, 201, 100, 100), QSize(400, 240),
         QRect(750, 350, 250, 250)},
        {"never wider or higher than the sheet", false, box(1, 1, 500, 400), QSize(400, 240), QRect(0, 0, 1000, 600)},
        // The preview's longer side may be its height.
        {"portrait preview", false, box(11, 21, 60, 40), QSize(240, 500), QRect(20, 40, 120, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MonthSheetArea(sheet, inner, c.fullSize, c.area, c.preview), c.expected);
    }
}

TEST(MonthCellDateTest, CellZeroIsTheFirstDayOfTheWeekHoldingTheFirst)
{
    struct Case
    {
        QDate first;
        bool sundayFirst;
        int column, row;
        QDate expected;
    };
    // A cell's date is the date of cell (0, 0) plus row * 7 + column days. For column 6, row 5
    // that is 41 days, and 1 March plus 41 days is 11 April. When the 1st falls on the week's
    // first day, it takes cell (0, 0) itself and no extra week is put before it.
    const Case cases[] = {
        {QDate(2026, 3, 1), true, 0, 0, QDate(2026, 3, 1)},    // a Sunday, on a Sunday-first week
        {QDate(2026, 3, 1), false, 0, 0, QDate(2026, 2, 23)},  // the Monday before
        {QDate(2026, 3, 1), false, 6, 0, QDate(2026, 3, 1)},
        {QDate(2026, 3, 1), true, 6, 5, QDate(2026, 4, 11)},   // the last cell runs into April
        {QDate(2026, 6, 1), false, 0, 0, QDate(2026, 6, 1)},   // a Monday, on a Monday-first week
        {QDate(2026, 6, 1), true, 1, 0, QDate(2026, 6, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonthCellDate(c.column, c.row, c.first, c.sundayFirst), c.expected)
            << c.first.toString(Qt::ISODate).toStdString() << " " << c.column << "," << c.row;
}

// --- Background -------------------------------------------------------------------

TEST_F(WallCalendarTest, TheBackgroundFollowsThePositionOverTheColour)
{
    const TColor colour = RGBColor(0, 0, 200);
    const QString wide = tmp.filePath("wide.png");   // 400 x 100: wider than the sheet's 200 x 100
    const QString small = tmp.filePath("small.png"); // 50 x 50
    // A picture that failed to save would be treated like a missing file and make the cases below
    // fail for a misleading reason, so the test stops here.
    ASSERT_TRUE(halvesPicture(400, 100).save(wide));
    ASSERT_TRUE(solidPicture(50, 50, Qt::yellow).save(small));
    struct Probe
    {
        int x, y;
        TColor expected;
    };
    struct Case
    {
        const char* what;
        QString path;
        bool printBackground;
        int position;
        std::vector<Probe> probes;
    };
    // These equal Qt::red, Qt::green and Qt::yellow exactly. PNG is lossless, so the probes can
    // compare without a tolerance.
    const TColor red = RGBColor(255, 0, 0), green = RGBColor(0, 255, 0), yellow = RGBColor(255, 255, 0);
    // Positions are 1 centre, 2 fit, 3 fill and 4 tile. The small picture, centred, covers x 75 to
    // 124 and y 25 to 74, so yellow at (0, 0) and (175, 75) in the tile case can only come from
    // repeated copies. Fitting halves the wide picture to 200 x 50, which leaves strips above y 25
    // and from y 75 down, where the probes at y 10 and 90 lie.
    const Case cases[] = {
        {"no picture: the colour", QString(), true, 1, {{0, 0, colour}, {199, 99, colour}}},
        {"background off: white", QString(), false, 1, {{0, 0, clWhite}, {100, 50, clWhite}}},
        {"a missing file counts as none", tmp.filePath("gone.png"), true, 3, {{100, 50, colour}}},
        // Centred: 100 pixels cut on each side, so the halves meet in the middle.
        {"centre cuts a larger picture evenly", wide, true, 1, {{0, 50, red}, {99, 50, red}, {100, 50, green}, {199, 50, green}}},
        {"centre puts a small picture on the colour", small, true, 1, {{0, 0, colour}, {100, 50, yellow}}},
        // Fitted to 200 x 50 in the middle: strips of colour above and below.
        {"fit leaves colour strips", wide, true, 2, {{100, 10, colour}, {50, 50, red}, {150, 50, green}, {100, 90, colour}}},
        // Filled: a centred band 200 wide of the 400, scaled to the sheet.
        {"fill shows no colour", wide, true, 3, {{0, 0, red}, {199, 99, green}, {5, 50, red}}},
        {"position 0 prints as fill", wide, true, 0, {{0, 0, red}, {199, 99, green}}},
        {"tile repeats the picture", small, true, 4, {{0, 0, yellow}, {175, 75, yellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sheet for each case, with undefined pixels, so no colour carries over from the
        // case before.
        QImage sheet(200, 100, QImage::Format_RGB888);
        PaintPrintBackground(sheet, c.path, c.printBackground, colour, c.position);
        // Checked before the probes, which would otherwise read outside a sheet of another size.
        ASSERT_EQ(sheet.size(), QSize(200, 100));
        for (const Probe& p : c.probes) EXPECT_EQ(pixel(sheet, p.x, p.y), p.expected) << p.x << "," << p.y;
    }
    // A missing background file falls back to the colour without a message. A file that exists but
    // cannot be read is reported, as the next test shows.
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(WallCalendarTest, AnUnreadableBackgroundPictureIsReportedAndTheColourPrinted)
{
    const QString broken = tmp.filePath("broken.png");
    ASSERT_TRUE(testsupport::writeFile(broken, "not a picture"));
    QImage sheet(40, 30, QImage::Format_RGB888);
    PaintPrintBackground(sheet, broken, true, RGBColor(1, 2, 3), 3);
    EXPECT_EQ(pixel(sheet, 20, 15), RGBColor(1, 2, 3));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(broken)) << boxes.Shown()[0].text.toStdString();
    // Once the message has been shown, the modal state must be released again.
    EXPECT_FALSE(ModalActive());
}

// --- Whole pages --------------------------------------------------------------------

TEST_F(WallCalendarTest, AFixtureMonthPrintsOneLandscapePageLikeTheGolden)
{
    FillFixtureMonth();
    const QString pdf = PrintToPdf(Job(3, 2026));
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Morvanta")))) << info.toStdString();
    // 297 x 210 mm is 841.9 x 595.3 points, which pdfinfo rounds. The width coming first shows
    // that the page is landscape.
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString();
    ExpectMatchesGolden(RasterisePdf(pdf, 40), QStringLiteral("wall-march-2026"));
}

TEST_F(WallCalendarTest, EachTitleIsPrintedAsTextInsideItsDaysCell)
{
    FillFixtureMonth();
    // The same job goes to the print and to CellInPoints, so both work from the same margins.
    const TWallCalendarJob job = Job(3, 2026);
    const QList<PdfWord> words = PdfWords(PrintToPdf(job));
    ASSERT_FALSE(words.isEmpty()) << "pdftotext found no words";
    // March 2026 begins on a Sunday: the 1st is cell (0, 0) of the Sunday-first week.
    struct Case
    {
        const char* title;
        int column, row;
    };
    // Row * 7 + column counts the days from 1 March: (2, 0) is the 3rd, (2, 2) the 17th and (2, 4)
    // the 31st. (4, 4) is 32 days on, 2 April, so this also covers titles in the cells after the
    // month's end.
    const Case cases[] = {
        {"Dentist", 2, 0}, {"Standup", 2, 0}, {"Review", 2, 2}, {"Payroll", 2, 4}, {"Easter", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QRectF cell = CellInPoints(job, c.column, c.row);
        int found = 0;
        for (const PdfWord& w : words) {
            if (w.text != QLatin1String(c.title)) continue;
            ++found;
            // The word's centre is tested, not its whole box, so a box slightly larger than its
            // glyphs does not fail at a cell's edge.
            EXPECT_TRUE(cell.contains(w.box.center())) << "word at " << w.box.x() << "," << w.box.y() << " cell "
                                                       << cell.x() << "," << cell.y() << " " << cell.width() << "x"
                                                       << cell.height();
        }
        // Exactly one: a title that is missing fails, and so does one drawn twice or split into
        // several words.
        EXPECT_EQ(found, 1);
    }
    // The header, the day names and a week number are text as well.
    QStringList texts;
    for (const PdfWord& w : words) texts << w.text;
    // Words are split at spaces, so the comma stays attached to the month's name.
    EXPECT_TRUE(texts.contains("March,")) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains("2026"));
    EXPECT_TRUE(texts.contains("Sun"));
    EXPECT_TRUE(texts.contains("Sat"));
}

TEST_F(WallCalendarTest, TheMonthAndItsDaysAreNamedInTheChosenLanguage)
{
    // The language outlasts the call that sets it. The destructor puts English back however the
    // test ends, so later tests find the names they expect.
    struct BackToEnglish
    {
        ~BackToEnglish() { UseLanguageLocale(QStringLiteral("English")); }
    } backToEnglish;
    UseLanguageLocale(QStringLiteral("Russian"));
    QStringList texts;
    for (const PdfWord& w : PdfWords(PrintToPdf(Job(3, 2026)))) texts << w.text;
    // The expected words are UTF-8 bytes in the source and must be decoded as such before they are
    // compared with the QString words.
    for (const char* word : {"Март,", "2026", "Пн", "Вс"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(word))) << word << " in " << texts.join(' ').toStdString();
    // The absence of the English names shows that they were replaced and not printed beside the
    // Russian ones.
    EXPECT_FALSE(texts.contains("March,"));
    EXPECT_FALSE(texts.contains("Sun"));
}

TEST_F(WallCalendarTest, ABlankCalendarPrintsNumbersButNoTitles)
{
    // The month is filled first, so missing titles are due to Blank and not to an empty storage.
    FillFixtureMonth();
    TWallCalendarJob job = Job(3, 2026);
    job.Blank = true;
    QStringList texts;
    for (const PdfWord& w : PdfWords(PrintToPdf(job))) texts << w.text;
    EXPECT_TRUE(texts.contains("31")) << texts.join(' ').toStdString();
    for (const char* title : {"Dentist", "Standup", "Review", "Payroll", "Easter"}) EXPECT_FALSE(texts.contains(title));
}

TEST_F(WallCalendarTest, TheProgressBarCountsTheFortyTwoDayCells)
{
    QProgressBar bar;
    TWallCalendarJob job = Job(3, 2026);
    job.Progress = &bar;
    std::vector<int> seen;
    // The signal fires only when the value changes. A new progress bar holds -1, so setting it to
    // 0 is reported too and the list begins with 0.
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { seen.push_back(v); });
    PrintToPdf(job);
    EXPECT_EQ(bar.maximum(), 42);
    EXPECT_EQ(bar.value(), 42);
    // From 0, one step per day cell.
    std::vector<int> steps(43);
    // 43 values, 0 to 42: the start and then one for each of the 6 * 7 cells. A skipped, repeated
    // or backward step makes the lists differ.
    for (int i = 0; i <= 42; ++i) steps[size_t(i)] = i;
    EXPECT_EQ(seen, steps);
}

TEST_F(WallCalendarTest, AMissingCellPictureFallsBackForThisPrintOnly)
{
    options.CalendarSettings.CellMode = cmCellImage;
    // The file is never written, so the path is valid but names nothing.
    options.CalendarSettings.CellPicturePath = tmp.filePath("cells.png");
    options.CellMode = cmCellImage;
    // PrintToPdf itself expects success, so the missing picture must not stop the print.
    const QString pdf = PrintToPdf(Job(3, 2026));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "File not found. (" + tmp.filePath("cells.png") + ")");
    EXPECT_EQ(boxes.Shown()[0].caption, "Morvanta");
    // The stored choice is the user's: it stays.
    EXPECT_EQ(options.CalendarSettings.CellMode, cmCellImage);
    EXPECT_EQ(options.CellMode, cmCellImage);
    EXPECT_FALSE(ModalActive());
}

TEST_F(WallCalendarTest, AnUnreadableCellPictureIsReportedAndNothingPrinted)
{
    const QString broken = tmp.filePath("cells.png");
    ASSERT_TRUE(testsupport::writeFile(broken, "not a picture"));
    options.CalendarSettings.CellMode = cmCellImage;
    options.CalendarSettings.CellPicturePath = broken;
    const QString file = tmp.filePath("none.pdf");
    // The printer is set up by hand because PrintToPdf expects the print to succeed.
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, file);
    EXPECT_FALSE(PrintWallCalendarPage(printer, Job(3, 2026)));
    // The picture has to be found unreadable before the printer starts on the file, or an empty or
    // partial PDF would be left here.
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(broken)) << boxes.Shown()[0].text.toStdString();
}

// A file that cannot be made, or a disk that cannot hold it, is reported
// with the file's name; the file that was there stays, and nothing is left
// beside it.
TEST_F(WallCalendarTest, APrinterThatCannotStartOrFinishIsReportedClearly)
{
    // A file under a regular file cannot be created, whoever runs the test.
    ASSERT_TRUE(testsupport::writeFile(tmp.filePath("file"), "x"));
    // At 23 bytes this text fits under the 2000 set below, so the limit affects the new page and
    // not the old one.
    const QByteArray old = "the page that was there";
    ASSERT_TRUE(testsupport::writeFile(tmp.filePath("full/page.pdf"), old));
    const struct
    {
        const char* target;
        const char* folder;
        // The file names that may remain in the folder afterwards. For the first case that folder
        // is the temporary folder itself, where the "full" subfolder is not listed because only
        // files are asked for.
        QStringList left;
        bool diskFull;
    } cases[] = {
        {"file/page.pdf", "", {"file"}, false},
        {"full/page.pdf", "full", {"page.pdf"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const QString target = tmp.filePath(c.target);
        // Messages pile up over the cases, so each case checks for one more than before.
        const qsizetype shownBefore = boxes.Shown().size();
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, target);
        {
            // The limit is held in an optional so that only the disk-full case sets it. The inner
            // block ends it before the checks below, which then run without it.
            std::optional<testsupport::ScopedFileSizeLimit> limit;
            if (c.diskFull) limit.emplace(2000);
            EXPECT_FALSE(PrintWallCalendarPage(printer, Job(3, 2026)));
        }
        ASSERT_EQ(boxes.Shown().size(), shownBefore + 1);
        EXPECT_TRUE(boxes.Shown().last().text.contains(target)) << boxes.Shown().last().text.toStdString();
        // Hidden and system files are listed as well, so a leftover temporary file with a leading
        // dot would be noticed.
        EXPECT_EQ(QDir(tmp.filePath(c.folder)).entryList(QDir::Files | QDir::Hidden | QDir::System), c.left);
        // The earlier page must survive byte for byte, so a failed print may not truncate or
        // replace it.
        if (c.diskFull) EXPECT_EQ(testsupport::readFile(target), old);
    }
}

TEST_F(WallCalendarTest, WithoutAPrinterThePrinterDialogOffersAPdfFile)
{
    struct Case
    {
        bool installed;
        bool pdf;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.installed ? "printer installed" : "no printer");
        // The hook stands in for the system's printer list, so the result does not depend on the
        // machine. It refers to the loop's c and must not outlive this round.
        InstalledPrintersHook = [&] { return c.installed; };
        QPrinter printer(QPrinter::HighResolution);
        PreferPdfWithoutPrinter(printer, QStringLiteral("Morvanta"));
        if (c.pdf) {
            EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
            // Only the file's name is checked, since the folder differs between machines.
            EXPECT_TRUE(printer.outputFileName().endsWith("/Morvanta.pdf")) << printer.outputFileName().toStdString();
        } else {
            EXPECT_TRUE(printer.outputFileName().isEmpty()); // the printer is the user's choice
        }
        // Cleared for the tests that follow. The checks above are EXPECTs, which do not return
        // early, so this line is reached even when one fails.
        InstalledPrintersHook = {};
    }
}

// --- The month sheet on its own --------------------------------------------------------

namespace {

// Pixel counts from one painted sheet. drawn counts those that differ from the background, and
// drawnLeftOfArea is the part of them left of a given column.
struct SheetCounts
{
    int red = 0, green = 0, drawnLeftOfArea = 0, drawn = 0;
};

SheetCounts countSheet(const QImage& sheet, TColor background, int areaLeft)
{
    SheetCounts n;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QColor c = sheet.pixelColor(x, y);
            // The limits leave room for antialiasing but take only nearly solid ink: (230, 0, 0)
            // counts, while the same red half blended with white, about (242, 127, 127), does not.
            // Black, white and grey fail both tests.
            if (c.red() > 180 && c.green() < 60 && c.blue() < 60) ++n.red;
            if (c.green() > 150 && c.red() < 60 && c.blue() < 60) ++n.green;
            // Compared exactly, so the sheet must have been filled with one plain background
            // before painting.
            if (pixel(sheet, x, y) != background) {
                ++n.drawn;
                if (x < areaLeft) ++n.drawnLeftOfArea;
            }
        }
    return n;
}

} // namespace

TEST_F(WallCalendarTest, BlackFontTurnsCaptionsHolidaysAndTitlesBlack)
{
    FillFixtureMonth();
    // The option colours are chosen to pass countSheet's limits for red and green, so that any
    // text still drawn in them is counted.
    options.CalendarSettings.CaptionFontColor = RGBColor(230, 0, 0);
    options.CalendarSettings.CaptionHolidayColor = RGBColor(0, 200, 0);
    options.CalendarSettings.RecordFontColor = RGBColor(230, 0, 0);
    options.CalendarSettings.DrawShadows = false;
    for (const bool black : {false, true}) {
        SCOPED_TRACE(black ? "black font" : "option colours");
        QImage sheet(900, 600, QImage::Format_RGB888);
        // A new QImage has undefined pixels, which could be counted as red or green by chance.
        sheet.fill(Qt::white);
        TMonthSheetInput in;
        in.Look = PrintMonthLook(options);
        in.FirstDay = QDate(2026, 3, 1);
        in.BlackFont = black;
        in.DayNames = QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        in.Storage = &storage;
        PaintMonthSheet(sheet, QRect(10, 10, 880, 580), in);
        const SheetCounts n = countSheet(sheet, clWhite, 0);
        // The run with the option colours must find red and green. Without it, the zero counts of
        // the black run could merely mean that no text was drawn.
        EXPECT_EQ(n.red > 0, !black) << n.red;
        EXPECT_EQ(n.green > 0, !black) << n.green;
    }
}

TEST_F(WallCalendarTest, AReducedCalendarLiesWhereTheCalendarAreaLiesOnThePreview)
{
    options.CalendarSettings.DrawShadows = false;
    QImage sheet(1000, 600, QImage::Format_RGB888);
    sheet.fill(Qt::white);
    TMonthSheetInput in;
    in.Look = PrintMonthLook(options);
    in.FirstDay = QDate(2026, 3, 1);
    in.FullSize = false;
    in.CalendarArea.SetBounds(201, 61, 160, 120);
    in.PreviewSize = QSize(400, 240); // k = 2.5: the area is (500, 150, 400, 300)
    // The inner rectangle starts at x 19. If it were used in place of the calendar area, there
    // would be drawing left of x 500 and the check below would fail.
    PaintMonthSheet(sheet, QRect(19, 19, 962, 562), in);
    const SheetCounts n = countSheet(sheet, clWhite, 500);
    // The area holds 400 * 300 = 120000 pixels. More than half must differ from white, which rules
    // out an almost empty or much smaller calendar.
    EXPECT_GT(n.drawn, 400 * 300 / 2);
    EXPECT_EQ(n.drawnLeftOfArea, 0);
    // x 499 is the last column before the area and x 520 lies 20 pixels inside it, so the two
    // probes pin down the left edge from both sides.
    EXPECT_EQ(pixel(sheet, 499, 300), clWhite);
    EXPECT_NE(pixel(sheet, 520, 300), clWhite);
}
