// Commands refused while a modal window blocks their window: the handler does
// not run, the modal window stays in front, and a checkable command (alone or
// in a group) keeps the checked state it had before the activation.
#include "platform/ui/CommandGuard.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

class CommandGuard : public ::testing::Test
{
protected:
    CommandGuard()
    {
        window.show();
        other.show();
    }
    // An application-modal dialog owned by `owner`, shown as exec shows one
    // (without its nested loop: the tests drive the commands directly).
    QDialog* Modal(QWidget* owner, Qt::WindowModality modality = Qt::ApplicationModal)
    {
        auto* dialog = new QDialog(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(modality);
        dialog->show();
        return dialog;
    }
    QAction* Command(QWidget* owner, int* runs, bool checkable = false)
    {
        auto* action = new QAction(owner);
        action->setCheckable(checkable);
        OnCommand(action, owner, [runs] { ++*runs; });
        return action;
    }

    QMainWindow window, other;
};

TEST_F(CommandGuard, ACommandRunsUnlessAModalWindowBlocksItsWindow)
{
    int runs = 0;
    QAction* command = Command(&window, &runs);
    command->trigger();
    EXPECT_EQ(runs, 1) << "no modal window: it runs";

    QDialog* modal = Modal(&window);
    EXPECT_EQ(BlockingModalWindow(&window), modal);
    command->trigger();
    EXPECT_EQ(runs, 1) << "refused while the dialog is open";
    EXPECT_EQ(QApplication::activeModalWidget(), modal);

    // The dialog's own commands, and those of a window it owns, still run.
    int own = 0;
    Command(modal, &own)->trigger();
    auto* child = new QMainWindow(modal);
    child->show();
    Command(child, &own)->trigger();
    EXPECT_EQ(own, 2);
    // An application-modal window blocks every other window too.
    int elsewhere = 0;
    Command(&other, &elsewhere)->trigger();
    EXPECT_EQ(elsewhere, 0);

    modal->close();
    command->trigger();
    EXPECT_EQ(runs, 2) << "runs again once the dialog is closed";
}

TEST_F(CommandGuard, AWindowModalDialogBlocksOnlyTheWindowItStandsOver)
{
    int here = 0, elsewhere = 0;
    QAction* command = Command(&window, &here);
    QAction* otherCommand = Command(&other, &elsewhere);
    QDialog* modal = Modal(&window, Qt::WindowModal);
    command->trigger();
    otherCommand->trigger();
    EXPECT_EQ(here, 0);
    EXPECT_EQ(elsewhere, 1);
    modal->close();
}

TEST_F(CommandGuard, APopupMenuBelongsToTheWindowThatOpenedIt)
{
    auto* menu = new QMenu(&window);
    int runs = 0;
    QAction* command = menu->addAction(QStringLiteral("Item"));
    OnCommand(command, menu, [menu]() -> QWidget* { return menu; }, [&runs] { ++runs; });
    QDialog* modal = Modal(&window);
    command->trigger();
    EXPECT_EQ(runs, 0);
    modal->close();
    command->trigger();
    EXPECT_EQ(runs, 1);
    // A command that belongs to no window is refused under any modal window.
    EXPECT_EQ(BlockingModalWindow(nullptr), nullptr);
    modal = Modal(&other);
    EXPECT_EQ(BlockingModalWindow(nullptr), modal);
    modal->close();
}

TEST_F(CommandGuard, ARefusedCheckableCommandKeepsItsCheckedState)
{
    // A lone switch, with two handlers (as when two parts of the program
    // follow one command): switched back once, not twice.
    int runs = 0;
    QAction* toggle = Command(&window, &runs, true);
    OnCommand(toggle, &window, [&runs](bool) { ++runs; });

    // A group of which one member is always checked, and one that may have none.
    const struct
    {
        QActionGroup::ExclusionPolicy policy;
        int trigger;              // the member activated
        bool startChecked;        // whether member 0 is checked first
    } groups[] = {
        {QActionGroup::ExclusionPolicy::Exclusive, 1, true},
        {QActionGroup::ExclusionPolicy::Exclusive, 0, true},
        {QActionGroup::ExclusionPolicy::ExclusiveOptional, 0, true},
        {QActionGroup::ExclusionPolicy::ExclusiveOptional, 1, false},
    };
    for (bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "blocked" : "not blocked");
        QDialog* modal = blocked ? Modal(&window) : nullptr;
        runs = 0;
        toggle->setChecked(false);
        toggle->trigger();
        EXPECT_EQ(toggle->isChecked(), !blocked);
        EXPECT_EQ(runs, blocked ? 0 : 2);

        for (const auto& g : groups) {
            SCOPED_TRACE(int(g.policy) * 10 + g.trigger);
            QActionGroup group(&window);
            group.setExclusionPolicy(g.policy);
            int groupRuns = 0;
            QList<QAction*> members;
            for (int i = 0; i < 3; ++i) {
                QAction* member = Command(&window, &groupRuns, true);
                group.addAction(member);
                members << member;
            }
            members[0]->setChecked(g.startChecked);
            // The activation comes in an event of its own, as from the bus.
            QApplication::processEvents();
            const QList<bool> before = {members[0]->isChecked(), members[1]->isChecked(), members[2]->isChecked()};
            members[g.trigger]->trigger();
            const QList<bool> after = {members[0]->isChecked(), members[1]->isChecked(), members[2]->isChecked()};
            if (blocked) {
                EXPECT_EQ(after, before);
                EXPECT_EQ(groupRuns, 0);
            } else {
                EXPECT_EQ(groupRuns, 1);
            }
            qDeleteAll(members);
        }
        if (modal) modal->close();
    }
    // A change the program makes by itself is no activation: a later refused
    // activation of an already checked member changes nothing.
    QActionGroup group(&window);
    int groupRuns = 0;
    QAction* first = Command(&window, &groupRuns, true);
    QAction* second = Command(&window, &groupRuns, true);
    group.addAction(first);
    group.addAction(second);
    second->setChecked(true);
    QApplication::processEvents();
    QDialog* modal = Modal(&window);
    second->trigger();
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    modal->close();
}

TEST_F(CommandGuard, AWindowKnowsTheDialogRunningInsideIt)
{
    EXPECT_EQ(ModalWindowInside(&window), nullptr);
    QDialog* modal = Modal(&window);
    EXPECT_EQ(ModalWindowInside(&window), modal);
    EXPECT_EQ(ModalWindowInside(&other), nullptr) << "owned by another window";
    EXPECT_EQ(ModalWindowInside(modal), nullptr) << "not inside itself";
    // A window already open comes forward instead of being run twice.
    EXPECT_TRUE(RaiseIfShown(modal));
    modal->close();
    QWidget hidden;
    EXPECT_FALSE(RaiseIfShown(&hidden));
    EXPECT_FALSE(RaiseIfShown(nullptr));
}

} // namespace
