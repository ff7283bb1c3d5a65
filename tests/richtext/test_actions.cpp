// The rich-text action module: its commands on the focused note editor, the
// enabled and checked states that follow the editor, the dialog launchers,
// the texts from the language file, Find Next, and saving the print document.
#include "ActionsTestSupport.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/notes/NoteDocument.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextEditServices.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

class Actions : public NoteEditorWithActions
{
};

TEST_F(Actions, CharacterCommandsSetTheSelectionAndTheirCheckedStateAndToggleBack)
{
    struct Case
    {
        const char* action;
        std::function<bool(const QTextCharFormat&)> has;
    };
    const Case cases[] = {
        {"rvActionFontBold1", [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
        {"rvActionFontItalic1", [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {"rvActionFontUnderline1", [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        {"rvActionFontStrikeout1", [](const QTextCharFormat& f) { return f.fontStrikeOut(); }},
        {"rvActionSubscript1",
         [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        {"rvActionSuperscript1",
         [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        SetText(QStringLiteral("one two three"));
        Select(4, 7);
        EXPECT_FALSE(A(c.action)->isChecked());
        Trigger(c.action);
        EXPECT_TRUE(c.has(FormatAt(4)));
        EXPECT_TRUE(c.has(FormatAt(6)));
        EXPECT_FALSE(c.has(FormatAt(2))) << "only the selection";
        EXPECT_FALSE(c.has(FormatAt(8)));
        EXPECT_TRUE(A(c.action)->isChecked());
        Select(0, 1);
        EXPECT_FALSE(A(c.action)->isChecked()) << "the state follows the caret";
        Select(4, 7);
        EXPECT_TRUE(A(c.action)->isChecked());
        Trigger(c.action);
        EXPECT_FALSE(c.has(FormatAt(5)));
        EXPECT_FALSE(A(c.action)->isChecked());
    }
}

TEST_F(Actions, AlignmentAndLineSpacingAreExclusiveChoicesOfTheCaretParagraph)
{
    SetText(QStringLiteral("first\nsecond"));
    EXPECT_TRUE(A("rvActionAlignLeft1")->isChecked());
    struct Case
    {
        const char* action;
        Qt::Alignment alignment;
    };
    const Case cases[] = {{"rvActionAlignRight1", Qt::AlignRight},
                          {"rvActionAlignCenter1", Qt::AlignHCenter},
                          {"rvActionAlignJustify1", Qt::AlignJustify},
                          {"rvActionAlignLeft1", Qt::AlignLeft}};
    const char* all[] = {"rvActionAlignLeft1", "rvActionAlignRight1", "rvActionAlignCenter1", "rvActionAlignJustify1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Select(8, 8); // in "second"
        Trigger(c.action);
        EXPECT_EQ(ParagraphAlignment(*editor), c.alignment);
        for (const char* name : all) EXPECT_EQ(A(name)->isChecked(), QByteArrayView(name) == c.action) << name;
        Select(1, 1);
        EXPECT_TRUE(A("rvActionAlignLeft1")->isChecked()) << "the first paragraph kept its alignment";
    }

    Select(8, 8);
    Trigger("rvActionLineSpacing150");
    EXPECT_EQ(editor->textCursor().blockFormat().lineHeight(), 150);
    EXPECT_TRUE(A("rvActionLineSpacing150")->isChecked());
    EXPECT_FALSE(A("rvActionLineSpacing100")->isChecked());
    EXPECT_FALSE(A("rvActionLineSpacing100Main")->isChecked());
    Trigger("rvActionLineSpacing100Main");
    EXPECT_TRUE(A("rvActionLineSpacing100")->isChecked());
}

TEST_F(Actions, BulletsAndNumberingMakeAndRemoveListsOfTheSelectedParagraphs)
{
    struct Case
    {
        const char* action;
        const char* otherAction;
        QTextListFormat::Style style;
    };
    const Case cases[] = {{"rvActionParaBullets1", "rvActionParaNumbering1", QTextListFormat::ListDisc},
                          {"rvActionParaNumbering1", "rvActionParaBullets1", QTextListFormat::ListDecimal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        SetText(QStringLiteral("a\nb\nc"));
        Select(0, 3); // "a" and "b"
        Trigger(c.action);
        QTextBlock b = editor->document()->begin();
        ASSERT_NE(b.textList(), nullptr);
        EXPECT_EQ(b.textList()->format().style(), c.style);
        EXPECT_EQ(b.next().textList(), b.textList()) << "one list over both paragraphs";
        EXPECT_EQ(b.next().next().textList(), nullptr);
        EXPECT_TRUE(A(c.action)->isChecked());
        EXPECT_FALSE(A(c.otherAction)->isChecked());
        Trigger(c.action);
        EXPECT_EQ(editor->document()->begin().textList(), nullptr);
        EXPECT_EQ(editor->document()->begin().next().textList(), nullptr);
        EXPECT_FALSE(A(c.action)->isChecked());
    }
}

TEST_F(Actions, IndentGrowsInStepsUpToItsLargestAndFontSizeMovesByOnePoint)
{
    SetText(QStringLiteral("x"));
    for (int i = 0; i < 12; ++i) Trigger("rvActionIndentInc1");
    EXPECT_EQ(editor->textCursor().blockFormat().leftMargin(), kIndentMax);
    Trigger("rvActionIndentDec1");
    EXPECT_EQ(editor->textCursor().blockFormat().leftMargin(), kIndentMax - kIndentStep);

    SetText(QStringLiteral("ab"));
    Select(0, 1);
    QTextCharFormat big;
    big.setFontPointSize(20);
    editor->textCursor().mergeCharFormat(big);
    Select(0, 2); // runs of 20 and of the default size
    const qreal plain = FormatAt(1).fontPointSize() > 0 ? FormatAt(1).fontPointSize()
                                                        : editor->document()->defaultFont().pointSizeF();
    Trigger("rvActionFontGrowOnePoint1");
    EXPECT_EQ(FormatAt(0).fontPointSize(), 21) << "each run keeps its own size";
    EXPECT_EQ(FormatAt(1).fontPointSize(), plain + 1);
    Trigger("rvActionFontShrinkOnePoint1");
    Trigger("rvActionFontShrinkOnePoint1");
    EXPECT_EQ(FormatAt(0).fontPointSize(), 19);
}

TEST_F(Actions, CharacterCaseCyclesLowerUpperTitle)
{
    SetText(QStringLiteral("hello world"));
    Select(0, 11);
    Trigger("rvActionCharCase1");
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("HELLO WORLD"));
    Trigger("rvActionCharCase1");
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Hello World"));
    Trigger("rvActionCharCase1");
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("hello world"));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("hello world")) << "the selection stays";
}

TEST_F(Actions, UndoRedoCutCopyFollowTheEditorsStacksAndSelection)
{
    SetText(QString());
    EXPECT_FALSE(A("rvActionUndo1")->isEnabled());
    EXPECT_FALSE(A("rvActionRedo1")->isEnabled());
    EXPECT_FALSE(A("rvActionCut1")->isEnabled());
    EXPECT_FALSE(A("rvActionCopy1")->isEnabled());
    QTest::keyClicks(editor, QStringLiteral("abc"));
    EXPECT_TRUE(A("rvActionUndo1")->isEnabled());
    EXPECT_FALSE(A("rvActionRedo1")->isEnabled());
    Trigger("rvActionUndo1");
    EXPECT_EQ(editor->toPlainText(), QString());
    EXPECT_FALSE(A("rvActionUndo1")->isEnabled());
    EXPECT_TRUE(A("rvActionRedo1")->isEnabled());
    Trigger("rvActionRedo1");
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc"));
    Select(0, 2);
    EXPECT_TRUE(A("rvActionCut1")->isEnabled());
    EXPECT_TRUE(A("rvActionCopy1")->isEnabled());
    editor->setReadOnly(true);
    module->UpdateActions();
    EXPECT_FALSE(A("rvActionCut1")->isEnabled()) << "a read-only editor gives nothing away";
    EXPECT_TRUE(A("rvActionCopy1")->isEnabled());
    EXPECT_FALSE(A("rvActionFontBold1")->isEnabled());
    EXPECT_FALSE(A("rvActionUndo1")->isEnabled());
}

TEST_F(Actions, WithoutAFocusedEditorCommandsAreDisabledAndDoNothing)
{
    SetText(QStringLiteral("keep"));
    Select(0, 4);
    module->SetDialogLauncher(QStringLiteral("rvActionInsertTable1"), [](TNoteEditor*) {});
    EXPECT_TRUE(A("rvActionInsertTable1")->isEnabled());
    // Another widget of the same window takes the focus: the editor had it
    // last in the active window and stays the target.
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(module->FocusedEditor(), editor);
    EXPECT_TRUE(A("rvActionFontBold1")->isEnabled());

    // Another window becomes active: no editor is focused any more.
    QWidget elsewhere;
    auto* line = new QLineEdit(&elsewhere);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    line->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(module->FocusedEditor(), nullptr);
    for (const char* name : {"rvActionFontBold1", "rvActionCopy1", "rvActionUndo1", "rvActionInsertTable1",
                             "rvActionTableInsertRowsBelow1", "rvActionPasteSpecial1", "rvActionInsertDate1"})
        EXPECT_FALSE(A(name)->isEnabled()) << name;
    A("rvActionFontBold1")->trigger();
    EXPECT_NE(FormatAt(1).fontWeight(), QFont::Bold);
    EXPECT_EQ(module->FindFocusedEditor(), nullptr);
    EXPECT_EQ(module->CurrentEditor, nullptr);
}

TEST_F(Actions, DialogCommandsNeedALauncherAndPassTheFocusedEditor)
{
    SetText(QStringLiteral("text"));
    struct Case
    {
        const char* action;
        bool needsTable; // enabled only with the caret in a table
    };
    const Case cases[] = {{"rvActionInsertHyperlink1", false}, {"rvActionHorizontalLine1", false},
                          {"rvActionParagraph1", false},       {"rvActionInsertTable1", false},
                          {"rvActionSymbol1", false},          {"rvActionBackground1", false},
                          {"rvActionReplace1", false},         {"rvActionTableProperties1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const QString name = QString::fromLatin1(c.action);
        EXPECT_FALSE(A(c.action)->isEnabled()) << "no launcher yet";
        TNoteEditor* got = nullptr;
        module->SetDialogLauncher(name, [&](TNoteEditor* e) { got = e; });
        if (c.needsTable) {
            EXPECT_FALSE(A(c.action)->isEnabled()) << "the caret is not in a table";
            QTextTable* table = editor->textCursor().insertTable(1, 1);
            editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        }
        Trigger(c.action);
        EXPECT_EQ(got, editor);
        module->SetDialogLauncher(name, nullptr);
        EXPECT_FALSE(A(c.action)->isEnabled());
    }
}

TEST_F(Actions, CaptionsShortcutsAndHintsOfTheTable)
{
    struct Case
    {
        const char* action;
        const char* caption;
        const char* shortcut;
        const char* hint;
    };
    const Case cases[] = {
        {"rvActionCut1", "Cu&t", "Ctrl+X", "Cut"},
        {"rvActionTableCellVAlignTop1", " Align &Top", "", "Align Top"}, // leading blank gone
        {"rvActionInsertPicture1", "&Picture...", "Ctrl+Shift+I", "Picture"},
        {"rvActionSubscript1", "Subscript", "Ctrl+Shift+=", "Subscript"},
        {"rvActionInsertPageBreak1", "&Insert Page Break", "Ctrl+Return", "Insert Page Break"},
        {"rvActionFindNext1", "Find &Next", "F3", "Find Next"},
        {"rvActionPrint1", "&Print...", "Ctrl+P", ""}, // no hint
        {"rvActionCheckBox1", "CheckBox", "", ""},
        {"ActionRulerLeft1", "Left align", "", ""},
        {"ActionPrintPreview1", "Print Pre&view...", "", "Print Preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction* a = A(c.action);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(c.action));
        EXPECT_EQ(a->parent(), module.get());
        EXPECT_EQ(a->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(c.hint));
    }
    EXPECT_EQ(module->Action(QStringLiteral("noSuchAction")), nullptr);
}

TEST_F(Actions, LanguageFileGivesHintsAndCaptionsWithTheirEllipsis)
{
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Text Editor Toolbars]\nCut=Ausschneiden\nFind Next=Weitersuchen\nSave As=Speichern unter...\n"
        "Print Preview=Seitenansicht\n[Common]\nUntitled=Unbenannt\n[Hyperlinks]\nText Editor Hint=STRG + Klick\n"
        "[Text Editor Ruler]\nLeft align=Links\n")));
    module->Localize();
    struct Case
    {
        const char* action;
        const char* caption;
        const char* hint;
    };
    const Case cases[] = {
        {"rvActionCut1", "Ausschneiden", "Ausschneiden"},          // the accelerator of the built-in text is gone
        {"rvActionPasteSpecial1", "Paste Special...", "Paste Special"}, // missing key: the key itself
        {"rvActionPPSaveAs1", "Speichern unter...", "Speichern unter..."}, // one ellipsis only
        {"ActionPrintPreview1", "Seitenansicht...", "Seitenansicht"},
        {"ActionRulerLeft1", "Links", ""},                           // caption only
        {"rvActionLineSpacing150", "1.5", "1.5"},                    // no text of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(A(c.action)->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(A(c.action)->statusTip(), QString::fromUtf8(c.hint));
    }
    EXPECT_EQ(module->UntitledText, QStringLiteral("Unbenannt"));
    EXPECT_EQ(module->LinkHintText, QStringLiteral("STRG + Klick"));
    EXPECT_EQ(module->PrintPreviewText, QStringLiteral("Seitenansicht"));
    EXPECT_EQ(module->ReadyText, QStringLiteral("Ready"));
    SetLanguageFile(nullptr);
    module->Localize();
    EXPECT_EQ(module->UntitledText, QStringLiteral("Untitled"));
}

TEST_F(Actions, FindNextSearchesOnWithoutWrappingAndSaysWhenNothingIsLeft)
{
    SetText(QStringLiteral("Abc abc xabc abc"));
    module->SearchSettings.LastFindText = QStringLiteral("abc");
    struct Case
    {
        bool caseSensitive;
        bool wholeWords;
        QList<int> starts; // the matches Find Next selects, in order
    };
    const Case cases[] = {{false, false, {0, 4, 9, 13}}, {true, false, {4, 9, 13}}, {false, true, {0, 4, 13}},
                          {true, true, {4, 13}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caseSensitive << c.wholeWords);
        module->SearchSettings.CaseSensitive = c.caseSensitive;
        module->SearchSettings.WholeWords = c.wholeWords;
        Select(0, 0);
        MessageAnswerer answers;
        for (int start : c.starts) {
            Trigger("rvActionFindNext1");
            EXPECT_EQ(editor->textCursor().selectionStart(), start);
            EXPECT_EQ(editor->textCursor().selectionEnd(), start + 3);
        }
        EXPECT_TRUE(answers.Shown().isEmpty());
        Trigger("rvActionFindNext1"); // after the last match
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().front().text, QStringLiteral("The search text was not found."));
        EXPECT_EQ(answers.Shown().front().icon, TMsgIcon::Information);
        EXPECT_EQ(answers.Shown().front().caption, QStringLiteral("Morvanta"));
        EXPECT_EQ(editor->textCursor().selectionStart(), c.starts.last()) << "no wrap: the last match stays selected";
    }
    EXPECT_EQ(module->SearchSettings.LastFindText, QStringLiteral("abc"));
    EXPECT_TRUE(module->SearchSettings.SearchStrings.isEmpty()) << "Find Next keeps no history";
}

TEST_F(Actions, FindNextWithoutATextOpensTheFindDialog)
{
    SetText(QStringLiteral("abc"));
    module->SearchSettings.LastFindText.clear();
    int opened = 0;
    module->SetDialogLauncher(QStringLiteral("rvActionFind1"), [&](TNoteEditor* e) { opened += e == editor; });
    MessageAnswerer answers;
    Trigger("rvActionFindNext1");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(answers.Shown().isEmpty());
}

TEST_F(Actions, TableCommandsFollowTheCaretAndWorkOnTheSelectedCells)
{
    SetText(QStringLiteral("before"));
    for (const char* name : {"rvActionTableInsertRowsBelow1", "rvActionSplitVertically1", "rvActionCellColor1",
                             "rvActionTableMergeCells1"})
        EXPECT_FALSE(A(name)->isEnabled()) << name;
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
    QTextTable* table = InsertTableOfSize(editor, 2, 2, TFont());
    ASSERT_NE(table, nullptr);
    module->UpdateActions();
    EXPECT_TRUE(A("rvActionTableInsertRowsBelow1")->isEnabled());
    EXPECT_FALSE(A("rvActionTableMergeCells1")->isEnabled()) << "one cell is nothing to merge";
    Trigger("rvActionTableInsertRowsBelow1");
    EXPECT_EQ(table->rows(), 3);
    Trigger("rvActionTableInsertColRight1");
    EXPECT_EQ(table->columns(), 3);

    // Cells (0,0) and (0,1) selected: merge, then split back.
    QTextCursor cells = table->cellAt(0, 0).firstCursorPosition();
    cells.setPosition(table->cellAt(0, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(cells);
    EXPECT_TRUE(A("rvActionTableMergeCells1")->isEnabled());
    module->LastCellColor = RGBColor(0, 128, 0);
    Trigger("rvActionCellColor1");
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QColor(0, 128, 0));
    EXPECT_EQ(table->cellAt(0, 1).format().background().color(), QColor(0, 128, 0));
    EXPECT_EQ(table->cellAt(1, 0).format().background().style(), Qt::NoBrush) << "only the selected cells";
    Trigger("rvActionTableCellAllBorders1");
    EXPECT_TRUE(A("rvActionTableCellLeftBorder1")->isChecked());
    Trigger("rvActionTableCellLeftBorder1");
    EXPECT_EQ(table->cellAt(0, 0).format().toTableCellFormat().leftBorder(), 0);
    EXPECT_EQ(table->cellAt(0, 0).format().toTableCellFormat().topBorder(), 1);
    Trigger("rvActionTableMergeCells1");
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    Trigger("rvActionTableCellVAlignBottom1");
    EXPECT_EQ(table->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignBottom);
    EXPECT_TRUE(A("rvActionTableCellVAlignBottom1")->isChecked());
    EXPECT_FALSE(A("rvActionTableCellVAlignTop1")->isChecked());

    // Splitting the single cell (2,2) vertically gives the table a column
    // more; the other rows' cells of that column span both parts.
    editor->setTextCursor(table->cellAt(2, 2).firstCursorPosition());
    Trigger("rvActionSplitVertically1");
    EXPECT_EQ(table->columns(), 4);
    EXPECT_EQ(table->cellAt(2, 2).columnSpan(), 1);
    EXPECT_NE(table->cellAt(2, 3), table->cellAt(2, 2));
    EXPECT_EQ(table->cellAt(1, 2).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 3), table->cellAt(1, 2));
    editor->setTextCursor(table->cellAt(1, 0).firstCursorPosition());
    Trigger("rvActionSplitHorizontally1");
    EXPECT_EQ(table->rows(), 4);
    EXPECT_NE(table->cellAt(2, 0), table->cellAt(1, 0));
    EXPECT_EQ(table->cellAt(1, 1).rowSpan(), 2);
    Trigger("rvActionTableDeleteRows1");
    EXPECT_EQ(table->rows(), 3);
}

namespace {

QString CellText(QTextTable& table, int row, int column)
{
    const QTextTableCell cell = table.cellAt(row, column);
    QTextCursor c(cell.firstCursorPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

} // namespace

// The first change after the text was loaded (or after an undo) makes Qt tell
// in the middle of the change that Undo became available, while the table and
// the editor's selection are half changed. The commands' states follow it
// without reading the table then: the change runs whole and Undo is offered.
TEST_F(Actions, TheFirstChangeOfATableRunsWholeWhileTheCommandsFollowIt)
{
    // In a 4 x 3 table: the caret alone at the start of the last row, or two
    // rows and two columns selected from their first cell on or from the
    // table's last cell back (the selection's far end then lies just before
    // the table's end).
    const struct
    {
        const char* name;
        int row, column, span;
        bool fromTheEnd;
        const char* typed; // what the selected cells hold after typing x
    } selections[] = {{"the caret in cell (3,0)", 3, 0, 1, false, "xr3c0"},
                      {"cells (1,0) to (2,1)", 1, 0, 2, false, "x"},
                      {"cells (3,2) back to (2,1)", 2, 1, 2, true, "x"}};
    for (const auto& sel : selections) {
        const auto outside = [&](int index, int first) { return index < first ? index : index + sel.span; };
        const QString kept = QStringLiteral("r%1c%2").arg(outside(0, sel.row)).arg(outside(0, sel.column));
        const struct
        {
            const char* name;
            std::function<void()> change;
            std::function<void(QTextTable&)> check;
        } cases[] = {
            {"delete rows", [&] { Trigger("rvActionTableDeleteRows1"); },
             [&](QTextTable& t) {
                 ASSERT_EQ(t.rows(), 4 - sel.span);
                 for (int r = 0; r < t.rows(); ++r)
                     for (int c = 0; c < 3; ++c) EXPECT_EQ(CellText(t, r, c), QStringLiteral("r%1c%2").arg(outside(r, sel.row)).arg(c));
             }},
            {"delete columns", [&] { Trigger("rvActionTableDeleteCols1"); },
             [&](QTextTable& t) {
                 ASSERT_EQ(t.columns(), 3 - sel.span);
                 for (int r = 0; r < 4; ++r)
                     for (int c = 0; c < t.columns(); ++c)
                         EXPECT_EQ(CellText(t, r, c), QStringLiteral("r%1c%2").arg(r).arg(outside(c, sel.column)));
             }},
            {"insert a row", [&] { Trigger("rvActionTableInsertRowsBelow1"); },
             [&](QTextTable& t) {
                 ASSERT_EQ(t.rows(), 5);
                 const int last = sel.row + sel.span - 1;
                 EXPECT_EQ(CellText(t, last, 2), QStringLiteral("r%1c2").arg(last));
                 EXPECT_EQ(CellText(t, last + 1, 2), "");
             }},
            {"type over the cells", [&] { QTest::keyClick(editor, Qt::Key_X); },
             [&](QTextTable& t) {
                 ASSERT_EQ(t.rows(), 4);
                 QString selected;
                 for (int r = sel.row; r < sel.row + sel.span; ++r)
                     for (int c = sel.column; c < sel.column + sel.span; ++c) selected += CellText(t, r, c);
                 EXPECT_EQ(selected, sel.typed);
                 EXPECT_EQ(CellText(t, outside(0, sel.row), outside(0, sel.column)), kept);
             }},
            {"a horizontal line over the cells",
             [&] {
                 // What the Horizontal Line window does on OK.
                 QTextCursor c = editor->textCursor();
                 InsertNoteHorizontalLine(c, Qt::black, 2);
                 editor->setTextCursor(c);
             },
             [&](QTextTable& t) {
                 ASSERT_EQ(t.rows(), 4);
                 EXPECT_TRUE(editor->toPlainText().contains(QChar::ObjectReplacementCharacter));
                 EXPECT_EQ(CellText(t, outside(0, sel.row), outside(0, sel.column)), kept);
             }},
        };
        for (const bool afterUndo : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + sel.name + (afterUndo ? ", after an undo" : ""));
                SetText(QStringLiteral("Before"));
                QTextCursor at(editor->document());
                at.movePosition(QTextCursor::End);
                QTextTable* table = at.insertTable(4, 3);
                for (int r = 0; r < 4; ++r)
                    for (int col = 0; col < 3; ++col)
                        table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("r%1c%2").arg(r).arg(col));
                at.movePosition(QTextCursor::End);
                at.insertText(QStringLiteral("After the table"));
                editor->document()->clearUndoRedoStacks();
                if (afterUndo) {
                    QTextCursor(editor->document()).insertText(QStringLiteral("z"));
                    editor->undo();
                }
                const QTextTableCell first = table->cellAt(sel.row, sel.column);
                const QTextTableCell last = table->cellAt(sel.row + sel.span - 1, sel.column + sel.span - 1);
                QTextCursor cells(editor->document());
                cells.setPosition(sel.fromTheEnd ? last.lastPosition() : first.firstPosition());
                if (sel.span > 1)
                    cells.setPosition(sel.fromTheEnd ? first.firstPosition() : last.lastPosition(), QTextCursor::KeepAnchor);
                editor->setTextCursor(cells);
                ASSERT_EQ(editor->textCursor().hasComplexSelection(), sel.span > 1);
                ASSERT_FALSE(A("rvActionUndo1")->isEnabled());

                c.change();
                QCoreApplication::processEvents();
                c.check(*table);
                for (int r = 0; r < table->rows(); ++r)
                    for (int col = 0; col < table->columns(); ++col) {
                        const QTextTableCell cell = table->cellAt(r, col);
                        ASSERT_TRUE(cell.isValid());
                        EXPECT_EQ(cell.row(), r);
                        EXPECT_EQ(cell.column(), col);
                    }
                EXPECT_TRUE(A("rvActionUndo1")->isEnabled());
                EXPECT_FALSE(A("rvActionRedo1")->isEnabled());
            }
        }
    }
}

// Qt's undo and redo replay a removal of table rows or columns as plain text
// changes: a selection made over the cells after the undo can come back from
// the redo with one end in a cell and the other outside the table, which Qt
// itself never makes and then reads as a cell when it paints the selection
// or is asked for the selected cells. The editor makes such a selection
// again from its two ends.
TEST_F(Actions, RedoOfRemovedCellsLeavesASelectionQtCanRead)
{
    using Cells = std::array<int, 4>; // anchor row and column, caret row and column
    const struct
    {
        const char* command;
        Cells removed, selectedAfterTheUndo;
    } cases[] = {{"rvActionTableDeleteRows1", {1, 1, 0, 2}, {1, 2, 2, 2}},
                 {"rvActionTableDeleteRows1", {3, 0, 2, 2}, {3, 2, 1, 0}},
                 {"rvActionTableDeleteCols1", {0, 0, 3, 0}, {1, 0, 2, 1}},
                 {"rvActionTableDeleteCols1", {0, 2, 1, 1}, {2, 2, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 over (%2,%3)-(%4,%5), then (%6,%7)-(%8,%9) selected")
                         .arg(QLatin1String(c.command))
                         .arg(c.removed[0])
                         .arg(c.removed[1])
                         .arg(c.removed[2])
                         .arg(c.removed[3])
                         .arg(c.selectedAfterTheUndo[0])
                         .arg(c.selectedAfterTheUndo[1])
                         .arg(c.selectedAfterTheUndo[2])
                         .arg(c.selectedAfterTheUndo[3])
                         .toStdString());
        SetText(QStringLiteral("Before"));
        QTextCursor at(editor->document());
        at.movePosition(QTextCursor::End);
        at.insertTable(4, 3);
        at.movePosition(QTextCursor::End);
        at.insertText(QStringLiteral("After the table"));
        const auto table = [&] {
            return qobject_cast<QTextTable*>(editor->document()->rootFrame()->childFrames().value(0));
        };
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 3; ++col)
                table()->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("r%1c%2").arg(r).arg(col));
        editor->document()->clearUndoRedoStacks();
        const auto select = [&](const Cells& cells) {
            QTextCursor s(editor->document());
            s.setPosition(table()->cellAt(cells[0], cells[1]).firstPosition());
            s.setPosition(table()->cellAt(cells[2], cells[3]).lastPosition(), QTextCursor::KeepAnchor);
            editor->setTextCursor(s);
        };
        const QString before = editor->toPlainText();
        select(c.removed);
        Trigger(c.command);
        const QString after = editor->toPlainText();
        Trigger("rvActionUndo1");
        ASSERT_EQ(editor->toPlainText(), before);
        select(c.selectedAfterTheUndo);

        Trigger("rvActionRedo1");
        EXPECT_EQ(editor->toPlainText(), after);
        const QTextCursor now = editor->textCursor();
        if (auto* t = qobject_cast<QTextTable*>(now.currentFrame()); t && now.hasSelection()) {
            EXPECT_TRUE(t->cellAt(now.selectionStart()).isValid());
            EXPECT_TRUE(t->cellAt(now.selectionEnd()).isValid());
        }
        // Qt paints the selection, reading the cells at both its ends.
        (void)editor->viewport()->grab();
        Trigger("rvActionUndo1");
        EXPECT_EQ(editor->toPlainText(), before);
    }
}

// Every position of the grid belongs to a cell that covers it, and every
// cell's text is still there once.
void ExpectSoundTable(QTextTable& table, const QStringList& texts)
{
    QStringList found;
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            ASSERT_TRUE(cell.isValid()) << r << "," << c;
            EXPECT_TRUE(cell.row() <= r && r < cell.row() + cell.rowSpan()) << r << "," << c;
            EXPECT_TRUE(cell.column() <= c && c < cell.column() + cell.columnSpan()) << r << "," << c;
            if (cell.row() != r || cell.column() != c) continue;
            QTextCursor text(table.document());
            text.setPosition(cell.firstPosition());
            text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            const QString content = text.selectedText().replace(QChar::ParagraphSeparator, u'/');
            if (!content.isEmpty()) found << content;
        }
    found.sort();
    EXPECT_EQ(found, texts);
}

// A table command right after a change to the undo stacks (the first edit,
// or one after an undo) works on the table as it is and leaves it whole.
TEST_F(Actions, TableCommandsAfterAnUndoKeepTheTableWhole)
{
    const struct
    {
        const char* command;
        bool selectColumn; // cells (0,0) to (1,0) selected, else the caret in (1,0)
        int rows, columns;
        QStringList texts; // of the cells that remain, "/" between paragraphs
    } cases[] = {
        {"rvActionTableInsertColRight1", false, 2, 3, {"a", "b", "c", "d"}},
        {"rvActionTableInsertRowsBelow1", false, 3, 2, {"a", "b", "c", "d"}},
        {"rvActionTableDeleteCols1", false, 2, 1, {"b", "d"}},
        {"rvActionTableDeleteRows1", false, 1, 2, {"a", "b"}},
        {"rvActionSplitVertically1", false, 2, 3, {"a", "b", "c", "d"}},
        {"rvActionSplitHorizontally1", false, 3, 2, {"a", "b", "c", "d"}},
        {"rvActionTableMergeCells1", true, 2, 2, {"a/c", "b", "d"}},
    };
    for (const auto& t : cases) {
        for (const bool afterUndo : {false, true}) {
            SCOPED_TRACE(std::string(t.command) + (afterUndo ? " after an undo" : " as the first edit"));
            SetText(QString());
            QTextTable* table = InsertTableOfSize(editor, 2, 2, TFont());
            ASSERT_NE(table, nullptr);
            const char* texts[] = {"a", "b", "c", "d"};
            for (int i = 0; i < 4; ++i) table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(QString::fromLatin1(texts[i]));
            editor->document()->clearUndoRedoStacks();
            if (afterUndo) {
                editor->setTextCursor(table->cellAt(0, 1).lastCursorPosition());
                QTest::keyClicks(editor, QStringLiteral("x"));
                Trigger("rvActionUndo1");
                ASSERT_TRUE(A("rvActionRedo1")->isEnabled());
            }
            QTextCursor at = table->cellAt(1, 0).firstCursorPosition();
            if (t.selectColumn) {
                at.setPosition(table->cellAt(0, 0).firstPosition());
                at.setPosition(table->cellAt(1, 0).lastPosition(), QTextCursor::KeepAnchor);
            }
            editor->setTextCursor(at);
            Trigger(t.command);
            EXPECT_EQ(table->rows(), t.rows);
            EXPECT_EQ(table->columns(), t.columns);
            ExpectSoundTable(*table, t.texts);
            // Laid out and painted whole.
            editor->viewport()->repaint();
            EXPECT_FALSE(editor->document()->documentLayout()->frameBoundingRect(table).isEmpty());
        }
    }
}

// Deleting the rows (columns) a merged cell lies in takes the cell with them,
// as one undo step that brings the table back as it was.
TEST_F(Actions, DeletingTheRowsOrColumnsOfAMergedCellKeepsTheTableWhole)
{
    const struct
    {
        const char* command;
        int rows, columns;   // of the table made
        int mergedRows, mergedColumns; // the cell merged from (0,0)
        int rowsLeft, columnsLeft;
        QStringList texts; // of the cells that remain, "/" between paragraphs
    } cases[] = {
        {"rvActionTableDeleteRows1", 3, 2, 2, 1, 1, 2, {"e", "f"}},
        {"rvActionTableDeleteRows1", 4, 2, 3, 1, 1, 2, {"g", "h"}},
        {"rvActionTableDeleteCols1", 2, 4, 1, 2, 2, 2, {"c", "d", "g", "h"}},
        {"rvActionTableDeleteRows1", 2, 2, 2, 1, 0, 0, {}}, // the whole table
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.command) + " " + std::to_string(t.rows) + "x" + std::to_string(t.columns));
        SetText(QString());
        QTextTable* table = InsertTableOfSize(editor, t.columns, t.rows, TFont());
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < t.rows * t.columns; ++i)
            table->cellAt(i / t.columns, i % t.columns).firstCursorPosition().insertText(QString(QChar(u'a' + i)));
        table->mergeCells(0, 0, t.mergedRows, t.mergedColumns);
        editor->document()->clearUndoRedoStacks();
        const QString before = editor->toPlainText();
        // The merged cell selected, as the user selects it before the command.
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        cell.setPosition(table->cellAt(0, 0).lastPosition(), QTextCursor::KeepAnchor);
        editor->setTextCursor(cell);
        module->UpdateActions();
        Trigger(t.command);
        editor->viewport()->repaint();
        if (t.rowsLeft == 0) {
            EXPECT_FALSE(editor->textCursor().currentTable());
            EXPECT_TRUE(editor->document()->rootFrame()->childFrames().isEmpty());
        } else {
            EXPECT_EQ(table->rows(), t.rowsLeft);
            EXPECT_EQ(table->columns(), t.columnsLeft);
            ExpectSoundTable(*table, t.texts);
        }
        Trigger("rvActionUndo1");
        EXPECT_EQ(editor->toPlainText(), before) << "one undo brings it all back";
        EXPECT_FALSE(editor->document()->isUndoAvailable());
        editor->viewport()->repaint();
    }
}

