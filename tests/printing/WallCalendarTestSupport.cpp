/*
 * Sets up the world the printing tests run in and reads their output back. The fixture's
 * constructor fills a test home with a calendar and a template file, opens the database there and
 * points the program's global storage and navigator at the test's own members; the destructor
 * undoes this while those members still exist. The PDF readers go through RunTool, whose failures
 * arrive as an empty array, so they yield no words, zero pages or a null image instead of an
 * error. A rasterised page can then go to ExpectMatchesGolden.
 */
#include "WallCalendarTestSupport.h"

#include "printing/PageSetupForm.h"
#include "printing/PrintCommon.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace printtest {

QString TestFontFamily()
{
    // Registers the fonts on the first call and keeps the family name for the rest of the process.
    // Only the regular face decides the result: when it cannot be loaded its id is -1 and the name
    // is empty.
    static const QString family = [] {
        const char* dir = "/usr/share/fonts/truetype/dejavu/";
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + "DejaVuSans.ttf");
        QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + "DejaVuSans-Bold.ttf");
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

QString DataFile(const QString& name) { return QStringLiteral(MORVANTA_PRINTING_DATA "/") + name; }

QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return {};
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Lets the killed process end before the QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}

QList<PdfWord> PdfWords(const QString& pdf)
{
    const QString html = QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    // The text is taken as it stands in the markup, without decoding entities. The four numbers
    // come in the order left, top, right, bottom.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        words.append({m.captured(5), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return words;
}

int PdfPageCount(const QString& pdf)
{
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QImage RasterisePdf(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // -singlefile makes pdftoppm write one page to the prefix plus ".png", with no page number in
    // the name; the load below relies on that. The folder goes on return, when the image is
    // already in memory.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB888);
}

// The image must be in Format_RGB888, as RasterisePdf returns it: the golden picture is converted
// here, the image is not, and the loop reads three bytes a pixel.
void ExpectMatchesGolden(const QImage& image, const QString& name)
{
    const QString golden = DataFile(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("MORVANTA_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(image.save(golden)) << golden.toStdString();
        return;
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    const auto keep = [&] { image.save(QStringLiteral("%1.actual.png").arg(name)); };
    // Must come before the loops, which use the image's width and height to index both pictures.
    if (expected.size() != image.size()) {
        keep();
        FAIL() << "size " << image.width() << "x" << image.height() << ", golden " << expected.width() << "x"
               << expected.height();
    }
    qint64 off = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* a = image.constScanLine(y);
        const uchar* b = expected.constScanLine(y);
        for (int x = 0; x < 3 * image.width(); x += 3) {
            // The largest of the three channel differences decides: 200 against 130 in red alone
            // gives 70 and counts, a difference of exactly 64 does not.
            const int d = std::max({std::abs(a[x] - b[x]), std::abs(a[x + 1] - b[x + 1]), std::abs(a[x + 2] - b[x + 2])});
            if (d > 64) ++off;
        }
    }
    // A picture of 800 x 600 may have 4800 such pixels. The cast comes first so that the product
    // is formed in 64 bits.
    const qint64 allowed = qint64(image.width()) * image.height() / 100;
    if (off > allowed) keep();
    EXPECT_LE(off, allowed) << "pixels differing from " << name.toStdString();
}

PrintTest::PrintTest()
{
    for (const char* file : {"calendar.mrv", "Templates/PrintTemplates.prt"}) {
        const QString name = QString::fromLatin1(file);
        QDir().mkpath(QFileInfo(home.path(name)).path());
        if (!QFile::copy(testsupport::shareDir() + QLatin1Char('/') + name, home.path(name)))
            ADD_FAILURE() << "cannot copy " << file;
        // QFile::copy carries the source's permissions over, so a read-only shipped file would
        // give a read-only database.
        QFile(home.path(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QDir().mkpath(home.path("TmpFiles"));
    // savedLocale was built before this body ran and so holds the earlier default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetEntryStorage(&storage);
    EntryViews() = {};
    EntryViews().Navigator = &navigator;
    CreateDatabasesDM();
    DatabasesDM->OpenDatabase(home.path("calendar.mrv"));
    SetTestOptions(options);
    savedPrintSettings = SharedPrintSettings();
}

// The globals are reset here because the storage and navigator they point to are destroyed right
// after this body.
PrintTest::~PrintTest()
{
    SharedPrintSettings() = savedPrintSettings;
    InstalledPrintersHook = {};
    PrinterDialogHook = {};
    FreeDatabasesDM();
    EntryViews() = {};
    SetEntryStorage(nullptr);
    QLocale::setDefault(savedLocale);
}

void PrintTest::SetTestOptions(TOptionValues& values)
{
    TCalendarSettings& s = values.CalendarSettings;
    s.WorkDays = QStringLiteral("0111110");
    s.BackgroundMode = bmNone;
    s.BackgroundColor = RGBColor(30, 50, 110);
    s.BackgroundPicturePosition = 1;
    s.CellMode = cmCellColor;
    s.CellColor = RGBColor(0xE0, 0xE8, 0xF0);
    s.ShowWeekNumbers = true;
    s.CellSpacing = 4;
    s.CellBorder = 2;
    s.CellTransparency = 20;
    s.CellBorderTransparency = 50;
    s.DrawShadows = true;
    s.ShadowColor = clBlack;
    s.ShadowHorOffset = 4;
    s.ShadowVertOffset = 4;
    s.ShadowTransparency = 70;
    s.CaptionFontName = TestFontFamily();
    s.CaptionFontSize = 12;
    s.CaptionFontColor = RGBColor(0x10, 0x20, 0x60);
    s.CaptionHolidayColor = RGBColor(0xD0, 0x20, 0x20);
    s.CaptionShadowed = true;
    s.CaptionBold = true;
    s.RecordFontName = TestFontFamily();
    s.RecordFontSize = 9;
    s.RecordFontColor = RGBColor(0x20, 0x20, 0x20);
    s.RecordShadowed = false;
    values.CalendarAreaPB.SetBounds(200, 60, 160, 120);
}

TSchedulerEvent* PrintTest::AddEntry(const QString& caption, TDateTime start, int minutes, int completion)
{
    auto event = storage.CreateEvent();
    event->SetCaption(caption);
    event->SetStart(start);
    event->SetFinish(start.AddMs(int64_t(minutes) * TDateTime::MsPerMinute));
    event->SetCustomField(TCustomField::Completion, completion);
    return storage.Post(event);
}

void PrintTest::FillFixtureMonth()
{
    AddEntry(QStringLiteral("Dentist"), TDateTime::FromDateTime(2026, 3, 3, 9, 0), 60);
    AddEntry(QStringLiteral("Standup"), TDateTime::FromDateTime(2026, 3, 3, 10, 0), 15, 100);
    AddEntry(QStringLiteral("Review"), TDateTime::FromDateTime(2026, 3, 17, 14, 0), 90);
    AddEntry(QStringLiteral("Payroll"), TDateTime::FromDateTime(2026, 3, 31, 8, 0), 30);
    // March 2026 fills its fifth week row from the 29th to 4 April, so this entry lies outside the
    // month but within its grid.
    AddEntry(QStringLiteral("Easter"), TDateTime::FromDateTime(2026, 4, 2, 12, 0), 60);
}

QStringList PrintTest::Messages() const
{
    QStringList texts;
    for (const MessageAnswerer::Record& r : boxes.Shown()) texts << r.text;
    return texts;
}

} // namespace printtest
