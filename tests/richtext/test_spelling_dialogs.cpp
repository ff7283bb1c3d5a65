// The spelling dialog, the spelling options and the auto-correct options over
// the real Debian dictionaries (English and Russian), driven through their own
// buttons; messages answered through the message layer.
#include "app/frame/ModalActive.h"
#include "app/settings/SpellCheckSettings.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/MessageBox.h"
#include "richtext/SpellCheckRun.h"
#include "richtext/SpellingDialogs.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Tests spelling in layers: TSpellCheckRun walking a bare document, TSpellCheckDialog steering
// such a check over a text editor, and the two options dialogs, which gather edits and hand them
// to the checker on OK. The tests mostly call the dialogs' methods directly without a modal loop;
// a dialog opened from another one is handled by a callback queued with onNextModal beforehand.
// One checker is shared by the whole suite, so state that SetUp does not reset must be cleared by
// the test that depends on it. Answers to questions must be queued before the call that asks them.
const QString Hunspell = QStringLiteral("/usr/share/hunspell");

TSpellDictionaryInfo pair(const QString& name, int language)
{
    // Hunspell needs both files of a dictionary, the affix rules and the word list, which share a
    // base name and differ in extension.
    return {Hunspell + "/" + name + ".aff", Hunspell + "/" + name + ".dic", language, true};
}

// Loading ru_RU takes a moment: the suite shares one checker with both
// dictionaries; each test gets default options and a fresh user dictionary.
class Spelling : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        shared = std::make_unique<TSpellChecker>();
        // Two dictionaries are added here, and SetUp and the tests address them by index as 0 and
        // 1; adding another or changing the order affects those numbers.
        ASSERT_TRUE(shared->AddDictionary(pair("en_US", LanguageEnglishUS)).ok);
        ASSERT_TRUE(shared->AddDictionary(pair("ru_RU", LanguageRussian)).ok);
    }
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override
    {
        // Options and enabled dictionaries live in the shared checker, and some tests leave them
        // changed, so they are put back before a test and not after it. The auto-correct lists are
        // not reset here; the tests that use them clear them first.
        shared->Options() = TSpellingOptions{};
        shared->SetDictionaryEnabled(0, true);
        shared->SetDictionaryEnabled(1, true);
        // gtest builds a new fixture object for each test, so the directory and the file are new
        // although the checker is not.
        userPath = dir.filePath("User.dic");
        ASSERT_TRUE(shared->OpenUserDictionary(userPath).ok);
    }
    void TearDown() override { EXPECT_FALSE(ModalActive()); }

    TSpellChecker& checker() { return *shared; }

    // Walks the whole text and returns the words stopped at, in order. A repeated word gets a "="
    // in front, so "the the" yields "=the" and cannot be confused with a misspelt "the".
    QStringList errorsOf(const QString& text)
    {
        QTextDocument document;
        document.setPlainText(text);
        TSpellCheckRun run(checker(), &document);
        QStringList found;
        while (const auto error = run.Next()) {
            found << (error->kind == TSpellError::Repeated ? "=" + error->word : error->word);
            // Ignore passes over this one place only, so a word misspelt twice is listed twice, as
            // "exampel" is in the table below.
            run.Ignore();
        }
        return found;
    }

    // Static because gtest makes a new fixture object per test; TearDownTestSuite releases it, and
    // nothing may use it after that.
    static std::unique_ptr<TSpellChecker> shared;
    QTemporaryDir dir;
    QString userPath;
};
std::unique_ptr<TSpellChecker> Spelling::shared;

