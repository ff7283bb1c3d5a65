// The rich-text module's Print command on the print document window: it opens
// the real print dialog; OK prints the window's document (here to a PDF file,
// read back with pdftotext), Cancel prints nothing. Either way the document is
// left as it was.
#include "app/frame/ModalActive.h"
#include "platform/ui/MessageBox.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PrintCommand, PrintsTheDocumentThroughThePrintDialogOrNothingOnCancel)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Declared outside the block so that the module outlives the answerer, which covers only the
    // module's construction.
    std::unique_ptr<TRichTextActionsDM> module;
    {
        MessageAnswerer quiet;
        module = std::make_unique<TRichTextActionsDM>();
    }
    QTemporaryDir dir;
    QPrinter& printer = SharedPrinter();
    // The printer is shared by the whole program, so its format and file name are kept here and
    // put back after the loop.
    const QPrinter::OutputFormat oldFormat = printer.outputFormat();
    const QString oldFile = printer.outputFileName();

    struct Case
    {
        const char* what;
        bool accept;
    };
    for (const Case c : {Case{"OK prints", true}, Case{"Cancel prints nothing", false}}) {
        SCOPED_TRACE(c.what);
        QTextDocument note;
        note.setPlainText(QStringLiteral("Dentist at nine\nPay the rent"));
        ASSERT_TRUE(ShowDocumentInPrintWindow(note));
        TPrintPreviewFrm1* window = PrintPreviewFrm1;
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(module->PrintDocumentWindow(), window);
        // Both are taken from the window's own document before printing, so the checks at the end
        // of the pass compare that document with itself and not with the note it came from.
        const QString html = window->Document()->toHtml();
        const int undoSteps = window->Document()->availableUndoSteps();

        // Each case has its own file name: the PDF left by the OK case must not be found when the
        // Cancel case checks that nothing was written.
        const QString pdf = dir.filePath(QString::fromLatin1(c.accept ? "ok.pdf" : "cancel.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        bool opened = false;
        // Triggering the action does not return until the dialog is closed, so the answer is
        // queued first and runs in the dialog's own event loop. If the active modal widget is not
        // a print dialog, `opened` stays false and the check after the trigger fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            opened = true;
            EXPECT_EQ(dialog->printer(), &printer) << "the program's one printer is set up";
            EXPECT_TRUE(ModalActive());
            if (c.accept) dialog->accept();
            else dialog->reject();
        });
        QAction* print = module->Action(QStringLiteral("rvActionPrint1"));
        ASSERT_TRUE(print && print->isEnabled());
        print->trigger();

        EXPECT_TRUE(opened) << "the print dialog opened modal";
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(QFile::exists(pdf), c.accept);
        if (c.accept) {
            QProcess text;
            // The "-" makes pdftotext write the text to its standard output instead of a file
            // beside the PDF.
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            ASSERT_TRUE(text.waitForFinished(60000));
            const QString printed = QString::fromUtf8(text.readAllStandardOutput());
            EXPECT_TRUE(printed.contains(QStringLiteral("Dentist at nine"))) << printed.toStdString();
            EXPECT_TRUE(printed.contains(QStringLiteral("Pay the rent"))) << printed.toStdString();
        }
        EXPECT_EQ(window->Document()->toHtml(), html);
        EXPECT_FALSE(window->Document()->isModified());
        EXPECT_EQ(window->Document()->availableUndoSteps(), undoSteps);
        // Deleting the window has to clear the global pointer too, because the next pass reads its
        // window from there.
        delete window;
        EXPECT_EQ(PrintPreviewFrm1, nullptr);
    }
    printer.setOutputFormat(oldFormat);
    printer.setOutputFileName(oldFile);
}

} // namespace
