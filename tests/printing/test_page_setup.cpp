// Page setup and page preview: the values round trip through the dialog and
// the registry, reach the printed pages, and the preview's zoom box and page
// counter follow the rules of their texts.
#include "app/language/LocalizationFunctions.h"
#include "app/settings/DialogSettings.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "printing/PagePreviewForm.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/NoteEditor.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include "printing/PageView.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPointer>
#include <QProgressBar>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Reads the stored values into a fresh object, not the shared settings, so a test can tell what
// was written from what merely changed in memory.
TPrintSettings Stored()
{
    TPrintSettings s;
    LoadPrintSettings(s, TFont::FromQFont(QApplication::font()));
    return s;
}

// The dialog and the windows are reached through the program's global pointers, as the program
// itself does. The test home is a member and so exists before the constructor body reloads the
// shared settings; values an earlier test left in memory are replaced there.
class PageSetup : public ::testing::Test
{
protected:
    PageSetup() { ReloadSharedPrintSettings(); }
    ~PageSetup() override
    {
        // The document window goes last, after the windows that are opened from it. Deleting a
        // null pointer does nothing, so tests that opened none of them need no check.
        delete PrintPreviewFrm2;
        delete PageSetupFrm;
        delete PrintPreviewFrm1;
        // The hooks are static and would otherwise answer the dialogs of the next test.
        TPageSetupFrm::FontDialogHook = nullptr;
        TPageSetupFrm::PaperDialogHook = nullptr;
    }

    // Opens the document window on numbered lines, one text block each. The local document is gone
    // on return, so tests must work with the window's own through Document().
    TPrintPreviewFrm1& Document(int lines)
    {
        QStringList text;
        for (int i = 1; i <= lines; ++i) text << QStringLiteral("Line %1").arg(i);
        QTextDocument doc;
        doc.setPlainText(text.join('\n'));
        EXPECT_TRUE(ShowDocumentInPrintWindow(doc));
        return *PrintPreviewFrm1;
    }

    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
};

// The values are checked along two paths: straight from the store, and through a reload of the
// shared settings into a second dialog. The four margins differ from one another, so two that were
// swapped would show.
TEST_F(PageSetup, OkStoresEveryValueAndTheyComeBack)
{
    TPageSetupFrm dialog;
    // The defaults of a registry without values.
    EXPECT_EQ(dialog.TopMargin()->value(), 20);
    EXPECT_EQ(dialog.HeaderTextBox()->text(), "- &p -");
    EXPECT_EQ(dialog.FooterTextBox()->text(), "&d");
    // The first index picks the header (0) or the footer (1), the second left (0), centre (1) or
    // right (2). The defaults are thus a centred header and a right-aligned footer.
    EXPECT_TRUE(dialog.AlignButton(0, 1)->isChecked());
    EXPECT_TRUE(dialog.AlignButton(1, 2)->isChecked());

    dialog.TopMargin()->setValue(5);
    dialog.BottomMargin()->setValue(35);
    dialog.LeftMargin()->setValue(0);
    dialog.RightMargin()->setValue(100);
    dialog.HeaderTextBox()->setText("Page &p");
    // An empty text is a value of its own and must come back empty, not as the default "&d".
    dialog.FooterTextBox()->setText("");
    dialog.HeaderOnFirstPage()->setChecked(false);
    dialog.AlignButton(0, 2)->setChecked(true);
    dialog.AlignButton(1, 0)->setChecked(true);
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(24);
    // Stands in for the font dialog, which would wait for a user; the returned font counts as the
    // one chosen.
    TPageSetupFrm::FontDialogHook = [big](QWidget*, const QFont&) { return std::optional<QFont>(big); };
    dialog.chooseFont(0);
    // The box shows a capped copy while WorkFont keeps the real size. The store must get 24, not
    // the 10 on screen, and the second dialog must make the same split again.
    EXPECT_EQ(dialog.HeaderTextBox()->font().pointSize(), 10) << "shown at 10 points at most";
    EXPECT_EQ(dialog.WorkFont(0).pointSize(), 24);
    dialog.acceptPageSetup();

    const TPrintSettings s = Stored();
    EXPECT_EQ(s.TopMarginMM, 5);
    EXPECT_EQ(s.BottomMarginMM, 35);
    EXPECT_EQ(s.LeftMarginMM, 0);
    EXPECT_EQ(s.RightMarginMM, 100);
    EXPECT_EQ(s.HeaderText, "Page &p");
    EXPECT_EQ(s.FooterText, "");
    EXPECT_FALSE(s.PrintHeader);
    EXPECT_TRUE(s.PrintFooter);
    EXPECT_EQ(s.HeaderAlignment, "Right");
    EXPECT_EQ(s.FooterAlignment, "Left");
    EXPECT_EQ(s.HeaderFont.Size, 24);

    // Without the reload the second dialog could show the values still in memory, and the test
    // would say nothing about the store.
    ReloadSharedPrintSettings();
    TPageSetupFrm again;
    EXPECT_EQ(again.BottomMargin()->value(), 35);
    EXPECT_EQ(again.HeaderTextBox()->text(), "Page &p");
    EXPECT_FALSE(again.HeaderOnFirstPage()->isChecked());
    EXPECT_TRUE(again.AlignButton(0, 2)->isChecked());
    EXPECT_EQ(again.HeaderTextBox()->font().pointSize(), 10);
    EXPECT_EQ(again.WorkFont(0).pointSize(), 24);
}

