// The main window's interface styles over its real settings file: what each
// style shows after every switch, what comes back in the next run, the skin
// that native colours give way to, the theme change, and the side panel's
// placement, auto-hide and width limits.
#include "app/language/LanguageLocale.h"
#include "app/language/LanguageMenu.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/DrawPanel.h"
#include "app/settings/RegistryFunctions.h"
#include "mainwindow/InterfaceStyles.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/RibbonBar.h"
#include "printing/PrintDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

const char* const kStyleNames[] = {"Standard", "Ribbon", "Mixed"};

class InterfaceStylesTest : public MainWindowTest
{
protected:
    ~InterfaceStylesTest() override
    {
        LookAndFeelController() = TcxLookAndFeelController();
        Close();
        UseLanguageLocale(QStringLiteral("English"));
        SetLanguageFile(nullptr);
        SetLanguageName(QStringLiteral("English"));
    }

    // A language file in the program folder, listed by the next Language menu.
    QString WriteLanguageFile(const QString& name)
    {
        QDir().mkpath(home.path("Language"));
        const QString path = home.path("Language/" + name + ".mrln");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << path.toStdString();
        file.write("[Common]\n");
        return path;
    }
    QAction* StyleCommand(TInterfaceStyle style) const
    {
        QAction* const commands[] = {main->standardStyleAction, main->ribbonStyleAction, main->mixedStyleAction};
        return commands[style];
    }
    void OpenShown()
    {
        Open();
        main->resize(900, 600);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    static QVariant Stored(const char* name)
    {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(ProductSubKey("MainForm")) || !reg.ValueExists(name)) return QVariant();
        return reg.GetDataType(name) == rdInteger ? QVariant(reg.ReadInteger(name)) : QVariant(reg.ReadString(name));
    }

public:
    // What the window shows, as the style table names it.
    struct Shown
    {
        bool menuBar, toolbars, ribbon, tabGroups, statusBar, minimizeEnabled;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
protected:
    Shown WhatShows() const
    {
        return {main->menuBar()->isVisible(),
                main->recordsBar->isVisible(),
                main->ribbon->isVisible(),
                main->ribbon->GroupsShown(),
                main->ribbonStatusBar->isVisible(),
                main->minimizedRibbonAction->isEnabled()};
    }
};

std::ostream& operator<<(std::ostream& os, const InterfaceStylesTest::Shown& s)
{
    return os << "menu " << s.menuBar << " toolbars " << s.toolbars << " ribbon " << s.ribbon << " groups "
              << s.tabGroups << " status " << s.statusBar << " minimise " << s.minimizeEnabled;
}

TEST_F(InterfaceStylesTest, EverySwitchShowsWhatTheStyleHasAndIsSaved)
{
    OpenShown();
    // menu bar, toolbars, ribbon, groups in place, status bar, "Minimized Ribbon" enabled
    const Shown expected[] = {
        {true, true, false, false, false, false}, // Standard
        {false, false, true, true, true, true},   // Ribbon
        {false, true, true, false, true, false},  // Mixed
    };
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            SCOPED_TRACE(std::string(kStyleNames[from]) + " to " + kStyleNames[to]);
            StyleCommand(TInterfaceStyle(from))->trigger();
            StyleCommand(TInterfaceStyle(to))->trigger();
            EXPECT_EQ(WhatShows(), expected[to]);
            EXPECT_EQ(main->InterfaceStyle, to);
            EXPECT_EQ(main->CurrentInterfaceStyle(), to);
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(StyleCommand(TInterfaceStyle(other))->isChecked(), other == to);
            EXPECT_EQ(main->minimizedRibbonAction->isChecked(), to != isRibbon) << "groups in place only in Ribbon";
            EXPECT_EQ(Stored("Interface"), QVariant(to)) << "saved at once";
            EXPECT_EQ(main->windowTitle(), "Morvanta");
        }
    }
    // The pure table says the same.
    for (int style = 0; style < 3; ++style) {
        const TStyleLayout l = StyleLayout(TInterfaceStyle(style));
        EXPECT_EQ((Shown{l.MenuBar, l.Toolbars, l.Ribbon, l.TabGroups, l.StatusBar, l.MinimizeOffered}),
                  expected[style]);
    }
}

