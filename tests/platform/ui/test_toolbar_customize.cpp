// The bar customising window driven through its own widgets: making,
// renaming, deleting and resetting bars with their questions answered,
// commands added to and removed from a bar, the options, and its texts.
#include "platform/ui/ToolbarCustomizeForm.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolbarTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

using toolbartest::TBarWindow;
using toolbartest::kStandardBuiltIn;
using toolbartest::WhenUp;

// Looks a widget up by object name and type, at any depth below the parent. A miss is reported
// with the name but does not stop the test, and the null pointer is still returned, so the names
// used here must match the form's object names.
template <class W> W* child(QWidget* parent, const char* name)
{
    W* widget = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Types a name into the bar-name window and presses OK.
void EnterName(QWidget* dialog, const QString& name)
{
    // setText replaces the whole text, so a second call in the same window does not add to the
    // name that was refused.
    child<QLineEdit>(dialog, "ToolbarNameEdit")->setText(name);
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("OK")) b->click();
}

// The button is found by its caption, not its object name, so this works while the window shows
// the English text "Cancel" with no mnemonic sign in it.
void PressCancel(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Cancel")) b->click();
}

// Gives a case a shown form over the Standard and Format bars. The members are built in the order
// they are declared, so the message answerer and the bars exist before the constructor body makes
// the form, and they outlive it.
class ToolbarCustomizeTest : public ::testing::Test
{
protected:
    ToolbarCustomizeTest()
    {
        // Find is given no category here; the test that adds commands relies on that to see it
        // under "Other".
        for (const char* name : {"Cut", "Copy", "Paste"}) SetCommandCategory(bars.action(name), "Edit");
        for (const char* name : {"Bold", "Italic"}) SetCommandCategory(bars.action(name), "Format");
        bars.action("Find")->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
        form = std::make_unique<TToolbarCustomizeForm>(bars.owner, bars.actions, &bars.window);
        form->show();
        list = child<QListWidget>(form.get(), "ToolbarsList");
    }
    ~ToolbarCustomizeTest() override
    {
        // The form goes first, so the options are put back with no form open. They are shared by
        // the whole process: without this, the large icons of one case would still be set in the
        // next.
        form.reset();
        SetToolbarOptions(TToolbarOptions());
    }

    // The match is exact and case-sensitive, so after a rename to "MINE" the caption "Mine" finds
    // nothing. A failed ASSERT leaves only this helper; the calling test goes on with the row that
    // was current before.
    void SelectBar(const QString& caption)
    {
        const QList<QListWidgetItem*> found = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        list->setCurrentItem(found[0]);
    }
    // The captions come in row order, so a comparison checks the order of the bars as well as
    // their names.
    QStringList Listed() const
    {
        QStringList captions;
        for (int i = 0; i < list->count(); ++i) captions << list->item(i)->text();
        return captions;
    }
    bool Enabled(const char* button) { return child<QPushButton>(form.get(), button)->isEnabled(); }
    // QAbstractButton covers both push and tool buttons. A click on a disabled button does
    // nothing, so a wrong enabled state shows up as a missing effect.
    void Click(const char* button) { child<QAbstractButton>(form.get(), button)->click(); }

    MessageAnswerer boxes;
    TBarWindow bars;
    std::unique_ptr<TToolbarCustomizeForm> form;
    // Belongs to the form and dies with it; not to be used after form.reset().
    QListWidget* list = nullptr;
};

