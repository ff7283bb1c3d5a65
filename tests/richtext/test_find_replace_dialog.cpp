// The find and replace window: the replace table (letter case, whole words,
// no match, a match at the end, a replacement that holds the text), Replace
// All as one undo step with its count, Replace on a match found without
// regard to case, filling the boxes from the selection, the history, and the
// pages carrying their options over.
#include "app/settings/DialogSettings.h"
#include "platform/notes/NoteDocument.h"
#include "platform/ui/MessageBox.h"
#include "richtext/text/FindReplaceForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

struct ReplaceCase
{
    const char* name;
    const char* text;
    const char* find;
    const char* replacement;
    bool caseSensitive;
    bool wholeWords;
    const char* expected;
    int count;
};

const ReplaceCase ReplaceTable[] = {
    {"any case", "Cat cat CAT", "cat", "dog", false, false, "dog dog dog", 3},
    {"case sensitive", "Cat cat CAT", "cat", "dog", true, false, "Cat dog CAT", 1},
    {"inside words too", "cat concat cat.", "cat", "dog", false, false, "dog condog dog.", 3},
    {"whole words only", "cat concat cat.", "cat", "dog", false, true, "dog concat dog.", 2},
    {"no match", "abc", "x", "y", false, false, "abc", 0},
    {"match at the end", "one two", "two", "2", false, false, "one 2", 1},
    {"match is the whole text", "two", "two", "2", false, false, "2", 1},
    {"replacement holds the text", "a a", "a", "aa", false, false, "aa aa", 2},
    {"replacement holds it twice", "ab", "ab", "abab", false, false, "abab", 1},
    {"empty replacement deletes", "x-x", "x", "", false, false, "-", 2},
    {"across paragraphs", "cat\ncat", "cat", "dog", false, false, "dog\ndog", 2},
};

class TEditorFixture
{
public:
    explicit TEditorFixture(const QString& text)
    {
        editor.setDocument(&document);
        editor.setPlainText(text);
        document.clearUndoRedoStacks();
    }
    TNoteDocument document;
    QTextEdit editor;
};

TEST(ReplaceAll, TableOfCasesIsOneUndoStepAndNeverLoops)
{
    for (const ReplaceCase& c : ReplaceTable) {
        SCOPED_TRACE(c.name);
        TEditorFixture f(QString::fromUtf8(c.text));
        QTextCursor end;
        const int count = ReplaceAllInDocument(f.document, QString::fromUtf8(c.find), QString::fromUtf8(c.replacement),
                                               c.caseSensitive, c.wholeWords, &end);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(f.document.toPlainText(), QString::fromUtf8(c.expected));
        if (c.count > 0) {
            f.document.undo();
            EXPECT_EQ(f.document.toPlainText(), QString::fromUtf8(c.text)) << "one undo restores everything";
        }
        EXPECT_FALSE(f.document.isUndoAvailable());
    }
}

// The window over an editor, shown on a page with its own search state.
class FindDialogTest : public ::testing::Test
{
protected:
    // The commands save the search state; later tests start from the defaults.
    static void TearDownTestSuite() { SaveSearchSettings(TSearchSettings()); }

    void open(const QString& text, int page, int selStart = -1, int selEnd = -1)
    {
        fixture = std::make_unique<TEditorFixture>(text);
        if (selStart >= 0) {
            QTextCursor c(&fixture->document);
            c.setPosition(selStart);
            c.setPosition(selEnd, QTextCursor::KeepAnchor);
            fixture->editor.setTextCursor(c);
        }
        dialog = new TRVFindFrm;
        dialog->Search = &search;
        dialog->Editor = &fixture->editor;
        dialog->SetPage(page);
        dialog->show();
    }
    void TearDown() override
    {
        delete dialog.data();
        fixture.reset();
    }
    QString docText() const { return fixture->document.toPlainText(); }

    TSearchSettings search;
    std::unique_ptr<TEditorFixture> fixture;
    QPointer<TRVFindFrm> dialog;
};

