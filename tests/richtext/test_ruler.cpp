// The ruler over a note editor: the mouse on the ruler sets, moves and
// removes the tab stops of the caret's paragraph, the marks sit where the
// text actually jumps to, and the right-click menu's commands act on the
// tab that was right-clicked and on no other.
#include "app/language/LocalizationFunctions.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/NoteRuler.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TabList = QList<QTextOption::Tab>;

// Sends synthetic mouse events to a ruler and reads the tab stops back from the editor's document.
// A test puts its tabs in with setTabs, acts through the mouse helper or through an action of the
// module, and compares what tabs returns. Horizontal places are given in document units and turned
// into ruler pixels by RulerX. A right click on a mark stores that tab's index in both the ruler
// and the editor, so the tests of the menu commands make that click before they trigger an action.
QTextOption::Tab tab(qreal position, QTextOption::TabType type = QTextOption::LeftTab)
{
    return QTextOption::Tab(position, type);
}

// The module is built before the window and destroyed after it. ruler and editor are bare pointers
// to children of the window, which deletes them.
class RulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            MessageAnswerer quiet;
            module = std::make_unique<TRichTextActionsDM>();
        }
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setSpacing(0);
        ruler = new TNoteRuler(window.get());
        editor = new TNoteEditor(window.get());
        layout->addWidget(ruler);
        layout->addWidget(editor);
        ruler->SetEditor(editor);
        window->resize(600, 300);
        window->show();
        window->activateWindow();
        // setFocus() below gives the editor the keyboard only in an active window, so the test
        // waits for that first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus();
        editor->setPlainText(QStringLiteral("a\tb"));
    }
    void TearDown() override
    {
        window.reset();
        module.reset();
    }

    void setTabs(const TabList& tabs)
    {
        QTextCursor cursor = editor->textCursor();
        QTextBlockFormat f = cursor.blockFormat();
        f.setTabPositions(tabs);
        cursor.setBlockFormat(f);
    }
    // Reads the first block, which is the caret's paragraph as long as the text has only one.
    TabList tabs() const { return editor->document()->firstBlock().blockFormat().tabPositions(); }

    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint pos)
    {
        // Follows Qt's rules for mouse events: a press names its button in both fields, a move has
        // it only among the held ones, a release only as the button that changed.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, ruler->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(ruler, &e);
    }
    QPoint at(qreal documentX, int y = -1) const
    {
        // A negative y means halfway down the ruler.
        return {ruler->RulerX(documentX), y < 0 ? ruler->height() / 2 : y};
    }
    void rightClick(QPoint pos)
    {
        mouse(QEvent::MouseButtonPress, Qt::RightButton, pos);
        mouse(QEvent::MouseButtonRelease, Qt::RightButton, pos);
    }
    void closeMenu()
    {
        if (ruler->TabMenu()->isVisible()) ruler->TabMenu()->close();
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<QWidget> window;
    TNoteRuler* ruler = nullptr;
    TNoteEditor* editor = nullptr;
};

// One mouse step on the ruler: where (a document x), how far below the
// ruler's middle, and what.
struct TStep
{
    enum Kind { Press, Move, Release } kind;
    qreal x;
    int below = 0;
};

struct TMouseCase
{
    const char* name;
    TabList before;
    QList<TStep> steps;
    TabList after;
    bool readOnly = false;
};

