// The print document window: the filling contract, the close question, the
// saves in the four formats, the find dialog's list and printing to PDF; its
// colour and table drop-downs, font boxes, Enter key, ruler and texts; its
// menu bar, toolbars or ribbon in each interface style.
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/look/PopupMenuControlsForm.h"
#include "app/look/PopupPanels.h"
#include "app/look/WindowLook.h"
#include "platform/notes/NoteSaves.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RibbonBar.h"
#include "printing/PagePreviewForm.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintCommon.h"
#include "printing/PrintDocumentFind.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/NoteEditor.h"
#include "richtext/LiveSpelling.h"
#include "richtext/NoteRuler.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextDialogLaunchers.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/RichTextLinkServices.h"
#include "richtext/TableSizePicker.h"
#include "platform/spell/SpellChecker.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"
#include "support/ShippedLanguage.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QProgressDialog>
#include <QPrinter>
#include <QTest>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>

#include <optional>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString Output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintDocument : public ::testing::Test
{
protected:
    PrintDocument()
    {
        ReloadSharedPrintSettings();
        // A save dialog no case asked for fails the test instead of waiting.
        TPrintPreviewFrm1::SaveDialogHook = [](QWidget*, const QString&) {
            ADD_FAILURE() << "unexpected save dialog";
            return std::pair<QString, int>{};
        };
    }
    ~PrintDocument() override { delete PrintPreviewFrm1; }

    // A filled window with a few paragraphs.
    TPrintPreviewFrm1& Filled(const QString& text = QStringLiteral("Dentist\nPay rent\nStandup"))
    {
        QTextDocument doc;
        doc.setPlainText(text);
        EXPECT_TRUE(ShowDocumentInPrintWindow(doc));
        return *PrintPreviewFrm1;
    }

    void Type(TPrintPreviewFrm1& w, const QString& text)
    {
        QTextCursor c(w.Document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }

    void SaveAsAnswer(const QString& name, int filter)
    {
        TPrintPreviewFrm1::SaveDialogHook = [name, filter](QWidget*, const QString&) {
            return std::pair<QString, int>{name, filter};
        };
    }
    void TearDown() override { TPrintPreviewFrm1::SaveDialogHook = nullptr; }

    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
};

TEST_F(PrintDocument, FillingShowsTheDocumentUnmodifiedAndASecondFillIsRefused)
{
    TPrintPreviewFrm1& w = Filled();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Print Preview");
    EXPECT_EQ(w.StatusText(), "Ready");
    EXPECT_FALSE(w.Document()->isModified());
    EXPECT_TRUE(w.DocumentFileName.isEmpty());
    Type(w, "x");
    EXPECT_EQ(w.StatusText(), "Modified");

    w.showMinimized();
    QTextDocument other;
    other.setPlainText("Another document");
    EXPECT_FALSE(ShowDocumentInPrintWindow(other));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "Please close the print preview window.");
    EXPECT_EQ(PrintPreviewFrm1, &w);
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(NotePlainText(*w.Document()).startsWith("Dentist"));
    EXPECT_FALSE(PrintFoundEntries("Search results:", {}));
    EXPECT_EQ(boxes.Shown().size(), 2);
}

