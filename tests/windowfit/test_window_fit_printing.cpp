// The printing windows, each whole on the screen with every text shown: the
// print dialog on both its pages, the print document window in each interface
// style (every ribbon tab in the ribbon style), the page preview with its
// page counter, and the page setup. The commands of the document window and
// of the preview show pictures at the bars' and the ribbon's sizes.
#include "WindowFitSupport.h"

#include "app/look/CommandIcons.h"
#include "app/look/PopupMenuControlsForm.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ToolbarTestSupport.h"
#include "printing/PagePreviewForm.h"
#include "printing/PrintCommon.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintDialog.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/RichTextActions.h"
#include "support/IconPixels.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace windowfit {
namespace {

using testsupport::PaintedPixels;

// The name a command is known by in a failure message.
QString commandName(const QAction* action)
{
    return action->objectName().isEmpty() ? action->text() : action->objectName();
}

// The commands among the actions (not separators or the holders of drop-down
// panels; sub-menus only where asked) that have no picture at 16 and 32
// pixels; a bar's drop-down button counts as the command it shows.
QStringList commandsWithoutPictures(const QList<QAction*>& actions, bool subMenus = false)
{
    QStringList missing;
    for (QAction* action : actions) {
        if (action->isSeparator() || (action->menu() && !subMenus)) continue;
        QIcon icon = action->icon();
        QString name = action->menu() ? action->menu()->objectName() : commandName(action);
        if (auto* holder = qobject_cast<QWidgetAction*>(action)) {
            auto* button = qobject_cast<QToolButton*>(holder->defaultWidget());
            if (!button) continue; // a font box, a colour grid
            icon = button->icon();
            name = button->objectName();
        }
        for (int side : {16, 32})
            if (icon.isNull() || PaintedPixels(icon, side) <= side)
                missing << QStringLiteral("%1 at %2").arg(name).arg(side);
    }
    missing.removeDuplicates();
    return missing;
}

// A document of several printed pages.
void fillPages(QTextDocument& doc)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("Entry %1 of the printed list").arg(i);
    doc.setPlainText(lines.join(QLatin1Char('\n')));
}

class PrintingWindowFit : public WindowFitTest
{
protected:
    PrintingWindowFit()
    {
        // What start-up makes before any printing window: the shared
        // commands with their pictures, and the drop-down panels.
        UseProgramIconTheme();
        module = std::make_unique<TRichTextActionsDM>();
        SetCommandIcons(module.get());
        panels = std::make_unique<TPopupMenuControlsFrm>();
    }
    // The document window filled with a document, as a print command fills it.
    static TPrintPreviewFrm1* OpenDocumentWindow(const QTextDocument& doc)
    {
        EXPECT_TRUE(ShowDocumentInPrintWindow(doc));
        return PrintPreviewFrm1;
    }
    static TPrintPreviewFrm1* OpenDocumentWindow(const QString& text)
    {
        QTextDocument doc;
        doc.setPlainText(text);
        return OpenDocumentWindow(doc);
    }