// Runs `act` on the next modal dialog that opens.
void onNextModal(std::function<void(QDialog&)> act)
{
    // `act` is captured by value because this function returns before the timer fires. The call
    // that opens the dialog must come after this one, so that the dialog's event loop delivers the
    // timer.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A fatal check here leaves only the lambda; `act` is then skipped and the test itself
        // goes on.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST_F(Spelling, WordsStoppedAtFollowTheOptions)
{
    struct Case
    {
        const char* what;
        QString text;
        std::function<void(TSpellingOptions&)> set;
        QStringList errors;
    };
    const auto none = [](TSpellingOptions&) {};
    // Turns off the five switches that skip words by their form. The one for repeated words is
    // left alone, as it has a row of its own.
    const auto allOff = [](TSpellingOptions& o) {
        o.IgnoreUpperCaseWords = o.IgnoreMixedCaseWords = o.IgnoreWordsWithNumbers = false;
        o.IgnoreEmails = o.IgnoreUrls = false;
    };
    const QString odd = QStringLiteral("ZXQWV blAHbla wordd12 jonn@exampel.com https://exampel.com/pagge");
    const Case cases[] = {
        {"plain misspellings in order", "Thiss is a tset, realy.", none, {"Thiss", "tset", "realy"}},
        {"the defaults skip capitals, mixed case, digits, mail and web addresses", odd, none, {}},
        {"with every switch off they are words like others", odd, allOff,
         {"ZXQWV", "blAHbla", "wordd12", "jonn", "exampel", "https", "exampel", "pagge"}},
        {"a word repeated after blanks", "I saw the  the cat.", none, {"=the"}},
        {"repeats differing in case still count", "The the cat.", none, {"=the"}},
        {"punctuation parts a repeat", "It was the. The end.", none, {}},
        {"repeats allowed by the option", "I saw the the cat.", [](TSpellingOptions& o) { o.IgnoreRepeatedWords = true; }, {}},
        {"Russian and English side by side", QStringLiteral("Привет мир, превед, hello wrld."), none,
         {QStringLiteral("превед"), "wrld"}},
        {"apostrophes stay inside words", "Don't doesn't isn'tt", none, {"isn'tt"}},
        {"several paragraphs", "Firstt line\nsecond lline\n\nthirdd", none, {"Firstt", "lline", "thirdd"}},
        {"nothing to check", "", none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows share the checker, so a switch set by one row would otherwise carry over into the
        // next.
        checker().Options() = TSpellingOptions{};
        c.set(checker().Options());
        EXPECT_EQ(errorsOf(c.text), c.errors);
    }
}

TEST_F(Spelling, RangeFollowsEditsAndChangeAllHasNoEndlessLoop)
{
    QTextDocument document;
    document.setPlainText("one teh two teh three teh");
    // Only "teh two teh" is checked; its end moves with the changes before it.
    TSpellCheckRun run(checker(), &document, 4, 15);
    const auto error = run.Next();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->word, "teh");
    EXPECT_EQ(error->start, 4);
    // Each replacement turns three characters into seven, so the range's end moves from 15 to 19
    // and then to 23. Were the end left at 15, the second "teh", now at 16, would be missed; were
    // the search resumed inside the replacement, it would find "teh" again without end.
    run.ChangeAll("teh teh"); // the replacement holds the word itself
    const auto after = run.Next();
    // The message reads `after` only when the check fails, which is when there is an error to
    // read.
    EXPECT_FALSE(after) << after->word.toStdString() << " at " << after->start;
    EXPECT_EQ(document.toPlainText(), "one teh teh two teh teh three teh")
        << "Change All reaches the rest of the range, never its own result nor past the range";
    // Counts the places replaced, not the commands given: one ChangeAll changed two words.
    EXPECT_EQ(run.Changes(), 2);
}

TEST_F(Spelling, DialogChangesIgnoresAndCompletes)
{
    QTextEdit editor;
    editor.setPlainText("Teh cat sat on Teh mat. Recieve it. Zorblat and Zorblat. The the end.");
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    // Start() shows the dialog on the first error and returns, without a modal loop, so the test
    // can call its slots one after another.
    ASSERT_TRUE(dialog.Start());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ShownWord(), "Teh");
    EXPECT_EQ(editor.textCursor().selectedText(), "Teh") << "the word is shown selected in the editor";
    EXPECT_GT(dialog.Suggestions->count(), 0);

    dialog.ChangeTo->setText("The");
    dialog.changeAll(); // both "Teh"
    EXPECT_EQ(dialog.ShownWord(), "Recieve");
    // Picks the last suggestion, so the row is really chosen by the test; the text it fills in is
    // then overwritten, as a user may do.
    dialog.Suggestions->setCurrentRow(dialog.Suggestions->count() - 1);
    EXPECT_EQ(dialog.ChangeTo->text(), dialog.Suggestions->currentItem()->text()) << "a suggestion fills Change to";
    dialog.ChangeTo->setText("Receive");
    dialog.change();
    EXPECT_EQ(dialog.ShownWord(), "Zorblat");
    dialog.ignoreAll(); // the second "Zorblat" too
    ASSERT_TRUE(dialog.CurrentError());
    // Ignoring "Zorblat" everywhere carries the check past its second occurrence to "The the",
    // where both words are spelt right and only the repeat is an error.
    EXPECT_EQ(dialog.CurrentError()->kind, TSpellError::Repeated);
    EXPECT_EQ(dialog.ChangeButton->text(), "Delete");
    // A repeated word is already known to the checker, so there is nothing to add.
    EXPECT_FALSE(dialog.AddButton->isEnabled());
    dialog.change(); // deletes the repeat
    // Deleting the repeat takes the blank with it: "The the end." becomes "The end." with a single
    // space.
    EXPECT_EQ(editor.toPlainText(), "The cat sat on The mat. Receive it. Zorblat and Zorblat. The end.");
    // Just the completion message: "The" and "Receive" are known words, so neither replacement
    // raised a question.
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().front().text, "The spelling check is complete.");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Two for "Teh", one for "Recieve" and one for the deleted repeat. Ignored words do not count.
    EXPECT_EQ(dialog.Changes(), 4);
    EXPECT_TRUE(editor.document()->isUndoAvailable());
}

