// The ribbon: tabs of groups with large and small buttons over shared actions,
// the minimised ribbon whose groups drop down on a tab click, the quick access
// toolbar above or below, its popup menu, and the state kept between runs.
// Driven with real clicks at the widgets' own geometry.
#include "platform/ui/RibbonBar.h"

#include "platform/ui/Skins.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Two tabs with buttons and one whose only group is empty, as a window whose
// commands are not all built yet has them.
class RibbonBarTest : public ::testing::Test
{
protected:
    // Groups are filled before UpdateTabs, which decides from their buttons which tabs to show.
    // The ribbon is really shown because the tests click at widget positions, and those are
    // settled only once the window is up. EXPECT is used since ASSERT returns from the function,
    // which a constructor does not allow.
    RibbonBarTest()
    {
        for (const char* name : {"Find", "Print", "New", "Edit", "Delete", "Cut", "Copy", "Paste", "Standard"}) {
            // Name and text start out equal. The map gives tests the action by name, while owner
            // keeps it alive.
            auto* action = new QAction(QString::fromLatin1(name), &owner);
            action->setObjectName(QString::fromLatin1(name));
            actions[name] = action;
        }
        ribbon = std::make_unique<TRibbonBar>();
        general = ribbon->AddTab("General", "General");
        file = general->AddGroup("File", "File");
        file->AddLargeButton(actions["Find"]);
        // Starts a new column behind a separator, so Print stands to the right of Find.
        file->BeginGroup();
        file->AddLargeButton(actions["Print"]);
        records = general->AddGroup("Records", "Records");
        records->AddSmallButton(actions["New"]);
        records->AddSmallButton(actions["Edit"]);
        records->AddSmallButton(actions["Delete"]);
        records->AddButtonGroup({actions["Cut"], actions["Copy"], actions["Paste"]});
        tools = ribbon->AddTab("Tools", "Tools");
        emptyGroup = tools->AddGroup("Spelling", "Spelling"); // its commands do not exist
        view = ribbon->AddTab("View", "View");
        view->AddGroup("Style", "Style")->AddLargeButton(actions["Standard"]);
        // Find is now both in the File group and on the toolbar, two places for one action.
        ribbon->QuickAccessToolbar()->addAction(actions["Find"]);
        ribbon->UpdateTabs();
        ribbon->resize(700, ribbon->sizeHint().height());
        ribbon->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ribbon.get()));
    }

    // Clicks the middle of a tab header. Indexes count hidden tabs as well: View is 2 although
    // Tools, at 1, is not shown.
    void ClickTab(int index)
    {
        QTabBar* bar = ribbon->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // Finds a group's button by the action it stands for, not by its text, so it still works after
    // a test has changed the text. The name has to be one of those made in the constructor. Gives
    // null if the group has no such button.
    QToolButton* ButtonOf(TRibbonGroup* group, const char* action)
    {
        for (QToolButton* b : group->Buttons())
            if (b->defaultAction() == actions[action]) return b;
        return nullptr;
    }
    // Geometry in the ribbon's coordinates. Widgets with different parents, such as a toolbar and
    // a tab bar, can be compared only after this mapping.
    QRect InRibbon(QWidget* w) { return QRect(w->mapTo(ribbon.get(), QPoint(0, 0)), w->size()); }

    // Declared before ribbon and therefore destroyed after it: the actions outlive the buttons
    // that show them.
    QObject owner;
    std::map<std::string, QAction*> actions;
    std::unique_ptr<TRibbonBar> ribbon;
    // Plain pointers to what AddTab and AddGroup returned, of use only as long as ribbon lives.
    TRibbonTab *general = nullptr, *tools = nullptr, *view = nullptr;
    TRibbonGroup *file = nullptr, *records = nullptr, *emptyGroup = nullptr;
};

