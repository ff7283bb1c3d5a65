// Live spelling in the note editors: misspelt words get a red wavy underline
// as they are typed, right words none; the marks never touch the document
// (no undo step, no modified flag, no change signal the entry editor would
// take for an edit); the "Automatic spell-checking" switch and the focus start
// and clear them; a long note is checked in slices and an edit re-checks only
// its own paragraphs.
#include "SpellingTestSupport.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/MessageBox.h"
#include "richtext/LiveSpelling.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextEditServices.h"

#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

class LiveSpelling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakeModuleWithEnglishOnly(module));
        TSpellChecker& checker = module->spellChecker;
        checker.Options() = TSpellingOptions{};
        checker.Options().AutoCorrectionActive = false; // typed words stay as typed
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        editor = new TNoteEditor(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(editor);
        layout->addWidget(other);
        window->resize(500, 400);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus();
    }
    void TearDown() override
    {
        window.reset();
        module.reset();
    }

    // The words underlined as misspelt, in document order.
    static QStringList marks(const TNoteEditor& e)
    {
        QStringList words;
        for (const QTextEdit::ExtraSelection& s : e.extraSelections())
            if (s.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << s.cursor.selectedText();
        return words;
    }
    // Lets the slices run until the marks are what is expected (or time is up).
    static bool marksBecome(const TNoteEditor& e, const QStringList& expected, int timeout = 5000)
    {
        QDeadlineTimer deadline(timeout);
        while (marks(e) != expected && !deadline.hasExpired()) QTest::qWait(5);
        return marks(e) == expected;
    }
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<QWidget> window;
    TNoteEditor* editor = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(LiveSpelling, TypedMisspellingsAreUnderlinedAndRightWordsAreNot)
{
    struct Step
    {
        const char* what;
        std::function<void(TNoteEditor&)> act;
        QStringList marked;
    };
    const auto type = [](const char* text) { return [text](TNoteEditor& e) { QTest::keyClicks(&e, text); }; };
    const Step steps[] = {
        {"right words only", type("The cat sat "), {}},
        {"a misspelt word", type("onn the "), {"onn"}},
        {"a second paragraph with two", [](TNoteEditor& e) {
             QTest::keyClick(&e, Qt::Key_Return);
             QTest::keyClicks(&e, "wrod and secnd");
         }, {"onn", "wrod", "secnd"}},
        {"the last one corrected by retyping it", [](TNoteEditor& e) {
             for (int i = 0; i < 5; ++i) QTest::keyClick(&e, Qt::Key_Backspace);
             QTest::keyClicks(&e, "second");
         }, {"onn", "wrod"}},
        {"a misspelt word deleted with the selection", [](TNoteEditor& e) {
             QTextCursor c = e.textCursor();
             c.movePosition(QTextCursor::Start);
             c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             e.setTextCursor(c);
             QTest::keyClick(&e, Qt::Key_Delete);
         }, {"wrod"}},
        {"two paragraphs joined keep the later word marked", [](TNoteEditor& e) {
             QTest::keyClick(&e, Qt::Key_Delete);
         }, {"wrod"}},
    };
    SetLiveSpellChecking(editor, true);
    ASSERT_TRUE(IsLiveSpellChecking(editor));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*editor);
        EXPECT_TRUE(marksBecome(*editor, s.marked)) << marks(*editor).join(',').toStdString();
    }
    ASSERT_FALSE(editor->extraSelections().isEmpty());
    const QTextCharFormat mark = editor->extraSelections().front().format;
    EXPECT_EQ(mark.underlineColor(), QColor(Qt::red));

    // The line is drawn: red shows under the word, nowhere without the mark.
    const auto redPixels = [this] {
        const QImage shot = editor->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 150 && c.red() - qMax(c.green(), c.blue()) > 60;
            }
        return red;
    };
    EXPECT_GT(redPixels(), 0);
    SetLiveSpellChecking(editor, false);
    EXPECT_FALSE(IsLiveSpellChecking(editor));
    EXPECT_TRUE(editor->extraSelections().isEmpty());
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(LiveSpelling, MarksLeaveTheDocumentUndoAndModifiedFlagAlone)
{
    editor->setPlainText(QStringLiteral("Thiss note has sevral errros.\nAnd a secnd line."));
    editor->document()->setModified(false);
    const int undoSteps = editor->document()->availableUndoSteps();
    const QString html = editor->document()->toHtml();
    QSignalSpy changed(editor->document(), &QTextDocument::contentsChanged);
    QSignalSpy textChanged(editor, &QTextEdit::textChanged);

    SetLiveSpellChecking(editor, true);
    EXPECT_TRUE(marksBecome(*editor, {"Thiss", "sevral", "errros", "secnd"}));
    SetLiveSpellChecking(editor, false);
    EXPECT_TRUE(marks(*editor).isEmpty());

    EXPECT_FALSE(editor->document()->isModified());
    EXPECT_EQ(editor->document()->availableUndoSteps(), undoSteps);
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    EXPECT_EQ(changed.count(), 0) << "the entry editor would take it for an edit of the note";
    EXPECT_EQ(textChanged.count(), 0);
    EXPECT_EQ(editor->document()->toHtml(), html);
}