TEST_F(PrintDocument, CloseQuestionOnlyForASavedDocumentWithChanges)
{
    const QString file = home.path("list.txt");
    struct Case
    {
        const char* what;
        bool saveFirst;
        bool edit;
        int answer; // mrNone: no question expected
        bool closes;
        bool savedAgain;
    };
    const Case cases[] = {
        {"untouched", false, false, mrNone, true, false},
        {"edited, never saved", false, true, mrNone, true, false},
        {"saved, then untouched", true, false, mrNone, true, false},
        {"saved, edited, Cancel", true, true, mrCancel, false, false},
        {"saved, edited, No", true, true, mrNo, true, false},
        {"saved, edited, Yes", true, true, mrYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        TPrintPreviewFrm1& w = Filled();
        if (c.saveFirst) {
            SaveAsAnswer(file, 3);
            ASSERT_TRUE(w.SaveAs());
            EXPECT_EQ(w.windowTitle(), "list.txt - Print Preview");
        }
        if (c.edit) Type(w, " and more");
        const int before = int(boxes.Shown().size());
        if (c.answer != mrNone) boxes.Answer(c.answer);
        w.close();
        const bool asked = boxes.Shown().size() > before;
        EXPECT_EQ(asked, c.answer != mrNone);
        if (asked) {
            EXPECT_EQ(boxes.Shown().last().text, "The document was modified. Save changes?");
            EXPECT_EQ(boxes.Shown().last().buttons, mbYesNoCancel);
        }
        EXPECT_EQ(PrintPreviewFrm1 == nullptr, c.closes);
        if (c.saveFirst) {
            EXPECT_EQ(QString::fromLatin1(testsupport::readFile(file)).contains("and more"), c.savedAgain);
        }
        if (!c.closes) {
            EXPECT_TRUE(NotePlainText(*PrintPreviewFrm1->Document()).contains("and more"));
            PrintPreviewFrm1->Document()->setModified(false);
            PrintPreviewFrm1->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PrintDocument, SaveAsWritesEachFormatAndFixesTheExtension)
{
    struct Case
    {
        const char* typed;
        int filter;
        const char* written;
        const char* startsWith;
    };
    const Case cases[] = {
        {"report.doc", 1, "report.rtf", "{\\rtf1"},
        {"report", 2, "report.htm", nullptr},
        {"report.TXT", 3, "report.TXT", "Dentist"},
        {"wide.rtf", 4, "wide.txt", "\xFF\xFE"},
    };
    TPrintPreviewFrm1& w = Filled();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SaveAsAnswer(home.path(c.typed), c.filter);
        Type(w, "!");
        ASSERT_TRUE(w.SaveAs());
        EXPECT_EQ(w.DocumentFileName, home.path(c.written));
        EXPECT_EQ(int(w.DocumentFormat), c.filter);
        EXPECT_FALSE(w.Document()->isModified());
        EXPECT_EQ(w.StatusText(), "Ready");
        const QByteArray bytes = testsupport::readFile(home.path(c.written));
        if (c.startsWith) {
            EXPECT_TRUE(bytes.startsWith(c.startsWith)) << bytes.left(20).toStdString();
        }
    }
    // The HTML file reads back as the document's text.
    const QString html = QString::fromUtf8(testsupport::readFile(home.path("report.htm")));
    EXPECT_TRUE(html.contains("Pay rent"));
    // The RTF file reads back through an independent reader.
    EXPECT_TRUE(Output("unrtf", {"--text", home.path("report.rtf")}).contains("Pay rent"));
    // Cancel in the save dialog changes nothing.
    SaveAsAnswer(QString(), 1);
    EXPECT_FALSE(w.SaveAs());
    EXPECT_EQ(w.DocumentFileName, home.path("wide.txt"));
}

TEST_F(PrintDocument, AFailedSaveIsShownAndKeepsTheDocumentModified)
{
    TPrintPreviewFrm1& w = Filled(QString(2000, u'x'));
    // A path under a regular file, and a file-size limit: both refuse as root too.
    ASSERT_TRUE(testsupport::writeFile(home.path("plain"), "file"));
    SaveAsAnswer(home.path("plain/report.rtf"), 1);
    Type(w, "!");
    EXPECT_FALSE(w.SaveAs());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(w.Document()->isModified());
    EXPECT_EQ(w.StatusText(), "Modified");

    SaveAsAnswer(home.path("big.txt"), 3);
    {
        testsupport::ScopedFileSizeLimit limit(100);
        EXPECT_FALSE(w.SaveAs());
    }
    EXPECT_EQ(boxes.Shown().size(), 2);
    EXPECT_TRUE(w.Document()->isModified());

    // With Russian chosen the box is Russian, down to the system's own error.
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    {
        testsupport::ScopedFileSizeLimit limit(100);
        EXPECT_FALSE(w.SaveAs());
    }
    ASSERT_EQ(boxes.Shown().size(), 3);
    EXPECT_EQ(boxes.Shown()[2].text, "Не удаётся записать \"" + home.path("big.txt") + "\": Файл слишком велик.");
}

TEST_F(PrintDocument, TheFoundEntriesListIsACaptionAndATableOfHits)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(PrintFoundEntries("Search results:", {{picture, "Dentist"}, {picture, "Pay rent"}}));
    ASSERT_NE(PrintPreviewFrm1, nullptr);
    QTextDocument& doc = *PrintPreviewFrm1->Document();
    EXPECT_EQ(NotePlainText(doc).split('\n', Qt::SkipEmptyParts),
              QStringList({"Search results:", "Title", "Dentist", "Pay rent"}));
    QTextTable* table = nullptr;
    for (QTextFrame* f : doc.rootFrame()->childFrames()) table = table ? table : qobject_cast<QTextTable*>(f);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
    for (int row = 1; row < 3; ++row) {
        QTextBlock b = table->cellAt(row, 0).firstCursorPosition().block();
        EXPECT_TRUE(b.begin().fragment().charFormat().isImageFormat()) << row;
    }
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(PrintPreviewFrm1->StatusText(), "Ready");
}

TEST_F(PrintDocument, PrintsTheDocumentWithHeaderAndFooterToPdf)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("Line %1").arg(i);
    TPrintPreviewFrm1& w = Filled(lines.join('\n'));
    SharedPrintSettings().HeaderText = "Head &p of &P";
    SharedPrintSettings().FooterText = "Foot";
    SharedPrintSettings().PrintHeader = false;
    const QString pdf = home.path("doc.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(w.PrintOn(printer));
    const int pages = w.PageCount();
    ASSERT_GT(pages, 1);
    EXPECT_TRUE(Output("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    const QString first = Output("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    const QString second = Output("pdftotext", {"-f", "2", "-l", "2", pdf, "-"});
    EXPECT_TRUE(first.contains("Line 1\n"));
    EXPECT_FALSE(first.contains("Head")) << "the header leaves the first page out";
    EXPECT_TRUE(first.contains("Foot"));
    EXPECT_TRUE(second.contains(QStringLiteral("Head 2 of %1").arg(pages)));
    EXPECT_TRUE(Output("pdftotext", {pdf, "-"}).contains("Line 150"));
}

// Printing a long document works between events: the window answers, takes
// no typing meanwhile, and the PDF is the one printed in one go. Cancel in the
// progress window stops it; closing the window is refused while it prints;
// either way the progress window goes with the job.
TEST_F(PrintDocument, PrintingALongDocumentAnswersAndCanBeCancelled)
{
    QStringList lines;
    for (int i = 1; i <= 3000; ++i) lines << QStringLiteral("Line %1 of a long document").arg(i);
    SharedPrintSettings().HeaderText = "Head &p of &P";
    SharedPrintSettings().FooterText = "Foot";
    const auto pdfPrinter = [](QPrinter& printer, const QString& pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    enum Midway { Nothing, Cancel, CloseTried };
    for (const Midway midway : {Nothing, Cancel, CloseTried}) {
        SCOPED_TRACE(int(midway));
        TPrintPreviewFrm1& w = Filled(lines.join('\n'));
        const QPointer<TPrintPreviewFrm1> alive = &w;
        const QString whole = home.path("whole.pdf"), sliced = home.path("sliced.pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            pdfPrinter(printer, whole);
            ASSERT_TRUE(w.PrintOn(printer));
        }
        int slices = 0;
        bool typedIn = false;
        TPrintPreviewFrm1::PrintSliceHook = [&](QProgressDialog& progress) {
            ++slices;
            if (slices == 2) {
                // A key for the editor is held back while the job works.
                QTest::keyClick(w.Editor()->viewport(), Qt::Key_X);
                QCoreApplication::processEvents();
                typedIn = w.Document()->isModified();
                if (midway == Cancel) progress.cancel();
                if (midway == CloseTried) EXPECT_FALSE(w.close());
            }
        };
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, sliced);
        QString error;
        const bool printed = w.PrintAnswering(printer, &error);
        TPrintPreviewFrm1::PrintSliceHook = nullptr;
        ASSERT_TRUE(alive);
        EXPECT_FALSE(w.Printing());
        EXPECT_GE(slices, 2) << "events ran between the slices";
        EXPECT_FALSE(typedIn);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_FALSE(w.findChild<QProgressDialog*>());
        if (midway == Cancel) {
            EXPECT_FALSE(printed);
        } else {
            ASSERT_TRUE(printed);
            EXPECT_EQ(Output("pdftotext", {sliced, "-"}), Output("pdftotext", {whole, "-"}));
        }
        delete alive.data();
    }
}

// What this process writes on stderr while it lives (the window's moments
// for a benchmark in another process go there).
class StderrCapture
{
public:
    explicit StderrCapture(const QString& file)
    {
        std::fflush(stderr);
        m_saved = dup(2);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        ::close(fd);
        m_file = file;
    }
    ~StderrCapture() { restore(); }
    // Stops capturing; what was written.
    QByteArray Stop()
    {
        restore();
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
    QString m_file;
};

// With its marks listed in MORVANTA_TEST_MARKS, a long document's window says when it
// has first painted the text, when the text is laid out to its end, when a
// repagination has ended, and when its page preview has painted a page and
// laid out every page, each once; unset, it says nothing.
TEST_F(PrintDocument, SaysItsMomentsOnStderrOnlyWhenAsked)
{
    QStringList lines;
    for (int i = 1; i <= 8000; ++i) lines << QStringLiteral("Line %1 of a long document").arg(i);
    const QByteArrayList moments{"page preview laid out",   "page preview painted",
                                 "print document laid out", "print document paginated",
                                 "print document painted"};
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked);
        if (asked) qputenv("MORVANTA_TEST_MARKS", moments.join(','));
        else qunsetenv("MORVANTA_TEST_MARKS");
        StderrCapture capture(home.path(asked ? "asked.txt" : "unasked.txt"));
        TPrintPreviewFrm1& w = Filled(lines.join('\n'));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        // Laid out to the end, then paged once.
        QTRY_VERIFY_WITH_TIMEOUT(!w.Document()->documentLayout()->findChild<QObject*>(
                                     QStringLiteral("LayoutSlicer"), Qt::FindDirectChildrenOnly),
                                 60000);
        w.Repaginate();
        QTRY_VERIFY_WITH_TIMEOUT(!w.Repaginating(), 60000);
        // The page preview, closed a moment after every page is laid out.
        int laidOutTicks = 0;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (PrintPreviewFrm2 && PrintPreviewFrm2->isVisible() && !PrintPreviewFrm2->Formatting() &&
                ++laidOutTicks == 5)
                PrintPreviewFrm2->reject();
        });
        closer.start();
        w.ShowPrintPreview();
        closer.stop();
        EXPECT_GE(laidOutTicks, 5) << "the preview was not laid out";
        QTest::qWait(50);
        delete PrintPreviewFrm1;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QByteArrayList said = capture.Stop().split('\n');
        qunsetenv("MORVANTA_TEST_MARKS");
        QByteArrayList ours;
        for (const QByteArray& line : said)
            if (line.startsWith("print document") || line.startsWith("page preview")) ours << line;
        // The first paint and the end of the layout may come either way round.
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours.join('|').toStdString(), asked ? moments.join('|').toStdString() : std::string())
            << said.join('|').left(2000).toStdString();
    }
}

// A long document goes on being laid out after the window shows its first
// page: meanwhile the status bar says how far the layout has come, in the
// language chosen, and "Ready" once it is laid out to its end.
TEST_F(PrintDocument, ALongLayoutShowsItsProgressUntilItIsReady)
{
    QStringList lines;
    for (int i = 1; i <= 4000; ++i) lines << QStringLiteral("Line %1 of a long document").arg(i);
    const int slice = TPrintPreviewFrm1::LayoutSliceMs;
    TPrintPreviewFrm1::LayoutSliceMs = 1; // many slices, however fast the machine
    const struct
    {
        const char* language;
        const char* progress; // the status text's pattern while the layout goes on
    } cases[] = {{nullptr, "^Laying out pages: (\\d+)% done$"},
                 {"Russian", "^Разметка страниц: выполнено (\\d+)%$"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "English");
        if (c.language)
            SetLanguageFile(std::make_unique<TIniFile>(testsupport::shareDir() + "/Language/" + c.language + ".mrln"));
        const QString ready = TranslateRaw(QStringLiteral("Common"), QStringLiteral("Ready"), QStringLiteral("Ready"));
        TPrintPreviewFrm1& w = Filled(lines.join('\n'));
        const auto slicing = [&w] {
            return w.Document()->documentLayout()->findChild<QObject*>(QStringLiteral("LayoutSlicer"),
                                                                      Qt::FindDirectChildrenOnly) != nullptr;
        };
        // What the status bar says after each slice, in the order said.
        const QRegularExpression progress(QString::fromUtf8(c.progress));
        QList<int> percents;
        QStringList others;
        QElapsedTimer clock;
        clock.start();
        while (slicing() && clock.elapsed() < 120000) {
            QCoreApplication::processEvents();
            const QString text = w.StatusText();
            if (const QRegularExpressionMatch m = progress.match(text); m.hasMatch()) {
                if (percents.isEmpty() || percents.last() != m.captured(1).toInt()) percents << m.captured(1).toInt();
                EXPECT_TRUE(w.LayingOut());
                // The ribbon's status bar says the same.
                EXPECT_EQ(w.ribbonStatusBar->findChild<QLabel*>(QStringLiteral("ribbonStateLabel"))->text(), text);
            } else if (text != ready && !others.contains(text)) {
                others << text;
            }
        }
        ASSERT_FALSE(slicing()) << "not laid out within two minutes";
        EXPECT_GE(percents.size(), 2) << "no progress shown";
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_LT(percents.value(percents.size() - 1, 100), 100);
        EXPECT_EQ(others, QStringList());
        EXPECT_FALSE(w.LayingOut());
        EXPECT_EQ(w.StatusText(), ready);
        delete PrintPreviewFrm1;
        SetLanguageFile(nullptr);
    }
    TPrintPreviewFrm1::LayoutSliceMs = slice;
}

