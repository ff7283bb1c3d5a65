// The note editor while typing and clicking: typed addresses become links,
// auto-correct of the word just typed, Ctrl+click on a link through the
// program's one link opener (no browser is started), check boxes, the hint
// over links, the defaults of a new note, and the viewer commands.
#include "app/helpers/SharedFunctions.h"
#include "platform/notes/NoteDocument.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/RichTextLinkServices.h"
#include "richtext/RichTextViewerServices.h"
#include "richtext/text/PasteAsForm.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBrowser>
#include <QTextTable>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

class NoteEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            MessageAnswerer quiet;
            module = std::make_unique<TRichTextActionsDM>();
        }
        module->spellChecker.Options().AutoCorrectionActive = true;
        module->spellChecker.ReplacementList().Add(QStringLiteral("teh"), QStringLiteral("the"));
        module->spellChecker.ReplacementList().Add(QStringLiteral("(c)"), QStringLiteral("\u00A9"));
        editor = std::make_unique<TNoteEditor>();
        editor->resize(500, 300);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        editor->setFocus();
        previousOpener = SetUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        SetUrlOpener(previousOpener);
        editor.reset();
        module.reset();
    }

    // The link target of each character of the first paragraph ("" for none).
    QStringList Targets()
    {
        QStringList out;
        const QString text = editor->document()->begin().text();
        for (int i = 0; i < text.size(); ++i) out << LinkTargetAtPosition(*editor->document(), i);
        return out;
    }
    QString TargetOver(const QString& text, const QString& part)
    {
        const int at = text.indexOf(part);
        const QStringList t = Targets();
        QString target = t.value(at);
        for (int i = at; i < at + part.size(); ++i)
            if (t.value(i) != target) return QStringLiteral("<mixed>");
        return target;
    }
    QPoint PointOf(int position)
    {
        QTextCursor c(editor->document());
        c.setPosition(position);
        const QRect r = editor->cursorRect(c);
        return QPoint(r.left() + 3, r.center().y());
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<TNoteEditor> editor;
    TUrlOpener previousOpener;
    QList<QUrl> opened;
};