// A misspelt word that ends the paragraph before a table ends where the
// table starts. Taking the table's first row or column away and bringing it
// back (undo) inserts the first cell right there: the mark stays on its word
// and never reaches into the table, where painting it would read a cell
// that does not exist.
TEST_F(LiveSpelling, AMarkBeforeATableStaysOnItsWordWhenTheTableChanges)
{
    const struct
    {
        const char* what;
        void (*change)(QTextEdit*);
    } cases[] = {
        {"first row deleted and back", DeleteSelectedRows},
        {"first column deleted and back", DeleteSelectedColumns},
    };
    SetLiveSpellChecking(editor, true);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        editor->setPlainText(QStringLiteral("Thiss is wrng"));
        QTextCursor end(editor->document());
        end.movePosition(QTextCursor::End);
        QTextTable* table = end.insertTable(2, 2);
        const char* words[] = {"cat", "dog", "sun", "red"};
        for (int i = 0; i < 4; ++i) table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(QString::fromLatin1(words[i]));
        ASSERT_TRUE(marksBecome(*editor, {"Thiss", "wrng"}));

        editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        t.change(editor);
        editor->undo();
        for (const QTextEdit::ExtraSelection& s : editor->extraSelections()) {
            const QTextBlock first = editor->document()->findBlock(s.cursor.selectionStart());
            EXPECT_EQ(s.cursor.selectionEnd(), qMin(s.cursor.selectionEnd(), first.position() + first.length() - 1))
                << s.cursor.selectionStart() << "-" << s.cursor.selectionEnd() << " leaves its paragraph";
        }
        editor->viewport()->repaint();
        EXPECT_TRUE(marksBecome(*editor, {"Thiss", "wrng"})) << marks(*editor).join(',').toStdString();
        EXPECT_EQ(table->rows(), 2);
        EXPECT_EQ(table->columns(), 2);
    }
}

