// The module's Spelling and Font commands on the focused note editor: each
// opens its real modal dialog, which is driven from the event loop as a user
// would, and the test checks what reached the document; a cancelled dialog
// leaves it as it was.
#include "app/frame/ModalActive.h"
#include "SpellingTestSupport.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/SpellingDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the module's spelling and font actions against a live note editor and compares the document
// before and after. SetUp shows and activates a window so that the module reports the editor as
// focused, and the tests then trigger an action by its name through RunWithDialog. That helper
// queues the dialog's driver first and triggers second, because the trigger returns only after the
// dialog has closed. The editor's text, modified flag and undo steps are set to a known state
// before a command, so what is read afterwards is the command's own effect.
class TextCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in the helper ends SetUp here; without this wrapper the next line would
        // go on to use a module that may not have been made.
        ASSERT_NO_FATAL_FAILURE(MakeModuleWithEnglishOnly(module));
        TSpellChecker& checker = module->spellChecker;
        checker.Options() = TSpellingOptions{};
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // The window owns the editor as its Qt parent, so the raw pointer is valid until
        // window.reset() and must not be deleted by a test.
        editor = new TNoteEditor(window.get());
        layout->addWidget(editor);
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window. Activation arrives from the window system later,
        // so it is waited for before setFocus(); otherwise FocusedEditor() below could still miss
        // the editor.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(module->FocusedEditor(), editor);
    }
    void TearDown() override
    {
        EXPECT_FALSE(ModalActive()) << "a command kept the modal flag";
        // The editor goes with its window while the module still exists, so it never outlives the
        // module whose actions work on it.
        window.reset();
        module.reset();
    }

    // Triggers a command; `drive` runs on the modal dialog it opens (the
    // command returns once the dialog is closed). False when none opened.
    template <typename Dialog>
    bool RunWithDialog(const char* command, std::function<void(Dialog&)> drive)
    {
        bool opened = false;
        // Queued before trigger(), which blocks in the dialog's own event loop; that loop is what
        // fires the timer. Queued afterwards, it would run only once the dialog was gone.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                // Not modal, or not this kind: fail without leaving it open.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* shown = qobject_cast<Dialog*>(w); shown && shown->isVisible()) {
                        ADD_FAILURE() << "the dialog is not modal";
                        // Closing the stray dialog lets a command that waits on it return, so the
                        // test fails instead of hanging.
                        shown->reject();
                    }
                return;
            }
            opened = true;
            EXPECT_TRUE(ModalActive()) << "the command holds the modal flag while its dialog is open";
            drive(*dialog);
        });
        QAction* action = module->Action(QString::fromLatin1(command));
        // EXPECT, not ASSERT: gtest's fatal checks need a function returning void. The null check
        // below therefore has to be separate.
        EXPECT_TRUE(action && action->isEnabled()) << command;
        if (action) action->trigger();
        return opened;
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<QWidget> window;
    TNoteEditor* editor = nullptr;
};

TEST_F(TextCommands, SpellingCommandCorrectsTheFocusedNote)
{
    struct Case
    {
        const char* what;
        QString text;
        // Must finish the check or close the dialog: it runs once, and the command does not return
        // while the dialog is still open.
        std::function<void(TSpellCheckDialog&)> drive;
        QString after;
        // Empty when the run is expected to show no message at all.
        QString lastMessage;
    };
    const auto change = [](const char* to) {
        return [to](TSpellCheckDialog& d) {
            d.ChangeTo->setText(QString::fromLatin1(to));
            d.change();
        };
    };
    const Case cases[] = {
        {"a misspelt word changed", "The dgo barks.", change("dog"), "The dog barks.", "The spelling check is complete."},
        {"Change All reaches the later ones", "A tset and a tset.",
         [](TSpellCheckDialog& d) {
             d.ChangeTo->setText(QStringLiteral("test"));
             d.changeAll();
         },
         "A test and a test.", "The spelling check is complete."},
        {"Ignore leaves the word", "Keep zorblat here.", [](TSpellCheckDialog& d) { d.ignore(); },
         "Keep zorblat here.", "The spelling check is complete."},
        {"closing the dialog stops before the rest", "Frist and secnd.",
         [](TSpellCheckDialog& d) {
             // "First" replaces "Frist" and the dialog moves on to "secnd". Closing there keeps
             // the change already made and shows no completion message.
             d.ChangeTo->setText(QStringLiteral("First"));
             d.change();
             d.CloseButton->click();
         },
         "First and secnd.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->setPlainText(c.text);
        // Clears the flag so that isModified() below tells of the command alone. For "Keep zorblat
        // here." it has to stay false, since Ignore edits nothing.
        editor->document()->setModified(false);
        // Has to exist before the command runs, because the completion message is shown while the
        // command is still working.
        MessageAnswerer answers;
        EXPECT_TRUE(RunWithDialog<TSpellCheckDialog>("rvActionSpellChecking1", c.drive));
        EXPECT_EQ(editor->toPlainText(), c.after);
        EXPECT_EQ(editor->document()->isModified(), c.after != c.text);
        // back() on an empty list is undefined, hence the test for a run without messages.
        EXPECT_EQ(answers.Shown().isEmpty() ? QString() : answers.Shown().back().text, c.lastMessage);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is closed";
    }

    // One undo takes back the last change of the check.
    editor->setPlainText(QStringLiteral("The dgo barks."));
    MessageAnswerer answers;
    RunWithDialog<TSpellCheckDialog>("rvActionSpellChecking1", change("dog"));
    // setPlainText() cleared the undo history, so the step taken back here can only come from the
    // check. The change therefore has to go through the document's own undo stack.
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("The dgo barks."));
}