TEST_F(PageSetup, AnAlignmentOutsideTheThreeWordsShowsLeftAndIsStoredAsLeft)
{
    // The lower-case word does not match the centre alignment, so the comparison minds case. The
    // value is put in memory before the dialog is made, since the dialog picks its button from
    // there.
    SharedPrintSettings().HeaderAlignment = "center";
    TPageSetupFrm dialog;
    EXPECT_TRUE(dialog.AlignButton(0, 0)->isChecked());
    dialog.acceptPageSetup();
    EXPECT_EQ(Stored().HeaderAlignment, "Left");
}

// Margins live in the dialog until OK, so Cancel drops them. The paper is set on the printer at
// once, so it outlasts Cancel and the open document must be paginated again even though the dialog
// reports false.
TEST_F(PageSetup, CancelKeepsTheValuesButNotThePaper)
{
    TPrintPreviewFrm1& w = Document(40);
    const int pagesBefore = w.PageCount();
    TPageSetupFrm::PaperDialogHook = [](QWidget*, QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::A6));
        return true;
    };
    // ShowPageSetupDialog returns only once the dialog has closed, so the user's part is queued
    // beforehand and runs in the dialog's own event loop, where PageSetupFrm is set. The other
    // tests that open the dialog do the same.
    QTimer::singleShot(0, [] {
        PageSetupFrm->TopMargin()->setValue(90);
        PageSetupFrm->choosePaper();
        PageSetupFrm->reject();
    });
    EXPECT_FALSE(ShowPageSetupDialog(&w));
    EXPECT_EQ(PageSetupFrm, nullptr);
    EXPECT_EQ(SharedPrintSettings().TopMarginMM, 20);
    EXPECT_EQ(Stored().TopMarginMM, 20) << "nothing written";
    EXPECT_GT(w.PageCount(), pagesBefore) << "smaller paper, more pages";
    EXPECT_EQ(w.LastPageCount(), w.PageCount()) << "the paper change paginated the document again";
    // The shared printer outlives the test and the fixture does not reset it; A6 would change the
    // page counts of later tests.
    SharedPrinter().setPageSize(QPageSize(QPageSize::A4));
}

