// The print document window's bars as the user arranges them: the bars'
// right-click menu in each interface style, the customising window with
// ModalActive and the mixed style's quick access toolbar, its commands by
// main menu, a bar made in it, and Reset bringing back the bar's drop-downs.
#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/PopupMenuControlsForm.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ToolbarCustomizeForm.h"
#include "platform/ui/ToolbarLayout.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/RichTextActions.h"
#include "platform/ui/ToolbarTestSupport.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

using toolbartest::WhenUp;

// ASSERT_TRUE leaves just this helper, so when the button is missing the test is marked failed but
// the caller carries on after the call.
void Click(QWidget* form, const char* name)
{
    auto* button = form->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_TRUE(button) << name;
    button->click();
}

QStringList ListTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// The items of the bars' menu: "[x] caption" for a checked bar, "-" for a
// separator.
QStringList MenuItems(const QMenu* menu)
{
    QStringList items;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) items << "-";
        else if (a->isCheckable()) items << (a->isChecked() ? "[x] " : "[ ] ") + a->text();
        else items << a->text();
    }
    return items;
}

// Holds what a print window needs around it: the shared actions, the control panels and a look
// callback in place of the main window's. A test sets style, calls Open and works on the window it
// returns. Customizing drives the modal customising window from the outside, by a callback that
// runs while that window is up.
class PrintWindowBars : public ::testing::Test
{
protected:
    PrintWindowBars()
    {
        module = std::make_unique<TRichTextActionsDM>();
        panels = std::make_unique<TPopupMenuControlsFrm>();
        // The callback reads style each time it is called, so a test changes the look by assigning
        // style and then opening a window or calling ApplyLook.
        TPrintPreviewFrm1::MainWindowLook = [this] {
            return TPrintWindowLook{style, QStringLiteral("Office2007Blue")};
        };
    }
    ~PrintWindowBars() override
    {
        // The window goes before the module and panels it was opened with, and before the callback
        // that captures this fixture is cleared. PrintPreviewFrm1 is null when a test opened
        // nothing, and delete accepts that.
        delete PrintPreviewFrm1;
        TPrintPreviewFrm1::MainWindowLook = nullptr;
        // Drops a language file a test may have installed, so that its captions do not carry over
        // into the next test.
        SetLanguageFile(nullptr);
        panels.reset();
        module.reset();
    }

    // A filled, shown window in the current style.
    TPrintPreviewFrm1& Open()
    {
        // Replaces the window of the previous case, so each pass of a loop starts from a newly
        // built one. A reference returned by an earlier Open dangles from here on.
        delete PrintPreviewFrm1;
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("Dentist\nPay rent"));
        EXPECT_TRUE(ShowDocumentInPrintWindow(doc));
        TPrintPreviewFrm1& w = *PrintPreviewFrm1;
        // The tests check visibility and geometry, which mean little before the window is on the
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    // Finds the item by object name because its caption changes with the language file. Gives null
    // when the menu has no such item.
    static QAction* Customize(QMenu* menu)
    {
        for (QAction* a : menu->actions())
            if (a->objectName() == "dxBarManagerRTFCustomize") return a;
        return nullptr;
    }

    // Opens the customising window through the bars' menu, runs act in it
    // and closes it; false when it never came up or did not close.
    bool Customizing(TPrintPreviewFrm1& w, std::function<void(QWidget*)> act)
    {
        bool came = false;
        // The handler has to be registered before the item is triggered: the form is modal, and
        // act and the closing click both run while it is up. The form is closed here, so act must
        // leave it open.
        WhenUp("ToolbarCustomizeForm", [&](QWidget* form) {
            came = true;
            act(form);
            Click(form, "CloseButton");
        });
        // The caller owns the menu. It is kept to the end of the function, so it outlives the
        // queued opening of the form.
        std::unique_ptr<QMenu> menu(w.ToolbarsMenu());
        QAction* customize = Customize(menu.get());
        EXPECT_TRUE(customize);
        if (!customize) return false;
        customize->trigger(); // queued: the menu closes first
        // Both halves are needed. Before the form opens there is no modal widget either, and once
        // came is set the form is still open until its close button has taken effect. After five
        // seconds without both, the result is false.
        return QTest::qWaitFor([&] { return came && !QApplication::activeModalWidget(); }, 5000);
    }

    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<TPopupMenuControlsFrm> panels;
    TPrintWindowStyle style = TPrintWindowStyle::Standard;
};

