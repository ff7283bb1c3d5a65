// The Symbol dialog: the Unicode block table, what each grid cell holds at
// the edges of the blocks (surrogates, noncharacters, combining marks, past
// a block's end), the character sets' cells, scrolling, and OK inserting one
// character that comes back through the note stream.
#include "NoteRoundTrip.h"
#include "platform/notes/NoteStream.h"
#include "richtext/NoteEditor.h"
#include "richtext/characters/SymbolForm.h"
#include "richtext/characters/SymbolTable.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks a block up by its exact name and returns its index in UnicodeBlocks(), or -1 when no name
// matches. The -1 is not checked here, so a caller that indexes with the result must rule it out
// first.
int BlockRow(const char* name)
{
    // The reference stays bound to the table UnicodeBlocks() returns, and the scan stops at the
    // first match, so with two blocks of one name the earlier would win.
    const auto& blocks = UnicodeBlocks();
    for (size_t i = 0; i < blocks.size(); ++i)
        if (QLatin1String(blocks[i].Name) == QLatin1String(name)) return int(i);
    return -1;
}

TEST(SymbolTable, BlocksFollowTheBlockListInCodeOrder)
{
    const auto& blocks = UnicodeBlocks();
    ASSERT_EQ(blocks.size(), 122u);
    EXPECT_STREQ(blocks[0].Name, "All");
    EXPECT_EQ(blocks[0].First, 0x20);
    EXPECT_EQ(blocks[0].Last, 0xFFFF);
    // The loop starts at 2 because row 0, "All", spans 0x20 to 0xFFFF and overlaps whatever
    // follows it; comparing row 1 with it would fail. Gaps between blocks are allowed, since a
    // block need only start after the previous one's last code.
    for (size_t i = 2; i < blocks.size(); ++i) {
        SCOPED_TRACE(blocks[i].Name);
        EXPECT_GT(blocks[i].First, blocks[i - 1].Last) << "in code order, no overlap";
        EXPECT_LE(blocks[i].First, blocks[i].Last);
    }
    struct Row
    {
        const char* name;
        int first, last;
        const char* next; // the row that follows directly, or null
    } rows[] = {
        {"Basic Latin", 0x20, 0x7F, "Latin-1 Supplement"},
        {"Latin-1 Supplement", 0x80, 0xFF, nullptr},
        {"Arabic Supplement", 0x750, 0x77F, nullptr},
        {"Thaana", 0x780, 0x7BF, "Devanagari"},
        {"Buginese", 0x1A00, 0x1A1F, "Phonetic Extensions"},
        {"Glagolitic", 0x2C00, 0x2C5F, "Coptic"},
        {"Modifier Tone Letters", 0xA700, 0xA71F, nullptr},
        {"Syloti Nagri", 0xA800, 0xA82F, nullptr},
        {"Hangul Syllables", 0xAC00, 0xD7AF, nullptr},
        {"High Surrogates", 0xD800, 0xDB7F, nullptr},
        {"Private Use Area", 0xE000, 0xF8FF, nullptr},
        {"Specials", 0xFFF0, 0xFFFF, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int i = BlockRow(r.name);
        // Index 0 is "All", which is not among these rows, so a hit has to be positive. The
        // assertion also stops a -1 from BlockRow before the cast to size_t below turns it into a
        // huge index.
        ASSERT_GT(i, 0);
        EXPECT_EQ(blocks[size_t(i)].First, r.first);
        EXPECT_EQ(blocks[size_t(i)].Last, r.last);
        // The following row is read only where a name is given. "Specials" is the last block, so
        // its null also keeps the index plus one from running past the end of the table.
        if (r.next) {
            EXPECT_STREQ(blocks[size_t(i) + 1].Name, r.next);
        }
    }
    EXPECT_STREQ(blocks.back().Name, "Specials");
}

TEST(SymbolTable, CellsAtBlockEdgesHoldOnlyWholeCharacters)
{
    // The same code can differ between sets: 0x80 is the euro sign in set 0 but empty in the
    // symbol set, and 0x7F is a character under Unicode but not in set 0. Each case therefore
    // names its set along with the code.
    struct Case
    {
        int charset, code;
        char16_t want; // 0: no character
        bool drawnOnCircle;
    } cases[] = {
        {UnicodeCharset, 0x0020, 0x0020, false},
        {UnicodeCharset, 0xD7FF, 0xD7FF, false},
        {UnicodeCharset, 0xD800, 0, false},   // surrogate halves are no characters
        {UnicodeCharset, 0xDB7F, 0, false},
        {UnicodeCharset, 0xDBFF, 0, false},
        {UnicodeCharset, 0xDC00, 0, false},
        {UnicodeCharset, 0xDFFF, 0, false},
        {UnicodeCharset, 0xE000, 0xE000, false},
        {UnicodeCharset, 0xFDCF, 0xFDCF, false},
        {UnicodeCharset, 0xFDD0, 0, false},   // noncharacters
        {UnicodeCharset, 0xFDEF, 0, false},
        {UnicodeCharset, 0xFDF0, 0xFDF0, false},
        {UnicodeCharset, 0xFFFD, 0xFFFD, false},
        {UnicodeCharset, 0xFFFE, 0, false},
        {UnicodeCharset, 0xFFFF, 0, false},
        {UnicodeCharset, 0x0300, 0x0300, true}, // combining marks: the mark itself, shown on a circle
        {UnicodeCharset, 0x036F, 0x036F, true},
        {UnicodeCharset, 0x20DD, 0x20DD, true},
        {SymbolCharset, 183, 0x2022, false},    // the symbol font's bullet
        {SymbolCharset, 0x61, 0x03B1, false},
        {SymbolCharset, 0x80, 0, false},
        {SymbolCharset, 0xFF, 0, false},
        {204, 0xC0, 0x0410, false},             // Cyrillic
        {0, 0x80, 0x20AC, false},               // Western: the euro sign
        {0, 0x81, 0, false},                    // not defined in the Western set
        {0, 0x7F, 0, false},
        {0, 31, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "charset " << c.charset << " code " << std::hex << c.code);
        const QString s = SymbolCharacter(c.charset, c.code);
        // A want of 0 means that both functions must return an empty string, not a string holding
        // U+0000. The rest of the loop body would build just such a string from it, hence the
        // continue.
        if (!c.want) {
            EXPECT_TRUE(s.isEmpty());
            EXPECT_TRUE(SymbolDisplayText(c.charset, c.code).isEmpty());
            continue;
        }
        EXPECT_EQ(s, QString(QChar(c.want)));
        // The character and its display text part ways for combining marks. For 0x0301 the
        // character would be the mark alone, while the display text puts U+25CC in front of it and
        // so has two code units; the other characters give the same text for both.
        EXPECT_EQ(SymbolDisplayText(c.charset, c.code),
                  c.drawnOnCircle ? QString(QChar(0x25CC)) + QChar(c.want) : QString(QChar(c.want)));
    }
}

// The dialog switched to Unicode and a block.
void ChooseBlock(TSymbolFrm& d, const char* block)
{
    // The set is chosen before the block because the block list applies only under Unicode. The
    // two choose methods are called directly after the index changes, so the helper does not
    // depend on the combo boxes' signals to refill the grid.
    d.charsetCombo->setCurrentIndex(d.charsetCombo->findData(UnicodeCharset));
    d.chooseCharset();
    // The row in UnicodeBlocks() is used as the combo index, which holds only while the combo
    // lists the blocks in the table's order, "All" included. A misspelt name gives -1, which
    // leaves the combo with no current entry.
    d.blockCombo->setCurrentIndex(BlockRow(block));
    d.chooseBlock();
}

TEST(SymbolDialog, TheGridAtTheEdgesOfBlocks)
{
    TSymbolFrm d;
    // The grid has 28 columns, so a cell's code is the block's first code + row * 28 + column.
    // "All" has 65504 codes: 2339 full rows take 65492 and the last row holds 12, which puts
    // 0xFFFF in column 11 and nothing in column 12. "High Surrogates" has 896 codes, exactly 32
    // rows.
    struct Case
    {
        const char* block;
        int rows;
        int column, row;
        int code; // -1: past the block's end
        bool character;
    } cases[] = {
        {"All", 2340, 0, 0, 0x20, true},
        {"All", 2340, 11, 2339, 0xFFFF, false},      // the last code is a noncharacter
        {"All", 2340, 9, 2339, 0xFFFD, true},
        {"All", 2340, 12, 2339, -1, false},          // the last row holds 12 codes
        {"Basic Latin", 4, 11, 3, 0x7F, true},
        {"Basic Latin", 4, 12, 3, -1, false},
        {"High Surrogates", 32, 0, 0, 0xD800, false},
        {"Low Surrogates", 37, 27, 36, -1, false},
        {"Private Use Area", 229, 0, 0, 0xE000, true},
        {"Arabic Presentation Forms-A", 25, 0, 4, 0xFB50 + 112, true},
        {"Arabic Presentation Forms-A", 25, 24, 22, 0xFDD0, false},
        {"Specials", 1, 13, 0, 0xFFFD, true},
        {"Specials", 1, 14, 0, 0xFFFE, false},
        {"Combining Diacritical Marks", 4, 0, 0, 0x300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " cell " << c.column << "," << c.row);
        ChooseBlock(d, c.block);
        EXPECT_EQ(d.symbolGrid->RowCount(), c.rows);
        // One dialog serves all the cases, so the cell selected by the previous case is still
        // current when the next block is chosen. These two checks show that choosing a block
        // resets it, even when the same block is chosen again.
        EXPECT_EQ(d.symbolGrid->Col(), 0) << "a chosen block starts at its first cell";
        EXPECT_EQ(d.symbolGrid->Row(), 0);
        // The dialog is never shown in this test, so isVisible() would be false for its children.
        // isVisibleTo() asks whether the combo would appear if the dialog did.
        EXPECT_TRUE(d.blockCombo->isVisibleTo(&d));
        d.symbolGrid->SelectCell(c.column, c.row);
        // For cells past the end the code itself is left unchecked; what counts there is that OK
        // is disabled, the magnifier is empty and the label reads "No Character", just as for a
        // surrogate or a noncharacter.
        if (c.code >= 0) {
            EXPECT_EQ(d.SelectedCode(), c.code);
        }
        EXPECT_EQ(d.okButton->isEnabled(), c.character);
        EXPECT_EQ(d.ZoomPanel->Text.isEmpty(), !c.character);
        if (c.character)
            EXPECT_EQ(d.codeLabel->text(), QStringLiteral("Character Unicode Code: %1").arg(c.code));
        else
            EXPECT_EQ(d.codeLabel->text(), QStringLiteral("No Character"));
    }
}

TEST(SymbolDialog, ScrollingAwayMovesTheSelectionToTheNearestVisibleRow)
{
    TSymbolFrm d;
    // The dialog is not shown, so it gets its own preferred size here; the last check counts
    // TSymbolGrid::VisibleRows rows from the scroll position and needs the grid laid out at that
    // height.
    d.resize(d.sizeHint());
    ChooseBlock(d, "All");
    d.symbolGrid->SelectCell(5, 0);
    // Row 0 scrolls off the top, so the selection moves down to row 10 and keeps its column. The
    // code becomes 32 + 10 * 28 + 5 = 317, and the label and the magnifier have to follow without
    // another SelectCell.
    d.symbolGrid->verticalScrollBar()->setValue(10);
    EXPECT_EQ(d.symbolGrid->Col(), 5);
    EXPECT_EQ(d.symbolGrid->Row(), 10) << "the first visible row";
    EXPECT_EQ(d.codeLabel->text(), QStringLiteral("Character Unicode Code: %1").arg(0x20 + 10 * 28 + 5));
    EXPECT_EQ(d.ZoomPanel->Text, QString(QChar(0x20 + 10 * 28 + 5)));
    // Scrolling back up leaves row 10 below the visible part, so this time the selection is pulled
    // to the bottom row instead of the top one.
    d.symbolGrid->verticalScrollBar()->setValue(2);
    EXPECT_EQ(d.symbolGrid->Row(), 2 + TSymbolGrid::VisibleRows - 1) << "the last visible row";
}

TEST(SymbolDialog, OtherCharacterSetsShowCodes32To255)
{
    TSymbolFrm d;
    const QString font = QStringLiteral("DejaVu Sans");
    // Which sets the dialog offers depends on the font, so without this one the expectations below
    // would have no footing and the test is skipped.
    if (!QFontDatabase::families().contains(font)) GTEST_SKIP() << "no DejaVu Sans";
    d.SelectSymbol(0xC0, font, 204);
    ASSERT_EQ(d.Charset, 204) << "the font offers Cyrillic";
    // Codes 32 to 255 are 224 cells, which fill 8 rows of 28 with none left over. Code 0xC0 is
    // 192, so its offset is 160: column 20 of row 5.
    EXPECT_EQ(d.symbolGrid->RowCount(), 8);
    EXPECT_EQ(d.symbolGrid->Col(), (0xC0 - 32) % 28);
    EXPECT_EQ(d.symbolGrid->Row(), (0xC0 - 32) / 28);
    EXPECT_EQ(d.codeLabel->text(), QStringLiteral("Character Code: 192"));
    EXPECT_EQ(d.SelectedCharacter(), QString(QChar(0x0410)));
    EXPECT_FALSE(d.blockCombo->isVisibleTo(&d)) << "blocks only under Unicode";
    EXPECT_EQ(d.charsetCombo->itemText(d.charsetCombo->count() - 1), QStringLiteral("Unicode"));
    // A character set the font lacks leaves the set as the font chose it.
    d.SelectSymbol(0x41, font, 222);
    EXPECT_EQ(d.Charset, 204);
}

TEST(SymbolDialog, OkInsertsTheCharacterInTheChosenFontAndTypingGoesOnAsBefore)
{
    TNoteEditor editor;
    editor.setPlainText(QStringLiteral("ab"));
    QTextCursor caret = editor.textCursor();
    caret.setPosition(1);
    editor.setTextCursor(caret);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Serif Before")});
    // With no text selected this format applies to what is typed next, not to "ab". The inserted
    // symbol has to keep its bold weight but not its font.
    editor.setCurrentCharFormat(bold);
    // Clears the history of the setup, so that the two undo calls at the end meet just the typed
    // letter and the symbol.
    editor.document()->clearUndoRedoStacks();
    QString font;
    // ShowSymbolDialog does not return until the dialog closes, so the work on it is queued
    // beforehand and runs inside its event loop. Capturing font by reference is fine because the
    // lambda runs while this function is still waiting in that call.
    QTimer::singleShot(0, [&font] {
        ASSERT_NE(SymbolFrm, nullptr);
        // The magnifier lies over the selected cell of the laid-out dialog.
        TSymbolFrm& d = *SymbolFrm;
        // GetCellRect answers in the coordinates of the grid's viewport, while the magnifier's
        // geometry is relative to the dialog; the translation brings both into one system.
        const QRect cell = d.symbolGrid->GetCellRect(d.symbolGrid->Col(), d.symbolGrid->Row())
                               .translated(d.symbolGrid->viewport()->mapTo(&d, QPoint(0, 0)));
        EXPECT_TRUE(d.ZoomPanel->isVisible());
        EXPECT_TRUE(d.ZoomPanel->geometry().contains(cell.center()));
        ChooseBlock(*SymbolFrm, "Combining Diacritical Marks");
        SymbolFrm->symbolGrid->SelectCell(1, 0); // U+0301
        // Read before closing, because the global pointer is null once the dialog is gone.
        font = SymbolFrm->FontName;
        SymbolFrm->applyAndClose();
    });
    ASSERT_TRUE(ShowSymbolDialog(&editor, nullptr));
    EXPECT_EQ(SymbolFrm, nullptr);
    ASSERT_FALSE(font.isEmpty());
    EXPECT_EQ(editor.currentCharFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Serif Before")});
    editor.insertPlainText(QStringLiteral("c"));

    auto back = RoundTrip(*editor.document());
    EXPECT_EQ(back->toPlainText(), QStringLiteral("a\u0301cb"));
    QTextCursor symbol(back.get());
    // A cursor reports the format of the character before it. In "a", U+0301, "c", "b", position 2
    // therefore reads the symbol and position 3 the typed "c".
    symbol.setPosition(2);
    EXPECT_EQ(symbol.charFormat().fontFamilies().toStringList(), QStringList{font});
    EXPECT_EQ(symbol.charFormat().fontWeight(), QFont::Bold) << "the rest of the format stays";
    symbol.setPosition(3);
    EXPECT_EQ(symbol.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Serif Before")});

    editor.document()->undo(); // the typed "c"
    editor.document()->undo(); // the symbol, in one step
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("ab"));
}

TEST(SymbolDialog, NoCharacterCellInsertsNothing)
{
    TNoteEditor editor;
    editor.setPlainText(QStringLiteral("ab"));
    QTimer::singleShot(0, [] {
        ASSERT_NE(SymbolFrm, nullptr);
        ChooseBlock(*SymbolFrm, "High Surrogates");
        SymbolFrm->applyAndClose(); // disabled; even a direct call must not insert half a pair
        EXPECT_NE(SymbolFrm, nullptr) << "stays open";
        // The refused OK leaves the modal loop running, so the dialog must be cancelled or
        // ShowSymbolDialog would never return.
        SymbolFrm->cancel();
    });
    EXPECT_FALSE(ShowSymbolDialog(&editor, nullptr));
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("ab"));
}

} // namespace
