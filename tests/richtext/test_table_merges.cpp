// The note editor's table commands over tables with merged cells: long,
// seeded runs of random commands on random cell selections, the table checked
// whole after every one (and after its undo and redo).
#include "ActionsTestSupport.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextEditServices.h"
#include "support/TestEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Searches the direct children of the root frame, so a table nested in another would not be found;
// null means there is none. Undo and redo may destroy a table object and create a new one, so the
// tests call this again after a command instead of keeping the old pointer.
QTextTable* FirstTable(QTextDocument& doc)
{
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) return t;
    return nullptr;
}

QString CellText(const QTextTableCell& cell, QTextDocument& doc)
{
    QTextCursor c(&doc);
    // Selects from the cell's first to its last position. Paragraph breaks inside the cell come
    // back as U+2029, which the split in TableFault treats as a separator like any other non-word
    // character.
    c.setPosition(cell.firstPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

struct TCellBox
{
    int row, column, rows, columns;
    // Both tests use half-open ranges, a start and a count. A cell at row 0 spanning 2 rows is not
    // inside the single row 0, since 0 + 2 > 0 + 1, so deleting that row must shrink the cell and
    // not remove it.
    bool Inside(int r0, int rn, int c0, int cn) const // wholly inside the rows and columns
    {
        return row >= r0 && row + rows <= r0 + rn && column >= c0 && column + columns <= c0 + cn;
    }
    // True when at least one grid position is shared. The same two-row cell does meet row 0; cells
    // that merely touch do not count, because the comparisons are strict.
    bool Meets(int r0, int rn, int c0, int cn) const
    {
        return row < r0 + rn && r0 < row + rows && column < c0 + cn && c0 < column + columns;
    }
};

// The words in each cell, by the cell's place.
using TCellWords = std::vector<std::pair<TCellBox, QStringList>>;

// What is wrong with the table's grid, empty when nothing: every position of
// the grid belongs to exactly one cell, and every paragraph of the table to a
// cell of its grid.
std::string TableFault(QTextTable& table, TCellWords* words)
{
    QTextDocument& doc = *table.document();
    const int rows = table.rows(), columns = table.columns();
    if (rows < 1 || columns < 1) return "an empty grid";
    // Sums the areas of the cells found. Each position is checked for being covered, and the sum
    // then has to equal rows * columns, which is 9 for a 3 by 3 table whatever has been merged in
    // it.
    int area = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
            if (!cell.isValid()) return "no cell" + at;
            // A merged cell is returned for each position it covers, so its own row and column may
            // be smaller than r and c, but its span must reach them.
            if (cell.row() > r || r >= cell.row() + cell.rowSpan() || cell.column() > c || c >= cell.column() + cell.columnSpan())
                return "a cell that does not cover its place" + at;
            // Covered positions end here, so that a merged cell is measured and its words recorded
            // once, at its top left corner.
            if (cell.row() != r || cell.column() != c) continue;
            if (cell.row() + cell.rowSpan() > rows || cell.column() + cell.columnSpan() > columns) return "a cell beyond the grid" + at;
            // Looks up each position of the span again and compares first positions, which
            // identify a cell in the document. A different one means that two cells claim the same
            // place. The bounds were checked just before, so these lookups stay within the grid.
            for (int i = r; i < r + cell.rowSpan(); ++i)
                for (int j = c; j < c + cell.columnSpan(); ++j)
                    if (table.cellAt(i, j).firstPosition() != cell.firstPosition()) return "overlapping cells" + at;
            area += cell.rowSpan() * cell.columnSpan();
            // The words are optional and are appended without clearing the vector, so callers pass
            // a fresh one. After a fault the list is incomplete and should not be used.
            if (words)
                words->push_back({{r, c, cell.rowSpan(), cell.columnSpan()},
                                  CellText(cell, doc).split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts)});
        }
    if (area != rows * columns) return "cells that do not fill the grid";
    // The grid walk cannot see a cell that no position leads to. This pass goes the other way,
    // from each paragraph to its cell and from the cell's row and column back to the grid, and
    // finds text left in such a cell.
    for (QTextBlock b = doc.findBlock(table.firstPosition()); b.isValid() && b.position() <= table.lastPosition(); b = b.next()) {
        const QTextTableCell cell = table.cellAt(b.position());
        if (!cell.isValid()) return "a paragraph in no cell at " + std::to_string(b.position());
        if (table.cellAt(cell.row(), cell.column()).firstPosition() != cell.firstPosition())
            return "a cell outside the grid at " + std::to_string(b.position());
    }
    return {};
}