TEST_F(ToolbarCustomizeTest, NewRenameAndDeleteAUserBar)
{
    EXPECT_EQ(Listed(), QStringList({"Standard", "Format"}));
    // A name that is taken (in any case) is refused with the message and the
    // name window stays up for another one.
    bool refusedStayedUp = false;
    // The answer and the WhenUp handler are both set before the click, because Click returns only
    // when the name window has closed again.
    boxes.Answer(mrOk);
    WhenUp("ToolbarNameDialog", [&](QWidget* dialog) {
        EnterName(dialog, "format");
        // "format" clashes with the built-in "Format". EnterName has returned, so the message was
        // already answered; the window must still be up for the second name.
        refusedStayedUp = dialog->isVisible();
        EnterName(dialog, "Mine");
    });
    Click("NewButton");
    EXPECT_TRUE(refusedStayedUp);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "A toolbar named 'format' already exists. Type another name.");
    EXPECT_EQ(Listed(), QStringList({"Standard", "Format", "Mine"}));
    // The pointer is kept to show below that a rename changes the title of this same bar rather
    // than making a new one. It must not be used once the bar is deleted.
    QToolBar* mine = bars.UserBar("Mine");
    ASSERT_NE(mine, nullptr);
    // isVisibleTo asks whether the bar would show if the window did, so the check does not depend
    // on the window being on screen.
    EXPECT_TRUE(mine->isVisibleTo(&bars.window));
    EXPECT_EQ(list->currentItem()->text(), "Mine");
    EXPECT_EQ(list->currentItem()->checkState(), Qt::Checked);
    // The box on the commands page must follow the list of bars too; findText gives -1 for a
    // caption that is not there.
    EXPECT_NE(child<QComboBox>(form.get(), "TargetToolbarBox")->findText("Mine"), -1);

    // Only the user's bars are renamed and deleted; only built-in ones reset.
    struct TRow
    {
        const char* bar;
        bool rename, remove, reset;
    };
    for (const TRow& row : {TRow{"Standard", false, false, true}, TRow{"Mine", true, true, false}}) {
        SelectBar(row.bar);
        EXPECT_EQ(Enabled("RenameButton"), row.rename) << row.bar;
        EXPECT_EQ(Enabled("DeleteButton"), row.remove) << row.bar;
        EXPECT_EQ(Enabled("ResetButton"), row.reset) << row.bar;
    }

    // Renaming may keep the bar's own name in another case.
    SelectBar("Mine");
    // "MINE" equals "Mine" when case is ignored, so a check that counted the bar itself would
    // refuse it. No message came up: the count of two boxes below holds just the earlier refusal
    // and the delete question.
    WhenUp("ToolbarNameDialog", [](QWidget* dialog) { EnterName(dialog, "MINE"); });
    Click("RenameButton");
    EXPECT_EQ(mine->windowTitle(), "MINE");
    EXPECT_EQ(Listed(), QStringList({"Standard", "Format", "MINE"}));
    // Cancelled, nothing changes.
    WhenUp("ToolbarNameDialog", [](QWidget* dialog) { PressCancel(dialog); });
    Click("RenameButton");
    EXPECT_EQ(mine->windowTitle(), "MINE");

    boxes.Answer(mrCancel);
    Click("DeleteButton");
    // Shown() keeps the boxes of the whole test: the refused name is at 0 and this question at 1.
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Shown()[1].text, "Are you sure you want to delete the 'MINE' toolbar?");
    EXPECT_EQ(boxes.Shown()[1].icon, TMsgIcon::Question);
    EXPECT_EQ(bars.UserBar("MINE"), mine);
    boxes.Answer(mrOk);
    Click("DeleteButton");
    EXPECT_EQ(bars.UserBar("MINE"), nullptr);
    EXPECT_EQ(Listed(), QStringList({"Standard", "Format"}));
    EXPECT_EQ(child<QComboBox>(form.get(), "TargetToolbarBox")->findText("MINE"), -1);
    EXPECT_EQ(boxes.UnansweredCount(), 0);
}

TEST_F(ToolbarCustomizeTest, ResetAsksAndReturnsTheBuiltInCommands)
{
    // The bar is changed first, since a reset of an untouched bar would prove nothing. Cancel must
    // leave Find alone on it; OK brings the built-in commands back.
    SetToolbarItems(bars.standard, {"Find"}, bars.actions);
    SelectBar("Standard");
    boxes.Answer(mrCancel);
    Click("ResetButton");
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "Are you sure you want to reset the changes made to the 'Standard' toolbar?");
    EXPECT_EQ(ToolbarItems(bars.standard), QStringList({"Find"}));
    boxes.Answer(mrOk);
    Click("ResetButton");
    EXPECT_EQ(ToolbarItems(bars.standard), kStandardBuiltIn);
}