TEST_F(PageSetup, MarginsChangeThePrintedPageCount)
{
    TPrintPreviewFrm1& w = Document(120);
    const QString pdf = home.path("pages.pdf");
    // Prints to a PDF and asks pdfinfo for the count, so that the window's own count is checked
    // against an outside reader. -1 stands for no readable count, and the assertion on the first
    // result stops the test then.
    auto printedPages = [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        EXPECT_TRUE(w.PrintOn(printer));
        QProcess info;
        info.start("pdfinfo", {pdf});
        info.waitForFinished(30000);
        const QRegularExpressionMatch m =
            QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const int before = printedPages();
    ASSERT_GT(before, 0);
    EXPECT_EQ(before, w.PageCount());

    QTimer::singleShot(0, [] {
        // On A4 this leaves 297 - 160 = 137 mm of height for the text, so the same 120 lines need
        // more pages.
        PageSetupFrm->TopMargin()->setValue(80);
        PageSetupFrm->BottomMargin()->setValue(80);
        PageSetupFrm->acceptPageSetup();
    });
    EXPECT_TRUE(ShowPageSetupDialog(&w));
    const int after = printedPages();
    EXPECT_GT(after, before);
    EXPECT_EQ(after, w.LastPageCount());
    EXPECT_EQ(Stored().TopMarginMM, 80);
}

TEST_F(PageSetup, PreviewZoomBoxAcceptsTenToFiveHundredPercent)
{
    TPrintPreviewFrm2 preview;
    QTextDocument doc;
    doc.setPlainText("One page");
    // AssignSource lays the document out and returns its page count.
    ASSERT_EQ(preview.AssignSource(doc, NotePageSetupFrom(SharedPrintSettings())), 1);
    struct Case
    {
        QString text;
        int percent; // 0: the range message
    };
    // Spaces around the text and one percent sign are accepted, so " 75% " gives 75, while "75%%"
    // still holds a sign after one is taken off and is refused. 10 and 500 are the limits
    // themselves, 9 and 501 the first values beyond them.
    const Case cases[] = {
        {" 75% ", 75}, {"75", 75}, {"10", 10}, {"500%", 500}, {"75%%", 0}, {"9", 0},
        {"501", 0},    {"", 0},    {"page width", 0},          {"abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starting at 100 each time makes a refusal visible as 100, not as whatever the case
        // before left behind.
        preview.ZoomBox()->setEditText("100");
        preview.ApplyZoom();
        // Messages add up over the whole test, so each case is judged by the growth: none when
        // accepted, one when refused.
        const int before = int(boxes.Shown().size());
        preview.ZoomBox()->setEditText(c.text);
        preview.ApplyZoom();
        if (c.percent > 0) {
            EXPECT_EQ(qRound(preview.ZoomPercent()), c.percent);
            EXPECT_EQ(boxes.Shown().size(), before);
        } else {
            EXPECT_EQ(qRound(preview.ZoomPercent()), 100) << "the zoom stays";
            ASSERT_EQ(boxes.Shown().size(), before + 1);
            EXPECT_EQ(boxes.Shown().last().text, "Invalid input value. Please enter a value between 10 and 500.");
            EXPECT_EQ(preview.ZoomBox()->currentText(), c.text) << "the typed text stays";
        }
    }
    // The words come from the preview's own fields because they depend on the language. They must
    // match in full, including case: "page width" was refused above.
    preview.ZoomBox()->setEditText(preview.PageWidthText);
    preview.ApplyZoom();
    EXPECT_TRUE(preview.PageWidthMode());
    preview.ZoomBox()->setEditText(preview.WholePageText);
    preview.ApplyZoom();
    EXPECT_TRUE(preview.WholePageMode());
}

TEST_F(PageSetup, PreviewCounterAndNavigation)
{
    TPrintPreviewFrm2 preview;
    QTextDocument one;
    one.setPlainText("One page");
    preview.AssignSource(one, NotePageSetupFrom(SharedPrintSettings()));
    preview.showFirstPage();
    EXPECT_EQ(preview.PageNumber()->text(), "1 of 1");
    // The single page is both first and last, so there is nowhere to go in either direction.
    for (QAction* a : {preview.First(), preview.Previous(), preview.Next(), preview.Last()}) EXPECT_FALSE(a->isEnabled());

    QStringList lines;
    for (int i = 0; i < 200; ++i) lines << QStringLiteral("Line %1").arg(i);
    QTextDocument many;
    many.setPlainText(lines.join('\n'));
    const int pages = preview.AssignSource(many, NotePageSetupFrom(SharedPrintSettings()));
    // With more than two pages the one before the last is not the first, so stepping back once
    // lands on a page with neighbours on both sides.
    ASSERT_GT(pages, 2);
    preview.showLastPage();
    // arg() fills both places with the same number: for 4 pages "4 of 4", and after one step back
    // "3 of 4".
    EXPECT_EQ(preview.PageNumber()->text(), QStringLiteral("%1 of %1").arg(pages));
    EXPECT_TRUE(preview.First()->isEnabled());
    EXPECT_TRUE(preview.Previous()->isEnabled());
    EXPECT_FALSE(preview.Next()->isEnabled());
    EXPECT_FALSE(preview.Last()->isEnabled());
    preview.showPreviousPage();
    EXPECT_EQ(preview.PageNumber()->text(), QStringLiteral("%1 of %2").arg(pages - 1).arg(pages));
    EXPECT_TRUE(preview.Next()->isEnabled());
    EXPECT_EQ(preview.PageNumber()->toolTip(), "Page Number");
}

TEST_F(PageSetup, EscapeDoesNotCloseThePreviewButItsCloseButtonDoes)
{
    TPrintPreviewFrm2 preview;
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTest::keyClick(&preview, Qt::Key_Escape);
    // The key is sent to the zoom box as well as to the window, since a focused edit box handles
    // keys on its own before its window sees them.
    QTest::keyClick(preview.ZoomBox(), Qt::Key_Escape);
    EXPECT_TRUE(preview.isVisible());
    preview.findChild<QAction*>("dxBarButtonClose")->trigger();
    EXPECT_FALSE(preview.isVisible());
}

// The preview's commands by keyboard alone: Tab goes through the bar's
// enabled items in the bar's order, then into the pages and round to the
// bar again; Space presses the button that has the focus.
TEST_F(PageSetup, PreviewCommandsAreReachedByTabAndPressedBySpace)
{
    TPrintPreviewFrm1& w = Document(150);
    auto* preview = new TPrintPreviewFrm2(&w);
    // Turns null if the preview is deleted by someone else, so the delete at the end is right
    // whether or not closing it has already destroyed it.
    const QPointer<TPrintPreviewFrm2> alive(preview);
    const int pages = preview->AssignSource(*w.Document(), w.PageSetup());
    ASSERT_GT(pages, 2);
    preview->showFirstPage();
    preview->show();
    preview->activateWindow();
    // Only an active window has a focus widget; without this wait the key presses below would find
    // none.
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    auto* bar = preview->findChild<QToolBar*>(QStringLiteral("dxBarManagerStandardBar"));
    ASSERT_TRUE(bar);
    auto item = [&](const char* name) { return bar->widgetForAction(preview->findChild<QAction*>(name)); };
    // Sends the key to whatever has the focus, as a keyboard would, then lets pending events run
    // so that the new focus and button states are in place for the next check. The assertion
    // leaves just this lambda, not the test.
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control has the focus";
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    };
    // Names the focused widget, its object name and its parent's class for the failure messages; a
    // bare pointer would not tell where the focus went.
    auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? QStringLiteral("%1 %2 in %3")
                           .arg(QString::fromLatin1(focus->metaObject()->className()), focus->objectName(),
                                focus->parentWidget() ? QString::fromLatin1(focus->parentWidget()->metaObject()->className()) : QString())
                           .toStdString()
                     : std::string("(none)");
    };

    // From the pages, on the first page: First and Previous are disabled and skipped.
    QWidget* pageView = preview->Preview();
    ASSERT_TRUE(pageView);
    pageView->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), pageView) << focusName();
    for (QWidget* expected : {item("dxBarButtonPrint"), item("dxBarButtonPageSetup"),
                              static_cast<QWidget*>(preview->ZoomBox()), item("dxBarButtonNext"),
                              item("dxBarButtonLast"), item("dxBarButtonClose")}) {
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), expected) << "focus on " << focusName();
    }
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), pageView) << focusName();
    // The pages do not keep Tab: on round to the bar, and back with Shift+Tab.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), item("dxBarButtonPrint")) << focusName();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), pageView) << focusName();
    // Going backwards from the pages must reach Close, the bar's last item, which shows that the
    // ring is closed in both directions.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), item("dxBarButtonClose")) << focusName();

    // Last by Space: the last page shows.
    item("dxBarButtonLast")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(preview->CurrentPage(), pages);
    EXPECT_EQ(preview->PageNumber()->text(), QStringLiteral("%1 of %1").arg(pages));
    // Back with Shift+Tab to Previous, now enabled, and press it.
    item("dxBarButtonPrevious")->setFocus(Qt::TabFocusReason);
    // On the last page First and Previous are enabled again. The step to First and back shows that
    // both have rejoined the Tab order.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), item("dxBarButtonFirst")) << focusName();
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), item("dxBarButtonPrevious")) << focusName();
    press(Qt::Key_Space);
    EXPECT_EQ(preview->CurrentPage(), pages - 1);
    // Shift+Tab moves from Previous to First, so Space now jumps to page 1. With 5 pages the
    // current page has gone 5, 4, 1.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Space);
    EXPECT_EQ(preview->CurrentPage(), 1);

    // Page Setup by Space opens the dialog (answered with Cancel here).
    bool setupShown = false;
    // Queued before the key press because the press itself may not return until the dialog closes.
    // If no dialog opened, the null checks leave setupShown false and the expectation below fails
    // instead of the test crashing.
    QTimer::singleShot(0, [&] {
        setupShown = PageSetupFrm && PageSetupFrm->isVisible();
        if (PageSetupFrm) PageSetupFrm->reject();
    });
    item("dxBarButtonPageSetup")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_TRUE(setupShown);

    // Close by Space closes the preview (active again once the dialog went).
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    item("dxBarButtonClose")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_FALSE(preview->isVisible());
    delete alive.data();
}

