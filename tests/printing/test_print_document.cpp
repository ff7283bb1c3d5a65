// The print document window: the filling contract, the close question, the
// saves in the four formats, the find dialog's list and printing to PDF.
#include "platform/notes/NoteSaves.h"
#include "platform/ui/MessageBox.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintDocumentFind.h"
#include "printing/PrintPreviewForm1.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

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

} // namespace
