// A window's bar layout kept in the settings file: what the user changed
// comes back in a new window (the next run), and a layout that cannot be
// trusted leaves the built-in bars as they are.
#include "platform/ui/ToolbarLayout.h"

#include "platform/ui/ToolbarTestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHive.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

using toolbartest::TBarWindow;
using toolbartest::kFormatBuiltIn;
using toolbartest::kStandardBuiltIn;

const QString kKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\TestForm\\Toolbars");

class ToolbarLayoutTest : public ::testing::Test
{
protected:
    // Lives as long as one test, so the windows that save and load within a case share the same
    // home.
    testsupport::ScopedTestHome home;
};

TEST_F(ToolbarLayoutTest, WhatTheUserChangedComesBackInTheNextRun)
{
    {
        // This window is gone at the end of the block, so the next one can get the changes only
        // from what was saved.
        TBarWindow first;
        first.format->hide();
        // Paste moves from Standard to Format, where it starts a group.
        SetToolbarItems(first.standard, {"Cut", "Copy"}, first.actions);
        SetToolbarItems(first.format, {"Bold", "Italic", "-", "Paste"}, first.actions);
        QToolBar* mine = AddUserToolbar(first.owner, QStringLiteral("Mine"));
        ASSERT_NE(mine, nullptr);
        mine->addAction(first.action("Find"));
        // The user's bar stands above Format.
        auto* layout = static_cast<QVBoxLayout*>(first.window.layout());
        // Taken out before it is put back: index 1 is then the place between Standard at 0 and
        // Format.
        layout->removeWidget(mine);
        layout->insertWidget(1, mine);
        ASSERT_EQ(first.Order(), QStringList({"Standard", "Mine", "Format"}));
        QString error;
        ASSERT_TRUE(SaveToolbarLayout(first.owner, kKey, &error)) << error.toStdString();
    }
    // A second reader of the file sees the layout: it was saved, not kept in memory.
    {
        // A hive of its own is handed to the reader, so the values come from the file and not from
        // the one the save went through.
        RegistryHive fromFile;
        TRegistry reg(fromFile);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        // Standard, Mine and Format: hidden bars and the user's own bars are counted too.
        EXPECT_EQ(reg.TryReadInteger("BarCount"), 3);
    }

    TBarWindow next;
    // The stored command names are matched against the actions of the new window, whose action
    // objects differ from those of the first.
    ASSERT_TRUE(LoadToolbarLayout(next.owner, kKey, next.actions));
    EXPECT_EQ(ToolbarItems(next.standard), QStringList({"Cut", "Copy"}));
    EXPECT_EQ(ToolbarItems(next.format), QStringList({"Bold", "Italic", "-", "Paste"}));
    EXPECT_TRUE(next.format->isHidden());
    EXPECT_FALSE(next.standard->isHidden());
    QToolBar* mine = next.UserBar(QStringLiteral("Mine"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(ToolbarItems(mine), QStringList({"Find"}));
    // Mine did not exist in this window; loading made it and also put it in its stored place
    // rather than at the end.
    EXPECT_EQ(next.Order(), QStringList({"Standard", "Mine", "Format"}));
    // The built-in contents are still the ones the window was made with.
    EXPECT_EQ(BuiltInToolbarItems(next.standard), kStandardBuiltIn);
    ResetToolbar(next.format);
    EXPECT_EQ(ToolbarItems(next.format), kFormatBuiltIn);
}

TEST_F(ToolbarLayoutTest, BarsOfAMainWindowKeepTheirAreas)
{
    // Builds the same window twice. The object names of bars and actions must be equal in both,
    // since the layout stored from one is matched by name in the other.
    auto build = [](QMainWindow& window, QList<QAction*>& actions) {
        for (const char* name : {"New", "Open", "Save"}) {
            auto* action = new QAction(QString::fromLatin1(name), &window);
            action->setObjectName(QString::fromLatin1(name));
            actions.append(action);
        }
        auto* file = new QToolBar(QStringLiteral("File"), &window);
        file->setObjectName(QStringLiteral("FileBar"));
        file->addActions(actions);
        window.addToolBar(Qt::TopToolBarArea, file);
        // A bar that holds something else than commands stays out of it.
        auto* host = new QToolBar(QStringLiteral("Host"), &window);
        host->setObjectName(QStringLiteral("HostBar"));
        SetToolbarCustomizable(host, false);
        window.addToolBar(Qt::TopToolBarArea, host);
        return file;
    };
    {
        QMainWindow window;
        QList<QAction*> actions;
        QToolBar* file = build(window, actions);
        EXPECT_EQ(MainWindowToolbars(window).Bars, QList<QToolBar*>({file}));
        // Adding a bar that the window already has moves it to the new area.
        window.addToolBar(Qt::LeftToolBarArea, file);
        QToolBar* mine = AddUserToolbar(MainWindowToolbars(window), QStringLiteral("Mine"));
        ASSERT_NE(mine, nullptr);
        mine->addAction(actions[2]);
        window.addToolBar(Qt::BottomToolBarArea, mine);
        ASSERT_TRUE(SaveToolbarLayout(window, kKey));
    }
    QMainWindow window;
    QList<QAction*> actions;
    QToolBar* file = build(window, actions);
    ASSERT_TRUE(LoadToolbarLayout(window, kKey, actions));
    // The second window was built with File at the top, so the left area can only come from the
    // stored layout.
    EXPECT_EQ(window.toolBarArea(file), Qt::LeftToolBarArea);
    const QList<QToolBar*> bars = OwnerToolbars(MainWindowToolbars(window));
    // File and Mine; the host bar that is not customisable is neither stored nor listed.
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[1]->windowTitle(), QStringLiteral("Mine"));
    EXPECT_EQ(window.toolBarArea(bars[1]), Qt::BottomToolBarArea);
    EXPECT_EQ(ToolbarItems(bars[1]), QStringList({"Save"}));
    EXPECT_FALSE(bars[1]->isFloatable());
}

// Each case spoils a good layout in one way; the whole layout is then left
// alone and the window keeps its built-in bars.
struct TSpoiled
{
    const char* what;
    std::function<void(TRegistry& reg)> spoil; // reg is open on the layout's key
};

// GoogleTest finds this through the type's namespace and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const TSpoiled& spoiled, std::ostream* os) { *os << spoiled.what; }

class SpoiledLayoutTest : public ToolbarLayoutTest, public ::testing::WithParamInterface<TSpoiled>
{
};

TEST_P(SpoiledLayoutTest, LeavesTheBuiltInLayout)
{
    {
        // The good layout differs from the built-in one in three ways: a hidden bar, changed
        // commands and a user bar. If any part of it were applied before the fault was found, one
        // of the checks at the end would fail.
        TBarWindow first;
        first.format->hide();
        SetToolbarItems(first.standard, {"Find"}, first.actions);
        ASSERT_NE(AddUserToolbar(first.owner, QStringLiteral("Mine")), nullptr);
        ASSERT_TRUE(SaveToolbarLayout(first.owner, kKey));
    }
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        GetParam().spoil(reg);
    }
    TBarWindow next;
    EXPECT_FALSE(LoadToolbarLayout(next.owner, kKey, next.actions));
    EXPECT_EQ(ToolbarItems(next.standard), kStandardBuiltIn);
    EXPECT_EQ(ToolbarItems(next.format), kFormatBuiltIn);
    EXPECT_FALSE(next.format->isHidden());
    EXPECT_EQ(OwnerToolbars(next.owner).size(), 2);
}