TEST_F(LiveSpelling, SwitchAndFocusStartAndClearIt)
{
    editor->setPlainText(QStringLiteral("Misspeled word."));
    TSpellingOptions& options = module->spellChecker.Options();
    FollowAutomaticSpellChecking(editor);
    EXPECT_TRUE(AutomaticSpellCheckingOn());
    EXPECT_TRUE(IsLiveSpellChecking(editor)) << "it has the focus and the switch is on";
    EXPECT_TRUE(marksBecome(*editor, {"Misspeled"}));

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool checking;
    };
    const Step steps[] = {
        {"leaving the editor clears the marks", [&] { focus(other); }, false},
        {"coming back starts again", [&] { focus(editor); }, true},
        {"a pop-up taking the focus is not leaving", [&] {
             QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
             QApplication::sendEvent(editor, &out);
         }, true},
        {"the switch turned off clears it at once", [&] {
             options.CheckAsYouType = false;
             ApplyAutomaticSpellChecking();
         }, false},
        {"with the switch off the focus starts nothing", [&] {
             focus(other);
             focus(editor);
         }, false},
        {"the switch turned on starts it at once", [&] {
             options.CheckAsYouType = true;
             ApplyAutomaticSpellChecking();
         }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(IsLiveSpellChecking(editor), s.checking);
        EXPECT_TRUE(marksBecome(*editor, s.checking ? QStringList{"Misspeled"} : QStringList{}));
    }

    // The switch reaches an editor that does not have the focus too.
    auto* second = new TNoteEditor(window.get());
    second->setPlainText(QStringLiteral("Anothr one."));
    FollowAutomaticSpellChecking(second);
    EXPECT_FALSE(IsLiveSpellChecking(second));
    ApplyAutomaticSpellChecking();
    EXPECT_TRUE(marksBecome(*second, {"Anothr"}));
    delete second; // a following editor may go away before the switch is flipped again
    options.CheckAsYouType = false;
    ApplyAutomaticSpellChecking();
    EXPECT_FALSE(IsLiveSpellChecking(editor));
    EXPECT_FALSE(AutomaticSpellCheckingOn());
}

TEST_F(LiveSpelling, FollowsTheDocumentAnEditorIsGiven)
{
    // The entry editor's Description page shows the General page's document.
    TNoteEditor source;
    source.setPlainText(QStringLiteral("Shaerd note."));
    editor->setPlainText(QStringLiteral("Own txet."));
    SetLiveSpellChecking(editor, true);
    EXPECT_TRUE(marksBecome(*editor, {"txet"}));
    editor->setDocument(source.document());
    EXPECT_TRUE(marksBecome(*editor, {"Shaerd"}));
    QTextCursor(source.document()).insertText(QStringLiteral("Nwe "));
    EXPECT_TRUE(marksBecome(*editor, {"Nwe", "Shaerd"}));
    editor->setDocument(editor->NoteDocument()); // before source goes
}

TEST_F(LiveSpelling, LongNoteIsCheckedInSlicesAndEditsRecheckTheirParagraphOnly)
{
    constexpr int paragraphs = 4000;
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i) lines << QStringLiteral("Paragraph %1 has a mistaek in it.").arg(i);
    editor->setPlainText(lines.join('\n'));

    SetLiveSpellChecking(editor, true);
    EXPECT_TRUE(marks(*editor).isEmpty()) << "starting returns before the note is checked";
    QCoreApplication::processEvents();
    EXPECT_LT(marks(*editor).size(), paragraphs) << "one turn of the event loop checks a slice, not the note";
    EXPECT_TRUE(marksBecome(*editor, QStringList(paragraphs, QStringLiteral("mistaek")), 60000));

    // The checker learns the word: paragraphs nobody edits keep their marks,
    // the edited one is checked again and loses its own.
    QTemporaryDir dir;
    ASSERT_TRUE(module->spellChecker.OpenUserDictionary(dir.filePath(QStringLiteral("User.dic"))).ok);
    ASSERT_TRUE(module->spellChecker.AddWord(QStringLiteral("mistaek")).ok);
    QTextCursor c(editor->document()->findBlockByNumber(10));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral(" More"));
    EXPECT_TRUE(marksBecome(*editor, QStringList(paragraphs - 1, QStringLiteral("mistaek"))));
    for (const QTextEdit::ExtraSelection& s : editor->extraSelections())
        ASSERT_NE(s.cursor.block().blockNumber(), 10);
}