// A table whose first row is one empty cell loses that row (and gets it back
// by undo and loses it again by redo): every part of the table is painted
// from the rows it has then, as when a closing window uncovers a strip of it.
TEST_F(Actions, ATableThatLostItsFirstRowIsPaintedFromTheRowsItHas)
{
    const struct
    {
        const char* what;
        int columns;
        bool mergeFirstRow;
    } cases[] = {
        {"one column", 1, false},
        {"the first row one merged cell", 2, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        SetText(QStringLiteral("before"));
        QTextCursor end(editor->document());
        end.movePosition(QTextCursor::End);
        editor->setTextCursor(end);
        QTextTable* table = InsertTableOfSize(editor, t.columns, 3, TFont());
        ASSERT_NE(table, nullptr);
        if (t.mergeFirstRow) table->mergeCells(0, 0, 1, t.columns);
        table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("second"));
        table->cellAt(2, 0).firstCursorPosition().insertText(QStringLiteral("third"));
        editor->viewport()->repaint();
        const QRectF area = editor->document()->documentLayout()->frameBoundingRect(table);
        const auto paintInStrips = [&] {
            for (int y = int(area.top()) - 2; y < int(area.bottom()) + 4; y += 2)
                editor->viewport()->repaint(QRect(0, y, editor->viewport()->width(), 2));
        };
        editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        Trigger("rvActionTableDeleteRows1");
        EXPECT_EQ(table->rows(), 2);
        paintInStrips();
        Trigger("rvActionUndo1");
        EXPECT_EQ(table->rows(), 3);
        paintInStrips();
        Trigger("rvActionRedo1");
        EXPECT_EQ(table->rows(), 2);
        paintInStrips();
    }
}

