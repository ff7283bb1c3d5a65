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
#include "printing/PrintDialog.h"
#include "richtext/AddDictionaryForm.h"
#include "richtext/LiveSpelling.h"
#include "richtext/RichTextActions.h"
#include "richtext/SpellingDialogs.h"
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

void closeDayPopup()
{
    if (IDayPopupWindow* popup = EntryViews().DayPopup) popup->ClosePopup();
}

} // namespace

void TMainFrm::CreateProgramCommands()
{
    auto command = [this](const char* name, QKeySequence shortcut = {}) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        return action;
    };
    // Working commands.
    dxBarButtonOptions = command("dxBarButtonOptions", QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(dxBarButtonOptions, &QAction::triggered, this, [this] {
        if (OptionsFrm) OptionsFrm->Execute(this);
    });
    dxBarButtonFind = command("dxBarButtonFind", QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(dxBarButtonFind, &QAction::triggered, this, [this] {
        if (RichTextActionsDM) ShowFindDialog(RichTextActionsDM->SearchSettings, ShowCompleted, this);
    });
    // The find dialog's Show Completed box follows the main window's.
    connect(dxBarButtonShowCompleted, &QAction::triggered, this, [this] {
        if (FindFrm) FindFrm->SetShowCompleted(ShowCompleted);
    });
    dxBarButtonBackup = command("dxBarButtonBackup");
    connect(dxBarButtonBackup, &QAction::triggered, this, [this] {
        closeDayPopup();
        ShowBackupDialog(this);
    });
    dxBarButtonRestore = command("dxBarButtonRestore");
    connect(dxBarButtonRestore, &QAction::triggered, this, [this] {
        closeDayPopup();
        ShowRestoreDialog(this);
    });
    dxBarButtonExport = command("dxBarButtonExport");
    connect(dxBarButtonExport, &QAction::triggered, this, [this] { RunExportCommand(this); });
    dxBarButtonHomepage = command("dxBarButtonHomepage");
    connect(dxBarButtonHomepage, &QAction::triggered, this, [] { OpenUrlExternally(QUrl(MakerHomePage)); });
    dxBarButtonPellmarch = command("dxBarButtonPellmarch", QKeySequence(Qt::CTRL | Qt::Key_1));
    dxBarButtonPellmarch->setText(SiblingProgramName(TSiblingProgram::Pellmarch));
    connect(dxBarButtonPellmarch, &QAction::triggered, this, [] { OpenSiblingProgram(TSiblingProgram::Pellmarch); });
    dxBarButtonDunmarrow = command("dxBarButtonDunmarrow", QKeySequence(Qt::CTRL | Qt::Key_2));
    dxBarButtonDunmarrow->setText(SiblingProgramName(TSiblingProgram::Dunmarrow));
    connect(dxBarButtonDunmarrow, &QAction::triggered, this, [] { OpenSiblingProgram(TSiblingProgram::Dunmarrow); });
    dxBarButtonContents = command("dxBarButtonContents");
    connect(dxBarButtonContents, &QAction::triggered, this, [] { OpenHelp(0); });
    dxBarButtonTipOfTheDay = command("dxBarButtonTipOfTheDay");
    connect(dxBarButtonTipOfTheDay, &QAction::triggered, this, [this] { ShowTipOfTheDay(this); });
    dxBarButtonAbout = command("dxBarButtonAbout");
    connect(dxBarButtonAbout, &QAction::triggered, this, [this] { ShowAboutBox(this); });
    connect(dxBarButtonGoToToday, &QAction::triggered, this, [this] { GoToDate(this, Today()); });
    dxBarButtonGoToDate = command("dxBarButtonGoToDate", QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(dxBarButtonGoToDate, &QAction::triggered, this, [this] { ShowGoToDateDialog(0); });
    dxBarButtonGoToDateTray = command("dxBarButtonGoToDateTray");
    connect(dxBarButtonGoToDateTray, &QAction::triggered, this, [this] { ShowGoToDate(1, this, nullptr); });
    dxBarButtonAutoSpell = command("dxBarButtonAutoSpell");
    dxBarButtonAutoSpell->setCheckable(true);
    connect(dxBarButtonAutoSpell, &QAction::triggered, this, [this](bool on) {
        if (!RichTextActionsDM) return;
        RichTextActionsDM->spellChecker.Options().CheckAsYouType = on;
        RichTextActionsDM->AutomaticSpellChecking = on;
        ApplyAutomaticSpellChecking();
        SaveAutoSpellCheck(RichTextActionsDM->spellChecker);
    });
    dxBarButtonSpellingOptions = command("dxBarButtonSpellingOptions");
    connect(dxBarButtonSpellingOptions, &QAction::triggered, this, [this] {
        if (RichTextActionsDM) ShowSpellingOptions(RichTextActionsDM->spellChecker, this);
    });
    dxBarButtonAutoCorrectOptions = command("dxBarButtonAutoCorrectOptions");
    connect(dxBarButtonAutoCorrectOptions, &QAction::triggered, this, [this] {
        if (RichTextActionsDM) ShowAutoCorrectOptions(RichTextActionsDM->spellChecker, this);
    });
    // F1 anywhere in the main window, whatever control has the focus.
    auto* help = command("MainWindowHelp", QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    connect(help, &QAction::triggered, this, [] { OpenHelp(1); });
    dxBarButtonAddDictionary = command("dxBarButtonAddDictionary");
    connect(dxBarButtonAddDictionary, &QAction::triggered, this, [this] {
        if (RichTextActionsDM) ShowAddDictionary(RichTextActionsDM->spellChecker, this);
    });

    dxBarButtonPrint = command("dxBarButtonPrint", QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(dxBarButtonPrint, &QAction::triggered, this, [this] { RunPrintCommand(this); });
    dxBarButtonImport = command("dxBarButtonImport");
    connect(dxBarButtonImport, &QAction::triggered, this, [this] { RunImportCommand(this); });
    dxBarButtonCheckUpdates = command("dxBarButtonCheckUpdates");
    connect(dxBarButtonCheckUpdates, &QAction::triggered, this,
            [this] { StartUpdateCheck({this, &CheckUpdateTimer}, false); });
    dxBarButtonUpdates = command("dxBarButtonUpdates");
    connect(dxBarButtonUpdates, &QAction::triggered, this, [this] { ShowNewsletterWindow(this); });
    dxBarButtonColorScheme = command("dxBarButtonColorScheme");
    connect(dxBarButtonColorScheme, &QAction::triggered, this, [this] {
        ShowColorSchemeDialog(this, {[this](bool save) { SetWindowColor(save); },
                                     [this] { return dxBarButtonStandard && dxBarButtonStandard->isChecked(); }});
    });

    // Menus: File gets its commands ahead of Hide and Exit; Go comes before
    // Records; Tools and Help close the bar.
    QAction* firstOfFile = dxBarSubItemFile->actions().value(0);
    auto insertInFile = [&](QAction* action) { dxBarSubItemFile->insertAction(firstOfFile, action); };
    for (QAction* a : {dxBarButtonFind, (QAction*)nullptr, dxBarButtonBackup, dxBarButtonRestore, (QAction*)nullptr,
                       dxBarButtonImport, dxBarButtonExport, (QAction*)nullptr, dxBarButtonPrint, (QAction*)nullptr}) {
        if (a) insertInFile(a);
        else dxBarSubItemFile->insertSeparator(firstOfFile);
    }
    dxBarSubItemGo = new QMenu(this);
    dxBarSubItemGo->setObjectName(QStringLiteral("dxBarSubItemGo"));
    menuBar()->insertMenu(dxBarSubItemRecords->menuAction(), dxBarSubItemGo);
    dxBarSubItemGo->addAction(dxBarButtonGoToToday);
    dxBarSubItemGo->addAction(dxBarButtonGoToDate);
    dxBarSubItemGo->addSeparator();
    dxBarSubItemGo->addAction(dxBarButtonPellmarch);
    dxBarSubItemGo->addAction(dxBarButtonDunmarrow);
    dxBarSubItemTools = menuBar()->addMenu(QString());
    dxBarSubItemTools->setObjectName(QStringLiteral("dxBarSubItemTools"));
    dxBarSubItemTools->addAction(dxBarButtonOptions);
    dxBarSubItemTools->addSeparator();
    dxBarSubItemTools->addAction(dxBarButtonAutoSpell);
    dxBarSubItemTools->addSeparator();
    dxBarSubItemTools->addAction(dxBarButtonSpellingOptions);
    dxBarSubItemTools->addAction(dxBarButtonAutoCorrectOptions);
    dxBarSubItemTools->addAction(dxBarButtonAddDictionary);
    // The spelling switch shows the checker's state whenever the Tools menu opens.
    connect(dxBarSubItemTools, &QMenu::aboutToShow, this, [this] {
        if (RichTextActionsDM) dxBarButtonAutoSpell->setChecked(RichTextActionsDM->spellChecker.Options().CheckAsYouType);
    });
    dxBarSubItemHelp = menuBar()->addMenu(QString());
    dxBarSubItemHelp->setObjectName(QStringLiteral("dxBarSubItemHelp"));
    dxBarSubItemHelp->addAction(dxBarButtonContents);
    dxBarSubItemHelp->addAction(dxBarButtonTipOfTheDay);
    dxBarSubItemHelp->addSeparator();
    dxBarSubItemHelp->addAction(dxBarButtonCheckUpdates);
    dxBarSubItemHelp->addAction(dxBarButtonUpdates);
    dxBarSubItemHelp->addAction(dxBarButtonHomepage);
    dxBarSubItemHelp->addSeparator();
    dxBarSubItemHelp->addAction(dxBarButtonAbout);
    if (dxBarPopupMenuTray && dxBarButtonGoToTodayTray) {
        const QList<QAction*> tray = dxBarPopupMenuTray->actions();
        const qsizetype at = tray.indexOf(dxBarButtonGoToTodayTray);
        dxBarPopupMenuTray->insertAction(tray.value(at + 1), dxBarButtonGoToDateTray);
        // Options has a group of its own after Open, as in the other menus.
        dxBarPopupMenuTray->insertAction(dxBarButtonGoToTodayTray, dxBarButtonOptions);
        dxBarPopupMenuTray->insertSeparator(dxBarButtonGoToTodayTray);
    }
}
