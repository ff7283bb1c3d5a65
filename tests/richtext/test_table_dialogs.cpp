// The table dialogs (insert table, table properties) and the horizontal line
// dialog over a note editor: OK changes the note as one undo step and what it
// wrote comes back through the note stream; Cancel and read-only editors
// change nothing.
#include "NoteRoundTrip.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/NoteStream.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/ColorPicker.h"
#include "richtext/pictures/HorizontalLineForm.h"
#include "richtext/tables/InsertTableForm.h"
#include "richtext/tables/NoteTables.h"
#include "richtext/tables/TablePropertiesForm.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs action on the dialog once its modal loop is up.
template <class T>
void WhenShown(T*& global, std::function<void(T&)> action)
{
    // The global is captured by reference because it is still null when WhenShown is called and is
    // set only when the dialog opens. The action is copied, since the parameter is gone by the
    // time the timer fires. Call this before the Show function, which blocks until the dialog
    // closes, and let the action close the dialog.
    QTimer::singleShot(0, [&global, action] {
        ASSERT_NE(global, nullptr) << "the dialog is not open";
        action(*global);
    });
}

// Collects the tables depth first, each one before those nested in its cells. The nested table
// test relies on that order to tell the outer table, index 0, from the inner one, index 1.
QList<QTextTable*> Tables(QTextDocument& doc)
{
    QList<QTextTable*> tables;
    // A std::function, so that the lambda can call itself through its own name. Frames that are
    // not tables are not listed but are still searched for tables inside them.
    std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* t = qobject_cast<QTextTable*>(child)) tables.append(t);
            walk(child);
        }
    };
    walk(doc.rootFrame());
    return tables;
}

QString PrintProperties(const TTableProperties& p)
{
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
    // numbers. The text is meant for failure messages, where it names the property that differs.
    return QStringLiteral("width %1 color %2 border %3/%4 spacing %5,%6 cells %7/%8 spacing %9,%10")
        .arg(p.BestWidth).arg(ColorToHexText(p.Color)).arg(p.BorderWidth).arg(ColorToHexText(p.BorderColor))
        .arg(p.BorderHSpacing).arg(p.BorderVSpacing).arg(p.CellBorderWidth).arg(ColorToHexText(p.CellBorderColor))
        .arg(p.CellHSpacing).arg(p.CellVSpacing);
}

TEST(InsertTableDialog, OkInsertsATableOfTheSpinSizesWithTheDefaults)
{
    struct Case
    {
        // The -1 is tested for in the lambda and never reaches a spin box. The 0 in the last case
        // does, and is raised to the minimum of 1, just as 250 is lowered to 100.
        int columns, rows;   // typed into the spins; -1 leaves the spin as it opened
        int wantColumns, wantRows;
    } cases[] = {
        {-1, -1, 3, 3},    // OK without changes
        {1, 1, 1, 1},
        {100, 2, 100, 2},  // the widest the dialog asks for
        {250, 0, 100, 1},  // the spins keep to 1..100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        TNoteEditor editor;
        editor.setPlainText(QStringLiteral("before"));
        // The case is captured by value and the sizes are set inside the running dialog, after
        // checking that it opens at 3 by 3.
        WhenShown<TInsertTableFrm>(InsertTableFrm, [c](TInsertTableFrm& d) {
            EXPECT_EQ(d.columnsSpin->value(), 3);
            EXPECT_EQ(d.rowsSpin->value(), 3);
            if (c.columns >= 0) d.columnsSpin->setValue(c.columns);
            if (c.rows >= 0) d.rowsSpin->setValue(c.rows);
            d.applyAndClose();
        });
        ASSERT_TRUE(ShowInsertTableDialog(&editor, nullptr));
        auto back = RoundTrip(*editor.document());
        // Read from the document that went through the stream, not from the editor, so a property
        // that is set but not stored shows up as a difference.
        const QList<QTextTable*> tables = Tables(*back);
        ASSERT_EQ(tables.size(), 1);
        EXPECT_EQ(tables[0]->columns(), c.wantColumns);
        EXPECT_EQ(tables[0]->rows(), c.wantRows);
        // Properties not set here keep the struct's defaults and are compared as well. A negative
        // BestWidth is a percentage, so -100 is the full width.
        TTableProperties want;
        want.BestWidth = -100;
        want.Color = clWhite;
        want.BorderColor = want.CellBorderColor = clSilver;
        want.BorderWidth = want.CellBorderWidth = 1;
        const TTableProperties got = ReadTableProperties(*tables[0]);
        EXPECT_EQ(got, want) << PrintProperties(got).toStdString();
        EXPECT_EQ(tables[0]->format().cellPadding(), 2);
        // One undo step takes the whole table away.
        editor.document()->undo();
        EXPECT_TRUE(Tables(*editor.document()).isEmpty());
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("before"));
    }
}