TEST_F(RibbonBarTest, TabsShowTheirGroupsAndEmptyOnesStayHidden)
{
    EXPECT_EQ(ribbon->ActiveTab(), 0);
    EXPECT_TRUE(ribbon->TabBar()->isTabVisible(0));
    EXPECT_FALSE(ribbon->TabBar()->isTabVisible(1)) << "a tab without a button";
    EXPECT_TRUE(ribbon->TabBar()->isTabVisible(2));
    EXPECT_FALSE(emptyGroup->isVisibleTo(ribbon.get()));
    EXPECT_TRUE(file->isVisible());

    ClickTab(2);
    EXPECT_EQ(ribbon->ActiveTab(), 2);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(general->isVisible());
    // GroupsShown holds when the groups are in place; GroupsDroppedDown is about the popup of a
    // minimised ribbon, which a tab click on a full ribbon must not open.
    EXPECT_TRUE(ribbon->GroupsShown());
    EXPECT_FALSE(ribbon->GroupsDroppedDown()) << "a full ribbon shows tabs in place";

    // A language change retitles a tab.
    ribbon->SetTabCaption(view, "Ansicht");
    // The header in the tab bar and the tab's own caption are read separately, so both have to
    // change.
    EXPECT_EQ(ribbon->TabBar()->tabText(2), "Ansicht");
    EXPECT_EQ(view->Caption(), "Ansicht");
}

