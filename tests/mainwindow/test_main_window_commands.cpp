// Every command of the main window is wired: triggering it opens its window
// (closed again at once) or runs its effect; a command whose window this build
// lacks is disabled, never silently dead.
#include "MainWindowTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LanguageMenu.h"
#include "app/language/LocalizationFunctions.h"
#include "mainwindow/AppMessages.h"
#include "mainwindow/TrayIcon.h"
#include "options/OptionsForm.h"
#include "platform/ui/RibbonBar.h"
#include "entries/FindForm.h"
#include "platform/ui/DateNavigator.h"
#include "options/TipOfTheDayForm.h"
#include "options/UpdateCheckCommand.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/registry/Registry.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <functional>

using namespace mainwindowtest;

namespace {

class MainWindowCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        AddFixture();
        Open();
        modules = std::make_unique<TRichTextActionsDM>();
    }
    void TearDown() override
    {
        delete FindFrm;
        delete TipOfTheDayFrm;
        modules.reset();
    }

    // Triggers a command and names the class of the modal window it showed, if any.
    QString modalOf(QAction* action) { return modalOf([action] { action->trigger(); }); }
    QString modalOf(const std::function<void()>& press)
    {
        QString name;
        // The timer lives no longer than this call: a command that shows no
        // modal window leaves nothing behind to fire later.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&name] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            name = QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        });
        closer.start(0);
        press();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return name;
    }

    std::unique_ptr<TRichTextActionsDM> modules;
};

TEST_F(MainWindowCommands, EachCommandOpensItsWindow)
{
    struct Case
    {
        const char* action;
        const char* window;
    };
    const Case modal[] = {
        {"dxBarButtonBackup", "TBackupFrm"},
        {"dxBarButtonRestore", "TRestoreFrm"},
        {"dxBarButtonExport", "TExportFrm"},
        {"dxBarButtonImport", "TImportFrm"},
        {"dxBarButtonAbout", "TAboutFrm"},
        {"dxBarButtonGoToDate", "TGoToDateFrm"},
        {"dxBarButtonGoToDateTray", "TGoToDateFrm"},
        {"dxBarButtonSpellingOptions", "TSpellingOptionsDialog"},
        {"dxBarButtonAutoCorrectOptions", "TAutoCorrectOptionsDialog"},
        {"dxBarButtonAddDictionary", "TAddDictionaryFrm"},
        {"dxBarButtonUpdates", "TNewsletterFrm"},
        {"dxBarButtonColorScheme", "TColorSchemeFrm"},
        {"dxBarButtonPrint", "TCalendarPrintFrm2"},
    };
    // The print dialog opens over the shipped print templates.
    QDir().mkpath(home.path("Templates"));
    ASSERT_TRUE(QFile::copy(testsupport::shareDir() + QStringLiteral("/Templates/PrintTemplates.prt"),
                            home.path("Templates/PrintTemplates.prt")));
    QFile(home.path("Templates/PrintTemplates.prt")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const Case& c : modal) {
        SCOPED_TRACE(c.action);
        auto* action = main->findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(modalOf(action), c.window);
        EXPECT_FALSE(ModalActive()) << "given back after the window closed";
    }

    // The modeless ones stay open beside the main window.
    main->findAction->trigger();
    ASSERT_NE(FindFrm, nullptr);
    EXPECT_TRUE(FindFrm->isVisible());
    main->showCompletedAction->trigger();
    EXPECT_EQ(FindFrm->showCompletedCheck->isChecked(), main->ShowCompleted) << "follows Show Completed";
    main->tipOfTheDayAction->trigger();
    ASSERT_NE(TipOfTheDayFrm, nullptr);
    EXPECT_TRUE(TipOfTheDayFrm->isVisible());

    // The update check fetches the address in the settings; one it may not
    // fetch ends the check with the warning.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(QStringLiteral("Options")), true));
        reg.WriteString(QStringLiteral("VersionsUrl"), QStringLiteral("file:///nowhere"));
    }
    const qsizetype boxesBefore = boxes.Shown().size();
    main->checkUpdatesAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return Updater == nullptr; }, 10000));
    ASSERT_EQ(boxes.Shown().size(), boxesBefore + 1);
    EXPECT_EQ(boxes.Shown().last().text, "Cannot load versions information.");

    // Automatic spell-checking switches the checker and is saved.
    const bool before = modules->spellChecker.Options().CheckAsYouType;
    main->autoSpellAction->setChecked(before);
    main->autoSpellAction->trigger();
    EXPECT_EQ(modules->spellChecker.Options().CheckAsYouType, !before);
}