TEST_F(Spelling, UnknownReplacementIsAskedAbout)
{
    QTextEdit editor;
    editor.setPlainText("A tset here.");
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    ASSERT_TRUE(dialog.Start());
    dialog.ChangeTo->setText("qwzxv");
    // The answer is queued first because change() asks its question and acts on the reply before
    // it returns.
    answers.Answer(mrNo);
    dialog.change();
    EXPECT_EQ(editor.toPlainText(), "A tset here.") << "No keeps the word and the dialog on it";
    EXPECT_EQ(dialog.ShownWord(), "tset");
    answers.Answer(mrYes);
    dialog.change();
    EXPECT_EQ(editor.toPlainText(), "A qwzxv here.");
    // The question comes twice, since a No is not remembered, and the completion message follows
    // the accepted change.
    ASSERT_EQ(answers.Shown().size(), 3);
    EXPECT_TRUE(answers.Shown()[0].text.startsWith("You have chosen a word that is not found"));
    EXPECT_EQ(answers.Shown()[2].text, "The spelling check is complete.");
}

TEST_F(Spelling, RussianWordChanged)
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("Это тестт проверки."));
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    ASSERT_TRUE(dialog.Start());
    // "Это" comes first and is passed over, so Russian words are looked up as such although the
    // English dictionary is enabled too.
    EXPECT_EQ(dialog.ShownWord(), QStringLiteral("тестт"));
    EXPECT_TRUE(dialog.CurrentError()->suggestions.contains(QStringLiteral("тест")));
    dialog.ChangeTo->setText(QStringLiteral("тест"));
    dialog.change();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Это тест проверки."));
}

TEST_F(Spelling, AddedWordSurvivesARestart)
{
    QTextEdit editor;
    editor.setPlainText("Flurbix is new. Flurbix again.");
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    ASSERT_TRUE(dialog.Start());
    dialog.addWord();
    // addWord() also moves on. The later "Flurbix" is accepted at once, which leaves no error and
    // ends the check.
    EXPECT_FALSE(dialog.CurrentError()) << "the second one is right now";
    // The word is in the file as soon as it is added, one per line, without waiting for the dialog
    // to close.
    EXPECT_EQ(testsupport::readFile(userPath), QByteArray("Flurbix\n"));

    // Shares nothing with the first checker but the user dictionary file, so a word it knows must
    // have come from there.
    TSpellChecker restarted;
    ASSERT_TRUE(restarted.AddDictionary(pair("en_US", LanguageEnglishUS)).ok);
    ASSERT_TRUE(restarted.OpenUserDictionary(userPath).ok);
    EXPECT_TRUE(restarted.IsWordCorrect("Flurbix"));
}