// Many small tables, as a long records list grouped by date is.
void ManyTables(QTextDocument& doc, int tables)
{
    QTextCursor c(&doc);
    for (int i = 0; i < tables; ++i) {
        QTextTable* table = c.insertTable(3, 3);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Entry %1").arg(i));
        // insertTable leaves the cursor in the new table's first cell. Without this move the next
        // table would be nested in it instead of following it.
        c.movePosition(QTextCursor::End);
    }
}

// The preview opens on its first page (or, when that would take a while,
// before its copy of the document is even taken) and copies and lays the rest
// out between events: a timer due while it is up runs while the pages are
// still being laid out, and Close works then; left alone, it ends with every
// page, the counter and the document window's page breaks those of the whole
// document.
TEST_F(PageSetup, ThePreviewAnswersWhileItLaysItsPagesOut)
{
    QTextDocument doc;
    ManyTables(doc, 1500);
    // A wait of 250 ms gives the preview time for its first page before it shows; with 0 it shows
    // before the copy is taken. Both are tried with an early Close and with a run to the end.
    const struct
    {
        const char* name;
        bool closeEarly;
        int firstPageWaitMs;
    } cases[] = {
        {"closed while laying out", true, 250},
        {"left to finish", false, 250},
        {"closed while copying", true, 0},
        {"left to finish from before the copy", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintPreviewFrm2::FirstPageWaitMs = c.firstPageWaitMs;
        ASSERT_TRUE(ShowDocumentInPrintWindow(doc));
        TPrintPreviewFrm1& w = *PrintPreviewFrm1;
        // The reference: the same document with the same page setup, laid out in one go, for the
        // preview's count and breaks to be compared with.
        const TNotePaginator whole(*w.Document(), w.PageSetup());
        const int pages = whole.PageCount();
        ASSERT_GT(pages, 20);
        // The starting values are the failing ones: should the timer never see the preview,
        // progressAtEnd stays true and pagesInViewAtFirst stays -1, which no expectation accepts.
        bool ranWhileLayingOut = false, shown = false, progressAtEnd = true;
        int pagesAtFirst = 0, pagesInViewAtFirst = -1;
        QString counterAtEnd;
        QTimer poll;
        poll.setInterval(5);
        // Plays the user while ShowPrintPreview is running. The first tick that finds the preview
        // visible records how far it has come; later ticks press Close, at once in the early cases
        // or when Formatting() has ended in the others.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TPrintPreviewFrm2* preview = PrintPreviewFrm2;
            if (!preview || !preview->isVisible()) return;
            if (!shown) {
                shown = true;
                ranWhileLayingOut = preview->Formatting();
                pagesAtFirst = preview->PageCount();
                pagesInViewAtFirst = preview->Preview()->PageCount();
            }
            if (!c.closeEarly && preview->Formatting()) return;
            counterAtEnd = preview->PageNumber()->text();
            progressAtEnd = preview->FormatProgress()->isVisible();
            preview->findChild<QAction*>("dxBarButtonClose")->trigger();
        });
        poll.start();
        w.ShowPrintPreview(); // returns once the preview has closed
        poll.stop();
        // Put back before the expectations, as the field is static and shared with the other
        // tests.
        TPrintPreviewFrm2::FirstPageWaitMs = 250;
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ranWhileLayingOut);
        // The counter reports at least one page even when the view has none yet, as in the cases
        // with a wait of 0. Staying below the full count proves that the layout was unfinished
        // when the timer ran.
        EXPECT_GE(pagesAtFirst, 1);
        EXPECT_LT(pagesAtFirst, pages);
        if (c.firstPageWaitMs == 0) EXPECT_EQ(pagesInViewAtFirst, 0) << "no page before the copy is taken";
        EXPECT_FALSE(PrintPreviewFrm2);
        if (c.closeEarly) {
            EXPECT_TRUE(w.SoftPageBreaks().isEmpty()) << "no page breaks from a layout never finished";
        } else {
            EXPECT_EQ(counterAtEnd, QStringLiteral("1 of %1").arg(pages));
            EXPECT_FALSE(progressAtEnd);
            EXPECT_EQ(w.LastPageCount(), pages);
            EXPECT_EQ(w.SoftPageBreaks(), whole.PageStartPositions());
        }
        // The next case needs a new document window, free of the breaks this one has gathered.
        delete PrintPreviewFrm1;
    }
}

