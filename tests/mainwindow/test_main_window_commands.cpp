// Every command of the main window is wired: triggering it opens its window
// (closed again at once) or runs its effect; a command whose window this build
// lacks is disabled, never silently dead.
#include "MainWindowTestSupport.h"

#include "app/frame/ModalActive.h"
#include "entries/FindForm.h"
#include "platform/ui/DateNavigator.h"
#include "options/TipOfTheDayForm.h"
#include "options/UpdateCheckCommand.h"
#include "app/settings/Registry_functions.h"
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
    QString modalOf(QAction* action)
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
        action->trigger();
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
    main->dxBarButtonFind->trigger();
    ASSERT_NE(FindFrm, nullptr);
    EXPECT_TRUE(FindFrm->isVisible());
    main->dxBarButtonShowCompleted->trigger();
    EXPECT_EQ(FindFrm->cxCheckBox5->isChecked(), main->ShowCompleted) << "follows Show Completed";
    main->dxBarButtonTipOfTheDay->trigger();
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
    main->dxBarButtonCheckUpdates->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return Updater == nullptr; }, 10000));
    ASSERT_EQ(boxes.Shown().size(), boxesBefore + 1);
    EXPECT_EQ(boxes.Shown().last().text, "Cannot load versions information.");

    // Automatic spell-checking switches the checker and is saved.
    const bool before = modules->dxSpellChecker1.Options().CheckAsYouType;
    main->dxBarButtonAutoSpell->setChecked(before);
    main->dxBarButtonAutoSpell->trigger();
    EXPECT_EQ(modules->dxSpellChecker1.Options().CheckAsYouType, !before);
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
        "dxBarButtonVisible", "dxBarButtonAboveRibbon", "dxBarButtonBelowRibbon", "dxBarButtonFloatingPanel"};
    for (QAction* action : main->findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (!name.startsWith(QLatin1String("dxBarButton")) && !name.startsWith(QLatin1String("dxBarLargeButton")))
            continue;
        EXPECT_TRUE(known.contains(name) || notYet.contains(name)) << name.toStdString() << " is not covered";
    }
    // Go to Today moves the navigator and the grid back to today.
    main->cxDateNavigator1->SetDate(QDate(2024, 6, 3));
    main->dxBarButtonGoToToday->trigger();
    EXPECT_EQ(main->cxDateNavigator1->Date(), QDate(2024, 5, 15));
    // The menus as the bar shows them.
    QStringList menus;
    for (QAction* menu : main->menuBar()->actions()) menus << menu->menu()->objectName();
    EXPECT_EQ(menus, (QStringList{"dxBarSubItemFile", "dxBarSubItemView", "dxBarSubItemGo", "dxBarSubItemRecords",
                                  "dxBarSubItemTools", "dxBarSubItemHelp"}));
}

} // namespace
