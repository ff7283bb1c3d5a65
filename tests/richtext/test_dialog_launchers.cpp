// The dialog commands of the rich-text module open their own windows for
// the focused note editor, over that editor's window.
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextDialogLaunchers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RichTextDialogLaunchers, EachDialogCommandOpensItsWindowForTheFocusedEditor)
{
    std::unique_ptr<TRichTextActionsDM> module;
    {
        MessageAnswerer quiet;
        module = std::make_unique<TRichTextActionsDM>();
    }
    InstallRichTextDialogLaunchers(*module);
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    auto* editor = new TNoteEditor(window.get());
    layout->addWidget(editor);
    window->resize(500, 400);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    editor->setFocus();
    editor->setPlainText(QStringLiteral("Some text"));
    editor->selectAll();
    // Paste Special, like Paste, wants something on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QCoreApplication::processEvents();
    ASSERT_EQ(module->FocusedEditor(), editor);

    // The text wrapping dialog needs a picture at the caret; the others open
    // on any text.
    const char* const names[] = {"rvActionParagraph1",     "rvActionPasteSpecial1",    "rvActionInsertHyperlink1",
                                 "rvActionSymbol1",        "rvActionInsertTable1",     "rvActionHorizontalLine1",
                                 "rvActionBackground1",    "rvActionFind1",            "rvActionReplace1"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QAction* action = module->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(module->HasDialogLauncher(QString::fromLatin1(name)));
        module->UpdateActions();
        if (!action->isEnabled()) {
            ADD_FAILURE() << "disabled";
            continue;
        }
        QString opened;
        QWidget* parentWindow = nullptr;
        // Closes whatever modal window the command opened, as Escape would.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            opened = modal->objectName();
            parentWindow = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
            QTest::keyClick(modal, Qt::Key_Escape);
            closer.stop();
        });
        closer.start();
        action->trigger();
        QTest::qWait(50);
        closer.stop();
        EXPECT_FALSE(opened.isEmpty()) << "no window opened";
        EXPECT_EQ(parentWindow, window.get());
        editor->setFocus();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(module->HasDialogLauncher(QStringLiteral("rvActionTableProperties1")));
    EXPECT_TRUE(module->HasDialogLauncher(QStringLiteral("rvActionVAlign1")));
    window.reset();
    module.reset();
}

} // namespace