// Page Setup's OK lays a long document out between events: the window answers
// meanwhile and ends with the breaks of the whole document; a change to the
// document, or closing the window, while it works drops the layout safely.
TEST_F(PageSetup, OkLaysALongDocumentOutBetweenEvents)
{
    QTextDocument doc;
    ManyTables(doc, 1500);
    // With no waiting time OK returns while the layout is still under way, which gives the test a
    // chance to step in.
    TPrintPreviewFrm1::RepaginateWaitMs = 0;
    enum Midway { Nothing, Typing, Closing };
    for (const Midway midway : {Nothing, Typing, Closing}) {
        SCOPED_TRACE(int(midway));
        ASSERT_TRUE(ShowDocumentInPrintWindow(doc));
        // Closing the window deletes it, and the QPointer then turns null. The lambda and the
        // checks below rely on that instead of touching a dead window.
        const QPointer<TPrintPreviewFrm1> w = PrintPreviewFrm1;
        const TNotePaginator whole(*w->Document(), w->PageSetup());
        QTimer::singleShot(0, [] { PageSetupFrm->acceptPageSetup(); });
        ShowPageSetupDialog(w);
        ASSERT_TRUE(w->Repaginating());
        bool answered = false;
        // The timer has to fire within a single processEvents call, with the layout still
        // unfinished: the work is done in slices and gives way to other events.
        QTimer::singleShot(0, [&] { answered = w && w->Repaginating(); });
        QCoreApplication::processEvents();
        EXPECT_TRUE(answered);
        if (midway == Typing) {
            QTextCursor(w->Document()).insertText(QStringLiteral("Typed "));
            // The layout is dropped during the insertion itself, with no event needed in between.
            EXPECT_FALSE(w->Repaginating());
        } else if (midway == Closing) {
            w->close();
            // processEvents alone does not carry out a deferred delete here, since the test is not
            // inside an event loop, so it is sent by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(w);
            // Gives events left over from the dropped layout the chance to run with the window
            // gone.
            QCoreApplication::processEvents();
            continue;
        }
        // Limits the wait to two minutes, so that a layout which does not end fails the assertion
        // below instead of hanging the test.
        QElapsedTimer clock;
        clock.start();
        while (w->Repaginating() && clock.elapsed() < 120000) QCoreApplication::processEvents();
        ASSERT_FALSE(w->Repaginating());
        EXPECT_FALSE(w->PagesProgress()->isVisible());
        if (midway == Nothing) {
            EXPECT_EQ(w->LastPageCount(), whole.PageCount());
            EXPECT_EQ(w->SoftPageBreaks(), whole.PageStartPositions());
        } else {
            // The typed text made the half-finished breaks worthless, and no new layout starts by
            // itself, so the window ends without marks.
            EXPECT_TRUE(w->SoftPageBreaks().isEmpty());
        }
        delete w.data();
    }
    TPrintPreviewFrm1::RepaginateWaitMs = 250;
}