// A table whose second row (column) is all merged into the first: splitting
// there adds a line only after the merged cells, and the table still takes a
// line more afterwards.
TEST_F(Actions, SplittingWhereEveryCellIsMergedKeepsTheTableWhole)
{
    const struct
    {
        const char* split;
        bool mergeColumns; // each row one cell (else each column one cell)
        const char* then;
        int rows, columns;
    } cases[] = {
        {"rvActionSplitHorizontally1", false, "rvActionTableInsertColRight1", 3, 3},
        {"rvActionSplitVertically1", true, "rvActionTableInsertRowsBelow1", 3, 3},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.split);
        SetText(QString());
        QTextTable* table = InsertTableOfSize(editor, 2, 2, TFont());
        ASSERT_NE(table, nullptr);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
        for (int i = 0; i < 2; ++i) {
            if (t.mergeColumns) table->mergeCells(i, 0, 1, 2);
            else table->mergeCells(0, i, 2, 1);
        }
        editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        module->UpdateActions();
        Trigger(t.split);
        Trigger(t.then);
        editor->viewport()->repaint();
        EXPECT_EQ(table->rows(), t.rows);
        EXPECT_EQ(table->columns(), t.columns);
        ExpectSoundTable(*table, {"a"});
    }
}

TEST_F(Actions, NewTableIsWhiteWithSilverBordersAsWideAsThePage)
{
    SetText(QString());
    TFont font;
    font.Name = QStringLiteral("DejaVu Serif");
    font.Size = 14;
    QTextTable* table = InsertTableOfSize(editor, 1, 1, font);
    ASSERT_NE(table, nullptr);
    const QTextTableFormat f = table->format();
    EXPECT_EQ(table->rows(), 1);
    EXPECT_EQ(table->columns(), 1);
    EXPECT_EQ(f.background().color(), QColor(Qt::white));
    EXPECT_EQ(f.borderBrush().color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(f.border(), 1);
    EXPECT_EQ(f.cellPadding(), 2);
    EXPECT_EQ(f.cellSpacing(), 0);
    EXPECT_EQ(f.width(), QTextLength(QTextLength::PercentageLength, 100));
    EXPECT_EQ(editor->currentCharFormat().fontPointSize(), 14) << "the cell's text takes the default font";
    EXPECT_EQ(editor->currentCharFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
}

TEST_F(Actions, InsertCommandsPutTheirItemsAtTheCaret)
{
    SetText(QString());
    Trigger("rvActionCheckBox1");
    EXPECT_EQ(editor->document()->characterAt(0), QChar::ObjectReplacementCharacter);
    EXPECT_TRUE(IsNoteCheckBox(FormatAt(0)));
    Trigger("rvActionInsertPageBreak1");
    EXPECT_TRUE(A("rvActionRemovePageBreak1")->isEnabled()) << "the caret stands in the paragraph after the break";
    Trigger("rvActionRemovePageBreak1");
    EXPECT_FALSE(HasPageBreakAtCaret(*editor));
    EXPECT_FALSE(A("rvActionRemovePageBreak1")->isEnabled());
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6));
    EXPECT_EQ(DateTimeText(now), DateText(now) + QLatin1Char(' ') + TimeText(now));
    EXPECT_EQ(DateText(now), QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat));
    SetText(QString());
    Trigger("rvActionInsertDate1");
    EXPECT_EQ(editor->toPlainText(), DateText(QDateTime::currentDateTime()));
}