TEST_F(NoteEditorTest, TypedAddressesBecomeLinksWhenTheWordEnds)
{
    struct Case
    {
        QString typed;   // ends with the key that ends the word
        QString address; // the text that becomes the link
        QString target;  // empty: no link
    };
    const Case cases[] = {
        {"see www.example.com ", "www.example.com", "http://www.example.com"},
        {"go https://example.org/a?b=1 ", "https://example.org/a?b=1", "https://example.org/a?b=1"},
        {"(http://example.net/x). ", "http://example.net/x", "http://example.net/x"},
        {"mail me@example.com\r", "me@example.com", "mailto:me@example.com"},
        {"write mailto:you@example.de\t", "mailto:you@example.de", "mailto:you@example.de"},
        {"plain www.example text ", "www.example", ""},
        {"not.a.link ", "not.a.link", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        editor->clear();
        QTest::keyClicks(editor.get(), c.typed);
        const QString text = editor->document()->begin().text();
        EXPECT_EQ(TargetOver(text, c.address), c.target);
        // The character before the address and the delimiter after it are plain text.
        const int at = text.indexOf(c.address);
        EXPECT_EQ(Targets().value(at - 1), QString());
        EXPECT_EQ(Targets().value(at + c.address.size()), QString());
        // Text typed on is no part of the link.
        QTest::keyClicks(editor.get(), QStringLiteral("after"));
        EXPECT_EQ(TargetOver(editor->document()->begin().text(), QStringLiteral("after")), QString());
    }
    // A dot inside an address does not end it: "www.example.com" is one link.
    editor->clear();
    QTest::keyClicks(editor.get(), QStringLiteral("www.example.com "));
    const QTextCharFormat link = [&] {
        QTextCursor c(editor->document());
        c.setPosition(1);
        return c.charFormat();
    }();
    EXPECT_EQ(link.anchorHref(), QStringLiteral("http://www.example.com"));
    EXPECT_EQ(NoteItemTag(link), QStringLiteral("http://www.example.com"));
    EXPECT_EQ(link.foreground().color(), NoteLinkColor);
    EXPECT_TRUE(link.fontUnderline());
}

TEST_F(NoteEditorTest, AutoCorrectReplacesTheWordJustTypedAsOneEdit)
{
    struct Case
    {
        QString typed;
        QString result;
    };
    const Case cases[] = {
        {"teh end", "the end"},
        {"teh.", "the."},       // any delimiter ends the word
        {"tehx ", "tehx "},     // not in the list
        {"Teh ", "Teh "},       // the list matches as written
        {"(c) ", "(c) "},       // "(" and ")" are delimiters: the word is "c"
        {"a\nteh\n", "a\nthe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        editor->clear();
        QString typed = c.typed;
        typed.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        QTest::keyClicks(editor.get(), typed);
        EXPECT_EQ(editor->toPlainText(), c.result);
    }
    // One undo takes the correction (with the key that made it) back and
    // leaves the word as typed.
    editor->clear();
    editor->document()->clearUndoRedoStacks();
    QTest::keyClicks(editor.get(), QStringLiteral("teh "));
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("the "));
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("teh"));

    // Switched off, or in a symbol font, nothing is corrected.
    module->spellChecker.Options().AutoCorrectionActive = false;
    editor->clear();
    QTest::keyClicks(editor.get(), QStringLiteral("teh "));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("teh "));
    module->spellChecker.Options().AutoCorrectionActive = true;
    editor->clear();
    QTextCharFormat symbol;
    symbol.setFontFamilies(QStringList{QStringLiteral("Symbol")});
    editor->setCurrentCharFormat(symbol);
    QTest::keyClicks(editor.get(), QStringLiteral("teh "));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("teh "));
    // At the very start of a paragraph there is no word to correct.
    EXPECT_FALSE(AutoCorrectLastWord(editor.get(), nullptr));
    editor->clear();
    EXPECT_FALSE(AutoCorrectLastWord(editor.get(), &module->spellChecker));
}

TEST_F(NoteEditorTest, CtrlClickOpensWebLinksAndAsksBeforeAnythingElse)
{
    struct Case
    {
        QString target;
        bool asked;
        int answer;     // to the question, when asked
        QString opened; // empty: nothing opened
    };
    const Case cases[] = {
        {"https://example.org/", false, mrNone, "https://example.org/"},
        {"http://example.org/x", false, mrNone, "http://example.org/x"},
        {"mailto:me@example.com", false, mrNone, "mailto:me@example.com"},
        {"ftp://example.org/file", true, mrNo, ""},
        {"ftp://example.org/file", true, mrYes, "ftp://example.org/file"},
        {"/usr/bin/xterm", true, mrNo, ""},
        {"/usr/bin/xterm", true, mrYes, "file:///usr/bin/xterm"}, // handed over as a file, never run
        {"javascript:alert(1)", true, mrNo, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString() + (c.answer == mrYes ? " yes" : ""));
        opened.clear();
        editor->clear();
        QTextCursor cursor(editor->document());
        cursor.insertText(QStringLiteral("x "));
        cursor.insertText(QStringLiteral("LINKTEXT"), NoteLinkFormat(QTextCharFormat(), c.target));
        cursor.insertText(QStringLiteral(" y"), QTextCharFormat());
        MessageAnswerer answers;
        if (c.asked) answers.Answer(c.answer);
        // A plain click places the caret only.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(4));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(answers.Shown().isEmpty());
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, PointOf(4));
        EXPECT_EQ(answers.Shown().size(), c.asked ? 1 : 0);
        if (c.opened.isEmpty())
            EXPECT_TRUE(opened.isEmpty());
        else
            EXPECT_EQ(opened, QList<QUrl>{QUrl(c.opened)});
        // Ctrl+click beside the link opens nothing.
        opened.clear();
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, PointOf(0));
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(NoteEditorTest, HintOverLinksAndClickOnCheckBoxes)
{
    QTextCursor cursor(editor->document());
    cursor.insertText(QStringLiteral("text "));
    cursor.insertText(QStringLiteral("LINK"), NoteLinkFormat(QTextCharFormat(), QStringLiteral("https://example.org")));
    cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    const int box = cursor.position();
    InsertNoteCheckBox(cursor);
    cursor.insertText(QStringLiteral(" done"));
    editor->document()->setModified(false);
    editor->document()->clearUndoRedoStacks();
    editor->viewport()->update();
    QCoreApplication::processEvents();

    EXPECT_EQ(EditorItemHint(*editor, PointOf(6), QStringLiteral("own")), QStringLiteral("CTRL + Click to follow link"));
    EXPECT_EQ(EditorItemHint(*editor, PointOf(1), QStringLiteral("own")), QStringLiteral("own"));
    module->LinkHintText = QStringLiteral("STRG + Klick");
    EXPECT_EQ(EditorItemHint(*editor, PointOf(6), QString()), QStringLiteral("STRG + Klick"));

    const auto checked = [&] {
        QTextCursor c(editor->document());
        c.setPosition(box + 1);
        return NoteCheckBoxChecked(c.charFormat());
    };
    ASSERT_GE(editor->CheckBoxAt(PointOf(box)), 0);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(box));
    EXPECT_TRUE(checked());
    EXPECT_TRUE(editor->document()->isModified()) << "a ticked box is an edit of the note";
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(box));
    EXPECT_FALSE(checked());
    editor->undo();
    EXPECT_TRUE(checked()) << "undoable";
    // A click on text beside the box changes nothing.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(box + 3));
    EXPECT_TRUE(checked());
    // A read-only editor's boxes stay as they are.
    editor->setReadOnly(true);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(box));
    EXPECT_TRUE(checked());
}