TEST(InsertTableDialog, CancelInsertsNothing)
{
    TNoteEditor editor;
    editor.setPlainText(QStringLiteral("text"));
    // The stream's bytes are compared instead of the plain text, so that a change in formatting or
    // structure would also be noticed.
    const QByteArray before = WriteNoteStream(*editor.document());
    WhenShown<TInsertTableFrm>(InsertTableFrm, [](TInsertTableFrm& d) { d.cancel(); });
    EXPECT_FALSE(ShowInsertTableDialog(&editor, nullptr));
    EXPECT_EQ(WriteNoteStream(*editor.document()), before);
    EXPECT_EQ(InsertTableFrm, nullptr);
}

// A note with a table whose properties are given, the caret in its first cell.
void PrepareTable(TNoteEditor& editor, const TTableProperties& p)
{
    // The steps build on each other: the table goes in at the caret, gets its properties, and then
    // takes the caret, which is how the dialog finds the table it is to edit. Undo history and
    // modified flag are cleared last, so whatever they show afterwards comes from the dialog.
    editor.setPlainText(QStringLiteral("x"));
    QTextTable* table = InsertTableOfSize(&editor, 2, 2, TFont{});
    WriteTableProperties(*table, p);
    editor.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    editor.document()->clearUndoRedoStacks();
    editor.document()->setModified(false);
}

TEST(TablePropertiesDialog, WidthOpensInItsUnitAndOkStoresIt)
{
    struct Case
    {
        // The sign carries the unit: a positive width is in pixels, a negative one in percent. So
        // -50 opens as 50 with "%", 400 opens as 400 with "Pixels", and 0 opens as 100 percent and
        // is stored as -100 even though nobody touched the field.
        int bestWidth;
        int shownWidth;
        int unit; // 0 "%", 1 "Pixels"
        int maximum;
        int stored;
    } cases[] = {
        {0, 100, 0, 100, -100},   // no width set: 100 percent
        {-50, 50, 0, 100, -50},
        {400, 400, 1, 10000, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bestWidth);
        TNoteEditor editor;
        TTableProperties p;
        p.BestWidth = c.bestWidth;
        PrepareTable(editor, p);
        WhenShown<TTablePropertiesFrm>(TablePropertiesFrm, [c](TTablePropertiesFrm& d) {
            EXPECT_EQ(d.widthUnitCombo->currentIndex(), c.unit);
            EXPECT_EQ(d.tableWidthSpin->value(), c.shownWidth);
            // The maximum goes with the unit, so the unit has to be in place before the width when
            // the dialog is filled; 400 would otherwise be cut to 100.
            EXPECT_EQ(d.tableWidthSpin->maximum(), c.maximum);
            EXPECT_EQ(d.pageTabs->currentIndex(), 0);
            d.applyAndClose();
        });
        ASSERT_TRUE(ShowTablePropertiesDialog(&editor, nullptr));
        auto back = RoundTrip(*editor.document());
        ASSERT_EQ(Tables(*back).size(), 1);
        EXPECT_EQ(ReadTableProperties(*Tables(*back)[0]).BestWidth, c.stored);
    }
    // Switching the unit moves the width's maximum.
    TTablePropertiesFrm dialog;
    // Pixels come first because they raise the maximum to 10000; set while the unit was percent,
    // the width would stop at 100. Going back to percent lowers the maximum again, and the spin
    // box then pulls its value down with it.
    dialog.widthUnitCombo->setCurrentIndex(1);
    dialog.tableWidthSpin->setValue(10000);
    EXPECT_EQ(dialog.tableWidthSpin->value(), 10000);
    dialog.widthUnitCombo->setCurrentIndex(0);
    EXPECT_EQ(dialog.tableWidthSpin->maximum(), 100);
    EXPECT_EQ(dialog.tableWidthSpin->minimum(), 10);
}