TEST_F(RulerTest, MouseOnTheRulerEditsTheTabsOfTheCaretParagraph)
{
    using S = TStep;
    const int off = 40; // well below the ruler
    // A drag keeps the offset at which the mark was taken: pressed at 101 on the tab at 100 and
    // released at 180, it ends at 179. The release counts and not the last move, so 250 gives 249
    // though the move stopped at 200. A press at 103 still hits the mark at 100 and adds no second
    // tab.
    const TMouseCase cases[] = {
        {"click adds a left tab", {}, {{S::Press, 100}, {S::Release, 100}}, {tab(100)}},
        {"a new tab goes in order",
         {tab(100), tab(200)},
         {{S::Press, 150}, {S::Release, 150}},
         {tab(100), tab(150), tab(200)}},
        {"a click on a mark adds nothing", {tab(100)}, {{S::Press, 103}, {S::Release, 103}}, {tab(100)}},
        {"drag moves a tab", {tab(100)}, {{S::Press, 101}, {S::Move, 180}, {S::Release, 180}}, {tab(179)}},
        {"a tab dragged past another keeps its type and the order",
         {tab(100, QTextOption::RightTab), tab(150)},
         {{S::Press, 101}, {S::Move, 200}, {S::Release, 250}},
         {tab(150), tab(249, QTextOption::RightTab)}},
        {"dragged off the ruler it is removed",
         {tab(100), tab(150)},
         {{S::Press, 101}, {S::Move, 101, off}, {S::Release, 101, off}},
         {tab(150)}},
        {"dragged off and back it stays",
         {tab(100)},
         {{S::Press, 101}, {S::Move, 101, off}, {S::Move, 120}, {S::Release, 120}},
         {tab(119)}},
        {"left of the text there is no tab", {}, {{S::Press, -3}, {S::Release, -3}}, {}},
        {"a read-only note is left alone", {tab(100)}, {{S::Press, 101}, {S::Move, 200}, {S::Release, 200}},
         {tab(100)}, true},
    };
    for (const TMouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set-up runs on a writable editor whatever the case before left; the flag under test
        // covers just the mouse steps.
        editor->setReadOnly(false);
        setTabs(c.before);
        editor->setReadOnly(c.readOnly);
        for (const TStep& step : c.steps) {
            // below is added to the middle of the ruler, so 40 puts the point outside it and the
            // drag counts as leaving.
            const QPoint pos = at(step.x, ruler->height() / 2 + step.below);
            const QEvent::Type type = step.kind == S::Press  ? QEvent::MouseButtonPress
                                      : step.kind == S::Move ? QEvent::MouseMove
                                                             : QEvent::MouseButtonRelease;
            mouse(type, Qt::LeftButton, pos);
        }
        const TabList got = tabs();
        ASSERT_EQ(got.size(), c.after.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].position, c.after[i].position, 1.0) << i;
            EXPECT_EQ(got[i].type, c.after[i].type) << i;
        }
    }
}

TEST_F(RulerTest, TheTextJumpsToWhereTheRulerShowsTheTab)
{
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(ruler->RulerX(0) + 150, 10));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(ruler->RulerX(0) + 150, 10));
    ASSERT_EQ(tabs().size(), 1);
    QTextCursor afterTab(editor->document());
    afterTab.setPosition(2); // before "b"
    const QRect caret = editor->cursorRect(afterTab);
    // Both places are mapped into the window first, since viewport and ruler have different
    // origins; the difference is the caret's x on the ruler.
    const int shownAt = editor->viewport()->mapTo(window.get(), caret.topLeft()).x() -
                        ruler->mapTo(window.get(), QPoint(0, 0)).x();
    EXPECT_NEAR(shownAt, ruler->RulerX(0) + 150, 2);
}