TEST_F(PageSetup, ClosingPageSetupMakesAnOpenPreviewApplyItsZoomAgain)
{
    TPrintPreviewFrm1& w = Document(10);
    auto* preview = new TPrintPreviewFrm2(&w);
    preview->AssignSource(*w.Document(), w.PageSetup());
    // 0 lies outside 10 to 500, so applying the zoom brings up one message. The number of messages
    // therefore tells how often the zoom was applied: exactly once, and on Cancel too.
    preview->ZoomBox()->setEditText(QString()); // an empty box counts as 0
    QTimer::singleShot(0, [] { PageSetupFrm->reject(); });
    ShowPageSetupDialog(&w);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.startsWith("Invalid input value."));
    EXPECT_EQ(preview->PageNumber()->text(), "1 of 1");
}

// The document window marks where its pages break after page setup: each
// mark is the first line of a printed page, read back from the PDF.
TEST_F(PageSetup, OkMarksWherePagesBreakUntilTheDocumentChanges)
{
    // A header would be the first text pdftotext finds on a page and would be taken for the
    // document's first line.
    SharedPrintSettings().HeaderText.clear();
    SharedPrintSettings().FooterText.clear();
    TPrintPreviewFrm1& w = Document(150);
    EXPECT_TRUE(w.SoftPageBreaks().isEmpty());
    const QString pdf = home.path("breaks.pdf");
    auto firstLinesOfPages = [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        EXPECT_TRUE(w.PrintOn(printer));
        QStringList firsts;
        // Starts at page 2 because no break precedes page 1. Four pages thus give three lines, one
        // for each of the three breaks, in the same order.
        for (int page = 2; page <= w.PageCount(); ++page) {
            QProcess text;
            text.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
            text.waitForFinished(30000);
            firsts << QString::fromUtf8(text.readAllStandardOutput()).trimmed().section('\n', 0, 0);
        }
        return firsts;
    };
    // 0 means that no round came before; a real break cannot be 0, as page 2 starts after some
    // text.
    int previousFirstBreak = 0;
    for (int margin : {10, 60}) {
        SCOPED_TRACE(margin);
        QTimer::singleShot(0, [margin] {
            PageSetupFrm->TopMargin()->setValue(margin);
            PageSetupFrm->BottomMargin()->setValue(margin);
            PageSetupFrm->acceptPageSetup();
        });
        ASSERT_TRUE(ShowPageSetupDialog(&w));
        const QList<int> breaks = w.SoftPageBreaks();
        ASSERT_EQ(breaks.size(), w.PageCount() - 1);
        ASSERT_GT(breaks.size(), 1);
        QStringList marked;
        for (int position : breaks) {
            // Each line is a block of its own, so a break must fall on a block's start, and the
            // block's text is the full line to look for in the PDF.
            const QTextBlock block = w.Document()->findBlock(position);
            EXPECT_EQ(block.position(), position);
            marked << block.text();
        }
        EXPECT_EQ(marked, firstLinesOfPages());
        if (previousFirstBreak) {
            EXPECT_LT(breaks.first(), previousFirstBreak) << "larger margins, shorter pages";
        }
        previousFirstBreak = breaks.first();
    }
    // The editor draws a dashed line above the line that starts page 2, and
    // none once the document changed.
    auto lineDrawnAbove = [&w](int position) {
        // Looks at the pixels themselves. The cursor is moved to the line and scrolled into view
        // first, because the grab holds just the visible part of the editor.
        QTextCursor at(w.Document());
        at.setPosition(position);
        w.Editor()->setTextCursor(at);
        w.Editor()->ensureCursorVisible();
        // The row of pixels directly above the line's top, where the mark is drawn.
        const int y = w.Editor()->cursorRect(at).top() - 1;
        const QImage shot = w.Editor()->viewport()->grab().toImage();
        int grey = 0;
        for (int x = 0; x < shot.width(); ++x) grey += QColor(shot.pixel(x, y)).lightness() < 200;
        // A dashed line darkens a good part of the row, stray pixels do not: at a width of 800
        // more than 200 dark pixels are needed.
        return grey > shot.width() / 4;
    };
    const int firstBreak = w.SoftPageBreaks().first();
    EXPECT_TRUE(lineDrawnAbove(firstBreak));
    QTextCursor c(w.Document());
    // Goes in at the start of the document and moves the text on by one character, so the line
    // that was at firstBreak is looked for at firstBreak + 1.
    c.insertText("x");
    EXPECT_TRUE(w.SoftPageBreaks().isEmpty());
    EXPECT_FALSE(lineDrawnAbove(firstBreak + 1));
}