// "Minimized Ribbon" is offered only in the Ribbon style and is down exactly
// when the groups are folded, after the switch and after whatever runs later:
// the quick access buttons, a language change, the next run's settings.
TEST_F(InterfaceStylesTest, MinimizedRibbonIsOfferedOnlyInTheRibbonStyle)
{
    const QString language = WriteLanguageFile("Other");
    struct Case
    {
        TInterfaceStyle style;
        bool enabled, checked;
    };
    const Case cases[] = {
        {isStandard, false, true},
        {isRibbon, true, false},
        {isMixed, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kStyleNames[c.style]);
        OpenShown();
        const auto expectButton = [&](const char* after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(main->minimizedRibbonAction->isEnabled(), c.enabled);
            EXPECT_EQ(main->minimizedRibbonAction->isChecked(), c.checked);
            EXPECT_EQ(main->ribbon->Minimized(), c.checked);
            EXPECT_EQ(main->ribbon->MinimizeOffered(), c.enabled);
            // The ribbon's own button, as the user sees it.
            for (QToolButton* button : main->ribbon->findChildren<QToolButton*>())
                if (button->defaultAction() == main->minimizedRibbonAction) {
                    EXPECT_EQ(button->isEnabled(), c.enabled);
                    EXPECT_EQ(button->isChecked(), c.checked);
                    // A disabled button is drawn in other colours than an enabled one.
                    const QPalette::ColorGroup drawn = button->isEnabled() ? QPalette::Active : QPalette::Disabled;
                    EXPECT_EQ(button->palette().color(drawn, QPalette::ButtonText) ==
                                  button->palette().color(QPalette::Active, QPalette::ButtonText),
                              c.enabled);
                }
            std::unique_ptr<QMenu> menu(main->ribbon->CreatePopupMenu(main.get()));
            bool offered = false;
            for (QAction* item : menu->actions())
                if (item->objectName() == "RibbonMinimized") offered = item->isEnabled();
            EXPECT_EQ(offered, c.enabled) << "the ribbon's popup menu";
        };
        StyleCommand(c.style)->trigger();
        expectButton("the switch");
        main->quickAccessVisibleAction->trigger();
        main->quickAccessVisibleAction->trigger();
        expectButton("the quick access toolbar hidden and shown");
        LoadLanguage(language);
        expectButton("a language change");
        if (c.style != isStandard) {
            // The View tab dropped down from the folded ribbon, or shown in place.
            QTabBar* tabs = main->ribbon->TabBar();
            for (int i = 0; i < main->ribbon->Tabs().size(); ++i)
                if (main->ribbon->Tabs()[i]->objectName() == "dxRibbon1Tab2")
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            expectButton("the View tab opened");
            main->ribbon->CloseDropDown();
        }
        LoadLanguage(LanguageFilePath("English"));
        Close();
        OpenShown();
        expectButton("the next run");
        Close();
        TRegistry reg;
        reg.DeleteKey(ProductSubKey("MainForm"));
    }
}