TEST_F(TextCommands, SpellingCommandWithoutDictionaryOrOnReadOnlyNoteOpensNothing)
{
    editor->setPlainText(QStringLiteral("Nott checkable."));
    // Disabling dictionary 0 leaves the checker with none. The action itself stays enabled, as
    // RunWithDialog expects, and answers with a message in place of the dialog.
    module->spellChecker.SetDictionaryEnabled(0, false);
    {
        MessageAnswerer answers;
        EXPECT_FALSE(RunWithDialog<TSpellCheckDialog>("rvActionSpellChecking1", [](TSpellCheckDialog&) {}));
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().front().text, QStringLiteral("Dictionaries are not available."));
    }
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Nott checkable."));

    // Enabled again so that the read-only editor is the one remaining reason for a disabled
    // action.
    module->spellChecker.SetDictionaryEnabled(0, true);
    editor->setReadOnly(true);
    module->UpdateActions();
    EXPECT_FALSE(module->Action(QStringLiteral("rvActionSpellChecking1"))->isEnabled());
}

TEST_F(TextCommands, FontCommandAppliesTheChosenFontToTheSelectionOnly)
{
    const QString family = QStringLiteral("DejaVu Serif");
    if (!QFontDatabase::families().contains(family)) GTEST_SKIP() << "fonts-dejavu is not installed";
    struct Case
    {
        const char* what;
        bool accept;
    };
    for (const Case c : {Case{"OK applies", true}, Case{"Cancel changes nothing", false}}) {
        SCOPED_TRACE(c.what);
        editor->setPlainText(QStringLiteral("plain chosen plain"));
        editor->document()->setModified(false);
        const QFont before = QTextCursor(editor->document()).charFormat().font();
        QTextCursor selection(editor->document());
        // In "plain chosen plain" the word "chosen" takes positions 6 to 11, so an anchor at 6 and
        // an end at 12 select it exactly.
        selection.setPosition(6);
        selection.setPosition(12, QTextCursor::KeepAnchor);
        editor->setTextCursor(selection);
        // Read after the setup edits, so the comparison below counts only the steps the font
        // command adds.
        const int undoSteps = editor->document()->availableUndoSteps();

        EXPECT_TRUE(RunWithDialog<QFontDialog>("rvActionFonts1", [&](QFontDialog& d) {
            QFont chosen(family, 20);
            chosen.setBold(true);
            chosen.setItalic(true);
            d.setCurrentFont(chosen);
            if (c.accept) d.accept();
            else d.reject();
        }));

        const auto formatAt = [&](int position) {
            QTextCursor at(editor->document());
            at.setPosition(position);
            return at.charFormat();
        };
        // A cursor reports the format of the character before it: 9 reads the "o" of "chosen" and
        // 15 the "l" of the last "plain", both well away from the selection's edges.
        const QTextCharFormat inside = formatAt(9), outside = formatAt(15);
        if (c.accept) {
            EXPECT_EQ(inside.font().family(), family);
            EXPECT_EQ(inside.fontPointSize(), 20);
            EXPECT_EQ(inside.fontWeight(), QFont::Bold);
            EXPECT_TRUE(inside.fontItalic());
            EXPECT_TRUE(editor->document()->isModified());
            // Family, size, bold and italic arrive as one undo step, so a single undo takes back
            // the whole font choice.
            EXPECT_EQ(editor->document()->availableUndoSteps(), undoSteps + 1);
        } else {
            EXPECT_EQ(inside.font(), before);
            EXPECT_FALSE(editor->document()->isModified());
            EXPECT_EQ(editor->document()->availableUndoSteps(), undoSteps);
        }
        EXPECT_EQ(outside.font(), before) << "text outside the selection keeps its font";
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("plain chosen plain"));
    }
}

} // namespace
