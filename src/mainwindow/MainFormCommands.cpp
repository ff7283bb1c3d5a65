// The main window's commands that open the program's other windows or run a
// service: options, find, backup, restore, export, help, tips, about, the
// maker's home page, the sibling programs, go to today or a date, and the
// spelling commands. A command whose window this build does not have yet is
// shown disabled.
#include "mainwindow/MainForm.h"

#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/SpellCheckSettings.h"
#include "desktop/SiblingPrograms.h"
#include "entries/FindForm.h"
#include "entries/GoToDateForm.h"
#include "options/AboutForm.h"
#include "options/ColorSchemeForm.h"
#include "options/NewsletterForm.h"
#include "options/OptionsForm.h"
#include "options/TipOfTheDayForm.h"
#include "options/UpdateCheckCommand.h"
#include "platform/ui/CommandGuard.h"
#include "printing/PrintDialog.h"
#include "richtext/AddDictionaryForm.h"
#include "richtext/LiveSpelling.h"
#include "richtext/RichTextActions.h"
#include "richtext/SpellingDialogs.h"
#include "store/CalendarRows.h"
#include "store/EntryStoreContext.h"
#include "transfer/BackupForm.h"
#include "transfer/ExportForm.h"
#include "transfer/ImportForm.h"
#include "transfer/RestoreForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

// Does nothing when no popup is registered in EntryViews. The backup and restore commands call it
// first, so the day popup is told to close before their dialogs open.
void closeDayPopup()
{
    if (IDayPopupWindow* popup = EntryViews().DayPopup) popup->ClosePopup();
}

} // namespace