// Print to a file from the window: cancelled while the pages are drawn, or
// stopped by a disk that cannot hold the file or by a folder that cannot be
// made, the job leaves the file that was there and nothing beside it; a
// failure is told through a message naming the file, a cancel is not.
TEST_F(PrintDocument, APrintToAFileThatStopsLeavesTheFileThatWasThere)
{
    QStringList lines;
    for (int i = 1; i <= 3000; ++i) lines << QStringLiteral("Line %1 of a long document").arg(i);
    const QByteArray old = "the file that was there";
    enum Stop { CancelWhileDrawing, FullDisk, NoFolder };
    for (const Stop stop : {CancelWhileDrawing, FullDisk, NoFolder}) {
        SCOPED_TRACE(int(stop));
        TPrintPreviewFrm1& w = Filled(lines.join('\n'));
        const QString folder = home.path(QStringLiteral("out%1").arg(int(stop)));
        const QString pdf = folder + (stop == NoFolder ? "/old.pdf/list.pdf" : "/list.pdf");
        ASSERT_TRUE(testsupport::writeFile(stop == NoFolder ? folder + "/old.pdf" : pdf, old));
        PrinterDialogHook = [&](QPrinter& printer, QWidget* owner) {
            EXPECT_EQ(owner, &w);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        const qsizetype shownBefore = boxes.Shown().size();
        bool cancelled = false;
        TPrintPreviewFrm1::PrintSliceHook = [&](QProgressDialog& progress) {
            // The second half of the progress is the drawing of the pages.
            if (stop == CancelWhileDrawing && !cancelled && progress.value() > 500) {
                progress.cancel();
                cancelled = true;
            }
        };
        bool printed = true;
        {
            std::optional<testsupport::ScopedFileSizeLimit> limit;
            if (stop == FullDisk) limit.emplace(20000);
            printed = w.PrintWithDialog();
        }
        PrinterDialogHook = nullptr;
        TPrintPreviewFrm1::PrintSliceHook = nullptr;
        EXPECT_FALSE(printed);
        EXPECT_FALSE(w.Printing());
        if (stop == CancelWhileDrawing) {
            EXPECT_TRUE(cancelled) << "cancelled while the pages were drawn";
            EXPECT_EQ(boxes.Shown().size(), shownBefore);
        } else {
            ASSERT_EQ(boxes.Shown().size(), shownBefore + 1);
            EXPECT_TRUE(boxes.Shown().last().text.contains(pdf)) << boxes.Shown().last().text.toStdString();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{stop == NoFolder ? "old.pdf" : "list.pdf"});
        EXPECT_EQ(testsupport::readFile(stop == NoFolder ? folder + "/old.pdf" : pdf), old);
        delete PrintPreviewFrm1;
    }
}

// The window with the shared rich-text commands, as in the program.
class PrintDocumentEditing : public PrintDocument
{
protected:
    PrintDocumentEditing()
    {
        module = std::make_unique<TRichTextActionsDM>();
        panels = std::make_unique<TPopupMenuControlsFrm>();
    }
    void TearDown() override
    {
        delete PrintPreviewFrm1;
        panels.reset();
        module.reset();
        TColorBox::MoreColorsDialog() = savedMoreColors;
        PrintDocument::TearDown();
    }

    // A filled, active window whose editor has the focus.
    TPrintPreviewFrm1& Active(const QString& text = QStringLiteral("Dentist\nPay rent\nStandup"))
    {
        TPrintPreviewFrm1& w = Filled(text);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.Editor()->setFocus();
        QCoreApplication::processEvents();
        return w;
    }
    // Selects the first paragraph.
    static void SelectFirstParagraph(TPrintPreviewFrm1& w)
    {
        QTextCursor c(w.Document());
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        w.Editor()->setTextCursor(c);
    }
    static QTextCharFormat FormatAt(TPrintPreviewFrm1& w, int position)
    {
        QTextCursor c(w.Document());
        c.setPosition(position + 1);
        return c.charFormat();
    }
    static QTextTable* FirstTable(QTextDocument& doc)
    {
        for (QTextFrame* f : doc.rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(f)) return table;
        return nullptr;
    }
    // Opens a drop-down button's menu as a click on its arrow does.
    static QMenu* OpenDropDown(QToolButton* button)
    {
        QMenu* menu = button->menu();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        return menu;
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<TPopupMenuControlsFrm> panels; // the shared table panel
    TColorBox::TMoreColorsDialog savedMoreColors = TColorBox::MoreColorsDialog();
};

TEST_F(PrintDocumentEditing, EachColourDropDownChangesTheSelection)
{
    enum Pick { Cell, NoneButton, MoreColors };
    enum Property { Foreground, Background };
    const TColor green = RGBColor(0, 160, 0);
    struct Case
    {
        const char* what;
        QToolButton* TPrintPreviewFrm1::*button;
        Pick pick;
        int column, row; // of the five-row grid
        Property property;
        bool expectColour; // false: the property is removed
        TColor buttonColour; // clDefault: the colour of the grid cell
    };
    const Case cases[] = {
        {"font colour from the grid", &TPrintPreviewFrm1::fontColorButton, Cell, 3, 2, Foreground, true, clDefault},
        {"font colour Automatic", &TPrintPreviewFrm1::fontColorButton, NoneButton, 0, 0, Foreground, false,
         clWindowText},
        {"font colour from the colour dialog", &TPrintPreviewFrm1::fontColorButton, MoreColors, 0, 0, Foreground,
         true, green},
        {"highlight from the grid", &TPrintPreviewFrm1::highlightButton, Cell, 5, 4, Background, true, clDefault},
        {"highlight None", &TPrintPreviewFrm1::highlightButton, NoneButton, 0, 0, Background, false, clNone},
    };
    TPrintPreviewFrm1& w = Active();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a colour of its own on the selection.
        SelectFirstParagraph(w);
        if (c.property == Foreground) ApplyFontColor(w.Editor(), RGBColor(1, 2, 3));
        else ApplyHighlightColor(w.Editor(), RGBColor(1, 2, 3));
        QToolButton* button = w.*c.button;
        TColorPopup* popup = w.ColorPopupOf(button);
        ASSERT_TRUE(popup);
        OpenDropDown(button);
        TColor expected = c.buttonColour;
        switch (c.pick) {
        case Cell:
            expected = PopupColorTable[ColorTableIndex(5, c.column, c.row)];
            QTest::mouseClick(popup->ColorsDrawGrid, Qt::LeftButton, {},
                              popup->ColorsDrawGrid->CellCentre(c.column, c.row));
            break;
        case NoneButton:
            QTest::mouseClick(popup->ColorNoneButton, Qt::LeftButton);
            break;
        case MoreColors:
            TColorBox::MoreColorsDialog() = [&](QWidget*, TColor) -> std::optional<TColor> { return green; };
            QTest::mouseClick(popup->MoreColorsButton, Qt::LeftButton);
            break;
        }
        EXPECT_FALSE(button->menu()->isVisible());
        EXPECT_EQ(w.ButtonColor(button), expected);
        const QTextCharFormat f = FormatAt(w, 2);
        const int property = c.property == Foreground ? QTextFormat::ForegroundBrush : QTextFormat::BackgroundBrush;
        ASSERT_EQ(f.hasProperty(property), c.expectColour);
        if (c.expectColour) {
            EXPECT_EQ(f.brushProperty(property).color(), ToQColor(expected));
        }
        // The next paragraph is not selected and keeps its own colours.
        EXPECT_FALSE(FormatAt(w, int(QStringLiteral("Dentist\nPay").size())).hasProperty(property));
    }
    // A cancelled colour dialog changes nothing.
    const TColor before = w.ButtonColor(w.fontColorButton);
    TColorBox::MoreColorsDialog() = [](QWidget*, TColor) -> std::optional<TColor> { return std::nullopt; };
    OpenDropDown(w.fontColorButton);
    QTest::mouseClick(w.ColorPopupOf(w.fontColorButton)->MoreColorsButton, Qt::LeftButton);
    EXPECT_EQ(w.ButtonColor(w.fontColorButton), before);
    EXPECT_EQ(FormatAt(w, 2).foreground().color(), ToQColor(green));
}

TEST_F(PrintDocumentEditing, TheCellColourGoesToTheSelectedCellsOnly)
{
    TPrintPreviewFrm1& w = Active();
    QTextCursor c(w.Document());
    c.movePosition(QTextCursor::End);
    w.Editor()->setTextCursor(c);
    QTextTable* table = InsertTableOfSize(w.Editor(), 2, 2, TFont());
    ASSERT_TRUE(table);
    w.Editor()->setTextCursor(table->cellAt(1, 0).firstCursorPosition());
    TColorPopup* popup = w.ColorPopupOf(w.cellColorButton);
    ASSERT_TRUE(popup);
    OpenDropDown(w.cellColorButton);
    QTest::mouseClick(popup->StandardColorsDrawGrid, Qt::LeftButton, {},
                      popup->StandardColorsDrawGrid->CellCentre(2, 0));
    const TColor chosen = PopupColorTable[ColorTableIndex(1, 2, 0)];
    EXPECT_EQ(w.ButtonColor(w.cellColorButton), chosen);
    EXPECT_EQ(table->cellAt(1, 0).format().background().color(), ToQColor(chosen));
    EXPECT_EQ(table->cellAt(0, 0).format().background().style(), Qt::NoBrush);
    // The Table menus offer the same drop-down as Cell Color.
    const QList<QMenu*> tableMenus = w.findChildren<QMenu*>(QStringLiteral("dxBarSubItemTable"));
    ASSERT_EQ(tableMenus.size(), 2); // the menu bar's and the right-click menu's
    for (QMenu* menu : tableMenus)
        EXPECT_TRUE(menu->actions().contains(w.cellColorButton->menu()->menuAction()));
    // None takes the cell's own colour away again.
    OpenDropDown(w.cellColorButton);
    QTest::mouseClick(popup->ColorNoneButton, Qt::LeftButton);
    EXPECT_EQ(table->cellAt(1, 0).format().background().style(), Qt::NoBrush);
}

TEST_F(PrintDocumentEditing, TheColoursOfAClosedWindowStartTheNextOne)
{
    const TColor red = RGBColor(200, 0, 0);
    {
        TPrintPreviewFrm1& w = Active();
        // Automatic is shown down for the text colour the window starts with.
        module->LastFontColor = clWindowText;
        w.ChooseColor(w.fontColorButton, clWindowText);
        OpenDropDown(w.fontColorButton);
        EXPECT_TRUE(w.ColorPopupOf(w.fontColorButton)->ColorNoneButton->isChecked());
        w.fontColorButton->menu()->close();
        w.ChooseColor(w.fontColorButton, red);
        w.ChooseColor(w.highlightButton, clNone);
        EXPECT_EQ(module->LastFontColor, clWindowText) << "kept in the window until it closes";
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(PrintPreviewFrm1, nullptr);
    EXPECT_EQ(module->LastFontColor, red);
    EXPECT_EQ(module->LastHighlightColor, clNone);

    TPrintPreviewFrm1& next = Active();
    EXPECT_EQ(next.ButtonColor(next.fontColorButton), red);
    OpenDropDown(next.fontColorButton);
    EXPECT_FALSE(next.ColorPopupOf(next.fontColorButton)->ColorNoneButton->isChecked());
    next.fontColorButton->menu()->close();
    // A click on the button itself applies its colour.
    SelectFirstParagraph(next);
    QTest::mouseClick(next.fontColorButton, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(FormatAt(next, 1).foreground().color(), ToQColor(red));
}

TEST_F(PrintDocumentEditing, TheSizeGridInsertsItsTableAtTheCaret)
{
    TPrintPreviewFrm1& w = Active();
    ASSERT_TRUE(w.insertTableButton);
    EXPECT_EQ(w.insertTableButton->parentWidget(), w.standardBar);
    QTextCursor c(w.Document());
    c.movePosition(QTextCursor::NextBlock);
    w.Editor()->setTextCursor(c); // at "Pay rent"
    QMenu* menu = OpenDropDown(w.insertTableButton);
    auto* picker = menu->findChild<TTableSizePicker*>();
    ASSERT_TRUE(picker);
    const QPoint cell = picker->CellCenter(2, 3);
    QWidget* grid = picker->childAt(cell);
    ASSERT_TRUE(grid);
    QTest::mouseMove(grid, grid->mapFrom(picker, cell));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->mapFrom(picker, cell));
    QTextTable* table = FirstTable(*w.Document());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    // Between the first paragraph and the one the caret was in.
    const QString text = NotePlainText(*w.Document());
    EXPECT_GT(table->firstPosition(), int(text.indexOf("Dentist")) + 7);
    EXPECT_LT(table->lastPosition(), w.Document()->find(QStringLiteral("Pay rent")).selectionStart());
    EXPECT_TRUE(w.Document()->isModified());
    EXPECT_EQ(w.StatusText(), "Modified");
}

TEST_F(PrintDocumentEditing, TheFontBoxesShowTheCaretsFontAndApplyOnlyTheUsersChoice)
{
    TPrintPreviewFrm1& w = Active();
    SelectFirstParagraph(w);
    w.fontSizeCombo->setEditText(QStringLiteral("20"));
    QTest::keyClick(w.fontSizeCombo, Qt::Key_Return);
    EXPECT_EQ(FormatAt(w, 2).fontPointSize(), 20);
    QFont family(QStringLiteral("DejaVu Serif"));
    w.fontCombo->setCurrentFont(family);
    EXPECT_EQ(FormatAt(w, 2).fontFamilies().toStringList().value(0), w.fontCombo->currentFont().family());

    // Moving the caret into other text shows its size and changes nothing.
    QTextCursor c(w.Document());
    c.movePosition(QTextCursor::End);
    w.Editor()->setTextCursor(c);
    QCoreApplication::processEvents();
    EXPECT_NE(w.fontSizeCombo->currentText(), "20");
    EXPECT_EQ(FormatAt(w, 2).fontPointSize(), 20);
    EXPECT_NE(FormatAt(w, int(NotePlainText(*w.Document()).size()) - 2).fontPointSize(), 20);
}

TEST_F(PrintDocumentEditing, EnterEndsTheParagraphAfterLinkingAndCorrectingItsLastWord)
{
    module->spellChecker.Options().AutoCorrectionActive = true;
    module->spellChecker.ReplacementList().Add(QStringLiteral("teh"), QStringLiteral("the"));
    struct Case
    {
        const char* what;
        const char* typed;    // then Enter, then "x"
        const char* expected; // the document's text afterwards
        const char* link;     // the link target made, or null
    };
    const Case cases[] = {
        {"an address at the end", "see www.example.com", "see www.example.com\nx", "http://www.example.com"},
        {"a mail address", "write to ann@example.org", "write to ann@example.org\nx", "mailto:ann@example.org"},
        {"an auto-corrected word", "read teh", "read the\nx", nullptr},
        {"plain words", "plain words", "plain words\nx", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPrintPreviewFrm1& w = Active(QString());
        QTest::keyClicks(w.Editor(), QString::fromLatin1(c.typed));
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        // The caret stands at the start of the new paragraph.
        EXPECT_EQ(w.Editor()->textCursor().blockNumber(), 1);
        EXPECT_EQ(w.Editor()->textCursor().positionInBlock(), 0);
        QTest::keyClicks(w.Editor(), QStringLiteral("x"));
        EXPECT_EQ(NotePlainText(*w.Document()), QString::fromLatin1(c.expected));
        const QString typed = QString::fromLatin1(c.typed);
        const QString target = LinkTargetAtPosition(*w.Document(), int(typed.size()) - 2);
        EXPECT_EQ(target, c.link ? QString::fromLatin1(c.link) : QString());
        // What is typed in the new paragraph is no part of a link.
        EXPECT_TRUE(LinkTargetAtPosition(*w.Document(), int(typed.size()) + 1).isEmpty());
        delete PrintPreviewFrm1;
    }
}

TEST_F(PrintDocumentEditing, EnterInsideAParagraphPutsTheCaretBeforeTheRest)
{
    TPrintPreviewFrm1& w = Active(QStringLiteral("Dentist at nine"));
    QTextCursor c(w.Document());
    c.setPosition(7); // after "Dentist"
    w.Editor()->setTextCursor(c);
    QTest::keyClick(w.Editor(), Qt::Key_Return);
    EXPECT_EQ(NotePlainText(*w.Document()), "Dentist\n at nine");
    EXPECT_EQ(w.Editor()->textCursor().blockNumber(), 1);
    EXPECT_EQ(w.Editor()->textCursor().positionInBlock(), 0);
}

TEST_F(PrintDocumentEditing, TheRulerOverTheEditorOpensItsTabMenuOnATabMark)
{
    TPrintPreviewFrm1& w = Active();
    ASSERT_TRUE(w.ruler);
    EXPECT_EQ(w.ruler->Editor(), w.Editor());
    EXPECT_LT(w.ruler->geometry().bottom(), w.Editor()->geometry().top() + 1) << "the ruler is above the editor";
    // A tab stop at 100 pixels in the caret's paragraph.
    QTextBlockFormat bf;
    QTextOption::Tab tab;
    tab.position = 100;
    bf.setTabPositions({tab});
    QTextCursor c(w.Document());
    c.mergeBlockFormat(bf);
    w.Editor()->setTextCursor(c);
    QCoreApplication::processEvents();
    struct Case
    {
        int offset; // right of the tab mark
        bool opens;
    };
    for (const Case& k : {Case{3, true}, Case{0, true}, Case{6, false}, Case{-2, false}}) {
        SCOPED_TRACE(k.offset);
        QMenu* menu = w.ruler->TabMenu();
        menu->close();
        w.Editor()->RulerTabIndex = -1;
        const QPoint at(w.ruler->RulerX(100) + k.offset, w.ruler->height() / 2);
        QTest::mouseClick(w.ruler, Qt::RightButton, {}, at);
        EXPECT_EQ(menu->isVisible(), k.opens);
        EXPECT_EQ(w.Editor()->RulerTabIndex, k.opens ? 0 : -1);
    }
    // The menu's Center align works on that tab of the window's document.
    QAction* centre = module->Action(QStringLiteral("ActionRulerCenter1"));
    ASSERT_TRUE(centre);
    QTest::mouseClick(w.ruler, Qt::RightButton, {}, QPoint(w.ruler->RulerX(100) + 2, 5));
    ASSERT_TRUE(w.ruler->TabMenu()->actions().contains(centre));
    w.ruler->TabMenu()->close();
    centre->trigger();
    EXPECT_EQ(w.Document()->firstBlock().blockFormat().tabPositions().value(0).type, QTextOption::CenterTab);
}

TEST_F(PrintDocumentEditing, TheRightClickMenuCarriesTheSharedCommands)
{
    TPrintPreviewFrm1& w = Active();
    ASSERT_TRUE(w.editorMenu);
    QStringList titles;
    for (QAction* a : w.editorMenu->actions())
        if (a->menu()) titles << a->menu()->objectName();
    EXPECT_EQ(titles, QStringList({"dxBarSubItemFormat", "dxBarSubItemInsert", "dxBarSubItemTable"}));
    EXPECT_TRUE(w.editorMenu->actions().contains(module->Action(QStringLiteral("rvActionPaste1"))));
    emit w.Editor()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(w.editorMenu->isVisible());
    w.editorMenu->close();
}

// Every text of the window against a small language file, and back to
// English when the file is unloaded.
TEST_F(PrintDocumentEditing, TextsComeFromTheLanguageFileAndFollowALanguageChange)
{
    TPrintPreviewFrm1& w = Active();
    struct Case
    {
        const char* object; // a menu, an action or a widget's hint
        const char* english;
        const char* translated;
    };
    const Case cases[] = {
        {"dxBarSubItemFile", "File", "Datei"},
        {"dxBarSubItemEdit", "Edit", "Bearbeiten"},
        {"dxBarSubItemInsert", "Insert", "Einf\xC3\xBCgen"},
        {"dxBarSubItemFormat", "Format", "Formatierung"},
        {"dxBarSubItemTable", "Table", "Tabelle"},
        {"dxBarSubItemTools", "Tools", "Extras"},
        {"dxBarSubItemInsertRC", "Insert", "Einf\xC3\xBCgen"},
        {"dxBarSubItemDeleteRC", "Delete", "L\xC3\xB6schen"},
        {"dxBarSubItemSplit", "Split Cells", "Zellen teilen"},
        {"dxBarSubItemVerticalAligment", "Vertical Aligment", "Vertikal"},
        {"dxBarSubItemCellBorders", "Cell Borders", "Rahmen"},
        {"dxBarPopupMenuCellColor", "Cell Color", "Zellfarbe"},
        {"rvActionPPSave1", "Save", "Speichern"},
        {"rvActionPPSaveAs1", "Save As...", "Speichern unter..."},
        {"ActionPageSetup1", "Page Setup...", "Seite einrichten..."},
        {"ActionPrintPreview1", "Print Preview...", "Vorschau..."},
        {"dxBarButtonPrint", "Print...", "Drucken..."},
        {"dxBarButtonClose", "Close", "Schlie\xC3\x9F" "en"},
        {"cxBarEditItemFont", "Font", "Schriftart"},
        {"dxBarComboSize", "Size", "Gr\xC3\xB6\xC3\x9F" "e"},
    };
    auto textsOf = [&w](const char* name) {
        QStringList texts;
        for (QObject* o : w.findChildren<QObject*>(QLatin1String(name))) {
            QString t;
            if (auto* m = qobject_cast<QMenu*>(o)) t = m->title();
            else if (auto* a = qobject_cast<QAction*>(o)) t = a->text();
            else if (auto* widget = qobject_cast<QWidget*>(o)) t = widget->toolTip();
            texts << t.remove('&');
        }
        return texts;
    };
    auto check = [&](bool translated) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.object);
            const QStringList texts = textsOf(c.object);
            ASSERT_FALSE(texts.isEmpty());
            for (const QString& t : texts)
                EXPECT_EQ(t, QString::fromUtf8(translated ? c.translated : c.english));
        }
    };
    check(false);
    Type(w, "!");

    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Toolbars]\r\nFile=Datei\r\nEdit=Bearbeiten\r\nTools=Extras\r\nDelete=L\xC3\xB6schen\r\nPrint=Drucken\r\n"
        "[Text Editor Toolbars]\r\nPrint Preview=Vorschau\r\nInsert=Einf\xC3\xBCgen\r\nFormat=Formatierung\r\n"
        "Table=Tabelle\r\nSplit Cells=Zellen teilen\r\nVertical Aligment=Vertikal\r\nCell Borders=Rahmen\r\nCell Color=Zellfarbe\r\n"
        "Save=Speichern\r\nSave As=Speichern unter\r\nPage Setup=Seite einrichten...\r\n"
        "Font=Schriftart\r\nSize=Gr\xC3\xB6\xC3\x9F" "e\r\nAutomatic=Automatisch\r\nMore Colors=Weitere Farben\r\n"
        "[Buttons]\r\nClose=Schlie\xC3\x9F" "en\r\nNone=Keine\r\n"
        "[Common]\r\nModified=Ge\xC3\xA4ndert\r\nReady=Bereit\r\n"
        "[Text Editor Ruler]\r\nLeft aligned tab=Linker Tabstopp\r\n")));
    LocalizeOpenWindows();
    check(true);
    EXPECT_EQ(w.ruler->Text(rtiHintTabLeft), "Linker Tabstopp");
    EXPECT_EQ(w.windowTitle(), "Vorschau");
    EXPECT_EQ(w.StatusText(), QString::fromUtf8("Ge\xC3\xA4ndert"));
    EXPECT_EQ(w.ColorPopupOf(w.fontColorButton)->ColorNoneButton->text(), "Automatisch");
    EXPECT_EQ(w.ColorPopupOf(w.highlightButton)->ColorNoneButton->text(), "Keine");
    EXPECT_EQ(w.ColorPopupOf(w.cellColorButton)->ColorNoneButton->text(), "Keine");
    EXPECT_EQ(w.ColorPopupOf(w.highlightButton)->MoreColorsButton->text(), "Weitere Farben...");
    // Each menu of the bar has a key of its own.
    QString keys;
    for (QAction* menu : w.menuBar()->actions()) {
        if (!menu->isVisible()) continue;
        const qsizetype amp = menu->text().indexOf('&');
        ASSERT_GE(amp, 0) << menu->text().toStdString();
        const QChar key = menu->text().at(amp + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << menu->text().toStdString();
        keys += key;
    }

    // Unloading the language brings the English texts back.
    SetLanguageFile(nullptr);
    LocalizeOpenWindows();
    check(false);
    EXPECT_EQ(w.windowTitle(), "Print Preview");
    EXPECT_EQ(w.StatusText(), "Modified");
    EXPECT_EQ(w.ColorPopupOf(w.fontColorButton)->ColorNoneButton->text(), "Automatic");
    EXPECT_EQ(w.ColorPopupOf(w.highlightButton)->MoreColorsButton->text(), "More Colors...");
}