TEST_F(ToolbarCustomizeTest, TheCheckBoxesShowAndHideBars)
{
    SelectBar("Format");
    // Setting the check state acts at once, with no button to press. isHidden tells whether the
    // bar itself was hidden, whatever the state of its window.
    list->currentItem()->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(bars.format->isHidden());
    EXPECT_FALSE(bars.standard->isHidden());
    list->currentItem()->setCheckState(Qt::Checked);
    EXPECT_FALSE(bars.format->isHidden());
}

TEST_F(ToolbarCustomizeTest, CommandsAreAddedAfterTheChosenOneAndRemoved)
{
    auto* categories = child<QListWidget>(form.get(), "CategoriesList");
    auto* commands = child<QListWidget>(form.get(), "CommandsList");
    auto* target = child<QComboBox>(form.get(), "TargetToolbarBox");
    auto* items = child<QListWidget>(form.get(), "ToolbarCommandsList");
    auto* group = child<QCheckBox>(form.get(), "BeginGroupBox");
    auto* add = child<QToolButton>(form.get(), "AddCommandButton");
    auto* remove = child<QToolButton>(form.get(), "RemoveCommandButton");

    QStringList categoryNames;
    for (int i = 0; i < categories->count(); ++i) categoryNames << categories->item(i)->text();
    // "Other" stands last and gathers commands without a category. The rows used below rest on
    // this order: 0 is Edit and 2 is Other.
    EXPECT_EQ(categoryNames, QStringList({"Edit", "Format", "Other"}));

    target->setCurrentIndex(target->findText("Format"));
    categories->setCurrentRow(0);
    commands->setCurrentRow(commands->count() - 1); // Paste
    ASSERT_EQ(commands->currentItem()->text(), "Paste");
    items->setCurrentRow(0); // after Bold
    add->click();
    EXPECT_EQ(ToolbarItems(bars.format), QStringList({"Bold", "Paste", "Italic"}));
    // The added command becomes the chosen one, so "Begin a Group" below acts on Paste without
    // another selection.
    EXPECT_EQ(items->currentItem()->text(), "Paste");
    EXPECT_FALSE(add->isEnabled()); // Paste is on the bar already

    // "Begin a Group" puts a group start before the chosen command and takes it away.
    group->click();
    EXPECT_EQ(ToolbarItems(bars.format), QStringList({"Bold", "-", "Paste", "Italic"}));
    EXPECT_TRUE(group->isChecked());
    group->click();
    EXPECT_EQ(ToolbarItems(bars.format), QStringList({"Bold", "Paste", "Italic"}));
    items->setCurrentRow(0);
    EXPECT_FALSE(group->isEnabled()); // the first command starts nothing

    // Removing the command after a group start leaves no group start alone.
    target->setCurrentIndex(target->findText("Standard"));
    // A group start takes no row of its own; it shows as the checked box of the command after it.
    // Standard holds Cut, Copy, "-", Paste, so Paste is row 2, not 3.
    items->setCurrentRow(2);
    ASSERT_EQ(items->currentItem()->text(), "Paste");
    EXPECT_TRUE(group->isChecked());
    remove->click();
    EXPECT_EQ(ToolbarItems(bars.standard), QStringList({"Cut", "Copy"}));
    items->setCurrentRow(0);
    remove->click();
    EXPECT_EQ(ToolbarItems(bars.standard), QStringList({"Copy"}));

    // With nothing chosen on the bar, a command goes to its end.
    categories->setCurrentRow(2);
    ASSERT_EQ(commands->currentItem()->text(), "Find");
    // Row -1 clears the choice, so there is no command to insert after.
    items->setCurrentRow(-1);
    add->click();
    EXPECT_EQ(ToolbarItems(bars.standard), QStringList({"Copy", "Find"}));
    EXPECT_FALSE(bars.standard->isHidden());
}