TEST_F(Spelling, UndoLastTakesBackTheLastActionAndStandsOnItsWordAgain)
{
    struct Case
    {
        const char* what;
        // Needs another error after those `act` deals with. Otherwise the check would complete and
        // there would be no current error to undo from.
        QString text;
        std::function<void(TSpellCheckDialog&)> act;
        QString afterAct;
        // How many actions `act` performs, and so how many clicks empty the undo history.
        int undos;
        QString afterUndo;
        QString wordAgain;
        QStringList thenIgnoring; // the words the check stops at afterwards
    };
    const auto changeTo = [](const char* to) {
        return [to](TSpellCheckDialog& d) {
            d.ChangeTo->setText(QString::fromLatin1(to));
            d.change();
        };
    };
    const Case cases[] = {
        {"Change", "A tset and wrod.", changeTo("test"), "A test and wrod.", 1, "A tset and wrod.", "tset", {"tset", "wrod"}},
        {"two Changes, two undos", "A tset and wrod or xyzzq.",
         [&](TSpellCheckDialog& d) {
             // The undos run in reverse order: "wrod" comes back first, then "tset", where the
             // dialog ends up.
             changeTo("test")(d);
             changeTo("word")(d);
         },
         "A test and word or xyzzq.", 2, "A tset and wrod or xyzzq.", "tset", {"tset", "wrod", "xyzzq"}},
        {"Ignore", "A tset and wrod.", [](TSpellCheckDialog& d) { d.ignore(); }, "A tset and wrod.", 1,
         "A tset and wrod.", "tset", {"tset", "wrod"}},
        {"Ignore All is forgotten", "tset wrod tset.", [](TSpellCheckDialog& d) { d.ignoreAll(); },
         "tset wrod tset.", 1, "tset wrod tset.", "tset", {"tset", "wrod", "tset"}},
        {"Change All is forgotten", "tset tset wrod.",
         [](TSpellCheckDialog& d) {
             d.ChangeTo->setText(QStringLiteral("test"));
             d.changeAll();
         },
         "test test wrod.", 1, "tset tset wrod.", "tset", {"tset", "tset", "wrod"}},
        {"Delete of a repeated word", "the the wrod.", [](TSpellCheckDialog& d) {
             // An empty replacement deletes the word. The current error is the second "the", and
             // undoing has to bring back the word together with its blank.
             d.ChangeTo->clear();
             d.change();
         }, "the wrod.", 1, "the the wrod.", "the", {"the", "wrod"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextEdit editor;
        editor.setPlainText(c.text);
        MessageAnswerer answers;
        TSpellCheckDialog dialog(checker(), &editor);
        ASSERT_TRUE(dialog.Start());
        EXPECT_FALSE(dialog.UndoLastButton->isEnabled()) << "nothing done yet";
        c.act(dialog);
        EXPECT_EQ(editor.toPlainText(), c.afterAct);
        ASSERT_TRUE(dialog.CurrentError());
        EXPECT_TRUE(dialog.UndoLastButton->isEnabled());
        // click() does nothing on a disabled button, so two undos also need the button to stay
        // enabled after the first.
        for (int i = 0; i < c.undos; ++i) dialog.UndoLastButton->click();
        EXPECT_EQ(editor.toPlainText(), c.afterUndo);
        EXPECT_EQ(dialog.ShownWord(), c.wordAgain);
        EXPECT_EQ(editor.textCursor().selectedText(), c.wordAgain) << "the word is selected in the editor again";
        EXPECT_FALSE(dialog.UndoLastButton->isEnabled()) << "everything taken back";
        // Undoing lowers the count as well, so a change taken back is not reported as made.
        EXPECT_EQ(dialog.Changes(), 0);
        QStringList stops;
        // Walks on to the end with plain Ignore. If an undone Ignore All or Change All were still
        // in force, the later "tset" would be passed over or replaced and missing from `stops`.
        while (dialog.CurrentError()) {
            stops << dialog.ShownWord();
            dialog.ignore();
        }
        EXPECT_EQ(stops, c.thenIgnoring);
        EXPECT_EQ(answers.Shown().back().text, "The spelling check is complete.");
    }
}

TEST_F(Spelling, UndoLastOfAddTakesTheWordOutOfTheUserDictionary)
{
    QTextEdit editor;
    editor.setPlainText("Quorblex and wrod.");
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    ASSERT_TRUE(dialog.Start());
    ASSERT_EQ(dialog.ShownWord(), "Quorblex"); // a word no other test teaches the shared checker
    dialog.addWord();
    EXPECT_EQ(dialog.ShownWord(), "wrod");
    EXPECT_TRUE(checker().IsWordCorrect("Quorblex"));
    // Has to reach three places, checked below: the words the live checker accepts, the user
    // dictionary's list and its file.
    dialog.undoLast();
    EXPECT_EQ(dialog.ShownWord(), "Quorblex");
    EXPECT_FALSE(checker().IsWordCorrect("Quorblex"));
    EXPECT_FALSE(checker().User().Contains("Quorblex"));
    EXPECT_EQ(testsupport::readFile(userPath), QByteArray()) << "the file lost it too";
}

// Undo Last of Add when the user dictionary cannot be written (a full disk):
// the failure is reported, nothing is taken back and the check stays where it
// was; once the file can be written again, Undo Last takes the word out.
TEST_F(Spelling, UndoLastOfAddThatCannotRewriteTheUserDictionaryTakesNothingBack)
{
    // Undo must write back what remains, here "Vexquorn" and a newline, nine bytes against a limit
    // of four. Without this word the remainder would be empty and would fit under the limit, so
    // the write would not fail.
    ASSERT_TRUE(checker().AddWord("Vexquorn").ok); // what is left is more than the limit
    QTextEdit editor;
    editor.setPlainText("Plumbrix and wrod.");
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    ASSERT_TRUE(dialog.Start());
    ASSERT_EQ(dialog.ShownWord(), "Plumbrix"); // a word no other test teaches the shared checker
    dialog.addWord();
    ASSERT_EQ(dialog.ShownWord(), "wrod");
    const QByteArray written = testsupport::readFile(userPath);
    {
        // Holds for this block only. The retry further down needs the limit lifted again.
        testsupport::ScopedFileSizeLimit limit(4);
        dialog.UndoLastButton->click();
    }
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().front().icon, TMsgIcon::Warning);
    EXPECT_TRUE(answers.Shown().front().text.contains("cannot be written")) << answers.Shown().front().text.toStdString();
    EXPECT_EQ(dialog.ShownWord(), "wrod") << "the check stays where it was";
    EXPECT_EQ(editor.textCursor().selectedText(), "wrod");
    EXPECT_TRUE(dialog.UndoLastButton->isEnabled());
    EXPECT_TRUE(checker().IsWordCorrect("Plumbrix"));
    // The words keep the order in which they were added, and the failed removal leaves both in
    // place.
    EXPECT_EQ(checker().User().Words(), QStringList({"Vexquorn", "Plumbrix"}));
    // The old content is still complete, so the failed rewrite neither truncated the file nor left
    // part of the new text in it.
    EXPECT_EQ(testsupport::readFile(userPath), written);

    // The failed step stayed in the undo history, so the same click works now that the file can be
    // written.
    dialog.UndoLastButton->click();
    EXPECT_EQ(answers.Shown().size(), 1) << "no further message";
    EXPECT_EQ(dialog.ShownWord(), "Plumbrix");
    EXPECT_FALSE(checker().IsWordCorrect("Plumbrix"));
    EXPECT_EQ(testsupport::readFile(userPath), QByteArray("Vexquorn\n"));
}

TEST_F(Spelling, SentenceEditedInTheBoxIsChangedOrUndone)
{
    const QString text = QStringLiteral("First one. The tset is here. Last one.");
    // Replaces `from` with `to` through a cursor on the box's own document, leaving the text
    // around it in place. The dialog can then tell which part was edited, which setting the whole
    // text anew would blur.
    const auto edit = [](TSpellCheckDialog& d, const QString& from, const QString& to) {
        const QString sentence = d.NotInDictionary->toPlainText();
        const qsizetype at = sentence.indexOf(from);
        // indexOf() gives -1 for a missing text, which would make an invalid cursor position.
        ASSERT_GE(at, 0);
        QTextCursor c(d.NotInDictionary->document());
        c.setPosition(int(at));
        c.setPosition(int(at + from.size()), QTextCursor::KeepAnchor);
        c.insertText(to); // as the user types over it
    };
    QTextEdit editor;
    editor.setPlainText(text);
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    ASSERT_TRUE(dialog.Start());
    EXPECT_EQ(dialog.NotInDictionary->toPlainText(), "The tset is here.") << "the sentence of the word";
    EXPECT_EQ(dialog.ShownWord(), "tset");
    {
        QTextCursor word(dialog.NotInDictionary->document());
        // charFormat() describes the character before the cursor. In "The tset is here." the word
        // begins at 4, so position 5 reads its first letter, while 4 would read the blank.
        word.setPosition(5);
        EXPECT_EQ(word.charFormat().foreground().color(), QColor(Qt::red)) << "the word is red";
    }
    EXPECT_EQ(dialog.IgnoreButton->text(), "Ignore");

    // Other text edited: Change All refuses, Undo Edit brings the sentence back.
    edit(dialog, "is here", "was there");
    EXPECT_TRUE(dialog.SentenceEdited());
    EXPECT_EQ(dialog.IgnoreButton->text(), "Undo Edit");
    // Refused because an edit beyond the word cannot be repeated at other places; neither the
    // document nor the edited sentence is changed.
    dialog.changeAll();
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().front().text,
              "Change All option is not available because you modified text other than the actual spelling error. "
              "Choose Change to modify only this sentence, or Undo Edit to restore original sentence.");
    EXPECT_EQ(editor.toPlainText(), text);
    // While the sentence is edited this slot restores it instead of skipping the word, which is
    // why the check is still on "tset" afterwards.
    dialog.ignore(); // Undo Edit
    EXPECT_FALSE(dialog.SentenceEdited());
    EXPECT_EQ(dialog.NotInDictionary->toPlainText(), "The tset is here.");
    EXPECT_EQ(dialog.IgnoreButton->text(), "Ignore");
    EXPECT_EQ(dialog.ShownWord(), "tset") << "still on the same word";
    EXPECT_EQ(editor.toPlainText(), text);

    // Change puts the edited sentence in the document and checks it again.
    edit(dialog, "tset is here", "tsst was there");
    // The whole edited sentence replaces the old one, and the check resumes within it, not after
    // it. So "tsst", which was not in the document before, is found.
    dialog.change();
    EXPECT_EQ(editor.toPlainText(), "First one. The tsst was there. Last one.");
    ASSERT_TRUE(dialog.CurrentError());
    EXPECT_EQ(dialog.ShownWord(), "tsst") << "a new misspelling in the edit is found";
    // Undo Last takes the sentence edit back too.
    dialog.undoLast();
    EXPECT_EQ(editor.toPlainText(), text);
    EXPECT_EQ(dialog.ShownWord(), "tset");
}