// The window's layout follows the main window's interface style, given here
// through the hook the main window sets.
class PrintDocumentLook : public PrintDocumentEditing
{
protected:
    PrintDocumentLook()
    {
        TPrintPreviewFrm1::MainWindowLook = [this] { return look; };
    }
    void TearDown() override
    {
        PrintDocumentEditing::TearDown();
        TPrintPreviewFrm1::MainWindowLook = nullptr;
    }

    struct StyleCase
    {
        TPrintWindowStyle style;
        const char* name;
        bool menuBar;
        bool toolbars; // "Standard" and "Format"
        bool ribbon;
        bool groupsInPlace;
        bool minimizeOffered;
    };
    static constexpr StyleCase kStyles[] = {
        {TPrintWindowStyle::Standard, "standard", true, true, false, false, false},
        {TPrintWindowStyle::Ribbon, "ribbon", false, false, true, true, true},
        {TPrintWindowStyle::Mixed, "mixed", false, true, true, false, false},
    };

    static void ExpectLayout(TPrintPreviewFrm1& w, const StyleCase& c, const QString& scheme)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.menuBar()->isVisible(), c.menuBar);
        EXPECT_EQ(w.standardBar->isVisible(), c.toolbars);
        EXPECT_EQ(w.formatBar->isVisible(), c.toolbars);
        EXPECT_EQ(w.ribbon->isVisible(), c.ribbon);
        EXPECT_EQ(w.ribbon->GroupsShown(), c.groupsInPlace);
        EXPECT_EQ(w.ribbon->MinimizeOffered(), c.minimizeOffered);
        if (c.ribbon) EXPECT_EQ(w.ribbon->ColorSchemeName(), scheme);
        // Exactly one status bar, the ribbon's with the ribbon; both say the same.
        EXPECT_EQ(w.ribbonStatusBar->isVisible(), c.ribbon);
        EXPECT_EQ(w.standardStatusBar->isVisible(), !c.ribbon);
        const QStatusBar* shown = c.ribbon ? w.ribbonStatusBar : w.standardStatusBar;
        ASSERT_TRUE(shown->findChild<QLabel*>());
        EXPECT_EQ(shown->findChild<QLabel*>()->text(), w.StatusText());
        // The caption stays.
        EXPECT_EQ(w.windowTitle(), "Print Preview");
    }

    // The names of a group's commands; a drop-down by its menu's name.
    static QStringList CommandsOf(const TRibbonGroup* group)
    {
        QStringList names;
        for (const QToolButton* b : group->Buttons()) {
            const QAction* a = b->defaultAction();
            if (!a) continue;
            names << (a->menu() ? a->menu()->objectName() : a->objectName());
        }
        return names;
    }
    static QToolButton* RibbonButton(TPrintPreviewFrm1& w, const QAction* action)
    {
        for (TRibbonTab* tab : w.ribbon->Tabs())
            for (TRibbonGroup* group : tab->Groups())
                for (QToolButton* b : group->Buttons())
                    if (b->defaultAction() == action) return b;
        return nullptr;
    }

    TPrintWindowLook look;
};