TEST_F(PrintWindowBars, TheBarsMenuListsTheBarsAndShowsAndHidesThem)
{
    TPrintPreviewFrm1& w = Open();
    std::unique_ptr<QMenu> menu(w.ToolbarsMenu());
    EXPECT_EQ(MenuItems(menu.get()), QStringList({"[x] Standard", "[x] Format", "-", "Customize..."}));

    struct Case
    {
        const char* bar;
        QToolBar* TPrintPreviewFrm1::*member;
    } cases[] = {{"Standard", &TPrintPreviewFrm1::standardBar},
                 {"Format", &TPrintPreviewFrm1::formatBar}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        QToolBar* bar = w.*c.member;
        // Both bars start out shown, so the first trigger must hide the bar and the second must
        // show it again.
        for (bool shown : {false, true}) {
            std::unique_ptr<QMenu> m(w.ToolbarsMenu());
            for (QAction* item : m->actions())
                if (item->text() == c.bar) item->trigger();
            EXPECT_EQ(bar->isVisible(), shown);
            // A menu built afresh must take its check mark from the bar's present state, not from
            // the item that was just triggered.
            std::unique_ptr<QMenu> again(w.ToolbarsMenu());
            EXPECT_TRUE(MenuItems(again.get()).contains((shown ? "[x] " : "[ ] ") + QString::fromLatin1(c.bar)));
        }
    }
}