TEST_F(Spelling, WordEditedInTheBoxIsTheChangeAllReplacement)
{
    QTextEdit editor;
    editor.setPlainText("A tset and a tset and wrod.");
    MessageAnswerer answers;
    TSpellCheckDialog dialog(checker(), &editor);
    ASSERT_TRUE(dialog.Start());
    QTextCursor c(dialog.NotInDictionary->document());
    // Positions 2 to 6 are the first "tset" of "A tset and a tset and wrod."
    c.setPosition(2);
    c.setPosition(6, QTextCursor::KeepAnchor);
    c.insertText("test");
    // The new word comes from the sentence box, as the test never sets Change to. With the edit
    // confined to the word, it can stand for the other occurrence too, unlike the wider edit
    // refused in the test above.
    dialog.changeAll();
    EXPECT_TRUE(answers.Shown().isEmpty()) << "only the word was edited";
    EXPECT_EQ(dialog.ShownWord(), "wrod");
    EXPECT_EQ(editor.toPlainText(), "A test and a test and wrod.");
}

TEST_F(Spelling, SelectionFirstThenTheRestWhenAsked)
{
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "rest checked" : "rest left");
        QTextEdit editor;
        editor.setPlainText("Onee two. Threee four.");
        QTextCursor selection(editor.document());
        // "Threee" begins at 10, so the selection leaves out "Onee", which an unselected check
        // would stop at first.
        selection.setPosition(10);
        selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        editor.setTextCursor(selection);
        MessageAnswerer answers;
        TSpellCheckDialog dialog(checker(), &editor);
        ASSERT_TRUE(dialog.Start());
        EXPECT_EQ(dialog.ShownWord(), "Threee");
        // Queued before ignore(): passing the last error in the selection is what raises the
        // question.
        answers.Answer(answer);
        dialog.ignore();
        if (answer == mrYes) {
            ASSERT_TRUE(dialog.CurrentError());
            EXPECT_EQ(dialog.ShownWord(), "Onee");
            // Checking the remainder goes back to the start and runs on through the former
            // selection.
            dialog.ignore(); // "Threee" was ignored once only: it comes again
            EXPECT_EQ(dialog.ShownWord(), "Threee");
            dialog.ignore();
        }
        EXPECT_FALSE(dialog.CurrentError());
        EXPECT_EQ(answers.Shown().front().text,
                  "Selection check is finished. Do you want to continue checking the remainder of the document?");
        // Both answers end with the completion message; for No it follows the question directly.
        EXPECT_EQ(answers.Shown().back().text, "The spelling check is complete.");
    }
}

