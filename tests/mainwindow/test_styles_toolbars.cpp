// The main window's bars as the user arranges them, over its real settings
// file: the layout that comes back in the next run (and the built-in one when
// the stored one cannot be trusted), the customising window opened by the
// Customize command, the quick access toolbar's add and remove entries, and
// the popup menus each style uses.
#include "app/frame/ModalActive.h"
#include "app/settings/RegistryFunctions.h"
#include "mainwindow/EntryOperations.h"
#include "mainwindow/InterfaceStyles.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "mainwindow/MainWindowToolbars.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ToolbarCustomizeForm.h"
#include "platform/ui/ToolbarLayout.h"
#include "platform/ui/ToolbarTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace mainwindowtest;
using toolbartest::WhenUp;

class StylesToolbarsTest : public MainWindowTest
{
protected:
    ~StylesToolbarsTest() override { SetModalActive(false); }

    void OpenShown(TInterfaceStyle style)
    {
        Open();
        StyleCommand(style)->trigger();
        main->resize(900, 600);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        StyleCommand(style)->trigger(); // the switch as the user makes it, window up
    }
    QAction* StyleCommand(TInterfaceStyle style) const
    {
        QAction* const commands[] = {main->standardStyleAction, main->ribbonStyleAction, main->mixedStyleAction};
        return commands[style];
    }
    QToolBar* QuickAccess() const { return main->ribbon->QuickAccessToolbar(); }
    QToolBar* UserBar(const QString& caption) const
    {
        for (QToolBar* bar : OwnerToolbars(main->Toolbars->Owner()))
            if (IsUserToolbar(bar) && bar->windowTitle() == caption) return bar;
        return nullptr;
    }
    // Right-clicks a widget where a user would and returns the popup menu
    // that opened (the caller closes it).
    static QMenu* RightClick(QWidget* widget, QPoint at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        QMenu* menu = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000));
        return menu;
    }
    static QAction* Entry(QMenu* menu, const char* name)
    {
        return menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    }
    static QStringList Names(const QMenu* menu)
    {
        QStringList names;
        for (const QAction* a : menu->actions()) names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names;
    }
    static int StoredInt(const QString& key, const char* name)
    {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(ProductSubKey(key))) return -1;
        return reg.TryReadInteger(name).value_or(-1);
    }
};

TEST_F(StylesToolbarsTest, TheBarLayoutComesBackInTheNextRun)
{
    Open();
    QToolBar* standard = main->standardBar;
    QToolBar* records = main->recordsBar;
    const QStringList standardBuiltIn = ToolbarItems(standard);
    ASSERT_TRUE(standardBuiltIn.contains("dxBarButtonFind"));
    // Find moves from Standard to Records; Records is hidden; New goes on
    // the quick access toolbar; a bar of the user's holds Go to Today.
    QStringList moved = standardBuiltIn;
    moved.removeAll("dxBarButtonFind");
    SetToolbarItems(standard, moved, main->findChildren<QAction*>());
    records->addAction(main->findAction);
    records->hide();
    main->ribbon->AddToQuickAccess(main->newAction);
    QToolBar* mine = AddUserToolbar(main->Toolbars->Owner(), "Mine");
    ASSERT_NE(mine, nullptr);
    mine->addAction(main->goToTodayAction);
    const QStringList recordsItems = ToolbarItems(records);
    const QStringList quickItems = ToolbarItems(QuickAccess());
    Close(); // the exit saves the layout

    EXPECT_EQ(StoredInt("MainForm", "ToolbarsVersion"), CurrentToolbarsVersion);
    EXPECT_GT(StoredInt("MainForm\\Toolbars", "BarCount"), 0);
    Open();
    EXPECT_EQ(ToolbarItems(main->standardBar), moved);
    EXPECT_EQ(ToolbarItems(main->recordsBar), recordsItems);
    EXPECT_TRUE(main->recordsBar->isHidden());
    EXPECT_FALSE(main->standardBar->isHidden());
    EXPECT_EQ(ToolbarItems(QuickAccess()), quickItems);
    mine = UserBar("Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(ToolbarItems(mine), QStringList({"dxBarButtonGoToToday"}));
    // In the main area, between the Records toolbar and the grid.
    auto* area = static_cast<QVBoxLayout*>(main->mainAreaPanel->layout());
    EXPECT_LT(area->indexOf(main->recordsBar), area->indexOf(mine));
    EXPECT_LT(area->indexOf(mine), area->indexOf(main->recordsGrid));
    // Built-in stays built-in: Reset brings Find back to Standard.
    ResetToolbar(main->standardBar);
    EXPECT_EQ(ToolbarItems(main->standardBar), standardBuiltIn);

    // Switching styles with the window up shows every bar in Standard and
    // Mixed and hides them in Ribbon, the user's bar too.
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    for (TInterfaceStyle style : {isRibbon, isMixed, isStandard}) {
        StyleCommand(style)->trigger();
        EXPECT_EQ(main->recordsBar->isVisible(), style != isRibbon) << style;
        EXPECT_EQ(mine->isVisible(), style != isRibbon) << style;
    }
}

// A layout of another version, or one that cannot be read whole, leaves the
// window as it was built.
TEST_F(StylesToolbarsTest, AnUntrustedLayoutLeavesTheBuiltInBars)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"an older layout version",
         [] {
             TRegistry reg;
             ASSERT_TRUE(reg.OpenKey(ProductSubKey("MainForm"), false));
             reg.WriteInteger("ToolbarsVersion", 2);
         }},
        {"a damaged layout",
         [] {
             TRegistry reg;
             ASSERT_TRUE(reg.OpenKey(ProductSubKey("MainForm\\Toolbars\\Bar1"), false));
             reg.DeleteValue("ItemCount");
         }},
    };
    for (const auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        Open();
        const QStringList builtIn = ToolbarItems(main->recordsBar);
        SetToolbarItems(main->recordsBar, {"dxBarButtonNew"}, main->findChildren<QAction*>());
        main->recordsBar->hide();
        Close();
        spoil();
        Open();
        EXPECT_EQ(ToolbarItems(main->recordsBar), builtIn);
        EXPECT_FALSE(main->recordsBar->isHidden());
        Close();
        EXPECT_EQ(StoredInt("MainForm", "ToolbarsVersion"), CurrentToolbarsVersion);
        TRegistry reg;
        reg.DeleteKey(ProductSubKey("MainForm"));
    }
}