TEST_F(PrintWindowBars, ARightClickOnTheBarsGivesTheirMenuWhereBarsShow)
{
    struct Case
    {
        TPrintWindowStyle style;
        const char* name;
        bool menu; // the bars' menu comes up
    } cases[] = {
        {TPrintWindowStyle::Standard, "standard", true},
        {TPrintWindowStyle::Mixed, "mixed", true},
        {TPrintWindowStyle::Ribbon, "ribbon", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style = c.style;
        TPrintPreviewFrm1& w = Open();
        // On a bar (between its buttons), and on the menu bar where it shows.
        QList<QWidget*> targets = {w.formatBar};
        // The format bar is a target in each style, also in the ribbon style, where no menu may
        // come up for it.
        if (w.menuBar()->isVisible()) targets << w.menuBar();
        for (QWidget* target : targets) {
            SCOPED_TRACE(target->objectName().toStdString());
            // Two pixels in from the right edge at half height: on a bar 300 wide and 26 high that
            // is (298, 13), past the last button.
            const QPoint at(target->width() - 2, target->height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            // sendEvent returns after the event has been handled, so a popup it raised can be
            // looked up on the next line.
            QApplication::sendEvent(target, &event);
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A popup with another object name counts as no bars' menu, so the name is compared as
            // well as the pointer.
            EXPECT_EQ(popup && popup->objectName() == "dxBarManagerRTFToolbarsMenu", c.menu);
            if (popup) popup->close();
            QCoreApplication::processEvents();
        }
        // QMainWindow calls createPopupMenu for its own context menu, so a null result is what
        // keeps a menu from appearing by that way too.
        EXPECT_EQ(w.createPopupMenu() != nullptr, c.menu);
        // processEvents does not run deletions posted with deleteLater here, so they are carried
        // out explicitly before the next case deletes the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PrintWindowBars, CustomizingHoldsModalActiveAndPutsTheQuickAccessToolbarBack)
{
    // The hidden cases matter as much as the shown ones: a toolbar that was hidden before must
    // still be hidden afterwards, so closing may not simply show it.
    struct Case
    {
        TPrintWindowStyle style;
        const char* name;
        bool quickAccessBefore;
        bool quickAccessWhileOpen;
    } cases[] = {
        {TPrintWindowStyle::Mixed, "mixed, shown", true, false},
        {TPrintWindowStyle::Mixed, "mixed, hidden", false, false},
        {TPrintWindowStyle::Standard, "standard, shown", true, true},
        {TPrintWindowStyle::Standard, "standard, hidden", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style = c.style;
        TPrintPreviewFrm1& w = Open();
        w.ribbon->SetQuickAccessVisible(c.quickAccessBefore);
        // Taken after the case has set the quick access toolbar, so the last comparison covers
        // that setting along with the rest of the ribbon's state.
        const TRibbonState before = w.ribbon->State();
        ASSERT_FALSE(ModalActive());
        // Both start at the wrong value. In the first case false is expected and quickAccess
        // starts as true, so a callback that did not store its readings fails the test.
        bool modal = false, quickAccess = !c.quickAccessWhileOpen;
        ASSERT_TRUE(Customizing(w, [&](QWidget*) {
            modal = ModalActive();
            quickAccess = w.ribbon->QuickAccessVisible();
        }));
        EXPECT_TRUE(modal);
        EXPECT_EQ(quickAccess, c.quickAccessWhileOpen);
        EXPECT_FALSE(ModalActive());
        EXPECT_TRUE(w.ribbon->State() == before);
    }
}

TEST_F(PrintWindowBars, TheCommandsAreListedUnderTheMainMenus)
{
    TPrintPreviewFrm1& w = Open();
    QStringList categories;
    ASSERT_TRUE(Customizing(w, [&](QWidget* form) {
        categories = ListTexts(form->findChild<QListWidget*>("CategoriesList"));
    }));
    EXPECT_EQ(categories, QStringList({"File", "Edit", "Insert", "Format", "Table", "Tools"}))
        << categories.join(", ").toStdString();

    // The two lookups are kept apart because a name can exist in both places: rvActionPPSave1 is
    // expected among the commands as the window's action and expected to be absent as the
    // module's.
    auto own = [&w](const char* name) { return w.findChild<QAction*>(QLatin1String(name)); };
    auto shared = [this](const char* name) { return module->Action(QLatin1String(name)); };
    const QList<QAction*> commands = w.ToolbarCommands();
    struct Case
    {
        const char* what;
        QAction* action;
        const char* category;
    } cases[] = {
        {"Save, the window's own", own("rvActionPPSave1"), "File"},
        {"Close", own("dxBarButtonClose"), "File"},
        {"Paste Special", shared("rvActionPasteSpecial1"), "Edit"},
        {"the check box, on the Standard bar only", shared("rvActionCheckBox1"), "Insert"},
        {"the font box", own("cxBarEditItemFont"), "Format"},
        {"Font Color", own("dxBarButtonFontColor"), "Format"},
        {"Line Spacing", own("dxBarButtonLineSpacing"), "Format"},
        {"the table drop-down", own("dxBarButtonTable"), "Table"},
        {"Cell Color", own("dxBarButtonCellColor"), "Table"},
        {"Split Vertically", shared("rvActionSplitVertically1"), "Table"},
        {"Find, on the Tools menu", shared("rvActionFind1"), "Tools"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops at a mistyped or missing name before the null action reaches CommandCategory and
        // text().
        ASSERT_TRUE(c.action);
        EXPECT_TRUE(commands.contains(c.action));
        EXPECT_EQ(CommandCategory(c.action), c.category);
        EXPECT_FALSE(c.action->text().isEmpty()); // so the list names it
    }
    // What the window does not show is not offered: the module's own Save
    // and Cell Color, and the entry editors' note printing.
    for (const char* name : {"rvActionPPSave1", "rvActionCellColor1", "rvActionPrintDescription1"})
        EXPECT_FALSE(commands.contains(shared(name))) << name;
}

TEST_F(PrintWindowBars, CategoriesAndCustomizeComeFromTheLanguageFile)
{
    // Table stands in a section of its own, apart from File and Tools. Edit, Format and Insert are
    // left out on purpose: they must keep their English captions.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Toolbars]\r\nFile=Datei\r\nTools=Extras\r\n[Text Editor Toolbars]\r\nTable=Tabelle\r\n"
        "[Buttons]\r\nCustomize=Anpassen\r\n")));
    TPrintPreviewFrm1& w = Open();
    std::unique_ptr<QMenu> menu(w.ToolbarsMenu());
    ASSERT_TRUE(Customize(menu.get()));
    // The file's text has no dots; they are added to the translated word.
    EXPECT_EQ(Customize(menu.get())->text(), "Anpassen...");
    QStringList categories;
    ASSERT_TRUE(Customizing(w, [&](QWidget* form) {
        categories = ListTexts(form->findChild<QListWidget*>("CategoriesList"));
    }));
    for (const char* category : {"Datei", "Extras", "Tabelle", "Edit", "Format", "Insert"})
        EXPECT_TRUE(categories.contains(category)) << category;
    EXPECT_FALSE(categories.contains("File"));
}

TEST_F(PrintWindowBars, ABarMadeWhileCustomisingIsDockedOnARowOfItsOwnAndDoesNotFloat)
{
    style = TPrintWindowStyle::Mixed;
    TPrintPreviewFrm1& w = Open();
    w.resize(900, 600);
    ASSERT_TRUE(Customizing(w, [&](QWidget* form) {
        // Registered before NewButton is clicked, so the handler is already waiting when the name
        // dialog appears over the customising window.
        WhenUp("ToolbarNameDialog", [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("ToolbarNameEdit")->setText("Mine");
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == "OK") b->click();
        });
        Click(form, "NewButton");
    }));
    QToolBar* mine = nullptr;
    for (QToolBar* bar : OwnerToolbars(w.Toolbars()))
        if (bar->windowTitle() == "Mine") mine = bar;
    ASSERT_TRUE(mine);
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsUserToolbar(mine));
    EXPECT_FALSE(mine->isFloatable());
    EXPECT_FALSE(mine->isFloating());
    EXPECT_TRUE(mine->isVisible());
    EXPECT_EQ(w.toolBarArea(mine), Qt::TopToolBarArea);
    // Under the Format bar, alone on its row, which it fills.
    EXPECT_TRUE(w.toolBarBreak(mine));
    // QRect's bottom is top + height - 1. A Format bar at 30 with a height of 26 has its bottom at
    // 55, and a bar directly below starts at 56.
    EXPECT_GE(mine->geometry().top(), w.formatBar->geometry().bottom());
    // Ten pixels are allowed for margins: in the 900 pixel window the bar must be at least 890
    // wide.
    EXPECT_GE(mine->width(), w.width() - 10);
    // The bars' menu lists it and hides it.
    std::unique_ptr<QMenu> menu(w.ToolbarsMenu());
    EXPECT_EQ(MenuItems(menu.get()), QStringList({"[x] Standard", "[x] Format", "[x] Mine", "-", "Customize..."}));
    // Index 2 is "Mine" in the list just compared, after the two built-in bars and before the
    // separator.
    menu->actions()[2]->trigger();
    EXPECT_TRUE(mine->isHidden());
}

// A new colour scheme leaves the bars as the user set them; a change of style
// sets them anew, the user's own bars with the built-in ones.
TEST_F(PrintWindowBars, TheBarsFollowAChangeOfStyleButNotOfColours)
{
    style = TPrintWindowStyle::Mixed;
    TPrintPreviewFrm1& w = Open();
    QToolBar* mine = AddUserToolbar(w.Toolbars(), QStringLiteral("Mine"));
    ASSERT_TRUE(mine);
    mine->show();
    w.formatBar->hide(); // as the bars' menu does
    QString scheme = QStringLiteral("Office2007Black");
    // style and scheme are read at the time of the call, so the assignments to style in the loop
    // below reach the window with the next ApplyLook.
    TPrintPreviewFrm1::MainWindowLook = [&] { return TPrintWindowLook{style, scheme}; };
    w.ApplyLook();
    EXPECT_EQ(w.ribbon->ColorSchemeName(), scheme);
    // isHidden tells the bar's own setting, whatever the state of the window around it, which
    // isVisible would mix in.
    EXPECT_TRUE(w.formatBar->isHidden());
    EXPECT_FALSE(mine->isHidden());

    struct StyleStep
    {
        TPrintWindowStyle style;
        bool barsShown;
    };
    // Each step differs from the style before it, beginning with the Mixed window above, so each
    // ApplyLook is a real change of style. The second step also has to bring back the Format bar
    // that was hidden by hand.
    const StyleStep steps[] = {{TPrintWindowStyle::Ribbon, false},
                               {TPrintWindowStyle::Mixed, true},
                               {TPrintWindowStyle::Standard, true},
                               {TPrintWindowStyle::Ribbon, false}};
    for (const StyleStep& step : steps) {
        style = step.style;
        w.ApplyLook();
        for (QToolBar* bar : {w.standardBar, w.formatBar, mine})
            EXPECT_EQ(!bar->isHidden(), step.barsShown)
                << bar->windowTitle().toStdString() << " in style " << int(step.style);
    }
}

TEST_F(PrintWindowBars, ResetBringsBackTheStandardBarsDropDowns)
{
    TPrintPreviewFrm1& w = Open();
    // Wide enough for the whole Standard bar. In a narrow window QToolBar moves the last items
    // behind its extension button, and the visibility checks at the end would fail for that reason
    // alone.
    w.resize(1600, 600);
    QToolBar* standard = w.standardBar;
    const QStringList built = ToolbarItems(standard);
    ASSERT_TRUE(built.contains("dxBarButtonTable"));
    ASSERT_TRUE(built.contains("dxBarButtonCellColor"));
    QStringList emptied;
    // Set in advance, because a box raised by the Reset click has to be answered while that click
    // is still being handled.
    boxes.Answer(mrOk);
    ASSERT_TRUE(Customizing(w, [&](QWidget* form) {
        SetToolbarItems(standard, {}, {});
        emptied = ToolbarItems(standard);
        auto* list = form->findChild<QListWidget*>("ToolbarsList");
        // Reset works on the bar selected in the list, so the row is chosen first.
        list->setCurrentRow(ListTexts(list).indexOf("Standard"));
        Click(form, "ResetButton");
    }));
    // Shows that the bar really was empty before Reset; otherwise a Reset that did nothing would
    // pass the comparison below.
    EXPECT_TRUE(emptied.isEmpty());
    EXPECT_EQ(ToolbarItems(standard), built);
    QCoreApplication::processEvents();
    // Matching item names do not prove that the drop-down buttons themselves are back, so the
    // widgets the window points to are checked too, once the layout has been processed.
    EXPECT_TRUE(w.insertTableButton->isVisible());
    EXPECT_TRUE(w.cellColorButton->isVisible());
}

} // namespace