TEST_F(FindDialogTest, ReplaceAllThroughTheWindowReportsTheCountAndRecordsTheSearch)
{
    for (const ReplaceCase& c : ReplaceTable) {
        SCOPED_TRACE(c.name);
        search = TSearchSettings();
        open(QString::fromUtf8(c.text), 1);
        dialog->replaceFindTextCombo->setEditText(QString::fromUtf8(c.find));
        dialog->replaceWithCombo->setEditText(QString::fromUtf8(c.replacement));
        dialog->replaceCaseSensitiveCheck->setChecked(c.caseSensitive);
        dialog->replaceWholeWordsCheck->setChecked(c.wholeWords);
        MessageAnswerer answers;
        dialog->replaceAll();
        EXPECT_EQ(docText(), QString::fromUtf8(c.expected));
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown()[0].text, QStringLiteral("Search completed. %1 strings replaced.").arg(c.count));
        EXPECT_EQ(answers.Shown()[0].icon, TMsgIcon::Information);
        EXPECT_EQ(search.LastFindText, QString::fromUtf8(c.find));
        EXPECT_EQ(search.LastReplaceText, QString::fromUtf8(c.replacement));
        EXPECT_EQ(search.CaseSensitive, c.caseSensitive);
        EXPECT_EQ(search.WholeWords, c.wholeWords);
        EXPECT_EQ(search.SearchStrings, QStringList{QString::fromUtf8(c.find)});
        // An empty replacement is allowed but never enters the history.
        EXPECT_EQ(search.ReplaceStrings.isEmpty(), QString::fromUtf8(c.replacement).isEmpty());
        EXPECT_TRUE(dialog->isVisible()) << "the window stays open for the next command";
        TearDown();
    }
}

TEST_F(FindDialogTest, ReplaceTakesAMatchFoundWithoutRegardToCase)
{
    // "Cat" was found by a search that ignores case: Replace replaces it
    // rather than searching on past it.
    open(QStringLiteral("Cat and cat"), 1, 0, 3);
    EXPECT_EQ(dialog->replaceFindTextCombo->currentText(), "Cat") << "the selection is the text to find";
    dialog->replaceFindTextCombo->setEditText(QStringLiteral("cat"));
    dialog->replaceWithCombo->setEditText(QStringLiteral("dog"));
    MessageAnswerer answers;
    dialog->replace();
    EXPECT_EQ(docText(), "dog and cat");
    EXPECT_EQ(fixture->editor.textCursor().position(), 3) << "the caret after the inserted text";
    EXPECT_FALSE(fixture->editor.textCursor().hasSelection());
    // Nothing selected now: the next click selects the next match...
    dialog->replace();
    EXPECT_EQ(docText(), "dog and cat");
    EXPECT_EQ(fixture->editor.textCursor().selectedText(), "cat");
    // ...and the one after replaces it.
    dialog->replace();
    EXPECT_EQ(docText(), "dog and dog");
    dialog->replace();
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].text, "The search text was not found.");
}

TEST_F(FindDialogTest, ReplaceWithCaseOnSearchesPastADifferentlyCasedSelection)
{
    open(QStringLiteral("Cat and cat"), 1, 0, 3);
    dialog->replaceFindTextCombo->setEditText(QStringLiteral("cat"));
    dialog->replaceWithCombo->setEditText(QStringLiteral("dog"));
    dialog->replaceCaseSensitiveCheck->setChecked(true);
    dialog->replace();
    EXPECT_EQ(docText(), "Cat and cat");
    EXPECT_EQ(fixture->editor.textCursor().selectionStart(), 8);
}

TEST_F(FindDialogTest, TextToFindComesFromTheSelectionsFirstLineOrTheLastSearch)
{
    struct Case
    {
        const char* name;
        int selStart, selEnd;
        const char* expected;
        bool findEnabled;
    };
    search.LastFindText = QStringLiteral("earlier");
    for (const Case& c : {Case{"no selection", -1, -1, "earlier", true},
                          Case{"one line", 0, 5, "alpha", true},
                          Case{"two paragraphs", 2, 9, "pha", true},
                          Case{"starts with the break", 5, 9, "", false},
                          Case{"blank", 11, 13, "  ", false}}) {
        SCOPED_TRACE(c.name);
        for (int page : {0, 1}) {
            open(QStringLiteral("alpha\nbeta\n  x"), page, c.selStart, c.selEnd);
            EXPECT_EQ(dialog->findTextCombo->currentText(), QString::fromUtf8(c.expected));
            EXPECT_EQ(dialog->replaceFindTextCombo->currentText(), QString::fromUtf8(c.expected)) << "both pages alike";
            EXPECT_EQ(dialog->findNextButton->isEnabled(), c.findEnabled);
            EXPECT_EQ(dialog->replaceFindNextButton->isEnabled(), c.findEnabled);
            EXPECT_EQ(dialog->replaceButton->isEnabled(), c.findEnabled);
            EXPECT_EQ(dialog->replaceAllButton->isEnabled(), c.findEnabled);
            EXPECT_EQ(dialog->pageTabs->currentIndex(), page);
            TearDown();
        }
    }
}