TEST_F(NoteEditorTest, CopyAndPasteKeepFormatsAndPastedAddressesBecomeLinks)
{
    QTextCursor cursor(editor->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 0, 0));
    cursor.insertText(QStringLiteral("plain "));
    cursor.insertText(QStringLiteral("bold red"), bold);
    editor->selectAll();
    editor->copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_TRUE(copied->data(QStringLiteral("text/rtf")).startsWith("{\\rtf1"));
    // Only the RTF reaches the other editor.
    auto* rtfOnly = new QMimeData;
    rtfOnly->setData(QStringLiteral("text/rtf"), copied->data(QStringLiteral("text/rtf")));
    QApplication::clipboard()->setMimeData(rtfOnly);

    TNoteEditor target;
    target.paste();
    EXPECT_EQ(target.toPlainText(), QStringLiteral("plain bold red"));
    QTextCursor at(target.document());
    at.setPosition(8);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(200, 0, 0));

    struct Case
    {
        QList<QUrl> urls;
        QString text;
        QStringList targets;
    };
    const Case cases[] = {
        {{QUrl(QStringLiteral("https://example.org/page"))}, "https://example.org/page", {"https://example.org/page"}},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl(QStringLiteral("mailto:x@example.com"))},
         "/tmp/a b.txt mailto:x@example.com",
         {"/tmp/a b.txt", "mailto:x@example.com"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TNoteEditor paste;
        auto* data = new QMimeData;
        data->setUrls(c.urls);
        QApplication::clipboard()->setMimeData(data);
        paste.paste();
        EXPECT_EQ(paste.toPlainText(), c.text);
        int from = 0;
        for (const QString& t : c.targets) {
            EXPECT_EQ(LinkTargetAtPosition(*paste.document(), from), t);
            from += t.size() + 1;
        }
        QTest::keyClicks(&paste, QStringLiteral("z"));
        EXPECT_EQ(LinkTargetAtPosition(*paste.document(), paste.document()->characterCount() - 2), QString())
            << "typing after a pasted link is plain text";
    }
}