// The strings become the names of the tests, so they must be unique and made of letters and
// digits, without spaces. Bars and items are numbered from 1: Bar1 is Standard with Find as its
// one item, Bar2 is Format, and the saved BarCount is 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpoiledLayoutTest,
    ::testing::Values(
        TSpoiled{"AnotherFormatVersion", [](TRegistry& reg) { reg.WriteInteger("LayoutVersion", 2); }},
        TSpoiled{"NoFormatVersion", [](TRegistry& reg) { reg.DeleteValue("LayoutVersion"); }},
        TSpoiled{"VersionOfAnotherType", [](TRegistry& reg) { reg.WriteString("LayoutVersion", "1"); }},
        TSpoiled{"MoreBarsCountedThanStored", [](TRegistry& reg) { reg.WriteInteger("BarCount", 4); }},
        TSpoiled{"NegativeBarCount", [](TRegistry& reg) { reg.WriteInteger("BarCount", -1); }},
        TSpoiled{"BarKeyGone", [](TRegistry& reg) { reg.DeleteKey("Bar2"); }},
        TSpoiled{"ItemMissing",
                 [](TRegistry& reg) {
                     // With no leading backslash the name is taken from the key that is already
                     // open, the layout's own.
                     reg.OpenKey("Bar1", false);
                     reg.WriteInteger("ItemCount", 3); // one stored
                 }},
        TSpoiled{"VisibleAsText",
                 [](TRegistry& reg) {
                     reg.OpenKey("Bar2", false);
                     reg.WriteString("Visible", "no");
                 }},
        TSpoiled{"EmptyBarName",
                 [](TRegistry& reg) {
                     reg.OpenKey("Bar1", false);
                     reg.WriteString("Name", "");
                 }},
        TSpoiled{"TwoBarsOfOneName",
                 [](TRegistry& reg) {
                     // Bar1 already carries this name, so two stored bars would claim the same bar
                     // of the window.
                     reg.OpenKey("Bar2", false);
                     reg.WriteString("Name", "StandardBar");
                 }},
        TSpoiled{"KeyGone", [](TRegistry& reg) { reg.DeleteKey(kKey); }}),
    [](const ::testing::TestParamInfo<TSpoiled>& info) { return std::string(info.param.what); });