    ~PrintingWindowFit() override
    {
        delete PrintPreviewFrm1;
        TPrintPreviewFrm1::MainWindowLook = nullptr;
        panels.reset();
        module.reset();
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<TPopupMenuControlsFrm> panels;
};

TEST_F(PrintingWindowFit, PrintDialogOnBothPages)
{
    // The check shows the records list's page as well as the wall calendar's.
    auto dialog = std::make_unique<TCalendarPrintFrm2>();
    dialog->CentreOver(nullptr);
    ExpectFits(dialog.get());
    Snapshot(dialog.get(), QStringLiteral("print_dialog"));
}

TEST_F(PrintingWindowFit, PrintDialogOnAShortScreen)
{
    auto dialog = std::make_unique<TCalendarPrintFrm2>();
    dialog->CentreOver(nullptr);
    dialog->show();
    QApplication::processEvents();
    ExpectButtonsOnAShortScreen(dialog.get(), {dialog->okButton, dialog->cancelButton});
    Snapshot(dialog.get(), QStringLiteral("print_dialog_short"));
    // Both pages still scroll into view whole.
    dialog->recordsListRadio->setChecked(true);
    QApplication::processEvents();
    ExpectButtonsOnAShortScreen(dialog.get(), {dialog->okButton, dialog->cancelButton});
}

TEST_F(PrintingWindowFit, QtPrinterDialogExpandedStaysOnTheScreen)
{
    // Qt's own dialog, opened and then expanded by "Options >>" as the user
    // does: it grows down and must be moved up to keep its buttons on the
    // screen.
    QPrinter printer;
    QPrintDialog dialog(&printer);
    PreparePrinterDialog(dialog);
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    QPushButton* expand = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().contains(QLatin1String(">>"))) expand = button;
    ASSERT_TRUE(expand);
    expand->click();
    // It grows, then is put back on the screen, within moments.
    (void)QTest::qWaitFor([&] { return dialog.height() > 250 && testsupport::ScreenFitProblem(&dialog).isEmpty(); }, 3000);
    EXPECT_EQ(testsupport::ScreenFitProblem(&dialog), QString());
    const QRect screen = dialog.screen()->availableGeometry();
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (!button->isVisible()) continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    }
    ExpectNoEnglishLeft(&dialog);
    Snapshot(&dialog, QStringLiteral("qt_printer_dialog_expanded"));
}

TEST_F(PrintingWindowFit, PageSetupOnAShortScreen)
{
    TPrintPreviewFrm1* window = OpenDocumentWindow(QStringLiteral("Dentist"));
    ASSERT_TRUE(window);
    bool came = false;
    toolbartest::WhenUp(QStringLiteral("PageSetupFrm"), [&](QWidget* up) {
        came = true;
        ExpectButtonsOnAShortScreen(up, {up->findChild<QWidget*>(QStringLiteral("cxButton3")),
                                         up->findChild<QWidget*>(QStringLiteral("cxButton4")),
                                         up->findChild<QWidget*>(QStringLiteral("cxButton5"))});
        Snapshot(up, QStringLiteral("page_setup_short"));
        static_cast<QDialog*>(up)->reject();
    });
    window->ShowPageSetup();
    EXPECT_TRUE(came);
}

TEST_F(PrintingWindowFit, DocumentWindowAndPreviewOnAShortScreen)
{
    QTextDocument doc;
    fillPages(doc);
    TPrintPreviewFrm1* window = OpenDocumentWindow(doc);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ExpectButtonsOnAShortScreen(window, {});
    // The preview, opened by its command: its bar's Close stays on the screen.
    bool came = false;
    toolbartest::WhenUp(QStringLiteral("PrintPreviewFrm2"), [&](QWidget* up) {
        came = true;
        auto* bar = up->findChild<QToolBar*>(QStringLiteral("dxBarManagerStandardBar"));
        ExpectButtonsOnAShortScreen(up, {bar->widgetForAction(up->findChild<QAction*>(QStringLiteral("dxBarButtonClose")))});
        Snapshot(up, QStringLiteral("page_preview_short"));
        static_cast<QDialog*>(up)->reject();
    });
    window->ShowPrintPreview();
    EXPECT_TRUE(came);
}