// A copy in one note and a paste in another go through the note's own form,
// which keeps a table and a picture with its original bytes; Paste Special
// lists that form first.
TEST_F(NoteEditorTest, CopyAndPasteBetweenNotesKeepTablesAndPictures)
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    QTextCursor cursor(editor->document());
    cursor.insertText(QStringLiteral("Before "));
    const QString picture = AddNotePicture(*editor->document(), png);
    ASSERT_FALSE(picture.isEmpty());
    InsertNotePicture(cursor, picture, NotePictureAlign::Middle);
    QTextTableFormat tableFormat;
    tableFormat.setCellPadding(3);
    QTextTable* table = cursor.insertTable(2, 2, tableFormat);
    const QStringList cells = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; ++i) table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells[i]);
    editor->selectAll();
    editor->copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasFormat(NoteClipboardFormat));
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_EQ(AvailablePasteKinds(copied).value(0), TPasteKind::NoteFormat);

    TNoteEditor target;
    target.paste();
    const QTextDocument& pasted = *target.document();
    QTextTable* copy = nullptr;
    QString pictureName;
    for (QTextBlock b = pasted.begin(); b.isValid(); b = b.next()) {
        QTextCursor at(b);
        if (!copy) copy = at.currentTable();
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                pictureName = f.name();
                EXPECT_EQ(NotePictureAlignOf(f), NotePictureAlign::Middle);
            }
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rows(), 2);
    EXPECT_EQ(copy->columns(), 2);
    for (int i = 0; i < 4; ++i) {
        const QTextTableCell cell = copy->cellAt(i / 2, i % 2);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        EXPECT_EQ(c.selectedText(), cells[i]);
    }
    EXPECT_EQ(copy->format().cellPadding(), 3);
    ASSERT_FALSE(pictureName.isEmpty());
    EXPECT_EQ(NotePictureBytes(pasted, pictureName), png);
    EXPECT_EQ(NotePictureImage(pasted, pictureName).size(), QSize(5, 3));
}

// RTF pasted in part (groups nested too deeply, pictures that cannot be
// shown) is inserted as far as it goes, and the user is told what is missing.
TEST_F(NoteEditorTest, PastedRtfThatIsReadInPartIsReported)
{
    struct Case { const char* name; QByteArray rtf; QString text; int messages; };
    const Case cases[] = {
        {"whole", "{\\rtf1 all {\\b here}}", "all here", 0},
        {"nested too deeply", "{\\rtf1 kept" + QByteArray(1000, '{') + "lost" + QByteArray(1000, '}') + "}", "kept", 1},
        {"damaged picture", "{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000}b}", "ab", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteEditor target;
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), c.rtf);
        QApplication::clipboard()->setMimeData(data);
        MessageAnswerer answers;
        target.paste();
        EXPECT_EQ(target.toPlainText(), c.text);
        ASSERT_EQ(answers.Shown().size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(answers.Shown().front().icon, TMsgIcon::Warning);
        }
    }
}

// Tab in a table goes from cell to cell in reading order (a merged cell
// once) and selects the cell's text; Shift+Tab goes back. At either end the
// caret stays, and no tab is typed into a cell. Outside a table Tab types.
TEST_F(NoteEditorTest, TabMovesBetweenTableCells)
{
    QTextCursor c(editor->document());
    QTextTable* table = c.insertTable(3, 2);
    table->mergeCells(1, 0, 1, 2);
    const QStringList texts = {"a", "b", "merged", "d", "e"};
    const QList<QPair<int, int>> cells = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1}};
    for (int i = 0; i < cells.size(); ++i)
        table->cellAt(cells[i].first, cells[i].second).firstCursorPosition().insertText(texts[i]);
    const QString before = editor->toPlainText();
    auto caretIn = [&](int row, int column) {
        QTextCursor in = table->cellAt(row, column).firstCursorPosition();
        editor->setTextCursor(in);
    };
    caretIn(0, 0);
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(editor.get(), Qt::Key_Tab);
        seen << editor->textCursor().selectedText();
    }
    EXPECT_EQ(seen, (QStringList{"b", "merged", "d", "e", "e"})) << "the last cell keeps the caret";
    struct Back
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    } backs[] = {{Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Tab, Qt::ShiftModifier}};
    for (const Back& back : backs) {
        caretIn(2, 1);
        seen.clear();
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(editor.get(), Qt::Key(back.key), back.modifiers);
            seen << editor->textCursor().selectedText();
        }
        EXPECT_EQ(seen, (QStringList{"d", "merged", "b", "a", "a"})) << back.key;
    }
    EXPECT_EQ(editor->toPlainText(), before) << "no tab typed";
    EXPECT_TRUE(editor->hasFocus()) << "the focus stays in the note";

    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.get(), Qt::Key_Tab);
    EXPECT_TRUE(editor->toPlainText().endsWith(QLatin1Char('\t'))) << "outside a table Tab types a tab";
}