// Choosing a language from the Language button of a tab dropped down from
// the folded ribbon (Mixed style) closes the drop-down: nothing stays laid
// over the grid.
TEST_F(InterfaceStylesTest, ChoosingALanguageFromADroppedDownTabClosesIt)
{
    WriteLanguageFile("Other");
    OpenShown();
    main->mixedStyleAction->trigger();
    ASSERT_TRUE(main->ribbon->Minimized());
    auto* languageGroup = main->findChild<TRibbonGroup*>("dxBarManagerMainBarLanguage");
    ASSERT_NE(languageGroup, nullptr);
    int tab = -1;
    for (int i = 0; i < main->ribbon->Tabs().size(); ++i)
        if (main->ribbon->Tabs()[i]->Groups().contains(languageGroup)) tab = i;
    ASSERT_GE(tab, 0);
    QMenu* languages = LanguageMenu();
    ASSERT_NE(languages, nullptr);
    QToolButton* languageButton = nullptr;
    for (QToolButton* button : languageGroup->Buttons())
        if (button->defaultAction() == languages->menuAction()) languageButton = button;
    ASSERT_NE(languageButton, nullptr);
    QAction* other = nullptr;
    for (QAction* item : languages->actions())
        if (item->data().toString() == "Other") other = item;
    ASSERT_NE(other, nullptr);

    QTabBar* tabs = main->ribbon->TabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    ASSERT_TRUE(main->ribbon->GroupsDroppedDown());
    ASSERT_TRUE(languageButton->isVisible());
    bool menuSeen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != languages) {
            if (menu) menu->close();
            return;
        }
        menuSeen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(other).center());
    });
    QTest::mouseClick(languageButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(LanguageName(), "Other");
    EXPECT_TRUE(other->isChecked());
    EXPECT_FALSE(main->ribbon->GroupsDroppedDown());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(main->ribbon->Tabs()[tab]->window(), main.get()) << "the groups are back in the ribbon";
    EXPECT_FALSE(main->ribbon->GroupsShown()) << "and folded, as the Mixed style has them";
}