TEST(TablePropertiesDialog, OkWritesEveryValueAsOneUndoStepAndTheStreamKeepsThem)
{
    TNoteEditor editor;
    TTableProperties original;
    // These are the values a newly inserted table has, so each field changed below starts from
    // something else and a field that is not written would stand out.
    original.BestWidth = -100;
    original.Color = clWhite;
    original.BorderColor = original.CellBorderColor = clSilver;
    original.BorderWidth = original.CellBorderWidth = 1;
    PrepareTable(editor, original);
    const QByteArray before = WriteNoteStream(*editor.document());

    WhenShown<TTablePropertiesFrm>(TablePropertiesFrm, [](TTablePropertiesFrm& d) {
        // What the dialog shows is the table's.
        EXPECT_EQ(d.tableColorCombo->Color(), clWhite);
        EXPECT_EQ(d.borderColorCombo->Color(), clSilver);
        EXPECT_EQ(d.borderWidthSpin->value(), 1);
        // The dialog opens in percent here, where the width ends at 100. Without switching to
        // pixels first, the 640 below would be cut down to 100.
        d.widthUnitCombo->setCurrentIndex(1);
        d.tableWidthSpin->setValue(640);
        d.tableColorCombo->chooseAutomaticOrNone(); // None: no table colour
        d.borderColorCombo->chooseCellColor(clRed);
        d.borderWidthSpin->setValue(3);
        d.borderHSpacingSpin->setValue(4); // horizontal and vertical spacing differ:
        d.borderVSpacingSpin->setValue(9); // Qt's layout has one value for both
        d.cellBorderColorCombo->chooseCellColor(clBlue);
        d.cellBorderWidthSpin->setValue(2);
        d.cellHSpacingSpin->setValue(5);
        d.cellVSpacingSpin->setValue(7);
        d.applyAndClose();
    });
    ASSERT_TRUE(ShowTablePropertiesDialog(&editor, nullptr));
    EXPECT_TRUE(editor.document()->isModified());

    // The seven numbers all differ, as do the three colours, so two properties swapped in the
    // dialog or in the stream could not cancel out. The two border spacings are the hardest to
    // keep, since the layout alone could not hold both 4 and 9.
    TTableProperties want;
    want.BestWidth = 640;
    want.Color = clNone;
    want.BorderColor = clRed;
    want.BorderWidth = 3;
    want.BorderHSpacing = 4;
    want.BorderVSpacing = 9;
    want.CellBorderColor = clBlue;
    want.CellBorderWidth = 2;
    want.CellHSpacing = 5;
    want.CellVSpacing = 7;
    auto back = RoundTrip(*editor.document());
    ASSERT_EQ(Tables(*back).size(), 1);
    const TTableProperties got = ReadTableProperties(*Tables(*back)[0]);
    EXPECT_EQ(got, want) << PrintProperties(got).toStdString();
    // Every cell draws the cells' border.
    const QTextTableCellFormat cell = Tables(*back)[0]->cellAt(1, 1).format().toTableCellFormat();
    // The cell at (1,1) is the far corner of the 2 by 2 table, so the border has to have reached
    // beyond the cell that held the caret.
    EXPECT_EQ(cell.topBorder(), 2);
    EXPECT_EQ(cell.topBorderBrush().color(), ToQColor(clBlue));

    editor.document()->undo();
    // Comparing with the bytes taken before the dialog shows that a single undo takes back the
    // table's properties and the cells' borders together.
    EXPECT_EQ(WriteNoteStream(*editor.document()), before) << "one undo step restores the table";
}