// Opening the customising window holds ModalActive; in the Mixed style it
// hides a visible quick access toolbar until it closes.
TEST_F(StylesToolbarsTest, CustomizeHoldsModalActiveAndHidesTheMixedQuickAccessToolbar)
{
    struct TRow
    {
        TInterfaceStyle style;
        bool quickAccessVisible;
        bool visibleWhileOpen;
    };
    const TRow rows[] = {
        {isMixed, true, false},
        {isMixed, false, false},
        {isRibbon, true, true},
        {isStandard, true, true}, // the ribbon is not shown, the state is kept
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string("style ") + std::to_string(row.style) + " visible " +
                     std::to_string(row.quickAccessVisible));
        OpenShown(row.style);
        main->ribbon->SetQuickAccessVisible(row.quickAccessVisible);
        bool modalWhileOpen = false, visibleWhileOpen = !row.visibleWhileOpen;
        QStringList categories;
        WhenUp("ToolbarCustomizeForm", [&](QWidget* form) {
            modalWhileOpen = ModalActive();
            visibleWhileOpen = main->ribbon->QuickAccessVisible();
            auto* list = form->findChild<QListWidget*>("CategoriesList");
            for (int i = 0; list && i < list->count(); ++i) categories << list->item(i)->text();
            form->findChild<QPushButton*>("CloseButton")->click();
        });
        main->Toolbars->CustomizeCommand()->trigger();
        EXPECT_TRUE(modalWhileOpen);
        EXPECT_EQ(visibleWhileOpen, row.visibleWhileOpen);
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(main->ribbon->QuickAccessVisible(), row.quickAccessVisible);
        // The commands are offered by the main menu's titles.
        EXPECT_EQ(categories, QStringList({"File", "View", "Go", "Records", "Tools", "Help"}));
        Close();
    }
}

TEST_F(StylesToolbarsTest, TheBarsMenuShowsAndHidesBarsAndOffersCustomize)
{
    OpenShown(isStandard);
    QToolBar* records = main->recordsBar;
    QMenu* menu = RightClick(records, QPoint(records->width() - 5, records->height() / 2));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "ToolbarsPopupMenu");
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"Standard", "Records", "-", "Customize..."}));
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_TRUE(records->isHidden());
}