TEST_F(Spelling, NothingToDoIsSaid)
{
    QTextEdit editor;
    editor.setPlainText("All fine here.");
    MessageAnswerer answers;
    // Nothing is queued to close a dialog, so one opened by mistake would hold this call. The
    // result is the number of changes.
    EXPECT_EQ(RunSpellCheck(checker(), &editor), 0);
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().front().text, "The spelling check is complete.");

    checker().SetDictionaryEnabled(0, false);
    checker().SetDictionaryEnabled(1, false);
    editor.setPlainText("Nott checkable.");
    // The result is 0 here as well, so the message alone tells "nothing wrong" from "could not
    // check".
    EXPECT_EQ(RunSpellCheck(checker(), &editor), 0);
    ASSERT_EQ(answers.Shown().size(), 2);
    EXPECT_EQ(answers.Shown().back().text, "Dictionaries are not available.");
}

TEST_F(Spelling, OptionsDialogAppliesOnOkOnly)
{
    // A copy, not a reference, so that it still holds the old values if the dialog were to change
    // the checker.
    const TSpellingOptions before = checker().Options();
    {
        TSpellingOptionsDialog dialog(checker());
        ASSERT_EQ(dialog.Dictionaries->count(), 2);
        dialog.IgnoreUpperCase->setChecked(false);
        dialog.IgnoreRepeated->setChecked(true);
        dialog.Dictionaries->item(1)->setCheckState(Qt::Unchecked);
        // Leaves the switches and the dictionary's check mark altered in the dialog; the checks
        // below show that none of it reached the checker.
        dialog.reject();
    }
    EXPECT_EQ(checker().Options(), before);
    EXPECT_TRUE(checker().Dictionary(1).Enabled);

    ASSERT_TRUE(checker().AddWord("Zorblatt").ok);
    TSpellingOptionsDialog dialog(checker());
    dialog.IgnoreUpperCase->setChecked(false);
    dialog.IgnoreRepeated->setChecked(true);
    dialog.IgnoreUrls->setChecked(false);
    dialog.Dictionaries->item(1)->setCheckState(Qt::Unchecked);
    // Queued before editCustomDictionary(), which blocks until the word editor it opens is closed.
    onNextModal([](QDialog& d) {
        auto* editor = qobject_cast<TCustomDictionaryDialog*>(&d);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Words(), QStringList{"Zorblatt"});
        // One word per line: empty lines are dropped and the blanks around a word trimmed, so this
        // gives "Quuxinary" and "Flurbish".
        editor->Text->setPlainText("Quuxinary\n\n  Flurbish  \n");
        editor->accept();
    });
    dialog.editCustomDictionary();
    // OK in the word editor only hands the list to the options dialog, which holds it until its
    // own OK.
    EXPECT_EQ(dialog.UserWords, QStringList({"Quuxinary", "Flurbish"}));
    EXPECT_TRUE(checker().IsWordCorrect("Zorblatt")) << "nothing applied before OK";
    dialog.applyOptions();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(checker().Options().IgnoreUpperCaseWords);
    EXPECT_TRUE(checker().Options().IgnoreRepeatedWords);
    EXPECT_FALSE(checker().Options().IgnoreUrls);
    EXPECT_FALSE(checker().Dictionary(1).Enabled);
    // The edited list replaces the user dictionary and is not merged into it, so a word removed in
    // the editor is no longer accepted.
    EXPECT_FALSE(checker().IsWordCorrect("Zorblatt"));
    EXPECT_TRUE(checker().IsWordCorrect("Quuxinary"));

    // Saved at once: a checker loading the settings reads the new switches.
    TSpellChecker reloaded;
    // Shares no state with the checker under test, so equal options mean that applyOptions() had
    // already stored them.
    LoadSpellingOptions(reloaded);
    EXPECT_EQ(reloaded.Options(), checker().Options());
}