TEST_F(RibbonBarTest, LargeButtonsSpanTheGroupAndSmallOnesStackThreeToAColumn)
{
    QToolButton* find = ButtonOf(file, "Find");
    QToolButton* print = ButtonOf(file, "Print");
    QToolButton* newB = ButtonOf(records, "New");
    QToolButton* edit = ButtonOf(records, "Edit");
    QToolButton* del = ButtonOf(records, "Delete");
    QToolButton* cut = ButtonOf(records, "Cut");
    QToolButton* copy = ButtonOf(records, "Copy");
    // The pointers are used without further checks below, so a missing button must end the test
    // here.
    ASSERT_TRUE(find && print && newB && edit && del && cut && copy);

    EXPECT_EQ(find->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(newB->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_GT(find->height(), newB->height());
    EXPECT_GT(InRibbon(print).left(), InRibbon(find).right()) << "a new column after the separator";
    // A long caption takes two lines, broken at the blank nearest the middle.
    actions["Print"]->setText("Print Preview Now");
    // The text has 17 characters with blanks at positions 5 and 13. The first is nearer the
    // middle, so the break goes after Print.
    EXPECT_EQ(print->text(), "Print\nPreview Now");
    // A caption without a blank stays on one line.
    EXPECT_EQ(find->text(), "Find");

    // New, Edit, Delete one under the other; the button group starts the next
    // column, its buttons side by side.
    EXPECT_EQ(InRibbon(edit).left(), InRibbon(newB).left());
    EXPECT_GT(InRibbon(edit).top(), InRibbon(newB).top());
    EXPECT_GT(InRibbon(del).top(), InRibbon(edit).top());
    // The three small buttons have filled their column, so Cut has to start further right.
    EXPECT_GT(InRibbon(cut).left(), InRibbon(newB).left());
    EXPECT_EQ(InRibbon(copy).top(), InRibbon(cut).top());
    EXPECT_GT(InRibbon(copy).left(), InRibbon(cut).left());
}

TEST_F(RibbonBarTest, ButtonsAreTheSharedActions)
{
    QSignalSpy triggered(actions["Edit"], &QAction::triggered);
    QToolButton* edit = ButtonOf(records, "Edit");
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);

    // Only the action is changed from here on; the button must follow without being told.
    actions["Edit"]->setEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    actions["Edit"]->setText("Change");
    EXPECT_EQ(edit->text(), "Change");
}

TEST_F(RibbonBarTest, MinimisedRibbonDropsTheGroupsDownOnATabClick)
{
    QSignalSpy changed(ribbon.get(), &TRibbonBar::MinimizedChanged);
    // Measured while the ribbon is still full, as the size to compare the minimised one with.
    const int fullHeight = ribbon->sizeHint().height();
    ribbon->SetMinimized(true);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the new state, here true.
    EXPECT_TRUE(changed.first().first().toBool());
    EXPECT_FALSE(ribbon->GroupsShown());
    EXPECT_LT(ribbon->sizeHint().height(), fullHeight) << "only the tab headers take room";

    struct Step
    {
        const char* what;
        int tab;
        bool droppedDown;
        int activeTab;
    };
    // The rows build on each other and must stay in this order. The first starts from a minimised
    // ribbon with nothing dropped down. The second closes the groups but leaves tab 0 active. The
    // last clicks tab 0 while tab 2 is down, which must switch tabs and not just close the popup.
    const Step steps[] = {
        {"a click drops the tab's groups down", 0, true, 0},
        {"a second click on it takes them back", 0, false, 0},
        {"another tab drops down", 2, true, 2},
        {"a click on the first tab while another is down shows the first", 0, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A click while the drop-down is open would first go to the popup
        // (which closes itself on outside presses); the tab bar sees it then.
        ClickTab(s.tab);
        EXPECT_EQ(ribbon->GroupsDroppedDown(), s.droppedDown);
        EXPECT_EQ(ribbon->ActiveTab(), s.activeTab);
        if (s.droppedDown) {
            // The popup being open is not enough: the active tab's page has to be visible in it.
            EXPECT_TRUE(ribbon->Tabs()[s.activeTab]->isVisible());
        }
    }

    // Restoring the ribbon puts the groups back in place.
    ribbon->SetMinimized(false);
    // The last step left the groups of tab 0 dropped down, so restoring also has to close the
    // popup and take the page back from it.
    EXPECT_FALSE(ribbon->GroupsDroppedDown());
    EXPECT_TRUE(ribbon->GroupsShown());
    EXPECT_TRUE(general->isVisible());
    // One signal for minimising and one for restoring; dropping groups down in between sends none.
    EXPECT_EQ(changed.count(), 2);
    ribbon->SetMinimized(false);
    EXPECT_EQ(changed.count(), 2) << "no signal without a change";
}

TEST_F(RibbonBarTest, QuickAccessToolbarAboveOrBelowAndHidden)
{
    QToolBar* qat = ribbon->QuickAccessToolbar();
    QTabBar* tabs = ribbon->TabBar();
    QSignalSpy changed(ribbon.get(), &TRibbonBar::QuickAccessChanged);
    ASSERT_TRUE(ribbon->QuickAccessAbove());
    EXPECT_LT(InRibbon(qat).bottom(), InRibbon(tabs).top());

    ribbon->SetQuickAccessAbove(false);
    // Moving the toolbar changes the layout. Resizing and handling the pending events applies it
    // before positions are read.
    ribbon->adjustSize();
    QApplication::processEvents();
    EXPECT_GT(InRibbon(qat).top(), InRibbon(general).bottom()) << "below the groups";
    ribbon->SetMinimized(true);
    ribbon->adjustSize();
    QApplication::processEvents();
    EXPECT_GT(InRibbon(qat).top(), InRibbon(tabs).bottom()) << "right below the tabs when minimised";

    ribbon->SetQuickAccessVisible(false);
    EXPECT_FALSE(qat->isVisible());
    // Hiding the toolbar must not reset its position: it was put below and still counts as below.
    EXPECT_FALSE(ribbon->QuickAccessAbove());
    ribbon->SetQuickAccessVisible(true);
    EXPECT_TRUE(qat->isVisible());
    // One signal for the move, one for hiding and one for showing. Minimising in between is not a
    // quick access change and adds nothing.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(RibbonBarTest, PopupMenuMovesTheToolbarAndMinimisesWhereOffered)
{
    // Menu entries are looked up by object name because their texts can be replaced. Gives null
    // for an entry the menu does not offer.
    auto entry = [](QMenu& menu, const char* name) { return menu.findChild<QAction*>(QString::fromLatin1(name)); };
    {
        // Created without a parent, so the unique_ptr is the menu's only owner.
        std::unique_ptr<QMenu> menu(ribbon->CreatePopupMenu(nullptr));
        QAction* position = entry(*menu, "RibbonQuickAccessPosition");
        ASSERT_TRUE(position);
        EXPECT_EQ(position->text(), "Show Quick Access Toolbar Below the Ribbon");
        // Triggering the entry stands for a click and must act on the ribbon itself.
        position->trigger();
        EXPECT_FALSE(ribbon->QuickAccessAbove());
        QAction* minimized = entry(*menu, "RibbonMinimized");
        ASSERT_TRUE(minimized);
        EXPECT_FALSE(minimized->isChecked());
        minimized->trigger();
        EXPECT_TRUE(ribbon->Minimized());
    }
    // The block above left the toolbar below the ribbon, so the entry now offers the way up and
    // ShowAbove is the text to look for.
    TRibbonTexts texts;
    texts.ShowAbove = "QAT nach oben";
    ribbon->SetTexts(texts);
    ribbon->SetMinimizeOffered(false);
    ribbon->SetQuickAccessVisible(false);
    // A second menu is created after the setters have run, so that it is built with the new texts
    // and settings.
    std::unique_ptr<QMenu> menu(ribbon->CreatePopupMenu(nullptr));
    EXPECT_EQ(entry(*menu, "RibbonQuickAccessPosition")->text(), "QAT nach oben");
    EXPECT_FALSE(entry(*menu, "RibbonQuickAccessPosition")->isEnabled()) << "no position for a hidden toolbar";
    EXPECT_EQ(entry(*menu, "RibbonMinimized"), nullptr);
}

// A tab too narrow for its groups collapses them from the right into buttons
// that drop the whole group down; widening the ribbon brings them back.
TEST_F(RibbonBarTest, GroupsThatDoNotFitCollapseFromTheRight)
{
    // Widths come from the groups themselves, so the cases hold for whatever font and style the
    // test runs with.
    const int fileWidth = file->ExpandedWidth();
    const int recordsWidth = records->ExpandedWidth();
    // The middle case depends on this: collapsing Records has to save room.
    ASSERT_GT(recordsWidth, records->CollapsedWidth());
    struct WidthCase
    {
        const char* name;
        int width;
        bool fileCollapsed, recordsCollapsed;
    };
    // Each width adds some slack to what the groups need. The second has room for File in full but
    // for Records only as a button, so the right group goes first. The last one checks that
    // collapsing is undone.
    const WidthCase cases[] = {
        {"room for both", fileWidth + recordsWidth + 40, false, false},
        {"room for the first", fileWidth + records->CollapsedWidth() + 20, false, true},
        {"room for neither", 20, true, true},
        {"wide again", 1000, false, false},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ribbon->resize(c.width, ribbon->height());
        // Handles the pending layout work that follows the resize, since collapsing depends on the
        // new width.
        QCoreApplication::processEvents();
        EXPECT_EQ(file->Collapsed(), c.fileCollapsed);
        EXPECT_EQ(records->Collapsed(), c.recordsCollapsed);
        // Exactly one of the two is on screen: the button that stands for the group, or the
        // group's own buttons.
        EXPECT_EQ(records->CollapsedButton()->isVisible(), c.recordsCollapsed);
        EXPECT_EQ(ButtonOf(records, "New")->isVisible(), !c.recordsCollapsed);
    }
    // However narrow the tab, it does not hold the ribbon wide.
    EXPECT_LT(general->minimumSizeHint().width(), fileWidth);
}

TEST_F(RibbonBarTest, ACollapsedGroupDropsDownAndClosesAfterACommand)
{
    // The width of the middle case above: File stays whole and only Records collapses.
    ribbon->resize(file->ExpandedWidth() + records->CollapsedWidth() + 20, ribbon->height());
    QCoreApplication::processEvents();
    ASSERT_TRUE(records->Collapsed());
    // Only the beginning is compared, so the button may show something after the caption.
    EXPECT_TRUE(records->CollapsedButton()->text().startsWith("Records"));
    QTest::mouseClick(records->CollapsedButton(), Qt::LeftButton);
    ASSERT_TRUE(records->DroppedDown());
    QToolButton* edit = ButtonOf(records, "Edit");
    ASSERT_TRUE(edit->isVisible());
    // The spy is set up after the drop-down has opened and so counts only the click on Edit.
    QSignalSpy triggered(actions["Edit"], &QAction::triggered);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(records->DroppedDown());
    EXPECT_FALSE(edit->isVisible()); // back in the collapsed group

    // Widened while dropped down: the group is whole again in its place.
    QTest::mouseClick(records->CollapsedButton(), Qt::LeftButton);
    ASSERT_TRUE(records->DroppedDown());
    ribbon->resize(1000, ribbon->height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(records->DroppedDown());
    EXPECT_TRUE(edit->isVisible());
    // While dropped down the button sat in another window. Its window being the ribbon again shows
    // that the group's content really moved back and is not just visible somewhere.
    EXPECT_EQ(edit->window(), ribbon.get());
}

// Minimised, a tab's dropped-down groups close once one of their commands
// has run: a button, or an item of a drop-down button's menu (the menu runs
// its own loop; the item is clicked from inside it).
TEST_F(RibbonBarTest, AMinimisedRibbonsDropDownClosesAfterACommand)
{
    QMenu choices;
    choices.setTitle("Language");
    QAction* choice = choices.addAction("Deutsch");
    TRibbonGroup* choiceGroup = view->AddGroup("Language", "Language");
    QToolButton* menuButton = choiceGroup->AddMenuButton(&choices);
    // The tabs are brought up to date after the new group has got its button.
    ribbon->UpdateTabs();
    ribbon->SetMinimized(true);

    QSignalSpy found(actions["Find"], &QAction::triggered);
    ClickTab(0);
    ASSERT_TRUE(ribbon->GroupsDroppedDown());
    QTest::mouseClick(ButtonOf(file, "Find"), Qt::LeftButton);
    EXPECT_EQ(found.count(), 1);
    EXPECT_FALSE(ribbon->GroupsDroppedDown());
    // A page left behind in the popup would report the popup as its window.
    EXPECT_EQ(general->window(), ribbon.get()) << "the groups are back in place";

    QSignalSpy chosen(choice, &QAction::triggered);
    ClickTab(2);
    ASSERT_TRUE(ribbon->GroupsDroppedDown());
    bool menuSeen = false;
    // Must be queued before the click on the menu button: that click does not return while the
    // menu is open, so the choice has to be made from the menu's own loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != &choices) {
            // Some other popup is open. Closing it keeps the test from waiting on it, and menuSeen
            // stays false and reports the failure.
            if (menu) menu->close();
            return;
        }
        // Tells a menu that never opened from one whose item did nothing when clicked.
        menuSeen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(choice).center());
    });
    QTest::mouseClick(menuButton, Qt::LeftButton);
    // Handles whatever closing is still in the event queue before the drop-down is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(ribbon->GroupsDroppedDown());
    // Neither the menu nor the drop-down may be left open as a popup.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(view->window(), ribbon.get());
}