QStringList AllWords(const TCellWords& cells)
{
    // The result is sorted and keeps duplicates, so a word that appears twice is in the list twice
    // and a copied word cannot pass for the original.
    QStringList all;
    for (const auto& [box, words] : cells) all += words;
    all.sort();
    return all;
}

// Adds the word supply to the editor and its actions. A new fixture is made for each test, so the
// numbering starts again with each seed.
class TableMerges : public NoteEditorWithActions
{
protected:
    // Every empty cell gets a word of its own, so that each cell's text can
    // be followed. One edit for them all: the editor lays the whole table out
    // again after each edit, and under the sanitizers a word at a time made
    // most of a run's time.
    void FillEmptyCells(QTextTable& table)
    {
        QTextCursor edit(table.document());
        edit.beginEditBlock();
        for (int r = 0; r < table.rows(); ++r)
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                // Skips positions covered by a merged cell, which would otherwise be visited
                // several times, and cells that already hold text, whose words must stay as they
                // are to be followed.
                if (cell.row() != r || cell.column() != c || cell.firstPosition() != cell.lastPosition()) continue;
                // This is a separate cursor, but the edit block opened above belongs to the
                // document, so the insertion still joins the same undo step.
                QTextCursor(cell.firstCursorPosition()).insertText(QStringLiteral("w%1").arg(++lastWord));
            }
        edit.endEditBlock();
    }

    // Grows through the whole test and is never set back, so the word of a deleted cell is not
    // handed out again. A word found in the table can then have come from one cell only.
    int lastWord = 0;
};