// Works in two passes: first the actions and their handlers, then the menus that show them.
// showCompletedAction, goToTodayAction, fileMenu and recordsMenu are used without a null check, so
// they must exist before this runs. Call it once per window, as a second run would create every
// action and menu again and connect the handlers twice.
void TMainFrm::CreateProgramCommands()
{
    // The window is the parent and so owns each action. The action gets an object name but no
    // text, and a shortcut only when one was passed.
    auto command = [this](const char* name, QKeySequence shortcut = {}) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        return action;
    };
    // Working commands.
    optionsAction = command("dxBarButtonOptions", QKeySequence(Qt::CTRL | Qt::Key_O));
    OnCommand(optionsAction, this, [this] {
        // The pointer is tested at each trigger, not when the command is created, so the options
        // window may come or go in between. While it is null the command does nothing.
        if (OptionsFrm) OptionsFrm->Execute(this);
    });
    findAction = command("dxBarButtonFind", QKeySequence(Qt::CTRL | Qt::Key_F));
    OnCommand(findAction, this, [this] {
        if (RichTextActionsDM) ShowFindDialog(RichTextActionsDM->SearchSettings, ShowCompleted, this);
    });
    // The find dialog's Show Completed box follows the main window's.
    OnCommand(showCompletedAction, this, [this] {
        // Passes on the ShowCompleted member, not the check mark of the action, so the member must
        // already hold the new value when this handler runs.
        if (FindFrm) FindFrm->SetShowCompleted(ShowCompleted);
    });
    backupAction = command("dxBarButtonBackup");
    OnCommand(backupAction, this, [this] {
        closeDayPopup();
        ShowBackupDialog(this);
    });
    restoreAction = command("dxBarButtonRestore");
    OnCommand(restoreAction, this, [this] {
        closeDayPopup();
        ShowRestoreDialog(this);
    });
    exportAction = command("dxBarButtonExport");
    OnCommand(exportAction, this, [this] { RunExportCommand(this); });
    homepageAction = command("dxBarButtonHomepage");
    OnCommand(homepageAction, this, [] { OpenUrlExternally(QUrl(MakerHomePage)); });
    pellmarchAction = command("dxBarButtonPellmarch", QKeySequence(Qt::CTRL | Qt::Key_1));
    // The two sibling programs take their text from SiblingProgramName here; the other commands
    // created in this method leave it without a text.
    pellmarchAction->setText(SiblingProgramName(TSiblingProgram::Pellmarch));
    OnCommand(pellmarchAction, this, [] { OpenSiblingProgram(TSiblingProgram::Pellmarch); });
    dunmarrowAction = command("dxBarButtonDunmarrow", QKeySequence(Qt::CTRL | Qt::Key_2));
    dunmarrowAction->setText(SiblingProgramName(TSiblingProgram::Dunmarrow));
    OnCommand(dunmarrowAction, this, [] { OpenSiblingProgram(TSiblingProgram::Dunmarrow); });
    helpContentsAction = command("dxBarButtonContents");
    OnCommand(helpContentsAction, this, [] { OpenHelp(0); });
    tipOfTheDayAction = command("dxBarButtonTipOfTheDay");
    OnCommand(tipOfTheDayAction, this, [this] { ShowTipOfTheDay(this); });
    aboutAction = command("dxBarButtonAbout");
    OnCommand(aboutAction, this, [this] { ShowAboutBox(this); });
    // The action already exists and only gets its handler here. Today() is evaluated at each
    // trigger, so a window left open past midnight goes to the new day.
    OnCommand(goToTodayAction, this, [this] { GoToDate(this, Today()); });
    goToDateAction = command("dxBarButtonGoToDate", QKeySequence(Qt::CTRL | Qt::Key_G));
    OnCommand(goToDateAction, this, [this] { ShowGoToDateDialog(0); });
    // A separate action from goToDateAction, because it passes 1 instead of 0 and has no shortcut.
    // Giving it Ctrl+G as well would make the shortcut ambiguous in Qt.
    trayGoToDateAction = command("dxBarButtonGoToDateTray");
    OnCommand(trayGoToDateAction, this, [this] { ShowGoToDate(1, this, nullptr); });
    autoSpellAction = command("dxBarButtonAutoSpell");
    autoSpellAction->setCheckable(true);
    OnCommand(autoSpellAction, this, [](bool on) {
        if (!RichTextActionsDM) return;
        // ApplyAutomaticSpellChecking takes no arguments, so both the checker's option and the
        // module's flag are set before it is called. Saving comes last and reads the checker that
        // was just changed.
        RichTextActionsDM->spellChecker.Options().CheckAsYouType = on;
        RichTextActionsDM->AutomaticSpellChecking = on;
        ApplyAutomaticSpellChecking();
        SaveAutoSpellCheck(RichTextActionsDM->spellChecker);
    });
    spellingOptionsAction = command("dxBarButtonSpellingOptions");
    OnCommand(spellingOptionsAction, this, [this] {
        if (RichTextActionsDM) ShowSpellingOptions(RichTextActionsDM->spellChecker, this);
    });
    autoCorrectOptionsAction = command("dxBarButtonAutoCorrectOptions");
    OnCommand(autoCorrectOptionsAction, this, [this] {
        if (RichTextActionsDM) ShowAutoCorrectOptions(RichTextActionsDM->spellChecker, this);
    });
    // F1 anywhere in the main window, whatever control has the focus.
    auto* help = command("MainWindowHelp", QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    // This action is in no menu, and Qt only activates a shortcut whose action belongs to a
    // widget, so adding it to the window is what makes F1 work.
    addAction(help);
    OnCommand(help, this, [] { OpenHelp(1); });
    addDictionaryAction = command("dxBarButtonAddDictionary");
    OnCommand(addDictionaryAction, this, [this] {
        if (RichTextActionsDM) ShowAddDictionary(RichTextActionsDM->spellChecker, this);
    });

    printAction = command("dxBarButtonPrint", QKeySequence(Qt::CTRL | Qt::Key_P));
    OnCommand(printAction, this, [this] { RunPrintCommand(this); });
    importAction = command("dxBarButtonImport");
    OnCommand(importAction, this, [this] {
        // A true result means the change was refused, and the import does not start. The test runs
        // at each trigger, so it follows the access the database has at that moment.
        if (!calendarrows::RefuseChangeWhenReadOnly()) RunImportCommand(this);
    });
    checkUpdatesAction = command("dxBarButtonCheckUpdates");
    OnCommand(checkUpdatesAction, this,
            [this] { StartUpdateCheck({this, &CheckUpdateTimer}, false); });
    updatesInfoAction = command("dxBarButtonUpdates");
    OnCommand(updatesInfoAction, this, [this] { ShowNewsletterWindow(this); });
    colorSchemeAction = command("dxBarButtonColorScheme");
    OnCommand(colorSchemeAction, this, [this] {
        // The dialog gets two callbacks: one applies the colours and can save them, the other
        // tells whether the standard style is chosen. The second is evaluated when called and
        // answers false while standardStyleAction is still null.
        ShowColorSchemeDialog(this, {[this](bool save) { SetWindowColor(save); },
                                     [this] { return standardStyleAction && standardStyleAction->isChecked(); }});
    });

    // Menus: File gets its commands ahead of Hide and Exit; Go comes before
    // Records; Tools and Help close the bar.
    QAction* firstOfFile = fileMenu->actions().value(0);
    // Every insertion goes directly before the same old first entry, so the commands end up in
    // list order; looking up the first entry anew each time would reverse them. In an empty menu
    // firstOfFile is null and Qt appends instead.
    auto insertInFile = [&](QAction* action) { fileMenu->insertAction(firstOfFile, action); };
    // A null entry stands for a separator, and the cast gives the list one element type. The
    // result is Find, then Backup and Restore, then Import and Export, then Print, with the last
    // separator before the entries that were already there.
    for (QAction* a : {findAction, (QAction*)nullptr, backupAction, restoreAction, (QAction*)nullptr,
                       importAction, exportAction, (QAction*)nullptr, printAction, (QAction*)nullptr}) {
        if (a) insertInFile(a);
        else fileMenu->insertSeparator(firstOfFile);
    }
    goMenu = new QMenu(this);
    goMenu->setObjectName(QStringLiteral("dxBarSubItemGo"));
    // insertMenu does not take ownership, which is why goMenu was created with the window as
    // parent. Tools and Help come from addMenu, so the menu bar owns them.
    menuBar()->insertMenu(recordsMenu->menuAction(), goMenu);
    goMenu->addAction(goToTodayAction);
    goMenu->addAction(goToDateAction);
    goMenu->addSeparator();
    goMenu->addAction(pellmarchAction);
    goMenu->addAction(dunmarrowAction);
    toolsMenu = menuBar()->addMenu(QString());
    toolsMenu->setObjectName(QStringLiteral("dxBarSubItemTools"));
    toolsMenu->addAction(optionsAction);
    toolsMenu->addSeparator();
    toolsMenu->addAction(autoSpellAction);
    toolsMenu->addSeparator();
    toolsMenu->addAction(spellingOptionsAction);
    toolsMenu->addAction(autoCorrectOptionsAction);
    toolsMenu->addAction(addDictionaryAction);
    // The spelling switch shows the checker's state whenever the Tools menu opens.
    connect(toolsMenu, &QMenu::aboutToShow, this, [this] {
        // Reads the same option the command writes, so the mark shows the checker's value even if
        // it was changed by other means. Without the module the mark stays as it is.
        if (RichTextActionsDM) autoSpellAction->setChecked(RichTextActionsDM->spellChecker.Options().CheckAsYouType);
    });
    helpMenu = menuBar()->addMenu(QString());
    helpMenu->setObjectName(QStringLiteral("dxBarSubItemHelp"));
    helpMenu->addAction(helpContentsAction);
    helpMenu->addAction(tipOfTheDayAction);
    helpMenu->addSeparator();
    helpMenu->addAction(checkUpdatesAction);
    helpMenu->addAction(updatesInfoAction);
    helpMenu->addAction(homepageAction);
    helpMenu->addSeparator();
    helpMenu->addAction(aboutAction);
    // The tray menu is optional here, but it must be built before this method runs to receive
    // these commands.
    if (trayMenu && trayGoToTodayAction) {
        const QList<QAction*> tray = trayMenu->actions();
        const qsizetype at = tray.indexOf(trayGoToTodayAction);
        // The list was taken before any insertion, so at + 1 is the entry that followed Go to
        // Today. If there was none, value() gives null and the action is appended.
        trayMenu->insertAction(tray.value(at + 1), trayGoToDateAction);
        // Options has a group of its own after Open, as in the other menus.
        trayMenu->insertAction(trayGoToTodayAction, optionsAction);
        // Inserted after Options and before Go to Today, so it falls between them: Open, Today, X
        // becomes Open, Options, separator, Today, Go to Date, X.
        trayMenu->insertSeparator(trayGoToTodayAction);
    }
}