TEST_F(RibbonBarTest, CaptionButtonRunsItsCommandAndCarriesTheCaption)
{
    // A group has no caption button until it is given one.
    EXPECT_FALSE(file->CaptionButton());
    QToolButton* launcher = file->SetCaptionButton(actions["Standard"]);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->objectName(), "FileCaptionButtons0");
    EXPECT_FALSE(file->Buttons().contains(launcher)); // not one of the group's commands
    // The button was added to a ribbon already on screen, so pending events are handled before it
    // is checked and clicked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(launcher->isVisible());
    // The tool tip is the group's caption, not the text of the action, which is Standard. It has
    // to follow SetCaption as well.
    EXPECT_EQ(launcher->toolTip(), "File");
    file->SetCaption("Datei");
    EXPECT_EQ(launcher->toolTip(), "Datei");
    QSignalSpy triggered(actions["Standard"], &QAction::triggered);
    QTest::mouseClick(launcher, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(RibbonBarTest, ARowOfControlsSharesAColumnWithButtons)
{
    TRibbonTab* tab = ribbon->AddTab("Format", "Format");
    TRibbonGroup* font = tab->AddGroup("Font", "Font");
    // Both fields start without a parent and are placed in the group by AddItems. In its item text
    // W: lists a row of controls and G: a group of buttons. The last callback finds box and size
    // and gives null for unknown; the first one finds the actions Cut and Copy.
    auto* box = new QLineEdit;
    auto* size = new QLineEdit;
    // Controls the caller does not know are left out.
    font->AddItems("W:box,unknown,size G:Cut,Copy", [&](const QString& n) { return actions[n.toStdString()]; },
                   [](QChar, const QString&) { return nullptr; },
                   [&](const QString& n) -> QWidget* { return n == "box" ? box : n == "size" ? size : nullptr; });
    ribbon->UpdateTabs();
    EXPECT_FALSE(font->IsEmpty());
    EXPECT_EQ(box->parentWidget()->parentWidget(), font); // inside the group's body
    // The new tab comes after General, Tools and View, so its index is 3.
    ClickTab(3);
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->isVisible() && size->isVisible());
    // Side by side, above the button row of the same column.
    EXPECT_EQ(box->geometry().top(), size->geometry().top());
    // Strictly less: the two fields may not overlap.
    EXPECT_LT(box->geometry().right(), size->geometry().left());
    EXPECT_LT(InRibbon(box).bottom(), InRibbon(ButtonOf(font, "Cut")).top());
    // A group of controls only is not empty.
    TRibbonGroup* only = tab->AddGroup("Only", "Only");
    only->AddWidgetRow({new QLineEdit});
    // Group emptiness decides what is hidden, so a row of controls has to count as content just as
    // a button does.
    EXPECT_FALSE(only->IsEmpty());
}

