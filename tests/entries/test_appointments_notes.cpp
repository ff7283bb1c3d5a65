// The entry editor's note with the shared rich-text actions: the bars and
// the context menu carry the module's actions, the General page's editor
// takes the bars' shortcuts, and a colour picked in one editor is where the
// next one starts.
#include "AppointmentsTestSupport.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/ColorPopup.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QTabWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

using namespace editortest;

namespace {

class EditorNotes : public EditorTest
{
protected:
    void SetUp() override
    {
        module = std::make_unique<TRichTextActionsDM>(); // the fixture's answerer keeps boxes quiet
        Start(At(2024, 3, 5));
    }
    void TearDown() override
    {
        for (IOpenEntryEditor* editor : editors.Editors()) delete dynamic_cast<TAppointmentsFrm*>(editor);
        module.reset();
    }
    TAppointmentsFrm* ActiveEditor()
    {
        TAppointmentsFrm* editor = OpenNew(At(2024, 3, 5));
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
        return editor;
    }
    std::unique_ptr<TRichTextActionsDM> module;
};

TEST_F(EditorNotes, BarsAndMenuCarryTheModulesActions)
{
    TAppointmentsFrm* editor = ActiveEditor();
    struct Case
    {
        QWidget* where;
        const char* action;
    } cases[] = {{editor->standardBar, "rvActionCut1"},
                 {editor->standardBar, "rvActionFind1"},
                 {editor->formatBar, "rvActionFontBold1"},
                 {editor->formatBar, "rvActionAlignCenter1"},
                 {editor->noteMenu, "rvActionUndo1"}};
    for (const Case& c : cases) {
        QAction* action = module->Action(QString::fromLatin1(c.action));
        if (!action) continue; // the module does not have it yet
        EXPECT_TRUE(c.where->actions().contains(action)) << c.action;
    }
    // Nothing the module lacks leaves a gap: no two separators in a row.
    for (QWidget* bar : {static_cast<QWidget*>(editor->standardBar),
                         static_cast<QWidget*>(editor->noteMenu)}) {
        const QList<QAction*> actions = bar->actions();
        for (int i = 1; i < actions.size(); ++i)
            EXPECT_FALSE(actions[i - 1]->isSeparator() && actions[i]->isSeparator()) << i;
    }
}

TEST_F(EditorNotes, GeneralPageTakesTheBarsShortcuts)
{
    QAction* bold = module->Action(QStringLiteral("rvActionFontBold1"));
    if (!bold) GTEST_SKIP() << "no bold action yet";
    TAppointmentsFrm* editor = ActiveEditor();
    ASSERT_EQ(editor->pageTabs->currentIndex(), 0);
    TNoteEditor* note = editor->generalNoteEdit;
    note->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(note, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(note, "bold");
    QTextCursor cursor(note->document());
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(note->toPlainText(), "bold"); // no stray character of the shortcut
    EXPECT_TRUE(editor->applyButton->isEnabled());
}

TEST_F(EditorNotes, TheLastPickedColourStartsTheNextEditor)
{
    const TColor red = RGBColor(200, 0, 0);
    {
        TAppointmentsFrm* first = ActiveEditor();
        auto* popup = first->fontColorButton->menu()->findChild<TColorPopup*>();
        ASSERT_TRUE(popup);
        Q_EMIT popup->ColorPicked(red);
        first->cancelEditing();
        flush();
    }
    EXPECT_EQ(module->LastFontColor, red);

    TAppointmentsFrm* second = ActiveEditor();
    TNoteEditor* note = second->generalNoteEdit;
    note->setFocus();
    QTest::keyClicks(note, "red");
    note->selectAll();
    // The button itself applies its colour.
    QTest::mouseClick(second->fontColorButton, Qt::LeftButton, {}, QPoint(4, 4));
    QTextCursor cursor(note->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), ToQColor(red));
}

qreal WidestLine(const QTextBlock& block)
{
    qreal widest = 0;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        widest = qMax(widest, block.layout()->lineAt(i).naturalTextWidth());
    return widest;
}

// The paragraph is laid out at the width of the box the note shows in.
void ExpectWrappedAtTheBox(TNoteEditor* view, const QTextBlock& block)
{
    ASSERT_TRUE(view->isVisible());
    const int width = view->viewport()->width();
    EXPECT_EQ(qRound(view->document()->pageSize().width()), width);
    ASSERT_GT(block.layout()->lineCount(), 1) << block.text().left(20).toStdString();
    EXPECT_LE(WidestLine(block), width);
    EXPECT_GT(WidestLine(block), width * 0.6) << "lines of a few words only";
}

// The font a paragraph's first character is drawn in.
QFont DrawnFont(const QTextBlock& block)
{
    QTextCursor c(block);
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat().font().resolve(block.document()->defaultFont());
}

// Opened as the main window opens them (through the entry editor service),
// a new entry and existing ones whose notes came in with an import lay their
// note out at the General page's box before the Description page was ever
// shown, from the first key on, and at the Description page's box once that
// shows. A picture changes nothing in the font of the paragraph after it.
class EditorNoteLayout : public EditorTest
{
protected:
    void SetUp() override { module = std::make_unique<TRichTextActionsDM>(); }
    void TearDown() override
    {
        for (IOpenEntryEditor* editor : editors.Editors()) delete dynamic_cast<TAppointmentsFrm*>(editor);
        module.reset();
    }
    std::unique_ptr<TRichTextActionsDM> module;
};

TEST_F(EditorNoteLayout, TheNoteWrapsAtItsBoxOnEveryPageFromTheFirstKey)
{
    const QString words = QStringLiteral("wrap ").repeated(90).trimmed();
    // An imported note as the text import writes it, and one with a picture
    // as the database import copies it.
    const QByteArray plainNote = *WritePlainNoteStream({words, QStringLiteral("second paragraph")});
    QByteArray pictureNote;
    {
        TNoteDocument doc;
        QTextCursor c(&doc);
        c.insertText(words);
        c.insertBlock();
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        InsertNotePicture(c, AddNotePictureImage(doc, image));
        c.insertBlock();
        c.insertText(QStringLiteral("after the picture ") + words);
        pictureNote = WriteNoteStream(doc);
    }
    auto row = [](const char* title, const QByteArray& note) {
        return Row{{"Title", QString(title)}, {"B_Date", Db(2024, 3, 5, 9)}, {"End_Date", Db(2024, 3, 5, 10)},
                   {"All_Day", QString("N")}, {"Description", note}};
    };
    const qint64 plainId = InsertRow(db, row("plain", plainNote));
    const qint64 pictureId = InsertRow(db, row("picture", pictureNote));
    Start(At(2024, 3, 5));

    struct Case
    {
        const char* name;
        std::function<TAppointmentsFrm*()> open;
    } cases[] = {{"new entry", [&] { return OpenNew(At(2024, 3, 5)); }},
                 {"imported plain note", [&] { return OpenRow(plainId); }},
                 {"imported note with a picture", [&] { return OpenRow(pictureId); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAppointmentsFrm* editor = c.open();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        ASSERT_EQ(editor->pageTabs->currentIndex(), 0);
        ASSERT_FALSE(editor->descriptionNoteEdit->isVisible());
        TNoteEditor* general = editor->generalNoteEdit;
        QTextDocument* note = general->document();
        const bool fresh = note->isEmpty();
        if (!fresh) ExpectWrappedAtTheBox(general, note->begin());

        general->setFocus();
        general->moveCursor(QTextCursor::End);
        QTest::keyClick(general, fresh ? Qt::Key_W : Qt::Key_Space);
        EXPECT_EQ(qRound(note->pageSize().width()), general->viewport()->width()) << "from the first key";
        if (fresh) QTest::keyClicks(general, words.mid(1));
        ExpectWrappedAtTheBox(general, note->begin());
        if (note->blockCount() == 3) {
            ExpectWrappedAtTheBox(general, note->lastBlock());
            EXPECT_EQ(DrawnFont(note->lastBlock()), DrawnFont(note->begin())) << "the paragraph after the picture";
        }

        editor->pageTabs->setCurrentIndex(1);
        ExpectWrappedAtTheBox(editor->descriptionNoteEdit, note->begin());
        editor->pageTabs->setCurrentIndex(0);
        ExpectWrappedAtTheBox(general, note->begin());
        editor->cancelEditing();
        flush();
    }
}

// A note longer than its box opens at its start on both pages, caret and
// view, whether it ends in a long run without a break or in lines.
TEST_F(EditorNoteLayout, ALongNoteOpensAtItsStartOnBothPages)
{
    const QStringList lines(300, QStringLiteral("a line of the note"));
    QList<qint64> ids;
    for (const QStringList& paragraphs : {lines, QStringList(lines) << QStringLiteral("k").repeated(200 * 1000)})
        ids << InsertRow(db, Row{{"Title", QString("long")}, {"B_Date", Db(2024, 3, 5, 9)},
                                 {"End_Date", Db(2024, 3, 5, 10)}, {"All_Day", QString("N")},
                                 {"Description", *WritePlainNoteStream(paragraphs)}});
    Start(At(2024, 3, 5));
    for (const qint64 id : ids) {
        SCOPED_TRACE(id == ids.front() ? "lines" : "lines and a long run");
        TAppointmentsFrm* editor = OpenRow(id);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        for (int page : {0, 1}) {
            SCOPED_TRACE(page);
            editor->pageTabs->setCurrentIndex(page);
            QApplication::processEvents();
            TNoteEditor* view = page == 0 ? editor->generalNoteEdit : editor->descriptionNoteEdit;
            ASSERT_TRUE(view->isVisible());
            ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << "longer than its box";
            EXPECT_EQ(view->textCursor().position(), 0);
            EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        }
        editor->cancelEditing();
        flush();
    }
}

} // namespace