TEST(TablePropertiesDialog, AutomaticBorderIsTheWindowTextColour)
{
    TNoteEditor editor;
    PrepareTable(editor, TTableProperties{});
    WhenShown<TTablePropertiesFrm>(TablePropertiesFrm, [](TTablePropertiesFrm& d) {
        d.borderColorCombo->chooseAutomaticOrNone();
        EXPECT_EQ(d.borderColorCombo->Color(), clWindowText);
        d.applyAndClose();
    });
    ASSERT_TRUE(ShowTablePropertiesDialog(&editor, nullptr));
    auto back = RoundTrip(*editor.document());
    // Both sides go through ToQColor, so what is compared is the colour as drawn and not the
    // constant that names it.
    EXPECT_EQ(ToQColor(ReadTableProperties(*Tables(*back)[0]).BorderColor), ToQColor(clWindowText));
}

TEST(TablePropertiesDialog, ATableInACellIsTheOneChanged)
{
    TNoteEditor editor;
    PrepareTable(editor, TTableProperties{});
    QTextTable* outer = Tables(*editor.document())[0];
    // The caret moves to the outer table's last cell, so that the next table is inserted inside it
    // and not beside it.
    editor.setTextCursor(outer->cellAt(1, 1).firstCursorPosition());
    // The column count comes before the row count: this makes 2 columns and 1 row, which is why
    // cell (0,1) on the next line exists.
    QTextTable* inner = InsertTableOfSize(&editor, 2, 1, TFont{});
    editor.setTextCursor(inner->cellAt(0, 1).firstCursorPosition());
    WhenShown<TTablePropertiesFrm>(TablePropertiesFrm, [](TTablePropertiesFrm& d) {
        EXPECT_EQ(d.tableColorCombo->Color(), clWhite) << "the inner table's values";
        d.borderWidthSpin->setValue(6);
        d.applyAndClose();
    });
    ASSERT_TRUE(ShowTablePropertiesDialog(&editor, nullptr));
    auto back = RoundTrip(*editor.document());
    const QList<QTextTable*> tables = Tables(*back);
    ASSERT_EQ(tables.size(), 2);
    // The outer table was prepared with the default properties, whose border width is 0. A 6 here
    // would mean that the dialog had climbed to the enclosing table.
    EXPECT_EQ(ReadTableProperties(*tables[0]).BorderWidth, 0) << "outer";
    EXPECT_EQ(ReadTableProperties(*tables[1]).BorderWidth, 6) << "inner";
}

TEST(TablePropertiesDialog, ReadOnlyEditorOrCancelChangesNothing)
{
    // The two runs reach the same result by different ways: the read-only editor gets an OK that
    // must do nothing, the writable one a Cancel. In both the border width is first changed from 4
    // to 9, so a write would be visible.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "cancel");
        TNoteEditor editor;
        TTableProperties p;
        p.BestWidth = 300;
        p.BorderWidth = 4;
        PrepareTable(editor, p);
        editor.setReadOnly(readOnly);
        const QByteArray before = WriteNoteStream(*editor.document());
        WhenShown<TTablePropertiesFrm>(TablePropertiesFrm, [readOnly](TTablePropertiesFrm& d) {
            d.borderWidthSpin->setValue(9);
            if (readOnly) {
                // The table is 300 pixels wide, so a dialog filled from it would show 300 and
                // "Pixels". Percent and 100 show that the values were not loaded for a read-only
                // editor.
                EXPECT_EQ(d.widthUnitCombo->currentIndex(), 0) << "the designed values stay";
                EXPECT_EQ(d.tableWidthSpin->value(), 100);
                d.applyAndClose();
            } else {
                d.cancel();
            }
        });
        ShowTablePropertiesDialog(&editor, nullptr);
        EXPECT_EQ(WriteNoteStream(*editor.document()), before);
        EXPECT_FALSE(editor.document()->isModified());
    }
}