// The menu over a misspelt word, captured instead of shown. Each case may
// trigger one of its actions while it is up, as a click on it would.
class MisspeltWordMenu : public LiveSpelling
{
protected:
    void SetUp() override
    {
        LiveSpelling::SetUp();
        SetMisspeltWordMenuHook([this](QMenu& menu) {
            ++shown;
            items.clear();
            for (QAction* a : menu.actions())
                items << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? ">" + a->text() : a->text());
            autoCorrectItems.clear();
            for (QAction* a : menu.actions())
                if (a->menu())
                    for (QAction* sub : a->menu()->actions()) autoCorrectItems << sub->text();
            enabled.clear();
            for (QAction* a : menu.actions()) enabled[a->text()] = a->isEnabled();
            if (choose) choose(menu);
        });
    }
    void TearDown() override
    {
        SetMisspeltWordMenuHook({});
        LiveSpelling::TearDown();
    }

    // Right-clicks the first occurrence of a word of the editor's text.
    bool rightClick(TNoteEditor& e, const QString& word)
    {
        const int at = e.toPlainText().indexOf(word);
        EXPECT_GE(at, 0) << word.toStdString();
        QTextCursor c(e.document());
        c.setPosition(at + 1);
        return e.ShowMisspeltWordMenu(e.cursorRect(c).center());
    }
    // Triggers the menu's item with that text (">" first: in the sub-menu).
    static void trigger(QMenu& menu, const QString& text)
    {
        const bool sub = text.startsWith('>');
        for (QAction* a : menu.actions()) {
            if (sub && a->menu()) {
                for (QAction* s : a->menu()->actions())
                    if (s->text() == text.mid(1)) return s->trigger();
            } else if (!sub && a->text() == text) {
                return a->trigger();
            }
        }
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    int shown = 0;
    QStringList items;
    QStringList autoCorrectItems;
    QHash<QString, bool> enabled;
    std::function<void(QMenu&)> choose;
};