TEST_F(Actions, PictureAndTextFilesAreInsertedAtTheCaret)
{
    QTemporaryDir dir;
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("pic.png")));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("broken.png"), "no picture"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("a.rtf"), "{\\rtf1\\ansi {\\b Bold} plain}"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("u.txt"), QByteArray("\xFF\xFEx\x00y\x00", 6)));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("w.txt"), "caf\xE9\r\nend")); // not UTF-8: the ANSI page
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("p.htm"), "<p>web <img src=\"http://127.0.0.1:9/x.png\"></p>"));
    // RTF the reader takes only in part: the rest goes in, and the user is told.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("deep.rtf"),
                                       "{\\rtf1 kept" + QByteArray(100000, '{') + "lost" + QByteArray(100000, '}') + "}"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("allDeep.rtf"),
                                       "{\\rtf1" + QByteArray(100000, '{') + "lost" + QByteArray(100000, '}') + "}"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("badpic.rtf"), "{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a00}b}"));
    struct Case
    {
        const char* action;
        const char* file;
        QString text;    // the document afterwards
        int messages;    // reported failures
    };
    const Case cases[] = {
        {"rvActionInsertPicture1", "pic.png", QString(QChar::ObjectReplacementCharacter), 0},
        {"rvActionInsertPicture1", "broken.png", QString(), 1},
        {"rvActionInsertFile1", "a.rtf", QStringLiteral("Bold plain"), 0},
        {"rvActionInsertFile1", "u.txt", QStringLiteral("xy"), 0},
        {"rvActionInsertFile1", "w.txt", QStringLiteral("caf\u00E9\nend"), 0},
        {"rvActionInsertFile1", "p.htm", QStringLiteral("web ") + QChar(QChar::ObjectReplacementCharacter), 0},
        {"rvActionInsertFile1", "missing.rtf", QString(), 1},
        {"rvActionInsertFile1", "deep.rtf", QStringLiteral("kept"), 1},
        {"rvActionInsertFile1", "allDeep.rtf", QString(), 1},
        {"rvActionInsertFile1", "badpic.rtf", QStringLiteral("ab"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SetText(QString());
        FileDialogAnswerer files;
        files.AnswerPath(dir.filePath(QString::fromLatin1(c.file)));
        MessageAnswerer answers;
        Trigger(c.action);
        EXPECT_EQ(files.Requests().size(), 1);
        EXPECT_EQ(editor->toPlainText(), c.text);
        EXPECT_EQ(answers.Shown().size(), c.messages);
    }
    // The inserted RTF keeps its bold run.
    SetText(QString());
    {
        FileDialogAnswerer files;
        files.AnswerPath(dir.filePath("a.rtf"));
        Trigger("rvActionInsertFile1");
    }
    EXPECT_EQ(FormatAt(0).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatAt(6).fontWeight(), QFont::Bold);
}

// A print document window for the module's save and print commands.
class FakePrintWindow : public IPrintDocumentWindow
{
public:
    FakePrintWindow() { editor = new TNoteEditor(&window); }
    ~FakePrintWindow() override
    {
        if (RichTextActionsDM && RichTextActionsDM->PrintDocumentWindow() == this)
            RichTextActionsDM->SetPrintDocumentWindow(nullptr);
    }
    QWidget* DocumentWindow() override { return &window; }
    TNoteEditor* DocumentEditor() override { return editor; }
    void SetStatusText(const QString& text) override { status = text; }
    void ShowPrintPreview() override { ++previews; }
    void ShowPageSetup() override { ++setups; }
    void PrintDocument() override { ++prints; }

    QWidget window;
    TNoteEditor* editor = nullptr;
    QString status;
    int previews = 0, setups = 0, prints = 0;
};

TEST_F(Actions, SaveAsForcesTheFormatsExtensionAndWritesThatFormat)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* typed;
        int filter;
        const char* written;
        QByteArray start;
    };
    const Case cases[] = {
        {"notes.RTF", 1, "notes.rtf", "{\\rtf1"},
        {"report", 2, "report.htm", "<!DOCTYPE"},
        {"plain.txt", 3, "plain.txt", "Line one"},
        {"wide.doc", 4, "wide.txt", QByteArray("\xFF\xFE", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FakePrintWindow print;
        print.editor->setPlainText(QStringLiteral("Line one"));
        QTextCursor end(print.editor->document());
        end.movePosition(QTextCursor::End);
        InsertNotePicture(end, AddNotePictureImage(*print.editor->document(), QImage(3, 3, QImage::Format_RGB32)));
        print.editor->document()->setModified(true);
        module->SetPrintDocumentWindow(&print);
        EXPECT_TRUE(A("rvActionPPSave1")->isEnabled()) << "never saved";
        EXPECT_EQ(print.status, QStringLiteral("Modified"));
        FileDialogAnswerer files;
        files.AnswerPath(dir.filePath(QString::fromLatin1(c.typed)), c.filter);
        Trigger("rvActionPPSave1"); // never saved: Save As
        ASSERT_EQ(files.Requests().size(), 1);
        EXPECT_EQ(files.Requests().front().dir, QStringLiteral("Untitled"));
        const QString written = dir.filePath(QString::fromLatin1(c.written));
        EXPECT_EQ(print.DocumentFileName, written);
        EXPECT_EQ(print.DocumentFormat, c.filter);
        const QByteArray bytes = testsupport::readFile(written);
        EXPECT_TRUE(bytes.startsWith(c.start)) << bytes.left(20).toStdString();
        EXPECT_EQ(print.window.windowTitle(), QString::fromLatin1(c.written) + QStringLiteral(" - Print Preview"));
        EXPECT_FALSE(print.editor->document()->isModified());
        EXPECT_FALSE(A("rvActionPPSave1")->isEnabled()) << "saved and unchanged";
        EXPECT_EQ(print.status, QStringLiteral("Ready"));
        module->SetPrintDocumentWindow(nullptr);
    }
    EXPECT_EQ(QDir(dir.filePath("report.images")).entryList(QDir::Files).size(), 1) << "the HTML save's pictures folder";
}

TEST_F(Actions, CancelledOrFailedSaveLeavesTheDocumentModified)
{
    QTemporaryDir dir;
    FakePrintWindow print;
    // Far more than the file-size limit below lets through; in words, because
    // one unbroken 200000-letter line takes the text layout quadratic time.
    print.editor->setPlainText(QStringLiteral("xxxxxxxxx ").repeated(20000));
    print.editor->document()->setModified(true);
    module->SetPrintDocumentWindow(&print);
    {
        FileDialogAnswerer files;
        files.AnswerCancel();
        Trigger("rvActionPPSave1");
        EXPECT_TRUE(print.DocumentFileName.isEmpty());
        EXPECT_TRUE(print.editor->document()->isModified());
    }
    const QString target = dir.filePath("big.rtf");
    for (int filter : {1, 2, 3, 4}) {
        SCOPED_TRACE(filter);
        print.DocumentFileName = filter == 2 ? dir.filePath("big.htm") : target;
        print.DocumentFormat = filter;
        MessageAnswerer answers;
        {
            testsupport::ScopedFileSizeLimit limit(4096);
            Trigger("rvActionPPSave1");
        }
        ASSERT_EQ(answers.Shown().size(), 1) << "the failure is reported";
        EXPECT_TRUE(answers.Shown().front().text.contains(print.DocumentFileName));
        EXPECT_TRUE(print.editor->document()->isModified());
        EXPECT_TRUE(A("rvActionPPSave1")->isEnabled());
        EXPECT_EQ(print.status, QStringLiteral("Modified"));
        EXPECT_FALSE(QFile::exists(print.DocumentFileName)) << "no half-written file";
    }
    module->SetPrintDocumentWindow(nullptr);
    EXPECT_FALSE(A("rvActionPPSave1")->isEnabled());
    EXPECT_FALSE(A("rvActionPrint1")->isEnabled());
}

TEST_F(Actions, PrintDescriptionCopiesTheNoteOnceAndPrintCommandsReachTheWindow)
{
    SetText(QStringLiteral("The note"));
    editor->document()->setModified(true);
    EXPECT_FALSE(A("rvActionPrintDescription1")->isEnabled()) << "no print document window can be made";
    std::unique_ptr<FakePrintWindow> print;
    module->SetPrintDocumentWindowFactory([&] {
        print = std::make_unique<FakePrintWindow>();
        return print.get();
    });
    Trigger("rvActionPrintDescription1");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(module->PrintDocumentWindow(), print.get());
    EXPECT_EQ(print->editor->toPlainText(), QStringLiteral("The note"));
    EXPECT_FALSE(print->editor->document()->isModified());
    EXPECT_EQ(print->status, QStringLiteral("Ready"));
    EXPECT_TRUE(print->window.isVisible());

    FakePrintWindow* first = print.get();
    print->window.showMinimized();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    editor->setFocus();
    {
        MessageAnswerer answers;
        Trigger("rvActionPrintDescription1");
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().front().text, QStringLiteral("Please close the print preview window."));
        EXPECT_EQ(answers.Shown().front().icon, TMsgIcon::Warning);
    }
    EXPECT_EQ(print.get(), first) << "the shown document is not replaced";
    EXPECT_FALSE(print->window.isMinimized());

    Trigger("rvActionPrint1");
    Trigger("ActionPrintPreview1");
    Trigger("ActionPageSetup1");
    EXPECT_EQ(print->prints, 1);
    EXPECT_EQ(print->previews, 1);
    EXPECT_EQ(print->setups, 1);
    module->SetPrintDocumentWindow(nullptr);
}