// The progress a long document shows: the print job's window with its
// Cancel, which the keyboard reaches (Escape cancels), and the status bar's
// bar while the pages are laid out again after a page setup.
TEST_F(PrintingWindowFit, PrintProgressAndRepaginationProgress)
{
    QStringList lines;
    for (int i = 1; i <= 6000; ++i) lines << QStringLiteral("Entry %1 of the printed list").arg(i);
    TPrintPreviewFrm1* window = OpenDocumentWindow(lines.join(QLatin1Char('\n')));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(home.path(QStringLiteral("fit.pdf")));
    bool looked = false;
    TPrintPreviewFrm1::PrintSliceHook = [&](QProgressDialog& progress) {
        if (looked) return;
        looked = true;
        progress.show(); // here at once, not after the job's first second
        ExpectFits(&progress);
        Snapshot(&progress, QStringLiteral("print_progress"));
        auto* cancel = progress.findChild<QPushButton*>();
        ASSERT_TRUE(cancel);
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_EQ(cancel->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        QTest::keyClick(&progress, Qt::Key_Escape);
        EXPECT_TRUE(progress.wasCanceled());
    };
    EXPECT_FALSE(window->PrintAnswering(printer));
    TPrintPreviewFrm1::PrintSliceHook = nullptr;
    EXPECT_TRUE(looked);

    const int savedWait = TPrintPreviewFrm1::RepaginateWaitMs;
    const int savedAfter = TPrintPreviewFrm1::RepaginateProgressAfterMs;
    TPrintPreviewFrm1::RepaginateWaitMs = 0;
    TPrintPreviewFrm1::RepaginateProgressAfterMs = 0;
    window->Repaginate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->PagesProgress()->isVisible() || !window->Repaginating(); }));
    // Looked at at once, while the bar shows.
    QProgressBar* bar = window->PagesProgress();
    ASSERT_TRUE(bar->isVisible()) << "the bar shows while the pages are laid out";
    const QStringList problems = testsupport::WindowFitProblems(window);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
    auto* statusBar = qobject_cast<QStatusBar*>(bar->parentWidget());
    ASSERT_TRUE(statusBar);
    EXPECT_TRUE(statusBar->isVisible());
    EXPECT_TRUE(statusBar->rect().contains(QRect(bar->mapTo(statusBar, QPoint(0, 0)), bar->size())));
    EXPECT_GE(bar->width(), 50);
    Snapshot(window, QStringLiteral("repagination_progress"));
    TPrintPreviewFrm1::RepaginateWaitMs = savedWait;
    TPrintPreviewFrm1::RepaginateProgressAfterMs = savedAfter;
}

TEST_F(PrintingWindowFit, PrintDocumentWindowInEachStyle)
{
    const struct
    {
        const char* name;
        TPrintWindowStyle style;
    } styles[] = {{"standard", TPrintWindowStyle::Standard},
                  {"ribbon", TPrintWindowStyle::Ribbon},
                  {"mixed", TPrintWindowStyle::Mixed}};
    for (const auto& row : styles) {
        SCOPED_TRACE(row.name);
        TPrintPreviewFrm1::MainWindowLook = [style = row.style] {
            return TPrintWindowLook{style, QStringLiteral("Office2007Blue")};
        };
        QTextDocument doc;
        fillPages(doc);
        TPrintPreviewFrm1* window = OpenDocumentWindow(doc);
        ASSERT_TRUE(window);
        const QPointer<TPrintPreviewFrm1> alive(window);
        ExpectFits(window);
        // The least size it takes, and the size it opens at, are its design
        // sizes, where the screen has room for them.
        const QSize room = Room(window);
        EXPECT_GE(window->minimumWidth(), std::min(600, room.width()));
        EXPECT_GE(window->minimumHeight(), std::min(400, room.height()));
        EXPECT_GE(window->width(), std::min(800, room.width()));
        EXPECT_GE(window->height(), std::min(600, room.height()));
        delete alive.data();
    }
}

