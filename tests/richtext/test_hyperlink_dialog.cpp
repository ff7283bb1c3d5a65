// The hyperlink window: a new link at the caret or over a selection, the
// text following the link until the user types one, changing and removing
// an existing link, the targets refused, and the link-type menu.
#include "platform/notes/NoteDocument.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "richtext/text/HyperlinkForm.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class HyperlinkDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { editor.setDocument(&document); }
    void TearDown() override { delete dialog.data(); }
    void open()
    {
        document.clearUndoRedoStacks();
        before = document.toHtml();
        dialog = new THyperlinkFrm;
        dialog->Editor = &editor;
        dialog->show();
    }
    void select(int from, int to)
    {
        QTextCursor c(&document);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }
    // The link target of the character at a position, and its underline.
    QTextCharFormat formatAt(int position)
    {
        QTextCursor c(&document);
        c.setPosition(position + 1);
        return c.charFormat();
    }
    void typeLink(const QString& text)
    {
        dialog->linkEdit->setFocus();
        dialog->linkEdit->end(false);
        QTest::keyClicks(dialog->linkEdit, text);
    }

    // One undo gives the document as it was when the dialog opened.
    void expectOneUndoStep()
    {
        document.undo();
        EXPECT_EQ(document.toHtml(), before);
        EXPECT_FALSE(document.isUndoAvailable());
        document.redo();
    }

    TNoteDocument document;
    QTextEdit editor;
    QPointer<THyperlinkFrm> dialog;
    QString before;
};

TEST_F(HyperlinkDialogTest, NewLinkAtTheCaretTakesItsTargetAsText)
{
    QTextCharFormat red;
    red.setForeground(Qt::red);
    QTextCursor(&document).insertText(QStringLiteral("go "), red);
    editor.moveCursor(QTextCursor::End);
    open();
    EXPECT_EQ(dialog->linkTextEdit->text(), "http://");
    EXPECT_EQ(dialog->linkEdit->text(), "http://");
    EXPECT_FALSE(dialog->removeLinkAction->isEnabled());
    EXPECT_EQ(dialog->linkEdit->cursorPosition(), 7);
    typeLink(QStringLiteral("example.org"));
    EXPECT_EQ(dialog->linkTextEdit->text(), "http://example.org") << "the text follows the link";
    dialog->applyAndClose();
    EXPECT_EQ(document.toPlainText(), "go http://example.org");
    const QTextCharFormat link = formatAt(5);
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "http://example.org");
    EXPECT_EQ(NoteItemTag(link), "http://example.org");
    EXPECT_TRUE(link.fontUnderline());
    // Typing goes on in the style that was current, outside the link.
    editor.textCursor().insertText(QStringLiteral("!"));
    const QTextCharFormat after = formatAt(int(document.toPlainText().size()) - 1);
    EXPECT_FALSE(after.isAnchor());
    EXPECT_TRUE(NoteItemTag(after).isEmpty());
    EXPECT_EQ(after.foreground().color(), QColor(Qt::red));
}

TEST_F(HyperlinkDialogTest, SelectedWordStaysTheTextWhenTheLinkChanges)
{
    QTextCursor(&document).insertText(QStringLiteral("see docs here"));
    select(4, 8);
    open();
    EXPECT_EQ(dialog->linkTextEdit->text(), "docs");
    typeLink(QStringLiteral("a.org"));
    EXPECT_EQ(dialog->linkTextEdit->text(), "docs");
    dialog->applyAndClose();
    EXPECT_EQ(document.toPlainText(), "see docs here");
    EXPECT_EQ(formatAt(5).anchorHref(), "http://a.org");
    EXPECT_FALSE(formatAt(3).isAnchor());
    EXPECT_FALSE(formatAt(8).isAnchor());
    expectOneUndoStep();
}

TEST_F(HyperlinkDialogTest, EmptiedTextTakesTheTarget)
{
    QTextCursor(&document).insertText(QStringLiteral("word"));
    select(0, 4);
    open();
    dialog->linkTextEdit->setText(QStringLiteral("  "));
    typeLink(QStringLiteral("b.org"));
    dialog->applyAndClose();
    EXPECT_EQ(document.toPlainText(), "http://b.org");
}