// The widest line of a paragraph laid out in an editor.
qreal WidestLine(const QTextBlock& block)
{
    qreal widest = 0;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        widest = qMax(widest, block.layout()->lineAt(i).naturalTextWidth());
    return widest;
}

// A note wraps at the width of the editor it is typed in from the first key,
// also when a hidden editor on another page shares its document and was laid
// out at another size.
TEST(NoteEditorWrapping, ALongLineWrapsAtTheEditorsWidthFromTheFirstKey)
{
    const QString words = QStringLiteral("wrap ").repeated(60).trimmed();
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "document shared with a hidden editor" : "a fresh editor");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* editor = new TNoteEditor(&window);
        layout->addWidget(editor);
        TNoteEditor* hidden = nullptr;
        if (shared) {
            hidden = new TNoteEditor(&window);
            hidden->setDocument(editor->document());
            layout->addWidget(hidden);
            hidden->hide();
        }
        window.resize(520, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (hidden) {
            hidden->resize(60, 40); // a page laid out while it is not shown
        }
        editor->setFocus();
        QTest::keyClicks(editor, words);
        const QTextBlock block = editor->document()->begin();
        ASSERT_EQ(block.text(), words);
        const int width = editor->viewport()->width();
        EXPECT_GT(block.layout()->lineCount(), 1);
        EXPECT_LE(WidestLine(block), width);
        EXPECT_GT(WidestLine(block), width * 0.7) << "lines of a few words only";
    }
}

TEST(EditorWindows, ShortcutKeysFindTheirBarButtonButCopyPasteCutStayWithTheEditor)
{
    QAction copy, bold, find, print, none;
    copy.setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    bold.setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    find.setShortcut(QKeySequence(QStringLiteral("F3")));
    print.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    const QList<QAction*> bar{&none, &copy, &bold, &find, &print};
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QAction* found;
    };
    const Case cases[] = {
        {Qt::Key_B, Qt::ControlModifier, &bold},
        {Qt::Key_C, Qt::ControlModifier, nullptr},            // the editor's own copy
        {Qt::Key_F3, Qt::NoModifier, &find},
        {Qt::Key_F3, Qt::ShiftModifier, nullptr},             // the modifiers must match exactly
        {Qt::Key_P, Qt::ControlModifier, nullptr},
        {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, &print},
        {Qt::Key_B, Qt::ControlModifier | Qt::KeypadModifier, &bold}, // keypad is no modifier of a shortcut
    };
    for (const Case& c : cases) EXPECT_EQ(FindBarButtonByShortCut(bar, c.key, c.modifiers), c.found) << c.key;
}

TEST(EditorWindows, ColorBarIsAStripAlongTheBottomOfTheButtonPicture)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    const QImage painted = PaintColorBar(picture, RGBColor(0, 0, 255)).toImage();
    EXPECT_EQ(painted.pixelColor(0, 12), QColor(0, 0, 255));
    EXPECT_EQ(painted.pixelColor(15, 15), QColor(0, 0, 255));
    EXPECT_EQ(painted.pixelColor(8, 11).alpha(), 0) << "the rest of the picture is untouched";
}