TEST_F(Actions, PageSetupOfPrintedNotesComesFromThePrintSettings)
{
    module->PrintSettings.LeftMarginMM = 15;
    module->PrintSettings.HeaderText = QStringLiteral("Page &p of &P");
    module->PrintSettings.PrintFooter = false;
    const TNotePageSetup setup = module->NotePageSetup();
    EXPECT_EQ(setup.Page.margins().left(), 15);
    EXPECT_EQ(setup.Page.margins().top(), 20);
    EXPECT_EQ(setup.Header.Text, QStringLiteral("Page &p of &P"));
    EXPECT_EQ(setup.Header.Alignment, QStringLiteral("Center"));
    EXPECT_EQ(setup.Footer.Text, QStringLiteral("&d"));
    EXPECT_EQ(setup.Footer.Alignment, QStringLiteral("Right"));
    EXPECT_FALSE(setup.Footer.OnFirstPage);
    EXPECT_EQ(setup.HeaderOffset, 10);
}

TEST_F(Actions, PrintedNoteCarriesTheHeaderAndFooterOfThePrintSettingsOnEachPage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor c(&doc);
    for (int page = 1; page <= 3; ++page) {
        QTextBlockFormat f;
        if (page > 1) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (page > 1) c.insertBlock(f);
        c.insertText(QStringLiteral("Body of page %1").arg(page));
    }
    module->PrintSettings.HeaderText = QStringLiteral("Head &p of &P");
    module->PrintSettings.HeaderAlignment = QStringLiteral("Left");
    module->PrintSettings.PrintHeader = false; // not on the first page
    module->PrintSettings.FooterText = QStringLiteral("Foot &p");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("note.pdf")));
    QString error;
    ASSERT_TRUE(module->PrintNote(doc, printer, &error)) << error.toStdString();
    EXPECT_EQ(printer.docName(), QStringLiteral("Morvanta"));
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), printer.outputFileName(), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("Body of page %1").arg(page))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Head %1 of 3").arg(page)), page > 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Foot %1").arg(page))) << text.toStdString();
    }
}