TEST_F(ToolbarLayoutTest, CommandsAndBarsThisVersionLacksAreSkipped)
{
    {
        TBarWindow first;
        SetToolbarItems(first.standard, {"Cut", "Find"}, first.actions);
        ASSERT_TRUE(SaveToolbarLayout(first.owner, kKey));
        TRegistry reg;
        // kKey starts with a backslash, so this path is taken from the root; that is why Bar2 can
        // be opened below while Bar1 is the current key.
        ASSERT_TRUE(reg.OpenKey(kKey + "\\Bar1", false));
        // Replaces Cut, the first of the two stored items. The unknown name is dropped and Find
        // after it is still loaded.
        reg.WriteString("Item1", "Gone"); // a command an older version had
        ASSERT_TRUE(reg.OpenKey(kKey + "\\Bar2", false));
        reg.WriteString("Name", "OldBar"); // a bar it had
    }
    TBarWindow next;
    EXPECT_TRUE(LoadToolbarLayout(next.owner, kKey, next.actions));
    EXPECT_EQ(ToolbarItems(next.standard), QStringList({"Find"}));
    // No stored bar is called Format's name any more, so Format keeps its built-in commands, and
    // OldBar is not made as a new bar.
    EXPECT_EQ(ToolbarItems(next.format), kFormatBuiltIn);
    EXPECT_EQ(OwnerToolbars(next.owner).size(), 2);
}

TEST_F(ToolbarLayoutTest, UserBarsNotInTheLayoutGoAndStoredOnesAreNotDoubled)
{
    TBarWindow window;
    ASSERT_NE(AddUserToolbar(window.owner, QStringLiteral("Kept")), nullptr);
    ASSERT_TRUE(SaveToolbarLayout(window.owner, kKey));
    ASSERT_NE(AddUserToolbar(window.owner, QStringLiteral("Later")), nullptr);
    // Loads over the window that saved. Kept is in both and must appear once; Later was added
    // after the save and must go.
    ASSERT_TRUE(LoadToolbarLayout(window.owner, kKey, window.actions));
    QStringList captions;
    for (QToolBar* bar : OwnerToolbars(window.owner)) captions << bar->windowTitle();
    EXPECT_EQ(captions, QStringList({"Standard", "Format", "Kept"}));
}

TEST_F(ToolbarLayoutTest, AWindowThatCannotMakeBarsSkipsTheStoredUserBars)
{
    {
        TBarWindow first;
        ASSERT_NE(AddUserToolbar(first.owner, QStringLiteral("Mine")), nullptr);
        ASSERT_TRUE(SaveToolbarLayout(first.owner, kKey));
    }
    TBarWindow next;
    // Without this callback the owner has no way to make a bar. Adding one gives null, yet the
    // load still succeeds and just leaves the stored Mine out.
    next.owner.AddBar = nullptr;
    EXPECT_FALSE(CanAddUserToolbars(next.owner));
    EXPECT_EQ(AddUserToolbar(next.owner, QStringLiteral("Other")), nullptr);
    EXPECT_TRUE(LoadToolbarLayout(next.owner, kKey, next.actions));
    EXPECT_EQ(OwnerToolbars(next.owner).size(), 2);
}

TEST_F(ToolbarLayoutTest, AFailedSaveSaysWhyAndKeepsTheStoredLayout)
{
    TBarWindow window;
    SetToolbarItems(window.standard, {"Find"}, window.actions);
    ASSERT_TRUE(SaveToolbarLayout(window.owner, kKey));
    const QByteArray before = testsupport::readFile(RegistryHive::FilePath());
    ASSERT_FALSE(before.isEmpty());

    SetToolbarItems(window.standard, {"Cut"}, window.actions);
    QString error;
    {
        // Half of the present size is too little for the new file, so the write fails partway. The
        // limit ends with the block, before the file is read again.
        testsupport::ScopedFileSizeLimit limit(before.size() / 2);
        EXPECT_FALSE(SaveToolbarLayout(window.owner, kKey, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // Compared byte for byte: the failed save may not leave a shortened or half-changed file. The
    // new window then still gets Find, not Cut.
    EXPECT_EQ(testsupport::readFile(RegistryHive::FilePath()), before);
    TBarWindow next;
    ASSERT_TRUE(LoadToolbarLayout(next.owner, kKey, next.actions));
    EXPECT_EQ(ToolbarItems(next.standard), QStringList({"Find"}));
}

TEST_F(ToolbarLayoutTest, GroupStartsOnlyStandBetweenCommands)
{
    TBarWindow window;
    // As an outside edit or a removed command could leave them.
    SetToolbarItems(window.standard, {"-", "Cut", "-", "-", "Gone", "-", "Copy", "-"}, window.actions);
    // The leading and trailing starts go, and so does the unknown Gone. That leaves three starts
    // in a row between Cut and Copy, which become one.
    EXPECT_EQ(ToolbarItems(window.standard), QStringList({"Cut", "-", "Copy"}));
}

} // namespace
