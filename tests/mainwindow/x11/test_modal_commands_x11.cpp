// Commands reached through the accessibility tree while a modal window is open,
// as a screen reader's "activate" reaches menu items the mouse cannot: every
// command of the main window's menus and of the print document window's menus
// is activated over the AT-SPI bus while each modal window their commands open
// is up. Each activation is refused: the same modal window stays in front and
// answers, no other window appears, no checked state changes, and the program
// lives on.
#include "../MainWindowTestSupport.h"

#include "app/helpers/SharedFunctions.h"
#include "desktop/DesktopMonth.h"
#include "desktop/WallpaperTestSupport.h"
#include "mainwindow/AppMessages.h"
#include "options/OptionsForm.h"
#include "platform/ui/FileDialogs.h"
#include "printing/PagePreviewForm.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextDialogLaunchers.h"
#include "support/AtSpiClient.h"
#include "transfer/ExportForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <set>

using namespace mainwindowtest;
using testsupport::AtSpiClient;

namespace {

// A leaf item of a menu bar as the accessibility tree shows it.
struct TMenuItem
{
    QString path;
    QString label; // "File/Export..."
};

// Checked states of every checkable command of the given windows.
QList<std::pair<QAction*, bool>> CheckedStates(const QList<QWidget*>& windows)
{
    QList<std::pair<QAction*, bool>> states;
    for (QWidget* window : windows)
        for (QAction* action : window->findChildren<QAction*>())
            if (action->isCheckable()) states.append({action, action->isChecked()});
    return states;
}

// The items of a menu bar that run a command (no separators, no submenus), as
// often as the menus show them.
QList<QAction*> MenuCommands(QMenuBar* bar)
{
    QList<QAction*> commands;
    QList<QMenu*> menus;
    for (QAction* top : bar->actions())
        if (top->menu()) menus << top->menu();
    while (!menus.isEmpty())
        for (QAction* action : menus.takeFirst()->actions()) {
            if (action->menu()) menus << action->menu();
            else if (!action->isSeparator() && !action->text().isEmpty()) commands << action;
        }
    return commands;
}

std::set<QWidget*> ShownWindows()
{
    std::set<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) shown.insert(w);
    return shown;
}

void CloseModal(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
}

class ModalCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        AddFixture();
        // The print dialog opens over the shipped print templates.
        QDir().mkpath(home.path("Templates"));
        ASSERT_TRUE(QFile::copy(testsupport::shareDir() + QStringLiteral("/Templates/PrintTemplates.prt"),
                                home.path("Templates/PrintTemplates.prt")));
        QFile(home.path("Templates/PrintTemplates.prt")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        previousOpener = SetUrlOpener([](const QUrl&) { return true; });
        SetProgramEnderForTesting([this] { ++endRequests; });
        TPrintPreviewFrm1::SaveDialogHook = [](QWidget*, const QString&) { return std::pair<QString, int>{}; };
        CreateDatabasesDM();
        // The desktop calendar drawn by the commands goes to a desktop of the
        // test's own, not onto the shared display's root window, and shows
        // today's month as start-up sets it.
        SetDesktopWallpaperBackend(std::make_unique<wallpapertest::FakeWallpaperBackend>());
        DesktopCalendar().Shown.ShowDate(Today().Date());
        DesktopCalendar().Shown.LoadLocaleWeek();
        options = std::make_unique<TOptionsFrm>();
        modules = std::make_unique<TRichTextActionsDM>();
        // The rich-text commands' dialogs, as start-up installs them.
        InstallRichTextDialogLaunchers(*modules);
        main = std::make_unique<TMainFrm>();
        main->SetWindowStyle(main->standardStyleAction);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // Qt's bridge joins the bus once a window is up.
        ASSERT_TRUE(atspi.Ready()) << atspi.Error().toStdString();
    }
    // The print document window beside the main window.
    void OpenDocument()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("Dentist\nPay rent\nStandup"));
        ASSERT_TRUE(ShowDocumentInPrintWindow(doc));
        document = PrintPreviewFrm1;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(document));
    }
    // The window made active, as a click on it would: the rich-text commands
    // act on the editor of the active window.
    static void Activate(QWidget* window)
    {
        window->raise();
        window->activateWindow();
        if (auto* doc = qobject_cast<TPrintPreviewFrm1*>(window)) doc->DocumentEditor()->setFocus();
        (void)QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000);
    }
    void TearDown() override
    {
        delete PrintPreviewFrm1;
        main.reset();
        modules.reset();
        options.reset();
        SetDesktopWallpaperBackend(nullptr);
        DesktopCalendar().Shown = {};
        SetUrlOpener(previousOpener);
        SetProgramEnderForTesting(nullptr);
        TPrintPreviewFrm1::SaveDialogHook = nullptr;
    }

    // The leaf items under a menu bar, read from the accessibility tree.
    QList<TMenuItem> MenuItems(QMenuBar* bar)
    {
        QList<TMenuItem> items;
        QList<std::pair<QString, QString>> nodes{{AtSpiClient::PathOf(bar), QString()}};
        while (!nodes.isEmpty()) {
            const auto [path, label] = nodes.takeFirst();
            const QStringList children = atspi.Children(path);
            const QString name = path == AtSpiClient::PathOf(bar) ? QString() : atspi.Name(path);
            const QString here = name.isEmpty() ? label : label.isEmpty() ? name : label + '/' + name;
            if (children.isEmpty()) {
                if (!name.isEmpty() && atspi.Actions(path).contains(QStringLiteral("Press"))) items.append({path, here});
                continue;
            }
            for (const QString& child : children) nodes.append({child, here});
        }
        return items;
    }

    // Runs `body` while each modal window that `open` shows is up, then closes
    // it; false when no modal window came.
    bool WhileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& body)
    {
        bool came = false, busy = false;
        // Polled: the window may come from the command itself or from a call
        // it queued.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            if (!modal || busy) return;
            busy = came = true;
            body(modal);
            if (modal) CloseModal(modal);
            busy = false;
        });
        watch.start();
        open();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        watch.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return came;
    }

    // Activates every item through the bus while `modal` is up; the faults found.
    QStringList ActivateAll(QWidget* modal, const QList<TMenuItem>& items)
    {
        QStringList faults;
        const QString modalPath = AtSpiClient::PathOf(modal);
        const QString title = atspi.Name(modalPath);
        QList<QWidget*> windows{main.get()};
        if (document) windows << document.data();
        // A command let through that opened a window of its own is closed
        // again at once, so the walk goes on (and the fault is told).
        QString current;
        QTimer intruder;
        intruder.setInterval(50);
        QObject::connect(&intruder, &QTimer::timeout, [&] {
            QWidget* top = QApplication::activeModalWidget();
            if (top && top != modal) {
                faults << current + ": opened " + QString::fromLatin1(top->metaObject()->className());
                CloseModal(top);
            }
        });
        intruder.start();
        for (const TMenuItem& item : items) {
            current = item.label;
            const auto states = CheckedStates(windows);
            const std::set<QWidget*> shown = ShownWindows();
            if (!atspi.DoAction(item.path, QStringLiteral("Press"))) faults << item.label + ": no answer to the activation";
            // The program answers, and with the same window in front.
            if (atspi.Name(modalPath) != title) faults << item.label + ": the modal window no longer answers";
            if (QApplication::activeModalWidget() != modal) {
                faults << item.label + ": the modal window is no longer in front";
                break;
            }
            if (CheckedStates(windows) != states) faults << item.label + ": a checked state changed";
            if (ShownWindows() != shown) faults << item.label + ": the windows shown changed";
        }
        return faults;
    }

    AtSpiClient atspi;
    std::unique_ptr<TOptionsFrm> options;
    std::unique_ptr<TRichTextActionsDM> modules;
    QPointer<TPrintPreviewFrm1> document;
    TUrlOpener previousOpener;
    int endRequests = 0;
    FileDialogAnswerer files;
};

// Triggers a command of the window by its name.
void RunCommand(QWidget* window, const char* name)
{
    if (auto* action = window->findChild<QAction*>(QLatin1String(name))) action->trigger();
    else ADD_FAILURE() << "no command " << name;
}

// The two cases first reported, each on its own.
TEST_F(ModalCommands, ASecondExportOrACloseUnderThePreviewIsRefused)
{
    OpenDocument();
    const QList<TMenuItem> mainItems = MenuItems(main->menuBar());
    const QList<TMenuItem> documentItems = MenuItems(document->menuBar());
    auto find = [](const QList<TMenuItem>& items, const QString& label) {
        for (const TMenuItem& item : items)
            if (item.label == label) return item.path;
        ADD_FAILURE() << "no menu item " << label.toStdString();
        return QString();
    };
    const QString exportItem = find(mainItems, QStringLiteral("File/Export..."));
    const QString closeItem = find(documentItems, QStringLiteral("File/Close"));

    // File > Export... again while the export window is open.
    QPointer<QWidget> first;
    ASSERT_TRUE(WhileModal([&] { main->exportAction->trigger(); },
                           [&](QWidget* modal) {
                               first = modal;
                               EXPECT_TRUE(atspi.DoAction(exportItem, QStringLiteral("Press")));
                               EXPECT_EQ(QApplication::activeModalWidget(), modal) << "the same window stays";
                               EXPECT_EQ(ExportFrm, modal);
                           }));
    EXPECT_EQ(ExportFrm, nullptr) << "released once closed";
    EXPECT_TRUE(first.isNull());

    // The document window's File > Close while its page preview is open.
    ASSERT_TRUE(WhileModal([&] { RunCommand(document, "ActionPrintPreview1"); },
                           [&](QWidget* modal) {
                               EXPECT_EQ(modal, PrintPreviewFrm2);
                               EXPECT_TRUE(atspi.DoAction(closeItem, QStringLiteral("Press")));
                               EXPECT_EQ(QApplication::activeModalWidget(), modal);
                               EXPECT_TRUE(document && document->isVisible());
                           }));
    EXPECT_FALSE(document.isNull()) << "the document window is still open";
    EXPECT_EQ(PrintPreviewFrm2, nullptr);
    // Once the preview is closed, Close works again.
    EXPECT_TRUE(atspi.DoAction(closeItem, QStringLiteral("Press")));
    EXPECT_TRUE(QTest::qWaitFor([this] { return document.isNull(); }, 5000));
}