// The commands on a 3 x 3 table of cells a..i with one merged cell, which
// holds "m": the grid stays whole, the merged cell keeps its text and its
// place, and an undo brings the table back.
TEST_F(TableMerges, CommandsAcrossAMergedCellKeepItWhole)
{
    // The first case, traced: the merged cell covers a and d, and the selected cell is b in row 0.
    // A row inserted below row 0 falls between the merged cell's two rows, so it grows to 3 rows
    // and the table to 4. The new row's other cells are empty and do not show in the texts.
    const struct
    {
        const char* name;
        TCellBox merged;            // merged first, its text "m"
        // A selection may run backwards and may end on a covered position. In the merge case,
        // (1,0) to (1,1) touches the cell merged over rows 0 and 1 and columns 1 and 2, so the
        // command takes in both rows and all three columns, and a, m and d end up in one cell.
        int fromRow, fromColumn, toRow, toColumn; // the cells selected
        const char* command;
        int rows, columns;          // after
        // Where the command works beside the merged cell, its place can still move: splitting g in
        // column 0 adds a column there, so "m" goes from column 1 to column 2 and stays 2 by 2.
        // The cut leaves no "m", and its empty box is never compared.
        TCellBox mergedAfter;       // where the cell with "m" is then
        QString texts;              // the cells' texts, sorted, "," between cells
    } cases[] = {
        {"a row inserted through it", {0, 0, 2, 1}, 0, 1, 0, 1, "rvActionTableInsertRowsBelow1", 4, 3, {0, 0, 3, 1}, "b,c,e,f,g,h,i,m"},
        {"a column inserted through it", {0, 0, 1, 2}, 1, 0, 1, 0, "rvActionTableInsertColRight1", 3, 4, {0, 0, 1, 3}, "c,d,e,f,g,h,i,m"},
        {"its first row deleted", {0, 0, 2, 1}, 0, 1, 0, 1, "rvActionTableDeleteRows1", 2, 3, {0, 0, 1, 1}, "e,f,g,h,i,m"},
        {"its first column deleted", {1, 1, 2, 2}, 0, 1, 0, 1, "rvActionTableDeleteCols1", 3, 2, {1, 1, 2, 1}, "a,c,d,g,m"},
        {"its middle rows deleted", {0, 2, 3, 1}, 1, 0, 1, 0, "rvActionTableDeleteRows1", 2, 3, {0, 2, 2, 1}, "a,b,g,h,m"},
        {"split beside it", {0, 1, 2, 2}, 2, 0, 2, 0, "rvActionSplitVertically1", 3, 4, {0, 2, 2, 2}, "a,d,g,h,i,m"},
        {"split across it", {0, 0, 2, 2}, 2, 2, 2, 2, "rvActionSplitHorizontally1", 4, 3, {0, 0, 2, 2}, "c,f,g,h,i,m"},
        {"cells reaching into it merged", {0, 1, 2, 2}, 1, 0, 1, 1, "rvActionTableMergeCells1", 3, 3, {0, 0, 2, 3}, "a m d,g,h,i"},
        {"cells reaching into it cut", {0, 1, 2, 2}, 2, 2, 1, 0, "rvActionCut1", 3, 3, {}, ""} // all of them: the cell reaches the first row,
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        editor->setPlainText(QString());
        QTextTable* table = InsertTableOfSize(editor, 3, 3, TFont());
        ASSERT_NE(table, nullptr);
        // The letters go in row by row: i = 5 is row 1, column 2 and gets "f".
        for (int i = 0; i < 9; ++i) table->cellAt(i / 3, i % 3).firstCursorPosition().insertText(QString(QChar(u'a' + i)));
        table->mergeCells(t.merged.row, t.merged.column, t.merged.rows, t.merged.columns);
        // Merging has joined the texts of the cells, so the whole content is selected, from the
        // end back to the start, and replaced with "m". That makes the merged cell easy to find
        // later.
        QTextCursor m = table->cellAt(t.merged.row, t.merged.column).firstCursorPosition();
        m.setPosition(table->cellAt(t.merged.row, t.merged.column).lastPosition());
        m.setPosition(table->cellAt(t.merged.row, t.merged.column).firstPosition(), QTextCursor::KeepAnchor);
        m.insertText(QStringLiteral("m"));
        // Drops the steps that built the table, so that the one undo after the command can take
        // back just the command.
        editor->document()->clearUndoRedoStacks();
        const QString before = editor->toPlainText();
        QTextCursor select(editor->document());
        select.setPosition(table->cellAt(t.fromRow, t.fromColumn).firstPosition());
        // When both corners lie in one cell, the cursor stays a plain caret without a selection.
        // Comparing cells instead of coordinates also covers two positions inside the same merged
        // cell.
        if (table->cellAt(t.fromRow, t.fromColumn) != table->cellAt(t.toRow, t.toColumn))
            select.setPosition(table->cellAt(t.toRow, t.toColumn).lastPosition(), QTextCursor::KeepAnchor);
        editor->setTextCursor(select);
        ASSERT_TRUE(A(t.command)->isEnabled());
        A(t.command)->trigger();
        // Painting at once makes the editor lay the changed table out, so trouble in layout or
        // drawing appears in the case that caused it.
        editor->viewport()->repaint();

        table = FirstTable(*editor->document());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows(), t.rows);
        EXPECT_EQ(table->columns(), t.columns);
        TCellWords cells;
        ASSERT_EQ(TableFault(*table, &cells), "");
        QStringList texts;
        for (const auto& [box, words] : cells) {
            // Empty cells are left out, which lets the expected texts ignore what an insertion or
            // a split has added.
            if (!words.isEmpty()) texts << words.join(u' ');
            if (words.contains(QStringLiteral("m"))) {
                EXPECT_EQ(box.row, t.mergedAfter.row);
                EXPECT_EQ(box.column, t.mergedAfter.column);
                EXPECT_EQ(box.rows, t.mergedAfter.rows);
                EXPECT_EQ(box.columns, t.mergedAfter.columns);
            }
        }
        texts.sort();
        EXPECT_EQ(texts.join(u','), t.texts);
        A("rvActionUndo1")->trigger();
        EXPECT_EQ(editor->toPlainText(), before);
        ASSERT_NE(FirstTable(*editor->document()), nullptr);
        EXPECT_EQ(TableFault(*FirstTable(*editor->document()), nullptr), "");
    }
}