TEST_F(PrintingWindowFit, PrintDocumentWindowCommandsHavePictures)
{
    TPrintPreviewFrm1* window = OpenDocumentWindow(QStringLiteral("Dentist"));
    ASSERT_TRUE(window);

    QList<QAction*> commands;
    // The menus with their sub-menus, the editor's right-click menu and the
    // ribbon's application menu.
    QList<QMenu*> menus = {window->editorMenu, window->applicationMenu};
    for (QAction* item : window->menuBar()->actions())
        if (item->menu()) menus << item->menu();
    for (int i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions()) {
            if (action->menu() && !menus.contains(action->menu())) menus << action->menu();
            commands << action;
        }
    for (QToolBar* bar : {window->standardBar, window->formatBar, window->ribbon->QuickAccessToolbar()})
        commands << bar->actions();
    // The ribbon's buttons, its sub-menus' drop-downs among them.
    QList<QAction*> ribbonItems;
    for (TRibbonTab* tab : window->ribbon->Tabs())
        for (TRibbonGroup* group : tab->Groups())
            for (QToolButton* button : group->Buttons())
                if (QAction* action = button->defaultAction()) ribbonItems << action;

    ASSERT_FALSE(commands.isEmpty());
    ASSERT_FALSE(ribbonItems.isEmpty());
    const QStringList missing =
        commandsWithoutPictures(commands) + commandsWithoutPictures(ribbonItems, /*subMenus=*/true);
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

TEST_F(PrintingWindowFit, PagePreviewWithItsPageCounter)
{
    QTextDocument doc;
    fillPages(doc);
    auto* preview = new TPrintPreviewFrm2;
    const QPointer<TPrintPreviewFrm2> alive(preview);
    ASSERT_GT(preview->AssignSource(doc, NotePageSetupFrom(SharedPrintSettings())), 1);
    preview->showFirstPage();
    ExpectFits(preview);
    EXPECT_GE(preview->width(), 655);
    EXPECT_GE(preview->height(), 483);
    EXPECT_GE(preview->minimumWidth(), 600);
    EXPECT_GE(preview->minimumHeight(), 400);

    // Every item of the bar stays on it (none pushed into the bar's
    // overflow), also at the least width the window takes.
    auto* bar = preview->findChild<QToolBar*>(QStringLiteral("dxBarManagerStandardBar"));
    ASSERT_TRUE(bar);
    for (int width : {preview->width(), preview->minimumWidth()}) {
        preview->resize(width, preview->height());
        QApplication::processEvents();
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) continue;
            QWidget* item = bar->widgetForAction(action);
            ASSERT_TRUE(item);
            EXPECT_TRUE(item->isVisible()) << qPrintable(commandName(action)) << " at width " << width;
        }
    }
    preview->showLastPage();
    QApplication::processEvents();
    const QStringList texts = testsupport::TextFitProblems(preview);
    EXPECT_TRUE(texts.isEmpty()) << qPrintable(texts.join(QLatin1Char('\n')));

    QList<QAction*> commands = bar->actions();
    const QStringList missing = commandsWithoutPictures(commands);
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
    delete alive.data();
}

TEST_F(PrintingWindowFit, PageSetupOverTheDocumentWindow)
{
    // Opened by its command, as the user opens it: whole, and centred over the
    // document window, which needs its size before it shows.
    TPrintPreviewFrm1* window = OpenDocumentWindow(QStringLiteral("Dentist"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QRect shown;
    bool came = false;
    toolbartest::WhenUp(QStringLiteral("PageSetupFrm"), [&](QWidget* up) {
        came = true;
        auto* dialog = static_cast<TPageSetupFrm*>(up);
        ExpectFits(dialog);
        Snapshot(dialog, QStringLiteral("page_setup"));
        for (int group : {0, 1})
            for (int index : {0, 1, 2})
                EXPECT_FALSE(dialog->AlignButton(group, index)->icon().isNull()) << group << "," << index;
        shown = dialog->geometry();
        dialog->reject();
    });
    window->ShowPageSetup();
    ASSERT_TRUE(came);
    // The window frames differ by a title bar at most.
    const QPoint offset = shown.center() - window->geometry().center();
    EXPECT_LE(std::abs(offset.x()), 40) << shown.x() << "," << shown.y();
    EXPECT_LE(std::abs(offset.y()), 40) << shown.x() << "," << shown.y();
}

} // namespace
} // namespace windowfit