// A window closed by the program under its own nested dialog does not take the
// dialog away from under the dialog's loop.
TEST_F(ModalCommands, TheDocumentWindowStaysWhileItsPreviewRuns)
{
    OpenDocument();
    ASSERT_TRUE(WhileModal([&] { RunCommand(document, "ActionPrintPreview1"); },
                           [&](QWidget* modal) {
                               EXPECT_FALSE(document->close());
                               EXPECT_EQ(QApplication::activeModalWidget(), modal);
                           }));
    ASSERT_FALSE(document.isNull());
    EXPECT_TRUE(document->close());
}

TEST_F(ModalCommands, EveryMenuCommandIsRefusedUnderEveryModalWindow)
{
    QStringList modals, faults;
    QElapsedTimer clock;
    clock.start();
    // Opens the modal windows of each command once and activates every item
    // under each of them.
    auto walk = [&](QWidget* owner, const QList<QAction*>& commands, const QList<TMenuItem>& items) {
        for (QAction* command : commands) {
            if (!main) break;
            const std::set<QWidget*> shown = ShownWindows();
            if (!owner) break;
            // The rich-text commands are enabled for the editor that has the focus.
            Activate(owner);
            if (!command->isEnabled()) continue;
            const QString opener = command->objectName() + " (" + command->text().remove('&') + ")";
            WhileModal([command] { command->trigger(); }, [&](QWidget* modal) {
                modals << opener + ": " + QString::fromLatin1(modal->metaObject()->className());
                for (const QString& fault : ActivateAll(modal, items)) faults << opener + " open, " + fault;
            });
            // Windows a command opened beside the others (find, an entry
            // editor) go again, so the next walk starts from the same windows.
            for (QWidget* w : ShownWindows())
                if (!shown.count(w)) w->hide();
        }
    };
    // Commands that end the program, close or hide a window, or change the
    // menus themselves are not used to look for modal windows.
    const QStringList leftOut = {"dxBarButtonExit",     "dxBarButtonHide",   "dxBarButtonClose",
                                 "dxBarButtonStandard", "dxBarButtonRibbon", "dxBarButtonMixed",
                                 "dxBarButtonCheckUpdates"};
    auto commandsOf = [&](QMenuBar* bar) {
        QList<QAction*> commands;
        for (QAction* action : MenuCommands(bar))
            if (!leftOut.contains(action->objectName()) && !commands.contains(action)) commands << action;
        return commands;
    };

    // The main window's print dialog opens only while no print document
    // window is open: its walk comes first.
    const QList<TMenuItem> mainItems = MenuItems(main->menuBar());
    ASSERT_EQ(mainItems.size(), MenuCommands(main->menuBar()).size()) << "the tree shows every command of the menus";
    walk(main.get(), {main->printAction}, mainItems);
    OpenDocument();
    const QList<TMenuItem> documentItems = MenuItems(document->menuBar());
    ASSERT_EQ(documentItems.size(), MenuCommands(document->menuBar()).size());
    const QList<TMenuItem> items = mainItems + documentItems;
    walk(main.get(), commandsOf(main->menuBar()), items);
    walk(document, commandsOf(document->menuBar()), items);

    ASSERT_FALSE(main == nullptr);
    EXPECT_FALSE(document.isNull()) << "no command closed the document window";
    EXPECT_EQ(endRequests, 0);
    // The windows looked for are there (a check that the walk ran at all).
    const QString all = modals.join('\n');
    for (const char* window : {"TExportFrm", "TCalendarPrintFrm2", "TBackupFrm", "TOptionsFrm", "TPrintPreviewFrm2",
                               "TPageSetupFrm", "QPrintDialog", "QFontDialog", "THyperlinkFrm"})
        EXPECT_TRUE(all.contains(QLatin1String(window))) << window << " never opened; opened:\n" << all.toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                  << faults.mid(0, 30).join('\n').toStdString();
    RecordProperty("modal_windows", int(modals.size()));
    RecordProperty("milliseconds", int(clock.elapsed()));
}

} // namespace