// Runs through all eight combinations of the three flags, one bit for each field in order of
// declaration. With bits 5, for example, the first and third are set and the second is not.
TEST(RibbonBarState, EveryStateComesBackThroughSetState)
{
    for (int bits = 0; bits < 8; ++bits) {
        const TRibbonState state{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        SCOPED_TRACE(bits);
        TRibbonBar first;
        first.AddTab("t", "t")->AddGroup("g", "g")->AddLargeButton(new QAction("a", &first));
        first.SetState(state);
        EXPECT_EQ(first.State(), state);
        // What one run saved, the next run's ribbon shows.
        TRibbonBar next;
        // This ribbon has no tabs at all: taking over a state must not depend on them.
        next.SetState(first.State());
        EXPECT_EQ(next.Minimized(), state.Minimized);
        EXPECT_EQ(next.QuickAccessVisible(), state.QuickAccessVisible);
        EXPECT_EQ(next.QuickAccessAbove(), state.QuickAccessAbove);
        // Neither ribbon is ever shown, so isVisible would be false in every case. isVisibleTo
        // asks whether the toolbar would appear along with its ribbon.
        EXPECT_EQ(next.QuickAccessToolbar()->isVisibleTo(&next), state.QuickAccessVisible);
    }
}

TEST(RibbonBarLook, ColourSchemeIsTheSkinsContentColour)
{
    TRibbonBar ribbon;
    ribbon.SetColorSchemeName("Office2007Blue");
    const TdxSkin* blue = FindSkin("Office2007Blue");
    // Asserted because blue is dereferenced in the next line.
    ASSERT_TRUE(blue);
    EXPECT_EQ(ribbon.palette().color(QPalette::Window), ToQColor(*blue->GetColorByName("ContentColor")));
    // An unknown name must not keep the previous blue: the window colour goes back to the
    // application's palette.
    ribbon.SetColorSchemeName("no such skin");
    EXPECT_EQ(ribbon.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

TEST(RibbonBarLook, ApplicationButtonOpensItsMenu)
{
    TRibbonBar ribbon;
    // The ribbon is not shown in this test, so visibility is asked relative to it.
    EXPECT_FALSE(ribbon.ApplicationButton()->isVisibleTo(&ribbon)) << "no menu, no button";
    QMenu menu;
    menu.addAction("Find");
    ribbon.SetApplicationMenu(&menu);
    ribbon.SetApplicationButtonText("File");
    EXPECT_TRUE(ribbon.ApplicationButton()->isVisibleTo(&ribbon));
    EXPECT_EQ(ribbon.ApplicationButton()->menu(), &menu);
    EXPECT_EQ(ribbon.ApplicationButton()->text(), "File");
}

} // namespace