TEST_F(PrintDocumentLook, EachStyleShowsItsBarsFromTheStart)
{
    for (const StyleCase& c : kStyles) {
        look = {c.style, QStringLiteral("Office2007Black")};
        TPrintPreviewFrm1& w = Active();
        ExpectLayout(w, c, look.RibbonColorScheme);
        delete &w;
    }
}

TEST_F(PrintDocumentLook, AStyleChangeReachesTheOpenWindow)
{
    TPrintPreviewFrm1& w = Active();
    ExpectLayout(w, kStyles[0], {});
    // Every change, in both directions, and a colour change of the ribbon.
    const int order[] = {1, 2, 0, 2, 1, 0, 1};
    const char* schemes[] = {"Office2007Blue", "Office2007Silver"};
    int step = 0;
    for (int i : order) {
        look = {kStyles[i].style, QString::fromLatin1(schemes[step++ % 2])};
        ApplySkinToOpenForms();
        ExpectLayout(w, kStyles[i], look.RibbonColorScheme);
    }
    // The main window gone: the standard style.
    TPrintPreviewFrm1::MainWindowLook = nullptr;
    ApplySkinToOpenForms();
    ExpectLayout(w, kStyles[0], {});
}

TEST_F(PrintDocumentLook, TheRibbonHoldsTheWindowsCommands)
{
    look = {TPrintWindowStyle::Ribbon, QStringLiteral("Office2007Blue")};
    TPrintPreviewFrm1& w = Active();
    struct GroupCase
    {
        const char* tab;
        const char* group;
        QStringList commands; // each of these is in the group
    };
    const GroupCase cases[] = {
        {"General", "File", {"rvActionPPSave1", "rvActionPPSaveAs1", "ActionPageSetup1", "ActionPrintPreview1",
                             "dxBarButtonPrint"}},
        {"General", "Edit", {"rvActionUndo1", "rvActionRedo1", "rvActionCut1", "rvActionCopy1", "rvActionPaste1",
                             "rvActionPasteSpecial1", "rvActionSelectAll1"}},
        {"General", "Font", {"rvActionFontBold1", "rvActionFontItalic1", "rvActionFontUnderline1",
                             "rvActionFontStrikeout1", "rvActionFontGrowOnePoint1", "rvActionFontShrinkOnePoint1",
                             "rvActionSuperscript1", "rvActionSubscript1"}},
        {"General", "Paragraph", {"rvActionAlignLeft1", "rvActionAlignCenter1", "rvActionAlignRight1",
                                  "rvActionAlignJustify1", "rvActionParaBullets1", "rvActionParaNumbering1",
                                  "rvActionIndentDec1", "rvActionIndentInc1", "dxBarSubItemLineSpacing"}},
        {"Insert", "Insert", {"rvActionInsertPicture1", "rvActionInsertHyperlink1", "rvActionSymbol1",
                              "rvActionHorizontalLine1", "rvActionCheckBox1", "rvActionInsertFile1",
                              "rvActionInsertDateTime1"}},
        {"Insert", "Page Break", {"rvActionInsertPageBreak1", "rvActionRemovePageBreak1"}},
        {"Table", "Table", {"rvActionInsertTable1", "rvActionTableGrid1", "rvActionTableProperties1"}},
        {"Table", "Cells", {"dxBarSubItemInsertRC", "dxBarSubItemDeleteRC", "rvActionTableMergeCells1",
                            "dxBarSubItemSplit", "dxBarSubItemVerticalAligment", "dxBarSubItemCellBorders",
                            "dxBarPopupMenuCellColor"}},
        {"Tools", "Spelling", {"rvActionSpellChecking1"}},
        {"Tools", "Find", {"rvActionFind1", "rvActionFindNext1", "rvActionReplace1"}},
    };
    QStringList tabs, groups;
    for (TRibbonTab* tab : w.ribbon->Tabs()) {
        tabs << tab->Caption();
        for (TRibbonGroup* group : tab->Groups()) groups << tab->Caption() + "/" + group->Caption();
    }
    EXPECT_EQ(tabs, QStringList({"General", "Insert", "Table", "Tools"}));
    QStringList expectedGroups;
    for (const GroupCase& c : cases) expectedGroups << QString::fromLatin1(c.tab) + "/" + c.group;
    EXPECT_EQ(groups, expectedGroups);
    EXPECT_EQ(w.ribbon->ActiveTab(), 0);
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.group);
        const TRibbonGroup* group = nullptr;
        for (TRibbonTab* tab : w.ribbon->Tabs())
            if (tab->Caption() == QLatin1String(c.tab))
                for (TRibbonGroup* g : tab->Groups())
                    if (g->Caption() == QLatin1String(c.group)) group = g;
        ASSERT_TRUE(group);
        const QStringList names = CommandsOf(group);
        for (const QString& command : c.commands) EXPECT_TRUE(names.contains(command)) << command.toStdString();
    }
    // The file commands of the ribbon are the window's own, not the module's
    // actions of the same names that act on whichever editor has the focus.
    EXPECT_TRUE(RibbonButton(w, w.findChild<QAction*>("rvActionPPSave1")));
    EXPECT_FALSE(RibbonButton(w, module->Action(QStringLiteral("rvActionPPSave1"))));

    auto namesOf = [](const QList<QAction*>& actions) {
        QStringList names;
        for (QAction* a : actions)
            if (!a->isSeparator()) names << a->objectName();
        return names;
    };
    EXPECT_EQ(namesOf(w.applicationMenu->actions()),
              QStringList({"rvActionPPSave1", "rvActionPPSaveAs1", "ActionPageSetup1", "ActionPrintPreview1",
                           "dxBarButtonPrint", "dxBarButtonClose"}));
    EXPECT_EQ(namesOf(w.ribbon->QuickAccessToolbar()->actions()),
              QStringList({"rvActionPPSave1", "ActionPageSetup1", "ActionPrintPreview1", "dxBarButtonPrint"}));
}