// The line objects of a document: (width, colour).
QList<QPair<int, QColor>> Lines(const QTextDocument& doc)
{
    // Walks each block of the document fragment by fragment and lists the lines in document order.
    // A line is recognised by its character format, which also holds its width and colour, so no
    // text has to be looked at.
    QList<QPair<int, QColor>> lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (IsNoteHorizontalLine(f)) lines.append({NoteLineWidth(f), NoteLineColor(f)});
        }
    return lines;
}

TEST(HorizontalLineDialog, OkInsertsTheChosenLineAndCancelNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(THorizontalLineFrm&)> choose;
        bool ok;
        int width;
        QColor color;
    } cases[] = {
        {"unchanged", [](THorizontalLineFrm&) {}, true, 1, ToQColor(clWindowText)},
        {"fifth width, picked colour",
         [](THorizontalLineFrm& d) {
             // The combo's index is one less than the width: index 4 gives 5, index 2 gives 3, and
             // the untouched index 0 gives 1.
             d.widthCombo->setCurrentIndex(4);
             d.colorCombo->chooseCellColor(RGBColor(0x12, 0x34, 0x56));
         },
         true, 5, QColor(0x12, 0x34, 0x56)},
        {"automatic after a colour",
         [](THorizontalLineFrm& d) {
             d.widthCombo->setCurrentIndex(2);
             // The colour is picked first so that the automatic choice has something to replace;
             // red in the result would mean that the earlier pick had stuck.
             d.colorCombo->chooseCellColor(clRed);
             d.colorCombo->chooseAutomaticOrNone();
         },
         true, 3, ToQColor(clWindowText)},
        {"cancel", [](THorizontalLineFrm& d) { d.widthCombo->setCurrentIndex(4); }, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteEditor editor;
        editor.setPlainText(QStringLiteral("one two"));
        QTextCursor caret = editor.textCursor();
        // Position 3 lies between "one" and the space, so the line lands inside the paragraph and
        // the undo has to join the text again.
        caret.setPosition(3);
        editor.setTextCursor(caret);
        // Capturing the case by reference works because the Show function below does not return
        // before the lambda has run.
        WhenShown<THorizontalLineFrm>(HorizontalLineFrm, [&c](THorizontalLineFrm& d) {
            EXPECT_EQ(d.widthCombo->count(), 5);
            EXPECT_EQ(d.widthCombo->currentIndex(), 0);
            EXPECT_EQ(d.colorCombo->Color(), clWindowText);
            c.choose(d);
            if (c.ok) d.applyAndClose();
            else d.cancel();
        });
        EXPECT_EQ(ShowHorizontalLineDialog(&editor, nullptr), c.ok);
        auto back = RoundTrip(*editor.document());
        const auto lines = Lines(*back);
        if (!c.ok) {
            EXPECT_TRUE(lines.isEmpty());
            EXPECT_EQ(back->toPlainText(), QStringLiteral("one two"));
            continue;
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].first, c.width);
        EXPECT_EQ(lines[0].second, c.color);
        // Only the text ahead of the line is checked, because what follows it depends on how the
        // inserted line divides the paragraph.
        EXPECT_TRUE(back->toPlainText().startsWith(QStringLiteral("one"))) << back->toPlainText().toStdString();
        editor.document()->undo();
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("one two")) << "one undo step";
    }
}

} // namespace