TEST_F(MainWindowCommands, NoCommandIsLeftUnwired)
{
    // Windows this build does not have: shown, but disabled.
    const QStringList notYet = {};
    for (const QString& name : notYet) {
        SCOPED_TRACE(name.toStdString());
        auto* action = main->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
    }
    // Every other command of the window is one whose effect a test checks
    // (here or in the tests of its own part); a new one must join a list.
    const QStringList known = {
        // opened and closed above
        "dxBarButtonBackup", "dxBarButtonRestore", "dxBarButtonExport", "dxBarButtonImport", "dxBarButtonAbout",
        "dxBarButtonGoToDate",
        "dxBarButtonGoToDateTray", "dxBarButtonSpellingOptions", "dxBarButtonAutoCorrectOptions",
        "dxBarButtonAddDictionary", "dxBarButtonFind", "dxBarButtonTipOfTheDay", "dxBarButtonAutoSpell",
        "dxBarButtonOptions", "dxBarButtonUpdates", "dxBarButtonColorScheme", "dxBarButtonCheckUpdates",
        "dxBarButtonPrint",
        // the services: help pages, the home page, the sibling programs, going to today
        "dxBarButtonContents", "dxBarButtonHomepage", "dxBarButtonPellmarch", "dxBarButtonDunmarrow",
        "dxBarButtonGoToToday", "dxBarButtonGoToTodayTray",
        // entry commands, window life and interface styles (their own tests)
        "dxBarButtonNew", "dxBarButtonEdit", "dxBarButtonDelete", "dxBarButtonRCut", "dxBarButtonRCopy",
        "dxBarButtonRPaste", "dxBarButtonMarkCompleted", "dxBarButtonShowCompleted", "dxBarButtonExit",
        "dxBarButtonHide", "dxBarButtonOpenCalendar", "dxBarButtonLeftAlign", "dxBarButtonRightAlign",
        "dxBarButtonStandard", "dxBarButtonRibbon", "dxBarButtonMixed", "dxBarLargeButtonMinimizedRibbon",
        "dxBarButtonVisible", "dxBarButtonAboveRibbon", "dxBarButtonBelowRibbon", "dxBarButtonFloatingPanel",
        // toolbar customising (its own tests)
        "dxBarButtonCustomize"};
    for (QAction* action : main->findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (!name.startsWith(QLatin1String("dxBarButton")) && !name.startsWith(QLatin1String("dxBarLargeButton")))
            continue;
        EXPECT_TRUE(known.contains(name) || notYet.contains(name)) << name.toStdString() << " is not covered";
    }
    // Go to Today moves the navigator and the grid back to today.
    main->dateNavigator->SetDate(QDate(2024, 6, 3));
    main->goToTodayAction->trigger();
    EXPECT_EQ(main->dateNavigator->Date(), QDate(2024, 5, 15));
    // The menus as the bar shows them.
    QStringList menus;
    for (QAction* menu : main->menuBar()->actions()) menus << menu->menu()->objectName();
    EXPECT_EQ(menus, (QStringList{"dxBarSubItemFile", "dxBarSubItemView", "dxBarSubItemGo", "dxBarSubItemRecords",
                                  "dxBarSubItemTools", "dxBarSubItemHelp"}));
}

} // namespace

// --- Every command in each interface style ------------------------------------

// One way a user reaches a command: a menu item, a bar or ribbon button, the
// tray menu or a key of the window.
struct TEntryPoint
{
    QAction* command;
    QString surface;
    std::function<void()> press;
    bool shown = true; // false for a key: it works, but nothing shows the command
};