TEST_F(MisspeltWordMenu, OffersSuggestionsThenTheCheckersCommands)
{
    editor->setPlainText(QStringLiteral("Teh note has a xqzkwvj in it."));
    SetLiveSpellChecking(editor, true);
    ASSERT_TRUE(marksBecome(*editor, {"Teh", "xqzkwvj"}));
    const TSpellChecker& checker = module->spellChecker;
    ASSERT_GT(checker.Suggestions("Teh").size(), 5) << "the case needs more suggestions than the menu shows";
    ASSERT_TRUE(checker.Suggestions("xqzkwvj").isEmpty());

    struct Case
    {
        const char* word;
        QStringList suggestions; // as the menu shows them
        QStringList autoCorrect;
        bool suggestionsEnabled;
    };
    const QStringList five = checker.Suggestions("Teh").mid(0, 5);
    const Case cases[] = {
        {"Teh", five, five, true},
        {"xqzkwvj", {"(No Suggestions)"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const int before = shown;
        ASSERT_TRUE(rightClick(*editor, c.word));
        EXPECT_EQ(shown, before + 1);
        const QStringList commands{"|", "Ignore All", "Add", ">AutoCorrect", "|", "Spelling..."};
        EXPECT_EQ(items, c.suggestions + commands);
        EXPECT_EQ(autoCorrectItems, c.autoCorrect);
        EXPECT_EQ(enabled[c.suggestions.front()], c.suggestionsEnabled);
        EXPECT_EQ(enabled["AutoCorrect"], c.suggestionsEnabled) << "an empty sub-menu cannot be opened";
        EXPECT_TRUE(enabled["Ignore All"] && enabled["Add"] && enabled["Spelling..."]);
    }
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Teh note has a xqzkwvj in it.")) << "showing it changes nothing";
}

TEST_F(MisspeltWordMenu, ChosenSuggestionReplacesTheWordAsOneUndoStep)
{
    struct Case
    {
        const char* what;
        const char* item;
        std::optional<int> answer; // to the question whether to redefine an entry
        const char* text;          // after the choice
        const char* entry;         // the auto-correct entry for "teh" after it ("": none)
    };
    const Case cases[] = {
        {"a suggestion", "the", {}, "I saw the cat.", ""},
        {"a suggestion made an auto-correct entry", ">the", {}, "I saw the cat.", "the"},
        {"an entry redefined", ">the", mrYes, "I saw the cat.", "the"},
        {"an entry kept", ">the", mrNo, "I saw teh cat.", "tea"},
    };
    TAutoCorrectReplacementList& list = module->spellChecker.ReplacementList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.Clear();
        if (c.answer) {
            ASSERT_TRUE(list.Add("teh", "tea"));
        }
        editor->setPlainText(QStringLiteral("I saw teh cat."));
        SetLiveSpellChecking(editor, true);
        ASSERT_TRUE(marksBecome(*editor, {"teh"}));
        ASSERT_FALSE(editor->document()->isUndoAvailable());

        MessageAnswerer answerer;
        if (c.answer) answerer.Answer(*c.answer);
        choose = [&](QMenu& menu) { trigger(menu, c.item); };
        ASSERT_TRUE(rightClick(*editor, "teh"));
        EXPECT_EQ(answerer.Shown().size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(answerer.Shown().front().text,
                      "An AutoCorrect entry for teh already exists. Do you want to redefine it?");
        }
        EXPECT_EQ(editor->toPlainText(), c.text);
        QString entry;
        list.Find("teh", &entry);
        EXPECT_EQ(entry, c.entry);
        if (editor->toPlainText() == "I saw teh cat.") continue;

        EXPECT_TRUE(marksBecome(*editor, {}));
        EXPECT_EQ(editor->textCursor().position(), int(strlen("I saw the"))) << "the caret stands after the word";
        editor->undo();
        EXPECT_EQ(editor->toPlainText(), "I saw teh cat.") << "one undo brings the word back";
        EXPECT_FALSE(editor->document()->isUndoAvailable()) << "and takes back the whole replacement";
        EXPECT_TRUE(marksBecome(*editor, {"teh"}));
    }
    list.Clear();
}

TEST_F(MisspeltWordMenu, IgnoreAllAndAddUnmarkTheWordInEveryEditor)
{
    auto* second = new TNoteEditor(window.get());
    window->layout()->addWidget(second);
    struct Case
    {
        const char* item;
        bool inUserDictionary;
    };
    const Case cases[] = {{"Ignore All", false}, {"Add", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A fresh module: neither the ignored words nor the user dictionary
        // of the last case are known.
        module.reset();
        ASSERT_NO_FATAL_FAILURE(MakeModuleWithEnglishOnly(module));
        TSpellChecker& checker = module->spellChecker;
        QTemporaryDir dir;
        ASSERT_TRUE(checker.OpenUserDictionary(dir.filePath(QStringLiteral("User.dic"))).ok);
        editor->setPlainText(QStringLiteral("Frobnix one, frobnix two, Frobnix three."));
        second->setPlainText(QStringLiteral("Frobnix and wrod."));
        SetLiveSpellChecking(editor, true);
        SetLiveSpellChecking(second, true);
        ASSERT_TRUE(marksBecome(*editor, {"Frobnix", "frobnix", "Frobnix"}));
        ASSERT_TRUE(marksBecome(*second, {"Frobnix", "wrod"}));

        choose = [&](QMenu& menu) { trigger(menu, c.item); };
        ASSERT_TRUE(rightClick(*editor, "Frobnix"));
        EXPECT_TRUE(marksBecome(*editor, {"frobnix"})) << "only the word chosen, as written";
        EXPECT_TRUE(marksBecome(*second, {"wrod"})) << "another open editor loses it too";
        EXPECT_EQ(checker.User().Contains("Frobnix"), c.inUserDictionary);
        EXPECT_EQ(checker.IsWordCorrect("Frobnix"), c.inUserDictionary);

        // The word stays unmarked when it is typed again.
        QTextCursor end(editor->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral(" Frobnix"));
        QTest::qWait(50);
        EXPECT_TRUE(marksBecome(*editor, {"frobnix"}));
        SetLiveSpellChecking(editor, false);
        SetLiveSpellChecking(second, false);
    }
}

TEST_F(MisspeltWordMenu, AddFailingIsReportedAndTheMarkStays)
{
    // The fixture's checker has no user dictionary to add to.
    editor->setPlainText(QStringLiteral("A wrod here."));
    SetLiveSpellChecking(editor, true);
    ASSERT_TRUE(marksBecome(*editor, {"wrod"}));
    MessageAnswerer answerer;
    choose = [&](QMenu& menu) { trigger(menu, "Add"); };
    ASSERT_TRUE(rightClick(*editor, "wrod"));
    ASSERT_EQ(answerer.Shown().size(), 1);
    EXPECT_EQ(answerer.Shown().front().text, "There is no user dictionary.");
    QTest::qWait(50);
    EXPECT_EQ(marks(*editor), QStringList{"wrod"});
}

// A screen reader can still activate the menu's items while a modal window
// the menu led to is open over the editor (the hidden menu stays in the
// accessibility tree). Such an item is refused until that window is closed.
TEST_F(MisspeltWordMenu, ItsItemsWaitWhileAModalWindowIsOpenOverTheEditor)
{
    struct Case
    {
        const char* item;
        const char* text; // after the item, once the modal window is closed
    };
    const Case cases[] = {{"the", "I saw the cat."}, {">the", "I saw the cat."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        module->spellChecker.ReplacementList().Clear();
        editor->setPlainText(QStringLiteral("I saw teh cat."));
        SetLiveSpellChecking(editor, true);
        ASSERT_TRUE(marksBecome(*editor, {"teh"}));

        QDialog modal(window.get());
        modal.setModal(true);
        modal.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
        QAction* kept = nullptr;
        choose = [&](QMenu& menu) {
            for (QAction* a : menu.actions())
                for (QAction* sub : a->menu() ? a->menu()->actions() : QList<QAction*>{a})
                    if ((a->menu() ? ">" : "") + sub->text() == QString::fromUtf8(c.item)) kept = sub;
            ASSERT_NE(kept, nullptr);
            kept->trigger();
            EXPECT_EQ(editor->toPlainText(), "I saw teh cat.") << "refused while the modal window is open";
            EXPECT_TRUE(marks(*editor) == QStringList{"teh"});
            modal.close();
            kept->trigger();
        };
        ASSERT_TRUE(rightClick(*editor, "teh"));
        EXPECT_EQ(editor->toPlainText(), c.text) << "runs once the window is closed";
        EXPECT_TRUE(marksBecome(*editor, {}));
        SetLiveSpellChecking(editor, false);
    }
    module->spellChecker.ReplacementList().Clear();
}

TEST_F(MisspeltWordMenu, NoMenuWhereThereIsNoMarkedWord)
{
    editor->setPlainText(QStringLiteral("Right words and a wrod."));
    struct Case
    {
        const char* what;
        bool live;
        std::function<QPoint()> point;
    };
    const auto over = [this](const char* word) {
        return [this, word] {
            QTextCursor c(editor->document());
            c.setPosition(editor->toPlainText().indexOf(word) + 1);
            return editor->cursorRect(c).center();
        };
    };
    const Case cases[] = {
        {"a right word", true, over("words")},
        {"below the text", true, [this] { return QPoint(20, editor->viewport()->height() - 5); }},
        {"a misspelt word with live spelling off", false, over("wrod")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLiveSpellChecking(editor, c.live);
        if (c.live) {
            ASSERT_TRUE(marksBecome(*editor, {"wrod"}));
        }
        EXPECT_FALSE(editor->ShowMisspeltWordMenu(c.point())) << "the window shows its own menu";
        EXPECT_EQ(shown, 0);
    }
    SetLiveSpellChecking(editor, true);
    ASSERT_TRUE(marksBecome(*editor, {"wrod"}));
    EXPECT_TRUE(editor->ShowMisspeltWordMenu(over("wrod")()));
    EXPECT_EQ(shown, 1);
}

} // namespace
