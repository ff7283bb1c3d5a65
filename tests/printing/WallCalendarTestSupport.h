#pragma once
// The wall-calendar and print dialog tests' world: a program folder with the
// shipped calendar and print templates, the database module open on them, an
// entry storage with a fixture month, a navigator, option values with a fixed
// font and colour cells, the message boxes answered and an English (United
// States) locale, whose weeks start on Sunday. Also the PDF readers built on
// poppler-utils.
#include "app/settings/DialogSettings.h"
#include "options/OptionValues.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/EntryStoreTestSupport.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace printtest {

// DejaVu Sans from the Debian package, so text looks the same everywhere.
QString TestFontFamily();

// A file of tests/data/printing.
QString DataFile(const QString& name);

// Runs a program; its standard output, or an empty array when it failed.
QByteArray RunTool(const QString& program, const QStringList& arguments);

// One word of a PDF page as pdftotext -bbox gives it, in points from the
// page's top-left corner.
struct PdfWord
{
    QString text;
    QRectF box;
};
QList<PdfWord> PdfWords(const QString& pdf);
// The page count pdfinfo reports (0 when the file is no PDF).
int PdfPageCount(const QString& pdf);
// The first page rasterised by pdftoppm at dpi.
QImage RasterisePdf(const QString& pdf, int dpi);

// Compares the image with tests/data/printing/<name>.png: the same size, and
// channel differences beyond 64 in at most 1 % of the pixels (font hinting and
// anti-aliasing move a few edge pixels, a wrong cell or colour moves many).
// With MORVANTA_UPDATE_GOLDEN=1 the image becomes the new golden file. On a
// mismatch the image is written beside the test program as <name>.actual.png.
void ExpectMatchesGolden(const QImage& image, const QString& name);

class PrintTest : public ::testing::Test
{
protected:
    PrintTest();
    ~PrintTest() override;

    // Colour cells with shadows, week numbers and a 2-pixel border; the test
    // font for captions (12 points) and records (9 points); Saturday and
    // Sunday off; no background picture, a dark blue background colour.
    static void SetTestOptions(TOptionValues& values);
    // March 2026 (the 1st a Sunday) with titles on 3, 17 and 31 March and
    // on 2 April; the second title of 3 March is completed.
    void FillFixtureMonth();
    TSchedulerEvent* AddEntry(const QString& caption, TDateTime start, int minutes, int completion = 0);
    QStringList Messages() const;

    testsupport::ScopedTestHome home;
    TSchedulerStorage storage{Qt::Sunday};
    entrytest::FakeNavigator navigator;
    TOptionValues options;
    MessageAnswerer boxes;
    QLocale savedLocale;
    TPrintSettings savedPrintSettings; // the program's shared margins, put back afterwards
};

} // namespace printtest