TEST_F(ToolbarCustomizeTest, OptionsChangeEveryBar)
{
    auto* large = child<QCheckBox>(form.get(), "LargeIconsBox");
    auto* tips = child<QCheckBox>(form.get(), "ShowTooltipsBox");
    auto* shortcuts = child<QCheckBox>(form.get(), "ShortcutsInTooltipsBox");
    auto* animation = child<QComboBox>(form.get(), "MenuAnimationBox");
    EXPECT_EQ(animation->itemText(0), "(None)");

    // click() toggles, so the checks rely on the default options: large icons start off and
    // tooltips start on.
    large->click();
    EXPECT_TRUE(ToolbarOptions().LargeIcons);
    EXPECT_EQ(bars.standard->iconSize(), QSize(32, 32));
    EXPECT_EQ(bars.format->iconSize(), QSize(32, 32));
    tips->click();
    EXPECT_FALSE(ToolbarOptions().ShowTooltips);
    EXPECT_FALSE(shortcuts->isEnabled());
    // The row number is stored as the option's value. Here 4 turns on the fade, 2 the plain
    // animation and 0 neither; going from 4 to 2 must also switch the fade off, as these are
    // separate flags of the application.
    animation->setCurrentIndex(4);
    EXPECT_EQ(ToolbarOptions().MenuAnimation, 4);
    EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_FadeMenu));
    animation->setCurrentIndex(2);
    EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_FadeMenu));
    animation->setCurrentIndex(0);
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_FadeMenu));
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
}

TEST(ToolbarTooltipTest, FollowsTheOptions)
{
    QAction find(QStringLiteral("&Find..."));
    find.setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    QAction bold(QStringLiteral("Bold"));
    struct TRow
    {
        const QAction* action;
        bool tips, shortcuts;
        const char* expected;
    };
    // "&Find..." loses its mnemonic sign and dots, and the shortcut follows in brackets. With
    // tooltips off the result is empty even when shortcuts are on, and Bold, which has no
    // shortcut, gets no empty brackets.
    for (const TRow& row : {TRow{&find, true, true, "Find (Ctrl+F)"}, TRow{&find, true, false, "Find"},
                            TRow{&find, false, true, ""}, TRow{&bold, true, true, "Bold"}}) {
        TToolbarOptions options;
        options.ShowTooltips = row.tips;
        options.ShortcutsInTooltips = row.shortcuts;
        EXPECT_EQ(ToolbarTooltip(row.action, options), QString::fromLatin1(row.expected)) << row.expected;
    }
}

TEST(ToolbarCustomizeTextsTest, ComeFromTheTextSource)
{
    SetToolbarTextSource([](const QString& section, const QString& key, const QString& english) {
        if (section == "Messages") return QStringLiteral("<%1: %s>").arg(key);
        return english == QLatin1String("Toolbars") || key == QLatin1String("New") ? section + "/" + key : english;
    });
    TBarWindow bars;
    ASSERT_NE(AddUserToolbar(bars.owner, QStringLiteral("Mine")), nullptr);
    {
        // The inner block ends the form's life before the text source is taken away.
        TToolbarCustomizeForm form(bars.owner, bars.actions);
        auto* pages = child<QTabWidget>(&form, "Pages");
        EXPECT_EQ(pages->tabText(0), "Toolbars Customization/Toolbars");
        // The source returned "Toolbars/New"; the dots are put on after the lookup and are not
        // part of the translated text.
        EXPECT_EQ(child<QPushButton>(&form, "NewButton")->text(), "Toolbars/New...");
        auto* list = child<QListWidget>(&form, "ToolbarsList");
        // The user's bar is listed after Standard and Format, so it is row 2.
        list->setCurrentRow(2);
        MessageAnswerer boxes;
        boxes.Answer(mrCancel);
        child<QPushButton>(&form, "DeleteButton")->click();
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, "<Toolbar message1: Mine>");
    }
    // The source is shared by the process; left set, it would change the texts that later tests
    // compare.
    SetToolbarTextSource(nullptr);
}

TEST(RunToolbarCustomizingTest, TellsWhenItOpensAndCloses)
{
    TBarWindow bars;
    int shown = 0, hidden = 0;
    bool upWhileShown = false;
    // Set up before the call below, which returns only after the form closes. The handler runs
    // while the form is up, when the first callback must have run once and the second not yet.
    WhenUp("ToolbarCustomizeForm", [&](QWidget* form) {
        upWhileShown = shown == 1 && hidden == 0;
        child<QPushButton>(form, "CloseButton")->click();
    });
    const int result =
        RunToolbarCustomizing(bars.owner, bars.actions, nullptr, {[&] { ++shown; }, [&] { ++hidden; }});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(upWhileShown);
    EXPECT_EQ(hidden, 1);
}

} // namespace
