// The entry editor's note with the shared rich-text actions: the bars and
// the context menu carry the module's actions, the General page's editor
// takes the bars' shortcuts, and a colour picked in one editor is where the
// next one starts.
#include "AppointmentsTestSupport.h"

#include "platform/ui/ColorPopup.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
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

} // namespace