// The texts of both windows from a small language file. The page setup
// dialog reads them each time it is made; the preview's words also drive its
// zoom box and page counter.
TEST_F(PageSetup, BothWindowsTakeTheirTextsFromTheLanguageFile)
{
    // Must be set before the windows below are made. Some strings are split after \x9F because a
    // following "e" would be read as another hex digit. "Unten:" has its colon in the file and
    // "Oben" has not, yet both labels must end in exactly one. The pair #n#r stands for a line
    // break.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Text Editor Toolbars]\r\nPage Setup=Seite einrichten\r\nPrint Preview=Vorschau\r\nFont=Schrift\r\n"
        "Align Left=Links\r\nAlign Center=Mitte\r\nAlign Right=Rechts\r\n"
        "[Toolbars]\r\nGeneral=Allgemein\r\nPrint=Drucken\r\n"
        "[Buttons]\r\nOK=Gut\r\nCancel=Abbrechen\r\nPaper=Papier\r\nClose=Schlie\xC3\x9F" "en\r\n"
        "[Options]\r\nTop=Oben\r\nBottom=Unten:\r\nLeft=Links\r\nRight=Rechts\r\n"
        "[Page Setup]\r\nMargins (millimeters)=R\xC3\xA4nder (mm)\r\nHeader=Kopf\r\nFooter=Fu\xC3\x9F\r\n"
        "Text=Inhalt\r\nPrint on the first page=Auch auf Seite 1\r\n"
        "Special character combinations=Platzhalter\r\nCharacter combinations text=&p Seite#n#r&P Seiten\r\n"
        "[Print]\r\nZoom=Vergr\xC3\xB6\xC3\x9F" "erung\r\nPage Number=Seitenzahl\r\nFirst Page=Erste\r\n"
        "Previous Page=Vorige\r\nNext Page=N\xC3\xA4" "chste\r\nLast Page=Letzte\r\nPage width=Seitenbreite\r\n"
        "Whole page=Ganze Seite\r\nof=von\r\n")));
    struct Case
    {
        QString shown;
        const char* expected;
    };
    {
        TPageSetupFrm setup;
        // Finds a label by the control it belongs to, so each margin's caption is checked against
        // its own box. The fallback text makes a missing label fail as a plain mismatch.
        auto label = [&setup](QWidget* buddy) {
            for (QLabel* l : setup.findChildren<QLabel*>())
                if (l->buddy() == buddy) return l->text();
            return QStringLiteral("<no label>");
        };
        auto button = [&setup](const char* name) { return setup.findChild<QPushButton*>(name)->text(); };
        auto group = [&setup](const char* name) { return setup.findChild<QGroupBox*>(name)->title(); };
        // The header and the footer group have such a label each, hence two equal entries. Labels
        // still starting with the English word are collected too, so an untranslated one shows up
        // in the joined text.
        QStringList textLabels;
        for (QLabel* l : setup.findChildren<QLabel*>())
            if (l->text().startsWith("Inhalt") || l->text().startsWith("Text")) textLabels << l->text();
        const Case cases[] = {
            {setup.windowTitle(), "Seite einrichten"},
            {setup.findChild<QTabWidget*>()->tabText(0), "Allgemein"},
            {button("cxButton3"), "Gut"},
            {button("cxButton4"), "Abbrechen"},
            {button("cxButton5"), "Papier..."},
            {button("cxButton1"), "Schrift"},
            {button("cxButton2"), "Schrift"},
            {setup.AlignButton(0, 0)->toolTip(), "Links"},
            {setup.AlignButton(1, 1)->toolTip(), "Mitte"},
            {setup.AlignButton(1, 2)->toolTip(), "Rechts"},
            {group("cxGroupBox1"), "R\xC3\xA4nder (mm)"},
            {group("cxGroupBox2"), "Kopf"},
            {group("cxGroupBox3"), "Fu\xC3\x9F"},
            {label(setup.TopMargin()), "Oben:"},
            {label(setup.BottomMargin()), "Unten:"},
            {label(setup.LeftMargin()), "Links:"},
            {label(setup.RightMargin()), "Rechts:"},
            {textLabels.join('|'), "Inhalt:|Inhalt:"},
            {setup.HeaderOnFirstPage()->text(), "Auch auf Seite 1"},
            {setup.FooterOnFirstPage()->text(), "Auch auf Seite 1"},
            {setup.findChild<QLabel*>("Label3")->text(), "Platzhalter:"},
            {setup.findChild<QLabel*>("Label4")->text(), "&p Seite\r\n&P Seiten"},
        };
        for (const Case& c : cases) EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
    }
    {
        TPrintPreviewFrm2 preview;
        auto action = [&preview](const char* name) { return preview.findChild<QAction*>(name)->text(); };
        // The last two zoom entries are counted from the end of the list, so the check does not
        // depend on how many percentages stand before them.
        const Case cases[] = {
            {preview.windowTitle(), "Vorschau"},
            {action("dxBarButtonPrint"), "Drucken..."},
            {action("dxBarButtonClose"), "Schlie\xC3\x9F" "en"},
            {preview.findChild<QLabel*>("dxBarComboZoomCaption")->text(), "Vergr\xC3\xB6\xC3\x9F" "erung:"},
            {preview.ZoomBox()->toolTip(), "Vergr\xC3\xB6\xC3\x9F" "erung"},
            {preview.PageNumber()->toolTip(), "Seitenzahl"},
            {preview.First()->text(), "Erste"},
            {preview.Previous()->text(), "Vorige"},
            {preview.Next()->text(), "N\xC3\xA4" "chste"},
            {preview.Last()->text(), "Letzte"},
            {preview.ZoomBox()->itemText(preview.ZoomBox()->count() - 2), "Seitenbreite"},
            {preview.ZoomBox()->itemText(preview.ZoomBox()->count() - 1), "Ganze Seite"},
        };
        for (const Case& c : cases) EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
        // The translated words are the ones the zoom box and counter use.
        QTextDocument one;
        one.setPlainText("One page");
        preview.AssignSource(one, NotePageSetupFrom(SharedPrintSettings()));
        preview.showFirstPage();
        EXPECT_EQ(preview.PageNumber()->text(), "1 von 1");
        preview.ZoomBox()->setEditText(QStringLiteral("Seitenbreite"));
        preview.ApplyZoom();
        EXPECT_TRUE(preview.PageWidthMode());
        // Matches no entry now and is no number either, so it brings up the range message. A total
        // of one also shows that the German word before it was accepted without a message.
        preview.ZoomBox()->setEditText(QStringLiteral("Page width"));
        preview.ApplyZoom();
        EXPECT_EQ(boxes.Shown().size(), 1) << "the English word is no entry of the translated list";
    }
    // The language file is global; later tests expect the English texts.
    SetLanguageFile(nullptr);
}

} // namespace