// Whatever the style, the window comes up with the caret in its document, so
// that the formatting commands are ready without a click into it first.
TEST_F(PrintDocumentLook, TheFilledWindowComesUpWithTheCaretInTheDocument)
{
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        look = {c.style, QStringLiteral("Office2007Blue")};
        TPrintPreviewFrm1& w = Filled();
        EXPECT_EQ(w.focusWidget(), w.Editor());
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w.Editor());
        EXPECT_TRUE(module->Action(QStringLiteral("rvActionFontBold1"))->isEnabled());
        delete &w;
    }
}

TEST_F(PrintDocumentLook, RibbonButtonsActOnTheWindowsDocument)
{
    look = {TPrintWindowStyle::Ribbon, QStringLiteral("Office2007Blue")};
    TPrintPreviewFrm1& w = Active();
    w.resize(1600, w.height()); // every group in place
    QCoreApplication::processEvents();
    SelectFirstParagraph(w);
    QToolButton* bold = RibbonButton(w, module->Action(QStringLiteral("rvActionFontBold1")));
    QToolButton* undo = RibbonButton(w, module->Action(QStringLiteral("rvActionUndo1")));
    ASSERT_TRUE(bold && undo);
    ASSERT_TRUE(bold->isVisible());
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_EQ(FormatAt(w, 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(w, 10).fontWeight(), QFont::Normal); // the second paragraph stays
    EXPECT_EQ(w.StatusText(), "Modified");
    EXPECT_EQ(w.ribbonStatusBar->findChild<QLabel*>()->text(), "Modified");
    // Undo sits in another group of the same tab.
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_NE(FormatAt(w, 0).fontWeight(), QFont::Bold);

    // Close, from the application menu, closes this window.
    QAction* close = w.findChild<QAction*>("dxBarButtonClose");
    ASSERT_TRUE(w.applicationMenu->actions().contains(close));
    close->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(PrintPreviewFrm1, nullptr);
}

// Font... and Paragraph... sit on the caption buttons of their groups, with
// the group's caption as hint, also in the user's language.
TEST_F(PrintDocumentLook, TheFontAndParagraphCaptionButtonsOpenTheirDialogs)
{
    look = {TPrintWindowStyle::Ribbon, QStringLiteral("Office2007Blue")};
    InstallRichTextDialogLaunchers(*module); // the program's dialogs behind the commands
    TPrintPreviewFrm1& w = Active();
    w.resize(1600, w.height()); // every group in place
    QCoreApplication::processEvents();
    struct LauncherCase
    {
        const char* group;
        const char* button;
        const char* dialogClass;
        const char* hint;
        const char* command;
    };
    const LauncherCase cases[] = {
        {"dxBarManagerFontBar", "dxBarManagerFontBarCaptionButtons0", "QFontDialog", "Schrift", "rvActionFonts1"},
        {"dxBarManagerParagraphBar", "dxBarManagerParagraphBarCaptionButtons0", "TParagraphFrm", "Absatz",
         "rvActionParagraph1"},
    };
    for (const LauncherCase& c : cases) {
        SCOPED_TRACE(c.group);
        auto* group = w.ribbon->findChild<TRibbonGroup*>(c.group);
        ASSERT_TRUE(group);
        QToolButton* launcher = group->CaptionButton();
        ASSERT_TRUE(launcher);
        EXPECT_EQ(launcher->objectName(), c.button);
        EXPECT_EQ(launcher->toolTip(), group->Caption());
        ASSERT_TRUE(launcher->isVisible());
        QString shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        closer.start(20);
        ASSERT_TRUE(module->Action(QString::fromLatin1(c.command))->isEnabled());
        QTest::mouseClick(launcher, Qt::LeftButton);
        closer.stop();
        EXPECT_EQ(shown, c.dialogClass);
    }
    SetLanguageFile(std::make_unique<TIniFile>(
        TIniFile::FromBytes("[Text Editor Toolbars]\r\nFont=Schrift\r\nParagraph=Absatz\r\n")));
    LocalizeOpenWindows();
    QStringList hints;
    for (const LauncherCase& c : cases)
        hints << w.ribbon->findChild<TRibbonGroup*>(c.group)->CaptionButton()->toolTip();
    SetLanguageFile(nullptr);
    LocalizeOpenWindows();
    EXPECT_EQ(hints, QStringList({cases[0].hint, cases[1].hint}));
}

// The ribbon's font-name and size boxes show the caret's font like the Format
// bar's, and a choice in them applies to the selection.
TEST_F(PrintDocumentLook, TheRibbonsFontBoxesFollowTheCaretAndApplyToTheSelection)
{
    look = {TPrintWindowStyle::Ribbon, QStringLiteral("Office2007Blue")};
    TPrintPreviewFrm1& w = Active();
    w.resize(1600, w.height());
    QCoreApplication::processEvents();
    auto* font = w.findChild<QFontComboBox*>("cxBarEditItemFontRibbon");
    auto* size = w.findChild<QComboBox*>("dxBarComboSizeRibbon");
    ASSERT_TRUE(font && size);
    auto* group = w.ribbon->findChild<TRibbonGroup*>("dxBarManagerFontBar");
    ASSERT_TRUE(group && group->isAncestorOf(font) && group->isAncestorOf(size));
    EXPECT_TRUE(font->isVisible());
    EXPECT_EQ(size->count(), w.fontSizeCombo->count());

    // Follows the caret: the second paragraph set apart in another font.
    const QString other = font->itemText(font->count() > 1 ? 1 : 0);
    QTextCursor second(w.Document()->findBlockByNumber(1));
    second.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontFamilies({other});
    f.setFontPointSize(22);
    second.mergeCharFormat(f);
    w.Document()->setModified(false);
    second.clearSelection();
    w.Editor()->setTextCursor(second);
    QCoreApplication::processEvents();
    EXPECT_EQ(font->currentFont().family(), other);
    EXPECT_EQ(size->currentText(), "22");
    EXPECT_EQ(w.fontSizeCombo->currentText(), "22");
    EXPECT_FALSE(w.Document()->isModified()); // showing the font changes nothing

    // A choice applies to the selection and shows in the Format bar's boxes.
    SelectFirstParagraph(w);
    const int index = size->findText("36");
    ASSERT_GE(index, 0);
    size->setCurrentIndex(index);
    Q_EMIT size->textActivated(QStringLiteral("36"));
    EXPECT_EQ(FormatAt(w, 0).fontPointSize(), 36);
    EXPECT_EQ(w.fontSizeCombo->currentText(), "36");
    font->setCurrentFont(QFont(other));
    EXPECT_EQ(FormatAt(w, 0).fontFamilies().toStringList().value(0), other);
    EXPECT_EQ(w.fontCombo->currentFont().family(), other);
    EXPECT_NE(FormatAt(w, w.Document()->findBlockByNumber(2).position()).fontPointSize(), 36);
}

// At the window's narrowest the groups that do not fit drop down from
// buttons, and their commands still act on the document.
TEST_F(PrintDocumentLook, ANarrowWindowCollapsesGroupsThatStillWork)
{
    look = {TPrintWindowStyle::Ribbon, QStringLiteral("Office2007Blue")};
    TPrintPreviewFrm1& w = Active();
    w.resize(w.minimumWidth(), w.height());
    QCoreApplication::processEvents();
    auto* font = w.ribbon->findChild<TRibbonGroup*>("dxBarManagerFontBar");
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->Collapsed());
    // Nothing is cut off: every group in place is as wide as it asks.
    for (TRibbonGroup* group : w.ribbon->Tabs().first()->Groups())
        if (!group->Collapsed()) EXPECT_GE(group->width(), group->ExpandedWidth()) << group->objectName().toStdString();
    EXPECT_LE(w.ribbon->Tabs().first()->childrenRect().right(), w.ribbon->width());
    SelectFirstParagraph(w);
    QTest::mouseClick(font->CollapsedButton(), Qt::LeftButton);
    ASSERT_TRUE(font->DroppedDown());
    QToolButton* bold = RibbonButton(w, module->Action(QStringLiteral("rvActionFontBold1")));
    ASSERT_TRUE(bold && bold->isVisible());
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_EQ(FormatAt(w, 0).fontWeight(), QFont::Bold);
    EXPECT_FALSE(font->DroppedDown());
}