TEST_F(HyperlinkDialogTest, CaretInALinkSelectsItForChangeOrRemoval)
{
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "remove" : "change");
        document.clear();
        QTextCursor c(&document);
        c.insertText(QStringLiteral("x "));
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("http://old.org"));
        SetNoteItemTag(link, QStringLiteral("http://old.org"));
        link.setFontUnderline(true);
        link.setForeground(Qt::blue);
        c.insertText(QStringLiteral("old"), link);
        link.setFontWeight(QFont::Bold); // one link in two runs
        c.insertText(QStringLiteral("link"), link);
        c.insertText(QStringLiteral(" y"), QTextCharFormat());
        select(4, 4);
        open();
        EXPECT_EQ(editor.textCursor().selectionStart(), 2);
        EXPECT_EQ(editor.textCursor().selectionEnd(), 9);
        EXPECT_EQ(dialog->linkTextEdit->text(), "oldlink");
        EXPECT_EQ(dialog->linkEdit->text(), "http://old.org");
        EXPECT_TRUE(dialog->removeLinkAction->isEnabled());
        if (remove) {
            dialog->removeLinkAction->trigger();
            EXPECT_EQ(document.toPlainText(), "x oldlink y");
            for (int i = 2; i < 9; ++i) {
                EXPECT_FALSE(formatAt(i).isAnchor()) << i;
                EXPECT_FALSE(formatAt(i).fontUnderline()) << i;
                EXPECT_TRUE(NoteItemTag(formatAt(i)).isEmpty()) << i;
                EXPECT_FALSE(formatAt(i).hasProperty(QTextFormat::ForegroundBrush)) << "window text colour";
            }
            EXPECT_EQ(formatAt(6).fontWeight(), QFont::Bold) << "the run keeps its own font";
        } else {
            dialog->linkEdit->setText(QStringLiteral("http://new.org"));
            dialog->applyAndClose();
            EXPECT_EQ(document.toPlainText(), "x oldlink y");
            for (int i = 2; i < 9; ++i) EXPECT_EQ(formatAt(i).anchorHref(), "http://new.org") << i;
        }
        EXPECT_FALSE(dialog->isVisible());
        expectOneUndoStep();
        TearDown();
    }
}