// The test refers to entries by index, 0 to 3 and 8, and compares the pointers, which works
// because a command is always taken from this array. Changing the order means changing those
// indices. The merge is listed twice and so is picked in 2 of 9 draws, which keeps merged cells
// coming.
const char* const kCommands[] = {"rvActionTableInsertRowsBelow1", "rvActionTableInsertColRight1", "rvActionTableDeleteRows1",
                                 "rvActionTableDeleteCols1",      "rvActionTableMergeCells1",     "rvActionTableMergeCells1",
                                 "rvActionSplitVertically1",      "rvActionSplitHorizontally1",   "rvActionCut1"};

// Runs of random commands on random selections: after each, and after its
// undo and redo, the table's grid is whole, laid out and painted, and no
// cell's words are lost but those of the cells the command took away.
class RandomTableCommands : public TableMerges, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(RandomTableCommands, OnMergedCellsKeepTheTableWhole)
{
    const unsigned seed = GetParam();
    std::mt19937 random(seed);
    // The same seed gives the same run of numbers, so a failing seed can be repeated. n must be
    // above zero because it is the divisor; table sizes qualify, since an empty grid counts as a
    // fault.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    editor->setPlainText(QStringLiteral("Before"));
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
    InsertTableOfSize(editor, 3, 3, TFont());
    QStringList steps;
    for (int step = 0; step < 300; ++step) {
        QTextTable* table = FirstTable(*editor->document());
        // A command can remove the whole table. The run then goes on with a new one at the start
        // of the document, 2 to 4 cells each way.
        if (!table) {
            editor->setTextCursor(end = QTextCursor(editor->document()));
            InsertTableOfSize(editor, 2 + pick(3), 2 + pick(3), TFont());
            table = FirstTable(*editor->document());
            steps << QStringLiteral("new table");
        }
        // Insertions, splits and cuts leave empty cells. Each gets a word before the next command,
        // since a cell without words could vanish unnoticed.
        FillEmptyCells(*table);
        const int r1 = pick(table->rows()), c1 = pick(table->columns());
        const int r2 = pick(table->rows()), c2 = pick(table->columns());
        const char* command = kCommands[pick(int(std::size(kCommands)))];
        // Insertions are skipped from 7 rows or columns on, which slows the growth of the table.
        // Splits are not held back, so it can still get larger. A skipped step counts towards the
        // 300.
        if ((table->rows() >= 7 && command == kCommands[0]) || (table->columns() >= 7 && command == kCommands[1])) continue;
        QTextCursor select(editor->document());
        select.setPosition(table->cellAt(r1, c1).firstPosition());
        if (table->cellAt(r1, c1) != table->cellAt(r2, c2))
            select.setPosition(table->cellAt(r2, c2).lastPosition(), QTextCursor::KeepAnchor);
        editor->setTextCursor(select);
        // Lets pending events run first, so that the actions can react to the new selection before
        // isEnabled() is asked.
        QCoreApplication::processEvents();
        if (!A(command)->isEnabled()) continue;
        // A cut is tried only with whole cells selected. With both corners in one cell there is
        // just a caret and nothing to cut.
        if (command == kCommands[8] && !editor->textCursor().hasComplexSelection()) continue;
        // Recorded before the command runs, so the trace of a failure ends with the command that
        // caused it and lists the steps that led there.
        steps << QStringLiteral("(%1,%2)-(%3,%4) %5").arg(r1).arg(c1).arg(r2).arg(c2).arg(QLatin1String(command));
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + steps.join(QStringLiteral("; ")).toStdString());

        TCellWords before;
        ASSERT_EQ(TableFault(*table, &before), "");
        // Taken before the trigger, because the command may change both the selection and the grid
        // these rows and columns refer to.
        const TCellRange sel = SelectedCells(*editor);
        const bool cut = command == kCommands[8], rows = command == kCommands[2], columns = command == kCommands[3];
        const QString textBefore = editor->toPlainText();
        A(command)->trigger();
        QCoreApplication::processEvents();
        editor->viewport()->repaint();

