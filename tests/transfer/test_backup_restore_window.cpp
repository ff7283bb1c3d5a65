// What the backup and restore dialogs share as windows: opened by the main
// window's commands over its centre, help at their own topics from any
// control, and the modal flag while they are up.
#include "RestoreTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "transfer/BackupForm.h"
#include "transfer/RestoreForm.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

using namespace restoretest;

using BackupRestoreWindowTest = ProgramFixture;

// Holds what differs between the two dialogs, so that one test body can run for both.
struct Kind
{
    const char* name;
    std::function<TBackupRestoreDialog*()> create;
    std::function<void(QWidget*)> show; // the main window's command
    // A function and not a stored pointer, because the global it reads changes as dialogs open and
    // close.
    std::function<TBackupRestoreDialog*()> current;
    int helpTopic;
};

const Kind Kinds[] = {
    {"backup", [] { return new TBackupFrm(); }, ShowBackupDialog, [] { return BackupFrm; }, 16},
    {"restore", [] { return new TRestoreFrm(); }, ShowRestoreDialog, [] { return RestoreFrm; }, 17},
};

TEST_F(BackupRestoreWindowTest, F1OpensTheDialogsHelpTopicFromAnyControl)
{
    QList<QUrl> opened;
    // Collects the addresses instead of opening a browser. The lambda refers to the local list, so
    // the previous opener has to be put back before the test returns.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        // Puts a page for the topic in place before F1 is pressed.
        testsupport::writeFile(HelpPagePath(kind.helpTopic), "<html></html>");
        QPointer<TBackupRestoreDialog> form = kind.create();
        form->show();
        opened.clear();
        // The key goes to an edit field and then to a button, so the same page is expected twice.
        QTest::keyClick(form->pathEdit, Qt::Key_F1);
        QTest::keyClick(form->cancelButton, Qt::Key_F1);
        EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(HelpPagePath(kind.helpTopic)),
                                        QUrl::fromLocalFile(HelpPagePath(kind.helpTopic))}));
        // Escape closes it like Cancel.
        QTest::keyClick(form->pathEdit, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        EXPECT_FALSE(ModalActive());
    }
    SetUrlOpener(previous);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(BackupRestoreWindowTest, TheCommandShowsTheDialogModallyOverTheMainWindow)
{
    QWidget main;
    main.setGeometry(100, 80, 900, 600);
    for (const Kind& kind : Kinds) {
        for (const bool mainVisible : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (mainVisible ? " over the main window" : " on the screen"));
            main.setVisible(mainVisible);
            QRect seen;
            bool modal = false, flag = false;
            // kind.show() returns only when the dialog has closed, so the checks are queued first
            // and run inside the dialog's own event loop. They store what they see in locals,
            // which are compared after the return.
            QTimer::singleShot(0, [&] {
                TBackupRestoreDialog* dialog = kind.current();
                ASSERT_NE(dialog, nullptr);
                seen = dialog->frameGeometry();
                modal = dialog->isModal();
                flag = ModalActive();
                // Ends the modal loop; without this click kind.show() would not return.
                dialog->cancelButton->click();
            });
            kind.show(&main);
            // Carries out a pending deletion, so that the next pass starts without a dialog.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(kind.current(), nullptr);
            EXPECT_TRUE(modal);
            EXPECT_TRUE(flag);
            EXPECT_FALSE(ModalActive());
            // With the main window hidden, the dialog is expected at the centre of the screen's
            // available area.
            const QRect around = mainVisible ? main.frameGeometry() : main.screen()->availableGeometry();
            // Placed before it is shown, when the window frame is not known yet.
            EXPECT_LE(std::abs(seen.center().x() - around.center().x()), 3) << seen.left();
            EXPECT_LE(std::abs(seen.center().y() - around.center().y()), 3) << seen.top();
        }
    }
}

} // namespace