TEST_F(PrintDocumentLook, TheRibbonsTabsAndGroupsTakeTheLanguagesTexts)
{
    look = {TPrintWindowStyle::Mixed, QStringLiteral("Office2007Blue")};
    TPrintPreviewFrm1& w = Active();
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Toolbars]\r\nGeneral=Allgemein\r\nFile=Datei\r\n"
        "[Text Editor Toolbars]\r\nTable=Tabelle\r\nCells=Zellen\r\nPage Break=Seitenumbruch\r\n"
        "[Spelling]\r\nSpelling=Rechtschreibung\r\n")));
    LocalizeOpenWindows();
    QStringList tabs, groups;
    for (TRibbonTab* tab : w.ribbon->Tabs()) {
        tabs << tab->Caption();
        for (TRibbonGroup* group : tab->Groups()) groups << group->Caption();
    }
    SetLanguageFile(nullptr);
    LocalizeOpenWindows();
    EXPECT_EQ(tabs, QStringList({"Allgemein", "Insert", "Tabelle", "Tools"}));
    EXPECT_EQ(groups, QStringList({"Datei", "Edit", "Font", "Paragraph", "Insert", "Seitenumbruch", "Tabelle",
                                   "Zellen", "Rechtschreibung", "Find"}));
    EXPECT_EQ(w.ribbon->Tabs().first()->Caption(), "General");
    EXPECT_EQ(w.ribbon->TabBar()->tabText(0), "General");
}

} // namespace