        // Compares the table with the words recorded before the command. If the table is gone, the
        // list after it stays empty and all the words count as gone, which the rules below then
        // judge. An ASSERT leaves only this lambda, so the caller looks at HasFailure()
        // afterwards.
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            QTextTable* now = FirstTable(*editor->document());
            TCellWords after;
            if (now) {
                ASSERT_EQ(TableFault(*now, &after), "");
                EXPECT_FALSE(editor->document()->documentLayout()->frameBoundingRect(now).isEmpty());
            }
            // Starts with all the earlier words and strikes out those still present; what is left
            // has been lost. A word that cannot be struck out was either invented or doubled by
            // the command.
            QStringList gone = AllWords(before), kept;
            for (const QString& w : AllWords(after)) {
                ASSERT_TRUE(gone.removeOne(w)) << w.toStdString() << " came from nowhere";
            }
            for (const auto& [box, words] : before) {
                // Deleting rows or columns may take only the cells lying wholly inside them; 1 <<
                // 20 stands for the full extent in the other direction. With row 1 deleted, a cell
                // over rows 0 to 2 must keep its words. A cut may empty any cell it touches, and
                // for merges, splits and insertions all three terms are false, so nothing may be
                // lost.
                const bool mayGo = (rows && box.Inside(sel.row, sel.rows, 0, 1 << 20))
                                   || (columns && box.Inside(0, 1 << 20, sel.column, sel.columns))
                                   || (cut && box.Meets(sel.row, sel.rows, sel.column, sel.columns));
                // Words in fully deleted rows or columns have to disappear. A cut is left out
                // here, so its cells may lose their words without being required to.
                const bool mustGo = (rows || columns) && mayGo;
                for (const QString& w : words) {
                    if (!mayGo) EXPECT_FALSE(gone.contains(w)) << w.toStdString() << " was lost";
                    if (mustGo) EXPECT_TRUE(gone.contains(w)) << w.toStdString() << " was kept";
                }
            }
        };
        check("after the command");
        if (HasFailure()) return;
        // About one command in five is also undone and redone. The draw comes from the same
        // generator, so it belongs to the seed's sequence.
        if (pick(5) == 0) {
            const QString textAfter = editor->toPlainText();
            A("rvActionUndo1")->trigger();
            editor->viewport()->repaint();
            EXPECT_EQ(editor->toPlainText(), textBefore);
            if (QTextTable* t = FirstTable(*editor->document())) EXPECT_EQ(TableFault(*t, nullptr), "") << "after the undo";
            A("rvActionRedo1")->trigger();
            editor->viewport()->repaint();
            EXPECT_EQ(editor->toPlainText(), textAfter);
            // The redo has to lead to the state right after the command, so the same comparison
            // with the earlier words applies again.
            check("after the redo");
            if (HasFailure()) return;
        }
    }
    // Every change undone, back to the text before the first table, and
    // redone, the table whole at each step.
    const QString last = editor->toPlainText();
    const auto wholeAt = [&](const char* when, int step) {
        // The grid is checked at each step, but painting is limited to every 25th to save time on
        // the long way back and forth.
        if (step % 25 == 0) editor->viewport()->repaint();
        if (QTextTable* t = FirstTable(*editor->document())) ASSERT_EQ(TableFault(*t, nullptr), "") << when << step;
    };
    // Undoes until the history is empty. setPlainText at the start of the test cleared it, so the
    // bottom of the history is the text "Before" without a table.
    for (int step = 0; editor->document()->isUndoAvailable(); ++step) {
        editor->undo();
        wholeAt("undo ", step);
        if (HasFailure()) return;
    }
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Before"));
    for (int step = 0; editor->document()->isRedoAvailable(); ++step) {
        editor->redo();
        wholeAt("redo ", step);
        if (HasFailure()) return;
    }
    // Redoing everything must end in the same text as the run itself, so no step may be lost or
    // changed on the way down and up.
    EXPECT_EQ(editor->toPlainText(), last);
}

// Each value becomes a test of its own, with a new editor and up to 300 commands, and a failing
// seed can be run alone through the test filter.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomTableCommands, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 19u));

} // namespace