// Text that carries an item tag without being a link (a printed report tags
// the fields it filled in "0") opens as plain text: its tag is no target.
TEST_F(HyperlinkDialogTest, TaggedTextThatIsNoLinkIsPlainText)
{
    QTextCharFormat field;
    SetNoteItemTag(field, QStringLiteral("0"));
    QTextCursor(&document).insertText(QStringLiteral("Meeting"), field);
    struct Case
    {
        int from, to;
        const char* text;
    } cases[] = {{3, 3, "http://"}, {0, 7, "Meeting"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        select(c.from, c.to);
        open();
        EXPECT_EQ(dialog->linkEdit->text(), "http://");
        EXPECT_EQ(dialog->linkTextEdit->text(), c.text);
        EXPECT_FALSE(dialog->removeLinkAction->isEnabled());
        EXPECT_EQ(editor.textCursor().selectionStart(), c.from) << "the selection stays as it was";
        EXPECT_EQ(editor.textCursor().selectionEnd(), c.to);
        TearDown();
    }
    // The selected field becomes a link like any other text.
    select(0, 7);
    open();
    typeLink(QStringLiteral("example.org"));
    dialog->applyAndClose();
    EXPECT_EQ(document.toPlainText(), "Meeting");
    EXPECT_EQ(formatAt(0).anchorHref(), "http://example.org");
}

TEST_F(HyperlinkDialogTest, RemoveLinkWithoutALinkChangesNothing)
{
    QTextCursor(&document).insertText(QStringLiteral("plain"));
    select(0, 5);
    open();
    EXPECT_FALSE(dialog->removeLinkAction->isEnabled());
    dialog->linkEdit->setText(QStringLiteral("mailto:a@b.org"));
    dialog->removeLink();
    EXPECT_EQ(document.toPlainText(), "plain");
    EXPECT_FALSE(document.isUndoAvailable());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(HyperlinkDialogTest, TargetsThatAreRefusedKeepTheDialogOpen)
{
    struct Case
    {
        const char* target;
        bool valid;
    };
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {"http://", false},
        {"mailto:", false},
        {" http://", true}, // only the exact prefix is refused
        {"http://a.org", true},
        {"HTTPS://a.org/x?y=1", true},
        {"ftp://files.org/a", true},
        {"mailto:me@a.org", true},
        {"file:///home/me/a.txt", true},
        {"/home/me/folder", true},
        {"www.a.org", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"vbscript:msgbox", false},
        {"data:text/html,<script>", false},
        {"shell:startup", false},
        {"x-terminal-emulator:ls", false},
        {"http://a.org\nrm -rf", false},
        {"http://a.org\x1b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(IsValidLinkTarget(QString::fromUtf8(c.target)), c.valid);
        document.clear();
        QTextCursor(&document).insertText(QStringLiteral("text"));
        select(0, 4);
        open();
        dialog->linkEdit->setText(QString::fromUtf8(c.target));
        MessageAnswerer answers;
        dialog->applyAndClose();
        if (c.valid) {
            EXPECT_TRUE(answers.Shown().isEmpty());
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(formatAt(0).anchorHref(), QString::fromUtf8(c.target));
        } else {
            ASSERT_EQ(answers.Shown().size(), 1);
            EXPECT_EQ(answers.Shown()[0].text, "The 'Link' value is not valid.");
            EXPECT_EQ(answers.Shown()[0].icon, TMsgIcon::Warning);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(document.isUndoAvailable());
            EXPECT_FALSE(formatAt(0).isAnchor());
        }
        TearDown();
    }
}

TEST_F(HyperlinkDialogTest, LinkTypeMenuSetsPrefixesAndChosenPaths)
{
    open();
    dialog->emailAddressAction->trigger();
    EXPECT_EQ(dialog->linkEdit->text(), "mailto:");
    EXPECT_EQ(dialog->linkTextEdit->text(), "mailto:") << "an untouched text follows";
    EXPECT_EQ(dialog->linkEdit->cursorPosition(), 7);
    dialog->webAddressAction->trigger();
    EXPECT_EQ(dialog->linkEdit->text(), "http://");

    FileDialogAnswerer files;
    files.AnswerCancel();
    files.AnswerPath(QStringLiteral("/home/me/report.pdf"));
    files.AnswerPath(QStringLiteral("/home/me/letters"));
    dialog->fileAction->trigger();
    EXPECT_EQ(dialog->linkEdit->text(), "http://") << "a cancelled choice changes nothing";
    EXPECT_EQ(dialog->linkEdit->cursorPosition(), 7);
    dialog->fileAction->trigger();
    EXPECT_EQ(dialog->linkEdit->text(), "/home/me/report.pdf");
    dialog->folderAction->trigger();
    EXPECT_EQ(dialog->linkEdit->text(), "/home/me/letters");
    ASSERT_EQ(files.Requests().size(), 3);
    EXPECT_EQ(files.Requests()[2].kind, FileDialogAnswerer::Kind::Folder);
    dialog->applyAndClose();
    EXPECT_EQ(formatAt(0).anchorHref(), "/home/me/letters");
}

TEST_F(HyperlinkDialogTest, CancelLeavesTheEditorAlone)
{
    QTextCursor(&document).insertText(QStringLiteral("word"));
    select(0, 4);
    open();
    dialog->linkEdit->setText(QStringLiteral("http://a.org"));
    dialog->cancel();
    EXPECT_EQ(document.toPlainText(), "word");
    EXPECT_FALSE(formatAt(0).isAnchor());
    EXPECT_EQ(HyperlinkFrm, nullptr);
}

} // namespace