TEST_F(InterfaceStylesTest, StyleAndRibbonStateComeBackInTheNextRun)
{
    struct Case
    {
        const char* name;
        TInterfaceStyle style;
        bool minimized, qatVisible, qatAbove;
        bool groupsShownAfter; // the Mixed style always folds them
    };
    const Case cases[] = {
        {"ribbon as designed", isRibbon, false, true, true, true},
        {"ribbon minimised, toolbar below", isRibbon, true, true, false, false},
        {"ribbon with the toolbar hidden", isRibbon, false, false, true, true},
        {"mixed, toolbar below", isMixed, false, true, false, false},
        {"standard, toolbar hidden and below", isStandard, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        StyleCommand(c.style)->trigger();
        if (c.style != isMixed && c.minimized != main->ribbon->Minimized()) {
            if (c.style == isRibbon)
                main->minimizedRibbonAction->trigger();
            else
                main->ribbon->SetMinimized(c.minimized);
        }
        if (main->quickAccessVisibleAction->isChecked() != c.qatVisible) main->quickAccessVisibleAction->trigger();
        if (!c.qatAbove) main->ribbon->SetQuickAccessAbove(false);
        Close();

        EXPECT_EQ(Stored("Interface"), QVariant(int(c.style)));
        Open();
        main->show();
        EXPECT_EQ(main->CurrentInterfaceStyle(), c.style);
        EXPECT_EQ(main->ribbon->QuickAccessVisible(), c.qatVisible);
        EXPECT_EQ(main->ribbon->QuickAccessAbove(), c.qatAbove);
        EXPECT_EQ(main->quickAccessVisibleAction->isChecked(), c.qatVisible);
        EXPECT_EQ(main->quickAccessAboveAction->isChecked(), c.qatAbove);
        EXPECT_EQ(main->quickAccessBelowAction->isChecked(), !c.qatAbove);
        EXPECT_EQ(main->quickAccessAboveAction->isEnabled(), c.qatVisible);
        if (c.style != isStandard) {
            EXPECT_EQ(main->ribbon->GroupsShown(), c.groupsShownAfter);
        } else {
            EXPECT_FALSE(main->ribbon->isVisible());
            EXPECT_TRUE(main->menuBar()->isVisible());
        }
        Close();
        // The next case starts from nothing stored.
        TRegistry reg;
        reg.DeleteKey(ProductSubKey("MainForm"));
    }
}

TEST_F(InterfaceStylesTest, NativeColoursGiveWayToTheBlueSkinInTheRibbonStyles)
{
    struct Case
    {
        const char* name;
        TInterfaceStyle to;
        QString skinAfter;
        bool nativeAfter;
        QString ribbonScheme;
    };
    const Case cases[] = {
        {"standard keeps native colours", isStandard, "iMaginary", true, "Office2007Silver"},
        {"ribbon takes the blue skin", isRibbon, "Office2007Blue", false, "Office2007Blue"},
        {"mixed takes the blue skin", isMixed, "Office2007Blue", false, "Office2007Blue"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->standardStyleAction->trigger();
        LookAndFeelController().SkinName = "iMaginary";
        LookAndFeelController().NativeStyle = true;
        main->SetWindowColor(false);
        EXPECT_EQ(main->ribbon->ColorSchemeName(), "Office2007Silver");
        EXPECT_EQ(main->recordsGrid->frameShape(), QFrame::StyledPanel) << "native colours keep the grid's border";
        StyleCommand(c.to)->trigger();
        EXPECT_EQ(LookAndFeelController().SkinName, c.skinAfter);
        EXPECT_EQ(LookAndFeelController().NativeStyle, c.nativeAfter);
        EXPECT_EQ(main->ribbon->ColorSchemeName(), c.ribbonScheme);
        EXPECT_EQ(Stored("NativeColors").toInt() != 0, c.nativeAfter);
    }
    // Back to Standard: the blue skin stays.
    main->standardStyleAction->trigger();
    EXPECT_EQ(LookAndFeelController().SkinName, "Office2007Blue");
    EXPECT_FALSE(LookAndFeelController().NativeStyle);
    EXPECT_EQ(main->recordsGrid->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(Stored("InterfaceColor").toString(), "Office2007Blue");
}

// An open print document window follows every switch: menu bar, toolbars or
// ribbon as the style has them, in the main ribbon's colours; once the main
// window is gone it no longer asks it.
TEST_F(InterfaceStylesTest, TheOpenPrintDocumentWindowFollowsEverySwitch)
{
    Open();
    QTextDocument doc;
    doc.setPlainText("Dentist");
    ASSERT_TRUE(ShowDocumentInPrintWindow(doc));
    TPrintPreviewFrm1* w = PrintPreviewFrm1;
    struct Case
    {
        TInterfaceStyle style;
        bool menuBar;
        bool toolbars;
        bool ribbon;
    };
    const Case cases[] = {{isRibbon, false, false, true},
                          {isMixed, false, true, true},
                          {isStandard, true, true, false},
                          {isMixed, false, true, true},
                          {isRibbon, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kStyleNames[c.style]);
        StyleCommand(c.style)->trigger();
        EXPECT_EQ(w->menuBar()->isVisible(), c.menuBar);
        EXPECT_EQ(w->standardBar->isVisible(), c.toolbars);
        EXPECT_EQ(w->formatBar->isVisible(), c.toolbars);
        EXPECT_EQ(w->ribbon->isVisible(), c.ribbon);
        if (c.ribbon) EXPECT_EQ(w->ribbon->ColorSchemeName(), main->ribbon->ColorSchemeName());
    }
    Close();
    EXPECT_FALSE(TPrintPreviewFrm1::MainWindowLook);
    delete w;
}

TEST_F(InterfaceStylesTest, ThemeChangeIsTakenOnceASecondLaterOnlyWithNativeColours)
{
    Open();
    const QPalette original = QApplication::palette();
    struct Case
    {
        const char* name;
        bool native;
        bool timerRuns;
    };
    const Case cases[] = {{"skin colours ignore it", false, false}, {"native colours follow it", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookAndFeelController().NativeStyle = c.native;
        main->SetWindowColor(false);
        QPalette changed = original;
        changed.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(changed); // what a new desktop theme does
        EXPECT_EQ(main->ThemeTimer.isActive(), c.timerRuns);
        EXPECT_TRUE(main->ThemeTimer.isSingleShot());
        if (c.timerRuns) {
            EXPECT_EQ(main->ThemeTimer.interval(), 1000);
            main->ThemeTimerTimer(); // what its timeout runs
            EXPECT_EQ(main->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
        }
        QApplication::setPalette(original);
        main->ThemeTimer.stop();
    }
}

TEST_F(InterfaceStylesTest, OneSetOfCommandsInMenusToolbarsAndRibbon)
{
    Open();
    // The View menu: the styles, then the navigation panel with Floating Panel.
    const QList<QAction*> view = main->viewMenu->actions();
    ASSERT_GE(view.size(), 4);
    EXPECT_EQ(view[0], main->standardStyleAction);
    EXPECT_EQ(view[1], main->ribbonStyleAction);
    EXPECT_EQ(view[2], main->mixedStyleAction);
    EXPECT_TRUE(main->navigationPanelMenu->actions().contains(main->floatingPanelAction));

    // The ribbon's buttons are the same actions.
    auto ribbonHas = [&](QAction* action) {
        for (TRibbonTab* tab : main->ribbon->Tabs())
            for (TRibbonGroup* group : tab->Groups())
                for (QToolButton* b : group->Buttons())
                    if (b->defaultAction() == action) return true;
        return false;
    };
    for (QAction* a : {main->newAction, main->cutAction, main->showCompletedAction,
                       main->standardStyleAction, main->minimizedRibbonAction, main->quickAccessVisibleAction,
                       main->panelLeftAction, main->floatingPanelAction})
        EXPECT_TRUE(ribbonHas(a)) << a->objectName().toStdString();
    main->ribbonStyleAction->trigger();
    EXPECT_EQ(main->ribbon->TabBar()->tabText(main->ribbon->ActiveTab()), "General");
    // Tabs whose commands are all missing stay away; General and View show.
    EXPECT_TRUE(main->ribbon->TabBar()->isTabVisible(0));
    EXPECT_TRUE(main->ribbon->TabBar()->isTabVisible(1));

    // Commands switched from the ribbon move the toolbar and fold the groups.
    main->quickAccessBelowAction->trigger();
    EXPECT_FALSE(main->ribbon->QuickAccessAbove());
    main->quickAccessVisibleAction->trigger();
    EXPECT_FALSE(main->ribbon->QuickAccessVisible());
    EXPECT_FALSE(main->quickAccessAboveAction->isEnabled());
    EXPECT_FALSE(main->quickAccessBelowAction->isEnabled());
    main->minimizedRibbonAction->trigger();
    EXPECT_TRUE(main->ribbon->Minimized());
    // The ribbon's own popup menu sets the button down too.
    std::unique_ptr<QMenu> menu(main->ribbon->CreatePopupMenu(nullptr));
    menu->findChild<QAction*>("RibbonMinimized")->trigger();
    EXPECT_FALSE(main->ribbon->Minimized());
    EXPECT_FALSE(main->minimizedRibbonAction->isChecked());
    // Mixed offers no minimising in the popup menu.
    main->mixedStyleAction->trigger();
    menu.reset(main->ribbon->CreatePopupMenu(nullptr));
    EXPECT_EQ(menu->findChild<QAction*>("RibbonMinimized"), nullptr);
}

// --- Side panel ----------------------------------------------------------------

TEST_F(InterfaceStylesTest, SidePanelPlacementAndAutoHideSurviveMovesAndRuns)
{
    struct Case
    {
        const char* name;
        bool right;
        bool autoHide;
        int width;
    };
    const Case cases[] = {
        {"left, docked", false, false, 240},
        {"right, docked", true, false, 250},
        {"left, auto-hidden", false, true, 260},
        {"right, auto-hidden", true, true, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenShown();
        main->SetSidePanelWidth(c.width);
        QApplication::processEvents();
        if (c.autoHide) main->floatingPanelAction->trigger();
        // Moving the panel keeps its width and its auto-hide.
        (c.right ? main->panelRightAction : main->panelLeftAction)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(main->SidePanelAtRight(), c.right);
        EXPECT_EQ(main->SidePanelAutoHide, c.autoHide);
        EXPECT_EQ(main->floatingPanelAction->isChecked(), c.autoHide);
        EXPECT_EQ(main->SidePanelWidth(), c.width);
        EXPECT_EQ(main->sidePanelDock->isVisible(), !c.autoHide);
        EXPECT_EQ(main->width(), 900) << "the window keeps its width";
        // The main area starts after the panel or its strip, on the right side.
        const QRect area(main->mainAreaPanel->mapTo(main.get(), QPoint(0, 0)), main->mainAreaPanel->size());
        if (c.right)
            EXPECT_LT(area.right(), main->width() - (c.autoHide ? 20 : c.width));
        else
            EXPECT_GT(area.left(), c.autoHide ? 20 : c.width - 1);
        Close();

        Open();
        main->show();
        QApplication::processEvents();
        EXPECT_EQ(main->SidePanelAtRight(), c.right);
        EXPECT_EQ(main->SidePanelAutoHide, c.autoHide);
        EXPECT_EQ(main->SidePanelWidth(), c.width);
        Close();
        TRegistry reg;
        reg.DeleteKey(ProductSubKey("MainForm"));
    }
}

TEST_F(InterfaceStylesTest, AutoHiddenPanelSlidesOutOverTheMainArea)
{
    OpenShown();
    const int width = main->SidePanelWidth();
    main->panelRightAction->trigger();
    // The collapse button switches auto-hide on.
    QTest::mouseClick(main->collapseButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(main->SidePanelAutoHide);
    EXPECT_FALSE(main->SidePanelSlidOut());
    EXPECT_FALSE(main->dateNavigator->isVisible());

    main->SlideOutSidePanel(true);
    EXPECT_TRUE(main->SidePanelSlidOut());
    EXPECT_TRUE(main->dateNavigator->isVisible());
    // At the right edge, over the main area, as wide as the panel was.
    const QRect panel(main->sidePanel->mapTo(main.get(), QPoint(0, 0)), main->sidePanel->size());
    const QRect area(main->mainAreaPanel->mapTo(main.get(), QPoint(0, 0)), main->mainAreaPanel->size());
    EXPECT_TRUE(area.intersects(panel));
    EXPECT_GT(panel.left(), main->width() / 2);
    EXPECT_NEAR(panel.width(), width, 2);

    // The collapse button, now on the slid-out panel, docks it again.
    QTest::mouseClick(main->collapseButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(main->SidePanelAutoHide);
    EXPECT_FALSE(main->SidePanelSlidOut());
    EXPECT_TRUE(main->sidePanelDock->isVisible());
    EXPECT_TRUE(main->dateNavigator->isVisible());
    EXPECT_EQ(main->sidePanelDock->widget(), static_cast<QWidget*>(main->sidePanel));
}

TEST_F(InterfaceStylesTest, SidePanelWidthStaysWithinItsLimits)
{
    OpenShown();
    const int navigatorWidth = main->dateNavigator->minimumSizeHint().width();
    struct Case
    {
        const char* name;
        int asked;
    };
    const Case cases[] = {
        {"narrower than the navigator", 40},
        {"leaving the main area 250 pixels", 900 - 250},
        {"wider than the window", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->SetSidePanelWidth(c.asked);
        QApplication::processEvents();
        EXPECT_GE(main->SidePanelWidth(), navigatorWidth);
        EXPECT_GE(main->mainAreaPanel->width(), 300);
        EXPECT_LE(main->SidePanelWidth() + main->mainAreaPanel->width(), main->width());
    }
}

} // namespace