// Right-clicking a ribbon button offers to put its command on the quick
// access toolbar; right-clicking a quick access button offers to take it off.
TEST_F(StylesToolbarsTest, QuickAccessEntriesAddAndRemoveCommands)
{
    OpenShown(isRibbon);
    TRibbonBar* ribbon = main->ribbon;
    ribbon->SetActiveTab(0);
    QToolButton* newButton = nullptr;
    for (QToolButton* b : ribbon->findChildren<QToolButton*>())
        if (b->defaultAction() == main->newAction && b->parentWidget() != QuickAccess()) newButton = b;
    ASSERT_NE(newButton, nullptr);
    ASSERT_FALSE(QuickAccess()->actions().contains(main->newAction));

    QMenu* menu = RightClick(newButton, newButton->rect().center());
    QAction* add = Entry(menu, "RibbonAddToQuickAccess");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "Add to Quick Access Toolbar");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(Entry(menu, "RibbonRemoveFromQuickAccess"), nullptr);
    add->trigger();
    menu->close();
    EXPECT_EQ(QuickAccess()->actions().last(), main->newAction);

    // There already: the entry is offered but cannot be chosen.
    menu = RightClick(newButton, newButton->rect().center());
    ASSERT_NE(Entry(menu, "RibbonAddToQuickAccess"), nullptr);
    EXPECT_FALSE(Entry(menu, "RibbonAddToQuickAccess")->isEnabled());
    menu->close();

    QWidget* onToolbar = QuickAccess()->widgetForAction(main->newAction);
    ASSERT_NE(onToolbar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onToolbar->isVisible(); }, 2000)); // laid out
    menu = RightClick(onToolbar, onToolbar->rect().center());
    QAction* remove = Entry(menu, "RibbonRemoveFromQuickAccess");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(Entry(menu, "RibbonAddToQuickAccess"), nullptr);
    remove->trigger();
    menu->close();
    EXPECT_FALSE(QuickAccess()->actions().contains(main->newAction));

    // The Standard style's ribbon popup (were it shown) has no such entries.
    StyleCommand(isStandard)->trigger();
    std::unique_ptr<QMenu> plain(ribbon->CreatePopupMenu(nullptr, main->newAction, false));
    EXPECT_EQ(Entry(plain.get(), "RibbonAddToQuickAccess"), nullptr);
}

// Each style has its pair of popup menus for the grid and the navigator,
// with the same commands.
TEST_F(StylesToolbarsTest, PopupMenusFollowTheStyle)
{
    struct TRow
    {
        TInterfaceStyle style;
        const char* grid;
        const char* navigator;
    };
    const TRow rows[] = {
        {isStandard, "dxBarPopupMenuRecords", "dxBarPopupMenuDateNavigator"},
        {isRibbon, "dxRibbonPopupMenuRecords", "dxRibbonPopupMenuDateNavigator"},
        {isMixed, "dxRibbonPopupMenuRecords", "dxRibbonPopupMenuDateNavigator"},
        {isStandard, "dxBarPopupMenuRecords", "dxBarPopupMenuDateNavigator"}, // and back
    };
    const QStringList gridCommands = {"dxBarButtonNew",  "dxBarButtonEdit",  "dxBarButtonDelete",
                                      "-",               "dxBarButtonRCut",  "dxBarButtonRCopy",
                                      "dxBarButtonRPaste", "-",              "dxBarButtonPrint"};
    const QStringList navigatorCommands = {"dxBarButtonGoToToday", "dxBarButtonGoToDate"};
    OpenShown(isStandard);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.grid);
        StyleCommand(row.style)->trigger();
        QWidget* viewport = main->recordsGrid->viewport();
        QMenu* grid = RightClick(viewport, QPoint(20, viewport->height() - 10));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->objectName(), row.grid);
        EXPECT_EQ(Names(grid), gridCommands);
        grid->close();
        QMenu* navigator = RightClick(main->dateNavigator, QPoint(30, 60));
        ASSERT_NE(navigator, nullptr);
        EXPECT_EQ(navigator->objectName(), row.navigator);
        EXPECT_EQ(Names(navigator), navigatorCommands);
        navigator->close();
    }
    // The ribbon twins are painted in the ribbon's colours.
    StyleCommand(isRibbon)->trigger();
    QMenu* twin = main->Toolbars->GridMenu(isRibbon);
    twin->popup(QPoint(10, 10));
    EXPECT_EQ(twin->palette().color(QPalette::Window), main->ribbon->palette().color(QPalette::Window));
    twin->close();
}

} // namespace