// The entry points the style in force shows, read from what is visible.
QList<TEntryPoint> reachableCommands(TMainFrm& main)
{
    QList<TEntryPoint> points;
    auto menuItems = [&](QMenu* top, const QString& surface) {
        QList<QMenu*> menus{top};
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            for (QAction* item : menu->actions()) {
                if (item->isSeparator()) continue;
                if (item->menu()) {
                    menus << item->menu();
                    continue;
                }
                points.append({item, surface + '/' + menu->objectName(), [item] { item->trigger(); }});
            }
        }
    };
    auto barButtons = [&](QToolBar* bar, const QString& surface) {
        if (!bar->isVisibleTo(&main)) return;
        for (QAction* action : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (!action->isSeparator() && button) points.append({action, surface, [button] { button->click(); }});
        }
    };
    if (main.menuBar()->isVisibleTo(&main))
        for (QAction* top : main.menuBar()->actions()) menuItems(top->menu(), QStringLiteral("menu bar"));
    barButtons(main.standardBar, QStringLiteral("Standard toolbar"));
    barButtons(main.recordsBar, QStringLiteral("Records toolbar"));
    if (main.ribbon->isVisibleTo(&main)) {
        const QList<TRibbonTab*> tabs = main.ribbon->Tabs();
        for (qsizetype t = 0; t < tabs.size(); ++t) {
            if (!main.ribbon->TabBar()->isTabVisible(int(t))) continue;
            for (TRibbonGroup* group : tabs[t]->Groups())
                for (QToolButton* button : group->Buttons()) {
                    QAction* action = button->defaultAction();
                    if (!action) continue;
                    if (action->menu()) menuItems(action->menu(), "ribbon/" + group->objectName());
                    else points.append({action, "ribbon/" + group->objectName(), [button] { button->click(); }});
                }
        }
        if (QMenu* application = main.ribbon->ApplicationButton()->menu();
            application && main.ribbon->ApplicationButton()->isVisibleTo(&main))
            menuItems(application, QStringLiteral("application menu"));
        barButtons(main.ribbon->QuickAccessToolbar(), QStringLiteral("quick access toolbar"));
    }
    // Whatever the style: the tray menu and the window's keys.
    menuItems(main.trayMenu, QStringLiteral("tray"));
    for (QAction* action : main.actions())
        if (!action->shortcut().isEmpty())
            points.append({action, "key " + action->shortcut().toString(), [action] { action->trigger(); }, false});
    return points;
}