TEST(ActionsModule, SettingsLoadedAtCreationAreWrittenAtExit)
{
    const QString header = QStringLiteral("Head &p at %1").arg(QDateTime::currentMSecsSinceEpoch());
    {
        MessageAnswerer quiet;
        TRichTextActionsDM module;
        EXPECT_EQ(RichTextActionsDM, &module);
        EXPECT_EQ(module.LastFontColor, clWindowText);
        EXPECT_EQ(module.LastHighlightColor, TColor(0xFF6633));
        EXPECT_NE(module.PrintSettings.HeaderText, header);
        module.PrintSettings.HeaderText = header;
        module.SearchSettings.SearchStrings = QStringList{header};
        module.SearchSettings.WholeWords = true;
    }
    EXPECT_EQ(RichTextActionsDM, nullptr);
    MessageAnswerer quiet;
    TRichTextActionsDM again;
    EXPECT_EQ(again.PrintSettings.HeaderText, header);
    EXPECT_EQ(again.SearchSettings.SearchStrings, QStringList{header});
    EXPECT_TRUE(again.SearchSettings.WholeWords);
    EXPECT_TRUE(again.SearchSettings.LastFindText.isEmpty()) << "not stored";
    again.PrintSettings = TPrintSettings();
    again.SearchSettings = TSearchSettings();
}

} // namespace