TEST_F(FindDialogTest, BlankTextNeverSearchesNorChangesTheState)
{
    open(QStringLiteral("a b"), 1);
    dialog->replaceFindTextCombo->setEditText(QStringLiteral("   "));
    dialog->replaceWithCombo->setEditText(QStringLiteral("x"));
    MessageAnswerer answers;
    dialog->replaceAll();
    dialog->findNextFromReplacePage();
    EXPECT_EQ(docText(), "a b");
    EXPECT_TRUE(answers.Shown().isEmpty());
    EXPECT_TRUE(search.SearchStrings.isEmpty());
}

TEST_F(FindDialogTest, HistoryListsAndPageChangesCarryTextAndOptions)
{
    search.SearchStrings = {QStringLiteral("one"), QStringLiteral("two")};
    search.ReplaceStrings = {QStringLiteral("uno")};
    search.LastReplaceText = QStringLiteral("uno");
    search.WholeWords = true;
    open(QStringLiteral("one two one"), 0);
    EXPECT_EQ(dialog->findTextCombo->count(), 2);
    EXPECT_EQ(dialog->replaceWithCombo->currentText(), "uno");
    EXPECT_TRUE(dialog->findWholeWordsCheck->isChecked());

    // Options changed on the Find page go over to Replace, and back.
    dialog->findTextCombo->setEditText(QStringLiteral("two"));
    dialog->findCaseSensitiveCheck->setChecked(true);
    dialog->findWholeWordsCheck->setChecked(false);
    dialog->pageTabs->setCurrentIndex(1);
    EXPECT_EQ(dialog->replaceFindTextCombo->currentText(), "two");
    EXPECT_TRUE(dialog->replaceCaseSensitiveCheck->isChecked());
    EXPECT_FALSE(dialog->replaceWholeWordsCheck->isChecked());
    dialog->replaceFindTextCombo->setEditText(QStringLiteral("three"));
    dialog->replaceCaseSensitiveCheck->setChecked(false);
    dialog->pageTabs->setCurrentIndex(0);
    EXPECT_EQ(dialog->findTextCombo->currentText(), "three");
    EXPECT_FALSE(dialog->findCaseSensitiveCheck->isChecked());

    // A text from further down the history swaps with the first.
    dialog->findTextCombo->setEditText(QStringLiteral("two"));
    MessageAnswerer answers;
    dialog->findNext();
    EXPECT_EQ(search.SearchStrings, (QStringList{"two", "one"}));
    EXPECT_EQ(dialog->findTextCombo->itemText(0), "two");
    EXPECT_EQ(dialog->findTextCombo->currentText(), "two");
    EXPECT_EQ(fixture->editor.textCursor().selectedText(), "two");
    EXPECT_TRUE(answers.Shown().isEmpty());

    // The saved state is what a new window reads.
    TSearchSettings stored;
    LoadSearchSettings(stored);
    EXPECT_EQ(stored.SearchStrings, search.SearchStrings);
    EXPECT_EQ(stored.CaseSensitive, search.CaseSensitive);
}

TEST_F(FindDialogTest, ReadOnlyNoteIsSearchedButNeverChanged)
{
    fixture = std::make_unique<TEditorFixture>(QStringLiteral("cat cat"));
    fixture->editor.setReadOnly(true);
    dialog = new TRVFindFrm;
    dialog->Search = &search;
    dialog->Editor = &fixture->editor;
    dialog->SetPage(1);
    dialog->show();
    dialog->replaceFindTextCombo->setEditText(QStringLiteral("cat"));
    dialog->replaceWithCombo->setEditText(QStringLiteral("dog"));
    EXPECT_TRUE(dialog->replaceFindNextButton->isEnabled());
    EXPECT_FALSE(dialog->replaceButton->isEnabled());
    EXPECT_FALSE(dialog->replaceAllButton->isEnabled());
    MessageAnswerer answers;
    dialog->replaceAll();
    dialog->replace();
    EXPECT_EQ(docText(), "cat cat");
    dialog->findNextFromReplacePage();
    EXPECT_EQ(fixture->editor.textCursor().selectedText(), "cat");
    EXPECT_TRUE(answers.Shown().isEmpty());
}

// Opened on either page, the window takes the keys in its text to find: the
// first keys typed replace the text it shows.
TEST_F(FindDialogTest, TypingFirstGoesIntoTheTextToFind)
{
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        search.LastFindText = QStringLiteral("old");
        open(QStringLiteral("cat"), page);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QComboBox* box = page == 1 ? dialog->replaceFindTextCombo : dialog->findTextCombo;
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
        EXPECT_EQ(box->currentText(), "new");
        delete dialog.data();
    }
}

TEST_F(FindDialogTest, CancelLeavesTheEditorAlone)
{
    open(QStringLiteral("cat"), 1, 0, 3);
    dialog->replaceWithCombo->setEditText(QStringLiteral("dog"));
    dialog->cancel();
    EXPECT_EQ(docText(), "cat");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(RVFindFrm, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