// A left tab's mark reaches from its position to five pixels right of it: for the tab at 200,
// presses at 200 and 205 hit, 199 and 206 miss.
TEST_F(RulerTest, RightClickTakesTheTabWhoseMarkIsUnderTheMouse)
{
    setTabs({tab(100), tab(200)});
    struct Case
    {
        qreal x;
        int tab; // -1: no tab, no menu
    } cases[] = {{200, 1}, {205, 1}, {206, -1}, {199, -1}, {100, 0}, {300, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        rightClick(at(c.x));
        if (c.tab >= 0) {
            EXPECT_EQ(ruler->TabUnderMouse(), c.tab);
            EXPECT_EQ(editor->RulerTabIndex, c.tab);
            EXPECT_TRUE(ruler->TabMenu()->isVisible());
        } else {
            EXPECT_FALSE(ruler->TabMenu()->isVisible());
        }
        closeMenu();
    }
    // A press elsewhere leaves the last tab remembered.
    EXPECT_EQ(ruler->TabUnderMouse(), 0);
}

TEST_F(RulerTest, TheTabMenuHoldsTheRulerCommands)
{
    QStringList names;
    // Separators are written as "|", so the comparison covers grouping and order as well as names.
    for (QAction* action : ruler->TabMenu()->actions())
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    EXPECT_EQ(names, QStringList({"ActionRulerLeft1", "ActionRulerCenter1", "ActionRulerRight1",
                                  "ActionRulerDecimal1", "ActionRulerWordBar1", "|", "ActionRulerDelete1"}));
}

TEST_F(RulerTest, TheMenuCommandsActOnTheRightClickedTabOnly)
{
    const auto R = QTextOption::RightTab;
    struct Case
    {
        const char* action;
        TabList after; // of right tabs at 100, 200 and 300, the middle one right-clicked
    } cases[] = {
        {"ActionRulerLeft1", {tab(100, R), tab(200), tab(300, R)}},
        {"ActionRulerCenter1", {tab(100, R), tab(200, QTextOption::CenterTab), tab(300, R)}},
        {"ActionRulerDecimal1", {tab(100, R), tab(200, QTextOption::DelimiterTab), tab(300, R)}},
        {"ActionRulerRight1", {tab(100, R), tab(200, R), tab(300, R)}},
        {"ActionRulerDelete1", {tab(100, R), tab(300, R)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        setTabs({tab(100, R), tab(200, R), tab(300, R)});
        // 201 falls on the mark of the middle tab, index 1, so the tabs at 100 and 300 must come
        // out unchanged.
        rightClick(at(201));
        QAction* action = module->Action(QString::fromLatin1(c.action));
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        closeMenu();
        const TabList got = tabs();
        ASSERT_EQ(got.size(), c.after.size());
        for (int i = 0; i < got.size(); ++i) {
            // Exact, unlike after a drag: changing the type or deleting a tab has no pixel
            // conversion that could shift a position.
            EXPECT_EQ(got[i].position, c.after[i].position) << i;
            EXPECT_EQ(got[i].type, c.after[i].type) << i;
        }
    }
}

TEST_F(RulerTest, WithoutARulerTheCommandsDoNothing)
{
    // A second window: its editor carries a tab index, but there is no ruler.
    QWidget other;
    auto* layout = new QVBoxLayout(&other);
    auto* plain = new TNoteEditor(&other);
    layout->addWidget(plain);
    other.show();
    // Makes this the window the command would act in, so the fixture's own editor and ruler are
    // out of play.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    plain->setFocus();
    plain->setPlainText(QStringLiteral("x"));
    QTextCursor cursor = plain->textCursor();
    QTextBlockFormat f = cursor.blockFormat();
    f.setTabPositions({tab(50)});
    cursor.setBlockFormat(f);
    // Names a tab that exists, so only the lack of a ruler can keep the delete from happening.
    plain->RulerTabIndex = 0;
    ASSERT_EQ(FindRuler(&other), nullptr);
    module->Action(QStringLiteral("ActionRulerDelete1"))->trigger();
    EXPECT_EQ(plain->textCursor().blockFormat().tabPositions().size(), 1);
}

TEST_F(RulerTest, FindRulerLooksThroughTheWholeWindow)
{
    EXPECT_EQ(FindRuler(window.get()), ruler);
    EXPECT_EQ(FindRuler(ruler), ruler);
    // The search covers the given widget and what lies inside it. The editor sits beside the ruler
    // in the same window, so nothing is found from there.
    EXPECT_EQ(FindRuler(editor), nullptr);
    EXPECT_EQ(FindRuler(nullptr), nullptr);
}

TEST_F(RulerTest, HintsNameTheMarkAndFollowTheLanguageFile)
{
    setTabs({tab(100), tab(200, QTextOption::CenterTab), tab(300, QTextOption::DelimiterTab)});
    EXPECT_EQ(ruler->HintAt(at(101)), "Left aligned tab");
    EXPECT_EQ(ruler->HintAt(at(201)), "Center aligned tab");
    EXPECT_EQ(ruler->HintAt(at(301)), "Decimal aligned tab");
    // Two pixels above the lower edge at the start of the text lies the indent mark, not a tab.
    EXPECT_EQ(ruler->HintAt(at(0, ruler->height() - 2)), "Left Indent");
    EXPECT_EQ(ruler->HintAt(at(150)), "");

    SetLanguageFile(std::make_unique<TIniFile>(
        TIniFile::FromBytes("[Text Editor Ruler]\r\nCenter aligned tab=Tabulator zentriert\r\n")));
    // Has to run while the language file is installed: the hints are copied here and still hold
    // after the file is taken away.
    ruler->ApplyTexts();
    SetLanguageFile(nullptr);
    EXPECT_EQ(ruler->HintAt(at(201)), "Tabulator zentriert");
    // A key the file lacks takes its English text.
    EXPECT_EQ(ruler->HintAt(at(101)), "Left aligned tab");
}

} // namespace