TEST_F(Spelling, AutoCorrectDialogEditsTheListsAndSavesThem)
{
    // SetUp leaves the auto-correct lists alone, so entries from another test would upset the
    // counts below. The same goes for the two exception lists.
    checker().ReplacementList().Clear();
    ASSERT_TRUE(checker().ReplacementList().Add("teh", "the"));
    checker().FirstLetterExceptions().Clear();
    checker().InitialCapsExceptions().Clear();
    MessageAnswerer answers;
    TAutoCorrectOptionsDialog dialog(checker());
    EXPECT_EQ(dialog.Replacements->topLevelItemCount(), 1);

    dialog.ReplaceEdit->setText("adn");
    dialog.WithEdit->setText("and");
    // The caption depends on the text typed: "adn" is not listed yet, so it reads Add; for the
    // listed "teh" it turns to Replace further down.
    EXPECT_EQ(dialog.AddButton->text(), "Add");
    dialog.addReplacement();
    EXPECT_EQ(dialog.Replacements->topLevelItemCount(), 2);

    // An existing entry is redefined only when the user agrees.
    dialog.ReplaceEdit->setText("teh");
    dialog.WithEdit->setText("TEH");
    EXPECT_EQ(dialog.AddButton->text(), "Replace");
    // Must be queued before addReplacement(), which asks and then acts on the reply. After No the
    // old "the" stays.
    answers.Answer(mrNo);
    dialog.addReplacement();
    QString now;
    ASSERT_TRUE(dialog.ReplacementList.Find("teh", &now));
    EXPECT_EQ(now, "the");
    answers.Answer(mrYes);
    dialog.addReplacement();
    ASSERT_TRUE(dialog.ReplacementList.Find("teh", &now));
    EXPECT_EQ(now, "TEH");
    // One question for each attempt on "teh". Adding the new "adn" asked nothing.
    ASSERT_EQ(answers.Shown().size(), 2);
    EXPECT_EQ(answers.Shown().front().text, "An AutoCorrect entry for teh already exists. Do you want to redefine it?");

    dialog.ReplaceEdit->setText("adn");
    // The entry is picked by the text in the Replace field; the test selects no row in the list.
    dialog.deleteReplacement();
    EXPECT_FALSE(dialog.ReplacementList.Find("adn", nullptr));

    onNextModal([](QDialog& d) {
        auto* exceptions = qobject_cast<TAutoCorrectExceptionsDialog*>(&d);
        ASSERT_NE(exceptions, nullptr);
        // Page 0 edits the first-letter exceptions and page 1 the initial-caps ones, as the lists
        // read back at the end show.
        exceptions->Pages[0].edit->setText("approx.");
        exceptions->Pages[0].add->click();
        exceptions->Pages[1].edit->setText("IDs");
        exceptions->Pages[1].add->click();
        // Accepts the inner dialog only. Its lists wait in the outer dialog until applyOptions()
        // there.
        exceptions->applyExceptions();
    });
    dialog.showExceptions();
    EXPECT_TRUE(checker().FirstLetterExceptions().Words().isEmpty()) << "nothing applied before OK";
    dialog.Active->setChecked(false);
    dialog.DisableCapsLock->setChecked(true);
    dialog.applyOptions();

    EXPECT_FALSE(checker().Options().AutoCorrectionActive);
    EXPECT_TRUE(checker().Options().DisableCapsLock);
    // "teh" appears with its new value and "adn" is gone, so the add, the redefinition and the
    // deletion all reached the checker as one final list.
    EXPECT_EQ(checker().ReplacementList().Items(), QList<TAutoCorrectReplacement>({{"teh", "TEH"}}));
    EXPECT_EQ(checker().FirstLetterExceptions().Words(), QStringList{"approx."});
    EXPECT_EQ(checker().InitialCapsExceptions().Words(), QStringList{"IDs"});
    // The lists went to their files in the program folder.
    TAutoCorrectReplacementList saved;
    // Read into a separate list object, so the entries can come only from the file.
    ASSERT_TRUE(saved.LoadFromFile(DictionaryFilePath("User.lst")).ok);
    EXPECT_EQ(saved.Items(), checker().ReplacementList().Items());
}

TEST_F(Spelling, AutoCorrectCancelChangesNothing)
{
    checker().ReplacementList().Clear();
    ASSERT_TRUE(checker().ReplacementList().Add("teh", "the"));
    TAutoCorrectOptionsDialog dialog(checker());
    dialog.ReplaceEdit->setText("adn");
    dialog.WithEdit->setText("and");
    // "adn" is new, so no question is asked and the test needs no MessageAnswerer.
    dialog.addReplacement();
    // Set to the opposite of the current value, so it is a real change whatever the default is.
    dialog.Active->setChecked(!checker().Options().AutoCorrectionActive);
    dialog.reject();
    EXPECT_EQ(checker().ReplacementList().Items().size(), 1);
    // SetUp put the default options in place, so any difference would come from the rejected
    // dialog.
    EXPECT_EQ(checker().Options(), TSpellingOptions{});
}

} // namespace