QByteArray PngOf(QColor color, QSize size = QSize(4, 3))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(NoteEditorTest, NewNoteTakesTheOptionsDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("back.png"), PngOf(Qt::red)));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("broken.png"), "not a picture"));
    TNoteDefaults d;
    d.TextEditorFont.Name = QStringLiteral("DejaVu Sans Mono");
    d.TextEditorFont.Size = 13;
    d.TextEditorFont.Bold = true;
    d.AddBackground = true;
    d.AddBackgroundColor = true;
    d.BackgroundColor = RGBColor(1, 2, 3);
    d.AddBackgroundPicture = true;
    d.BackgroundPicture = dir.filePath("back.png");
    d.PicturePosition = 3;
    d.PTop = 7, d.PBottom = 8, d.PLeft = 9, d.PRight = 10;

    struct Case
    {
        const char* name;
        bool fixedMargins;
        QString picture;
        bool hasPicture;
        int boxes; // exception boxes shown
    };
    const Case cases[] = {
        {"entry note", false, dir.filePath("back.png"), true, 0},
        {"picture file gone", false, dir.filePath("gone.png"), false, 0},
        {"picture unreadable", false, dir.filePath("broken.png"), false, 1},
        {"print document", true, dir.filePath("back.png"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteEditor note;
        d.BackgroundPicture = c.picture;
        MessageAnswerer answers;
        PrepareEditor(&note, c.fixedMargins, d);
        EXPECT_EQ(answers.Shown().size(), c.boxes);
        QTextDocument& doc = *note.document();
        const QTextFrameFormat root = doc.rootFrame()->frameFormat();
        EXPECT_EQ(root.leftMargin(), c.fixedMargins ? 5 : 9);
        EXPECT_EQ(root.topMargin(), c.fixedMargins ? 5 : 7);
        EXPECT_EQ(root.rightMargin(), c.fixedMargins ? 5 : 10);
        EXPECT_EQ(NoteBackgroundColor(doc).isValid(), !c.fixedMargins);
        if (!c.fixedMargins) {
            EXPECT_EQ(NoteBackgroundColor(doc), QColor(1, 2, 3));
        }
        EXPECT_EQ(!NoteBackgroundPicture(doc).isEmpty(), c.hasPicture);
        if (c.hasPicture) {
            EXPECT_EQ(NoteBackgroundPositionOf(doc), NoteBackgroundPosition::FixedTiles);
        }
        EXPECT_EQ(note.currentCharFormat().fontPointSize(), 13);
        EXPECT_EQ(note.currentCharFormat().fontWeight(), QFont::Bold);
        EXPECT_FALSE(doc.isModified());
        EXPECT_FALSE(doc.isUndoAvailable());
        QTest::keyClicks(&note, QStringLiteral("x"));
        QTextCursor typed(&doc);
        typed.setPosition(1);
        EXPECT_EQ(typed.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans Mono"));
    }
}

// The details popup's viewer commands, on a read-only viewer.
class ViewerTest : public NoteEditorTest
{
protected:
    void Fill(QTextDocument& doc, const QByteArray& picture)
    {
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Viewer text "));
        const QString name = AddNotePicture(doc, picture);
        ASSERT_FALSE(name.isEmpty());
        InsertNotePicture(c, name);
        c.insertText(QStringLiteral(" end"));
    }
};

TEST_F(ViewerTest, PopupStatesFollowTheClickAndTheDocument)
{
    QTextBrowser viewer;
    viewer.resize(400, 200);
    viewer.show();
    QAction toFile, background, picture, copy;
    UpdateViewerPopup(&viewer, &toFile, &background, &picture, &copy);
    EXPECT_FALSE(toFile.isEnabled()) << "an empty viewer has nothing to save";
    EXPECT_FALSE(background.isEnabled());
    EXPECT_FALSE(picture.isEnabled());
    EXPECT_FALSE(copy.isEnabled());
    FileDialogAnswerer files;
    SaveViewerText(&viewer);
    EXPECT_TRUE(files.Requests().isEmpty()) << "and does not ask";

    Fill(*viewer.document(), PngOf(Qt::blue, QSize(40, 30)));
    QCoreApplication::processEvents();
    QTextCursor at(viewer.document());
    at.setPosition(12);
    const QRect pictureRect = viewer.cursorRect(at);
    ViewerMouseDown(&viewer, QPoint(pictureRect.left() + 10, pictureRect.bottom() - 10));
    UpdateViewerPopup(&viewer, &toFile, &background, &picture, &copy);
    EXPECT_TRUE(toFile.isEnabled());
    EXPECT_TRUE(picture.isEnabled()) << "right click on the picture";
    ViewerMouseDown(&viewer, QPoint(2, pictureRect.bottom() - 2)); // on text
    UpdateViewerPopup(&viewer, &toFile, &background, &picture, &copy);
    EXPECT_FALSE(picture.isEnabled()) << "a click on text forgets the picture";
    SetNoteBackgroundPicture(*viewer.document(), AddNotePicture(*viewer.document(), PngOf(Qt::green)),
                             NoteBackgroundPosition::Tiles);
    SelectAllText(&viewer);
    UpdateViewerPopup(&viewer, &toFile, &background, &picture, &copy);
    EXPECT_TRUE(background.isEnabled());
    EXPECT_TRUE(copy.isEnabled());
}

TEST_F(ViewerTest, SavedPicturesKeepGifBytesAndForceTheirExtension)
{
    QTemporaryDir dir;
    // A GIF picture of 1 x 1 pixel, kept byte for byte.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         35);
    QTextDocument doc;
    const QString name = AddNotePicture(doc, gif);
    ASSERT_FALSE(name.isEmpty());
    module->PictureUnderMouse = NotePictureImage(doc, name);
    module->PictureUnderMouseBytes = NotePictureBytes(doc, name);
    module->PictureUnderMouseFormat = NotePictureFormat(doc, name);
    struct Case
    {
        const char* typed;
        int filter;
        const char* written;
        const char* format;
    };
    const Case cases[] = {{"pic.GIF", 1, "pic.gif", "gif"}, {"pic.BMP", 2, "pic.bmp", "bmp"}, {"other", 2, "other.bmp", "bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FileDialogAnswerer files;
        files.AnswerPath(dir.filePath(QString::fromLatin1(c.typed)), c.filter);
        SavePictureAs(nullptr);
        ASSERT_EQ(files.Requests().size(), 1);
        EXPECT_EQ(files.Requests().front().filter, QStringLiteral("GIF (*.gif);;Bitmap (*.bmp)"));
        const QByteArray written = testsupport::readFile(dir.filePath(QString::fromLatin1(c.written)));
        if (QByteArrayView(c.format) == "gif")
            EXPECT_EQ(written, gif);
        else
            EXPECT_TRUE(written.startsWith("BM"));
    }
    // A PNG picture is offered as a bitmap only.
    module->PictureUnderMouseFormat = QStringLiteral("png");
    FileDialogAnswerer files;
    files.AnswerCancel();
    SavePictureAs(nullptr);
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests().front().filter, QStringLiteral("Bitmap (*.bmp)"));
}

TEST_F(ViewerTest, SaveToFileWritesTheChosenFormat)
{
    QTemporaryDir dir;
    QTextBrowser viewer;
    viewer.setPlainText(QStringLiteral("Viewer text"));
    struct Case
    {
        const char* typed;
        int filter;
        const char* written;
        QByteArray start;
    };
    const Case cases[] = {{"a.RTF", 1, "a.rtf", "{\\rtf1"}, {"b", 2, "b.txt", "Viewer text"},
                          {"c.rtf", 3, "c.txt", QByteArray("\xFF\xFE", 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FileDialogAnswerer files;
        files.AnswerPath(dir.filePath(QString::fromLatin1(c.typed)), c.filter);
        SaveViewerText(&viewer);
        EXPECT_EQ(files.Requests().front().dir, QStringLiteral("Untitled"));
        EXPECT_TRUE(testsupport::readFile(dir.filePath(QString::fromLatin1(c.written))).startsWith(c.start));
    }
}

} // namespace