namespace {

// What a screen reader asks of a widget an accessibility event was about:
// its name and state, and of a text its characters, the caret and the
// selections; of rich text the formats, the character boxes and the pieces
// around every offset (a reader reviewing the text moves over all of it).
void AskAsAScreenReaderDoes(QAccessibleInterface* face)
{
    if (!face || !face->isValid()) return;
    (void)face->text(QAccessible::Name);
    (void)face->state();
    (void)face->childCount();
    QAccessibleTextInterface* text = face->textInterface();
    if (!text) return;
    const int count = text->characterCount();
    (void)text->text(0, count);
    const int caret = text->cursorPosition();
    int start = 0, end = 0;
    (void)text->attributes(caret, &start, &end);
    (void)text->characterRect(caret);
    for (int i = 0; i < text->selectionCount(); ++i) text->selection(i, &start, &end);
    // Only rich text: Qt's generic answer for a line edit with the caret at
    // its end never returns (a fault of Qt's).
    if (!qobject_cast<QTextEdit*>(face->object())) return;
    for (int offset = 0; offset <= count; ++offset) {
        (void)text->attributes(offset, &start, &end);
        (void)text->characterRect(offset);
        for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
                                    QAccessible::ParagraphBoundary})
            (void)text->textAtOffset(offset, boundary, &start, &end);
    }
}

QAccessible::UpdateHandler g_bridge = nullptr;
QList<QPointer<QObject>> g_toAsk;

void AskTheWaitingOnes()
{
    const QList<QPointer<QObject>> waiting = std::exchange(g_toAsk, {});
    for (const QPointer<QObject>& object : waiting)
        if (object) AskAsAScreenReaderDoes(QAccessible::queryAccessibleInterface(object));
}

// A reader asks over the bus once the event has reached it, so when the
// program has gone back to its event loop: never inside the change that sent
// the event (the text's layout catches up only after that).
void AskThenPassOn(QAccessibleEvent* event)
{
    if (QObject* object = event->object(); object && !g_toAsk.contains(object)) {
        if (g_toAsk.isEmpty()) QTimer::singleShot(0, qApp, AskTheWaitingOnes);
        g_toAsk.append(object);
    }
    if (g_bridge) g_bridge(event);
}

// Accessibility on for one test, as an assistive technology turns it on; the
// platform's own bridge (AT-SPI on X11) still hears every event.
class AccessibilityOn
{
public:
    AccessibilityOn() : m_wasActive(QAccessible::isActive())
    {
        g_bridge = QAccessible::installUpdateHandler(AskThenPassOn);
        QAccessible::setActive(true);
    }
    ~AccessibilityOn()
    {
        g_toAsk.clear();
        QAccessible::installUpdateHandler(g_bridge);
        g_bridge = nullptr;
        QAccessible::setActive(m_wasActive);
    }

private:
    bool m_wasActive;
};

// A selection whose caret is in a table ends in a cell of that table at its
// other end too: painting it or asking for its cells reads both cells.
bool SelectionKeepsToItsTable(const QTextCursor& c)
{
    QTextTable* table = c.hasSelection() ? c.currentTable() : nullptr;
    return !table || (table->cellAt(c.selectionStart()).isValid() && table->cellAt(c.selectionEnd()).isValid());
}

} // namespace

// A records list's tables with the caret in a cell, and the window's dialogs
// opened and closed with Esc one after the other while accessibility is on:
// every event's widget is asked about as a screen reader does, and the
// document comes through whole.
TEST_F(PrintDocumentEditing, ItsDialogsOpenAndCloseUnderAScreenReader)
{
    const AccessibilityOn accessibility;
    InstallRichTextDialogLaunchers(*module);
    // Spelling as the user types, so the misspelt words carry marks (the
    // editor's extra selections) over the table while the dialogs come and go.
    TSpellChecker& checker = module->spellChecker;
    checker.ClearDictionaries();
    ASSERT_TRUE(checker
                    .AddDictionary({QStringLiteral("/usr/share/hunspell/en_US.aff"),
                                    QStringLiteral("/usr/share/hunspell/en_US.dic"), LanguageEnglishUS, true})
                    .ok);
    checker.Options().CheckAsYouType = true;
    TPrintPreviewFrm1& w = Active(QString());
    {
        QTextCursor c(w.Document());
        QTextTable* table = c.insertTable(3, 4);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col) table->cellAt(r, col).firstCursorPosition().insertText(
                QStringLiteral("cell %1.%2 Qwzxv").arg(r).arg(col));
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("After the tabel"));
        w.Editor()->setTextCursor(table->cellAt(1, 2).firstCursorPosition());
    }
    SetLiveSpellChecking(w.Editor(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Editor()->extraSelections().size() >= 12; }));
    const QString before = w.Document()->toPlainText();

    // Page Setup and Print Preview from the window, then the note dialogs.
    const char* const windowCommands[] = {"ActionPageSetup1", "ActionPrintPreview1"};
    const char* const noteCommands[] = {"rvActionParagraph1", "rvActionFonts1", "rvActionBackground1",
                                        "rvActionInsertHyperlink1", "rvActionSymbol1", "rvActionHorizontalLine1"};
    QStringList commands;
    for (const char* name : windowCommands) commands << QString::fromLatin1(name);
    for (const char* name : noteCommands) commands << QString::fromLatin1(name);
    for (int round = 0; round < 2; ++round) {
        for (const QString& name : commands) {
            SCOPED_TRACE(name.toStdString());
            QAction* action = name.startsWith(QLatin1String("rv")) ? module->Action(name) : w.findChild<QAction*>(name);
            ASSERT_TRUE(action);
            module->UpdateActions();
            ASSERT_TRUE(action->isEnabled());
            QString shown;
            QPointer<QWidget> escaped;
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal) return;
                shown = QString::fromLatin1(modal->metaObject()->className());
                // A window that keeps Esc for itself (the page preview) is
                // closed as its close button would.
                if (escaped == modal) {
                    modal->close();
                    return;
                }
                escaped = modal;
                QWidget* target = QApplication::focusWidget() && modal->isAncestorOf(QApplication::focusWidget())
                                      ? QApplication::focusWidget()
                                      : modal;
                QTest::keyClick(target, Qt::Key_Escape);
            });
            closer.start(30);
            action->trigger();
            closer.stop();
            EXPECT_FALSE(shown.isEmpty()) << "no window opened";
            w.Editor()->setFocus();
            QCoreApplication::processEvents();
            QTest::qWait(20);
            // The focus is back in the text: the reader reads it again.
            AskAsAScreenReaderDoes(QAccessible::queryAccessibleInterface(w.Editor()));
            EXPECT_TRUE(SelectionKeepsToItsTable(w.Editor()->textCursor()));
            for (const QTextEdit::ExtraSelection& mark : w.Editor()->extraSelections())
                EXPECT_TRUE(SelectionKeepsToItsTable(mark.cursor)) << mark.cursor.selectedText().toStdString();
        }
    }
    EXPECT_EQ(w.Document()->toPlainText(), before);
    ASSERT_TRUE(FirstTable(*w.Document()));
    EXPECT_EQ(FirstTable(*w.Document())->rows(), 3);
}