TEST_F(MainWindowCommands, EveryStyleReachesItsCommandsAndEachOneWorks)
{
    // What a style leaves out by design: the quick access toolbar and
    // minimising commands belong to the ribbon.
    const struct
    {
        TInterfaceStyle style;
        QAction* TMainFrm::*command;
        QStringList leftOut;
    } styles[] = {
        {isStandard, &TMainFrm::standardStyleAction,
         {"dxBarLargeButtonMinimizedRibbon", "dxBarButtonVisible", "dxBarButtonAboveRibbon", "dxBarButtonBelowRibbon"}},
        {isRibbon, &TMainFrm::ribbonStyleAction, {}},
        {isMixed, &TMainFrm::mixedStyleAction, {}},
    };

    // The print dialog opens over the shipped print templates; the options
    // window exists for the whole run.
    QDir().mkpath(home.path("Templates"));
    ASSERT_TRUE(QFile::copy(testsupport::shareDir() + QStringLiteral("/Templates/PrintTemplates.prt"),
                            home.path("Templates/PrintTemplates.prt")));
    QFile(home.path("Templates/PrintTemplates.prt")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Two languages for the Language menu.
    QDir().mkpath(home.path("Language"));
    for (const char* language : {"English", "Deutsch"}) {
        QFile file(home.path(QStringLiteral("Language/%1.mrln").arg(language)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TTrayIcon::SetTrayAvailableForTesting([] { return true; });
    main.reset();
    auto options = std::make_unique<TOptionsFrm>();
    main = std::make_unique<TMainFrm>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    QList<QUrl> opened;
    const TUrlOpener previousOpener = SetUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    int endRequests = 0;
    SetProgramEnderForTesting([&endRequests] { ++endRequests; });

    const QMap<QString, QString> modalWindows = {
        {"dxBarButtonOptions", "TOptionsFrm"},
        {"dxBarButtonBackup", "TBackupFrm"},
        {"dxBarButtonRestore", "TRestoreFrm"},
        {"dxBarButtonExport", "TExportFrm"},
        {"dxBarButtonImport", "TImportFrm"},
        {"dxBarButtonPrint", "TCalendarPrintFrm2"},
        {"dxBarButtonAbout", "TAboutFrm"},
        {"dxBarButtonColorScheme", "TColorSchemeFrm"},
        {"dxBarButtonUpdates", "TNewsletterFrm"},
        {"dxBarButtonGoToDate", "TGoToDateFrm"},
        {"dxBarButtonGoToDateTray", "TGoToDateFrm"},
        {"dxBarButtonSpellingOptions", "TSpellingOptionsDialog"},
        {"dxBarButtonAutoCorrectOptions", "TAutoCorrectOptionsDialog"},
        {"dxBarButtonAddDictionary", "TAddDictionaryFrm"},
        // Not installed here: the window that points to their pages.
        {"dxBarButtonPellmarch", "TProgramFrm"},
        {"dxBarButtonDunmarrow", "TProgramFrm"},
    };
    // Commands whose effect their own tests check (entry commands, the update
    // check, the desktop calendar's month): here they must be reachable and
    // connected to what runs them.
    const QStringList ownTests = {"dxBarButtonNew", "dxBarButtonEdit", "dxBarButtonDelete", "dxBarButtonRCut",
                                  "dxBarButtonRCopy", "dxBarButtonRPaste", "dxBarButtonMarkCompleted",
                                  "dxBarButtonCheckUpdates", "dxBarButtonGoToTodayTray"};

    // Runs one entry point and checks that its command did what it is for,
    // leaving the window as it was.
    auto check = [&](const TEntryPoint& point, TInterfaceStyle style) {
        const QString name = point.command->objectName();
        QAction* styleCommand = nullptr;
        for (const auto& s : styles)
            if (s.style == style) styleCommand = (*main).*s.command;
        if (modalWindows.contains(name)) {
            EXPECT_EQ(modalOf(point.press), modalWindows.value(name));
            EXPECT_FALSE(ModalActive()) << "given back after the window closed";
        } else if (name == "dxBarButtonFind" || name == "dxBarButtonTipOfTheDay") {
            point.press();
            QWidget* window = name == "dxBarButtonFind" ? static_cast<QWidget*>(FindFrm)
                                                        : static_cast<QWidget*>(TipOfTheDayFrm);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            window->hide();
        } else if (name == "dxBarButtonContents" || name == "MainWindowHelp") {
            // No help pages in this program folder.
            const qsizetype before = boxes.Shown().size();
            point.press();
            ASSERT_EQ(boxes.Shown().size(), before + 1);
            EXPECT_EQ(boxes.Shown().last().text, "Cannot open Help file.");
        } else if (name == "dxBarButtonHomepage") {
            opened.clear();
            point.press();
            EXPECT_EQ(opened, QList<QUrl>{QUrl(MakerHomePage)});
        } else if (name == "dxBarButtonGoToToday") {
            main->dateNavigator->SetDate(QDate(2024, 6, 3));
            point.press();
            EXPECT_EQ(main->dateNavigator->Date(), QDate(2024, 5, 15));
        } else if (name == "dxBarButtonShowCompleted") {
            const bool before = main->ShowCompleted;
            point.press();
            EXPECT_EQ(main->ShowCompleted, !before);
            main->showCompletedAction->trigger();
        } else if (name == "dxBarButtonAutoSpell") {
            const bool before = modules->spellChecker.Options().CheckAsYouType;
            main->autoSpellAction->setChecked(before);
            point.press();
            EXPECT_EQ(modules->spellChecker.Options().CheckAsYouType, !before);
            main->autoSpellAction->trigger();
        } else if (name == "dxBarButtonLeftAlign" || name == "dxBarButtonRightAlign") {
            const bool right = name == "dxBarButtonRightAlign";
            (right ? main->panelLeftAction : main->panelRightAction)->trigger();
            point.press();
            EXPECT_EQ(main->SidePanelAtRight(), right);
            main->panelLeftAction->trigger();
        } else if (name == "dxBarButtonFloatingPanel") {
            point.press();
            EXPECT_TRUE(main->SidePanelAutoHide);
            main->floatingPanelAction->trigger();
            EXPECT_FALSE(main->SidePanelAutoHide);
        } else if (name == "dxBarButtonStandard" || name == "dxBarButtonRibbon" || name == "dxBarButtonMixed") {
            point.press();
            EXPECT_EQ(main->CurrentInterfaceStyle(), name == "dxBarButtonStandard" ? isStandard
                                                     : name == "dxBarButtonRibbon" ? isRibbon
                                                                                     : isMixed);
            main->SetWindowStyle(styleCommand);
        } else if (name == "dxBarLargeButtonMinimizedRibbon") {
            // Offered in the Ribbon style only.
            EXPECT_EQ(point.command->isEnabled(), style == isRibbon);
            if (!point.command->isEnabled()) return;
            const bool before = main->ribbon->Minimized();
            point.press();
            EXPECT_EQ(main->ribbon->Minimized(), !before);
            main->minimizedRibbonAction->trigger();
        } else if (name == "dxBarButtonVisible") {
            const bool before = main->ribbon->QuickAccessVisible();
            point.press();
            EXPECT_EQ(main->ribbon->QuickAccessVisible(), !before);
            main->quickAccessVisibleAction->trigger();
        } else if (name == "dxBarButtonAboveRibbon" || name == "dxBarButtonBelowRibbon") {
            const bool above = name == "dxBarButtonAboveRibbon";
            main->ribbon->SetQuickAccessAbove(!above);
            point.press();
            EXPECT_EQ(main->ribbon->QuickAccessAbove(), above);
            main->ribbon->SetQuickAccessAbove(true);
        } else if (name == "dxBarButtonHide") {
            point.press();
            EXPECT_FALSE(main->isVisible());
            main->show();
        } else if (name == "dxBarButtonOpenCalendar") {
            main->hide();
            point.press();
            EXPECT_TRUE(main->isVisible());
        } else if (name == "dxBarButtonExit") {
            const int before = endRequests;
            point.press();
            EXPECT_EQ(endRequests, before + 1);
        } else if (ownTests.contains(name)) {
            // Reachable; what it does is tested with the entry commands, the
            // update check and the tray.
        } else {
            ADD_FAILURE() << "no check for what it does";
        }
    };

    // Offered by the bars' own context menus, which have their own tests.
    const QStringList barMenusOnly = {"dxBarButtonCustomize"};
    const char* const styleNames[] = {"Standard", "Ribbon", "Mixed"};
    int languageItems = 0;
    for (const auto& s : styles) {
        SCOPED_TRACE(styleNames[s.style]);
        main->SetWindowStyle((*main).*s.command);
        ASSERT_EQ(main->CurrentInterfaceStyle(), s.style);
        const QList<TEntryPoint> points = reachableCommands(*main);

        // Every command of the window but those the style leaves out.
        QStringList reachable;
        for (const TEntryPoint& p : points)
            if (p.shown) reachable << p.command->objectName();
        reachable.removeDuplicates();
        for (QAction* action : main->findChildren<QAction*>()) {
            const QString name = action->objectName();
            if (!name.startsWith(QLatin1String("dxBarButton")) && !name.startsWith(QLatin1String("dxBarLargeButton")))
                continue;
            if (!barMenusOnly.contains(name))
                EXPECT_EQ(reachable.contains(name), !s.leftOut.contains(name)) << name.toStdString();
        }
        for (const TEntryPoint& point : points) {
            SCOPED_TRACE((point.command->objectName() + " from " + point.surface).toStdString());
            if (LanguageMenu()->actions().contains(point.command)) {
                // A language item loads its language.
                point.press();
                EXPECT_EQ(LanguageName(), point.command->text().remove('&'));
                ++languageItems;
                continue;
            }
            ASSERT_FALSE(point.command->objectName().isEmpty()) << "a command without a name";
            check(point, s.style);
        }
    }
    // Standard shows the Language menu in the View menu, the ribbon styles in
    // the ribbon's Language group: two languages in each style.
    EXPECT_EQ(languageItems, 2 * 3);
    SetProgramEnderForTesting(nullptr);
    TTrayIcon::SetTrayAvailableForTesting(nullptr);
    SetUrlOpener(previousOpener);
    main.reset();
    options.reset();
}
