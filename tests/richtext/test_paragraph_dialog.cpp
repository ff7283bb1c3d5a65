// The paragraph window: what it shows for one paragraph and for a selection
// whose paragraphs differ, what OK writes (only what is common or what the
// user set), one undo step, Cancel, and the first-line buttons.
#include "platform/notes/NoteDocument.h"
#include "richtext/ColorPicker.h"
#include "richtext/text/ParagraphForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds a paragraph format from property ids and values. Qt's typed getters check the type held
// in the variant, so margins must be given as doubles (4.0, not 4) and alignments as plain ints; a
// margin stored as an int would read back as 0.
QTextBlockFormat para(std::initializer_list<std::pair<int, QVariant>> props)
{
    QTextBlockFormat f;
    for (const auto& [id, value] : props) f.setProperty(id, value);
    return f;
}

// Holds one document, its editor and the window under test. A test calls open() to fill them,
// works on the window's controls, closes it with applyAndClose() or cancel(), then reads the
// result from the document with format().
class ParagraphDialogTest : public ::testing::Test
{
protected:
    // One paragraph per format; the selection covers them all.
    void open(const QList<QTextBlockFormat>& formats, bool selectAll = true)
    {
        editor.setDocument(&document);
        QTextCursor c(&document);
        for (int i = 0; i < formats.size(); ++i) {
            // A new document already has one empty paragraph, so the first format goes onto that
            // one and only later formats insert a block. Block i therefore carries formats[i].
            if (i == 0)
                c.setBlockFormat(formats[i]);
            else
                c.insertBlock(formats[i]);
            c.insertText(QStringLiteral("paragraph %1").arg(i));
        }
        // Building the text leaves undo steps behind. With them cleared, isUndoAvailable()
        // afterwards tells only about what the window did.
        document.clearUndoRedoStacks();
        QTextCursor sel(&document);
        // The cursor starts at position 0, so without selectAll it stays a bare caret in the first
        // paragraph.
        if (selectAll) sel.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        editor.setTextCursor(sel);
        dialog = new TParagraphFrm;
        dialog->Editor = &editor;
        dialog->show();
    }
    // The QPointer turns null once the window is destroyed, so this may run twice. Some tests call
    // it themselves between two windows, and the framework calls it again at the end.
    void TearDown() override { delete dialog.data(); }
    QTextBlockFormat format(int block) const { return document.findBlockByNumber(block).blockFormat(); }

    // Members are destroyed in reverse order, so the editor goes before the document it displays.
    // The window, which points to the editor, is already deleted in TearDown().
    TNoteDocument document;
    QTextEdit editor;
    QPointer<TParagraphFrm> dialog;
};

TEST_F(ParagraphDialogTest, OneParagraphShowsItsValuesAndOkWritesThemBack)
{
    const QTextBlockFormat original = para({{QTextFormat::BlockAlignment, int(Qt::AlignRight)},
                                            {QTextFormat::BlockTopMargin, 4.0},
                                            {QTextFormat::BlockBottomMargin, 6.0},
                                            {QTextFormat::BlockLeftMargin, 30.0},
                                            {QTextFormat::BlockRightMargin, 8.0},
                                            {QTextFormat::TextIndent, -20.0},
                                            {QTextFormat::LineHeightType, int(QTextBlockFormat::ProportionalHeight)},
                                            {QTextFormat::LineHeight, 150.0},
                                            {NoteProp::Shading, QColor(255, 255, 0)},
                                            {NoteProp::BorderStyle, 2},
                                            {NoteProp::BorderWidth, 3},
                                            {NoteProp::BorderColor, QColor(0, 0, 255)},
                                            {NoteProp::BorderSides, int(BorderTop | BorderLeft)},
                                            {NoteProp::BorderSpacingLeft, 5}});
    open({original});
    EXPECT_TRUE(dialog->alignRightButton->isChecked());
    EXPECT_EQ(dialog->spaceBeforeSpin->value(), 4);
    EXPECT_EQ(dialog->spaceAfterSpin->value(), 6);
    EXPECT_EQ(dialog->leftIndentSpin->value(), 30);
    EXPECT_EQ(dialog->rightIndentSpin->value(), 8);
    // The spin box shows the size without its sign; the pressed button carries the direction. A
    // stored indent of -20 appears as 20 with Hanging pressed.
    EXPECT_EQ(dialog->firstLineSpin->value(), 20);
    EXPECT_TRUE(dialog->hangingButton->isChecked());
    EXPECT_FALSE(dialog->indentedButton->isChecked());
    // The format stores a percentage and the box shows a multiple, so 150 reads as 1.5.
    EXPECT_DOUBLE_EQ(dialog->lineSpacingSpin->value(), 1.5);
    EXPECT_EQ(dialog->backgroundColorCombo->Color(), RGBColor(255, 255, 0));
    EXPECT_EQ(dialog->borderTypeCombo->currentIndex(), 2);
    EXPECT_EQ(dialog->borderWidthSpin->value(), 3);
    EXPECT_EQ(dialog->borderColorCombo->Color(), RGBColor(0, 0, 255));
    EXPECT_TRUE(dialog->SideBoxes[0]->isChecked());  // top
    EXPECT_FALSE(dialog->SideBoxes[1]->isChecked()); // bottom
    EXPECT_TRUE(dialog->SideBoxes[2]->isChecked());  // left
    EXPECT_FALSE(dialog->SideBoxes[3]->isChecked()); // right
    // The offset boxes use the same side order as SideBoxes, so index 2 is the left spacing set
    // above.
    EXPECT_EQ(dialog->OffsetBoxes[2]->value(), 5);
    EXPECT_TRUE(dialog->SideBoxes[0]->isEnabled());

    dialog->applyAndClose();
    // Format equality compares the whole property set. OK must therefore neither add a default
    // that was absent before nor store a value under another type.
    EXPECT_EQ(format(0), original) << "OK without changes writes the same paragraph";
    EXPECT_FALSE(document.isUndoAvailable());
}

TEST_F(ParagraphDialogTest, ValuesThatDifferShowEmptyAndStayUnlessSet)
{
    // A property missing from one paragraph counts as its default: the left margin differs as 0
    // against 7, and the first-line indent as 10 against 0.
    const QTextBlockFormat a = para({{QTextFormat::BlockTopMargin, 4.0},
                                     {QTextFormat::BlockAlignment, int(Qt::AlignHCenter)},
                                     {NoteProp::Shading, QColor(255, 0, 0)},
                                     {QTextFormat::TextIndent, 10.0}});
    const QTextBlockFormat b = para({{QTextFormat::BlockTopMargin, 12.0},
                                     {QTextFormat::BlockAlignment, int(Qt::AlignRight)},
                                     {NoteProp::Shading, QColor(0, 255, 0)},
                                     {QTextFormat::BlockLeftMargin, 7.0}});
    open({a, b});
    EXPECT_TRUE(TParagraphFrm::IsEmpty(dialog->spaceBeforeSpin)) << "spacing before differs";
    EXPECT_TRUE(TParagraphFrm::IsEmpty(dialog->leftIndentSpin));
    EXPECT_TRUE(TParagraphFrm::IsEmpty(dialog->firstLineSpin));
    // Neither format sets a bottom margin, so both give 0 and the box shows a real value instead
    // of being empty.
    EXPECT_EQ(dialog->spaceAfterSpin->value(), 0) << "spacing after is common";
    for (QToolButton* button : {dialog->alignLeftButton, dialog->alignCenterButton, dialog->alignRightButton, dialog->justifyButton})
        EXPECT_FALSE(button->isChecked()) << "alignments differ: no button pressed";
    EXPECT_TRUE(dialog->backgroundColorCombo->Mixed());
    EXPECT_EQ(dialog->backgroundColorCombo->Color(), clNone);

    // Setting one value changes only that value in every paragraph.
    dialog->spaceAfterSpin->setValue(9);
    dialog->applyAndClose();
    EXPECT_EQ(format(0).topMargin(), 4);
    EXPECT_EQ(format(1).topMargin(), 12);
    EXPECT_EQ(format(0).alignment(), Qt::AlignHCenter) << "a mixed alignment stays as each paragraph has it";
    EXPECT_EQ(format(1).alignment(), Qt::AlignRight);
    EXPECT_EQ(format(0).colorProperty(NoteProp::Shading), QColor(255, 0, 0));
    EXPECT_EQ(format(1).colorProperty(NoteProp::Shading), QColor(0, 255, 0));
    EXPECT_EQ(format(0).textIndent(), 10);
    EXPECT_EQ(format(1).leftMargin(), 7);
    EXPECT_EQ(format(0).bottomMargin(), 9);
    EXPECT_EQ(format(1).bottomMargin(), 9);
    // A single undo must bring back both paragraphs in full, which includes dropping the bottom
    // margin property that neither had before.
    document.undo();
    EXPECT_EQ(format(0), a);
    EXPECT_EQ(format(1), b);
    EXPECT_FALSE(document.isUndoAvailable()) << "one undo step";
}

TEST_F(ParagraphDialogTest, ChoicesOnAMixedSelectionReachEveryParagraph)
{
    struct Case
    {
        const char* name;
        std::function<void(TParagraphFrm&)> act;
        // Runs on the format of each paragraph after OK, so a choice that reached only one of the
        // two fails.
        std::function<void(const QTextBlockFormat&)> check;
    };
    const Case cases[] = {
        {"an alignment button",
         [](TParagraphFrm& d) { d.alignCenterButton->click(); },
         [](const QTextBlockFormat& f) { EXPECT_EQ(f.alignment(), Qt::AlignHCenter); }},
        {"a typed spacing", [](TParagraphFrm& d) { d.spaceBeforeSpin->setValue(20); },
         [](const QTextBlockFormat& f) { EXPECT_EQ(f.topMargin(), 20); }},
        {"no background",
         [](TParagraphFrm& d) { d.backgroundColorCombo->CheckAction()->trigger(); },
         [](const QTextBlockFormat& f) { EXPECT_FALSE(f.hasProperty(NoteProp::Shading)); }},
        {"line spacing 2.5", [](TParagraphFrm& d) { d.lineSpacingSpin->setValue(2.5); },
         [](const QTextBlockFormat& f) {
             // The second paragraph starts with a fixed height of 14. The type has to change along
             // with the number, or 250 would be taken as a fixed height instead of 250 percent.
             EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
             EXPECT_EQ(f.lineHeight(), 250);
         }},
        {"a hanging first line",
         [](TParagraphFrm& d) {
             // A value above 0 presses Indented, so the click on Hanging that follows has to turn
             // the direction round: 15 ends up stored as -15.
             d.firstLineSpin->setValue(15);
             d.hangingButton->click();
         },
         [](const QTextBlockFormat& f) { EXPECT_EQ(f.textIndent(), -15); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // open() inserts at the start of the document. Without this, paragraphs from the previous
        // case would remain behind the new ones and fall into the selection.
        document.clear();
        // The two paragraphs differ in alignment, background, spacing before, first-line indent
        // and line spacing, so each case starts from a field with no common value.
        open({para({{QTextFormat::BlockAlignment, int(Qt::AlignRight)}, {NoteProp::Shading, QColor(1, 2, 3)},
                     {QTextFormat::BlockTopMargin, 1.0}, {QTextFormat::TextIndent, 3.0}}),
              para({{QTextFormat::BlockAlignment, int(Qt::AlignJustify)}, {QTextFormat::BlockTopMargin, 2.0},
                    {QTextFormat::LineHeightType, int(QTextBlockFormat::FixedHeight)},
                    {QTextFormat::LineHeight, 14.0}})});
        c.act(*dialog);
        dialog->applyAndClose();
        c.check(format(0));
        c.check(format(1));
        // open() overwrites the pointer with a new window, so the current one is deleted here
        // first.
        TearDown();
    }
}

TEST_F(ParagraphDialogTest, BordersWithoutAndWithDifferentTypes)
{
    // No border anywhere: "None", the border controls off, the defaults shown.
    open({QTextBlockFormat(), QTextBlockFormat()});
    EXPECT_EQ(dialog->borderTypeCombo->currentIndex(), 0);
    EXPECT_FALSE(dialog->borderWidthSpin->isEnabled());
    EXPECT_FALSE(dialog->SideBoxes[0]->isEnabled());
    for (QCheckBox* side : dialog->SideBoxes) EXPECT_TRUE(side->isChecked());
    for (QSpinBox* offset : dialog->OffsetBoxes) EXPECT_EQ(offset->value(), 0);
    EXPECT_EQ(dialog->borderWidthSpin->value(), 1);
    EXPECT_EQ(dialog->borderColorCombo->Color(), clGray);
    dialog->borderTypeCombo->setCurrentIndex(1);
    EXPECT_TRUE(dialog->borderWidthSpin->isEnabled());
    dialog->applyAndClose();
    // The paragraphs had no border property at all; choosing a type alone is enough to give both a
    // border.
    for (int i : {0, 1}) EXPECT_EQ(NoteBorderStyleOf(format(i)), NoteBorderStyle::Single);
    TearDown();

    // Types differ: the type box is empty, each paragraph keeps its type but
    // takes the width and the sides the boxes show.
    document.clear();
    open({para({{NoteProp::BorderStyle, 1}, {NoteProp::BorderSides, int(BorderTop)}}),
          para({{NoteProp::BorderStyle, 3}, {NoteProp::BorderSides, int(BorderBottom)}}),
          QTextBlockFormat()});
    // The styles are 1, 3 and none, so no entry fits and the index is -1. The other border
    // controls stay enabled all the same.
    EXPECT_EQ(dialog->borderTypeCombo->currentIndex(), -1);
    EXPECT_TRUE(dialog->borderWidthSpin->isEnabled());
    // Only the first paragraph was read for the border values.
    EXPECT_TRUE(dialog->SideBoxes[0]->isChecked());
    EXPECT_FALSE(dialog->SideBoxes[1]->isChecked());
    dialog->borderWidthSpin->setValue(4);
    dialog->SideBoxes[2]->setChecked(false);
    dialog->applyAndClose();
    EXPECT_EQ(NoteBorderStyleOf(format(0)), NoteBorderStyle::Single);
    EXPECT_EQ(NoteBorderStyleOf(format(1)), NoteBorderStyle::Triple);
    // A width was set, but the type was left open, so the paragraph without a border does not gain
    // one.
    EXPECT_EQ(NoteBorderStyleOf(format(2)), NoteBorderStyle::None);
    for (int i : {0, 1}) EXPECT_EQ(format(i).intProperty(NoteProp::BorderWidth), 4);
    // The second paragraph had only a bottom border and now has only a top one, because the side
    // boxes were filled from the first paragraph.
    for (int i : {0, 1}) EXPECT_EQ(NoteBorderSides(format(i)), int(BorderTop));

    // Choosing "None" removes every border.
    TearDown();
    // The window is created by hand because open() would insert new text. The editor still holds
    // the three paragraphs and the selection over them.
    dialog = new TParagraphFrm;
    dialog->Editor = &editor;
    dialog->show();
    dialog->borderTypeCombo->setCurrentIndex(0);
    dialog->applyAndClose();
    for (int i : {0, 1, 2}) EXPECT_EQ(NoteBorderStyleOf(format(i)), NoteBorderStyle::None);
}

TEST_F(ParagraphDialogTest, SidesThatDifferStayUnlessTicked)
{
    open({para({{NoteProp::BorderStyle, 1}, {NoteProp::BorderSides, int(BorderTop | BorderLeft)}}),
          para({{NoteProp::BorderStyle, 1}, {NoteProp::BorderSides, int(BorderTop | BorderRight)}})});
    // Top is common to both paragraphs; left belongs only to the first and right only to the
    // second, so exactly those two are mixed.
    EXPECT_TRUE(dialog->SideMixed(2));
    EXPECT_TRUE(dialog->SideMixed(3));
    EXPECT_FALSE(dialog->SideBoxes[2]->isChecked());
    // Ticking a mixed box settles it for the whole selection, while the left box, not touched,
    // stays mixed.
    dialog->SideBoxes[3]->setChecked(true);
    EXPECT_FALSE(dialog->SideMixed(3));
    dialog->applyAndClose();
    // Right is added to the first paragraph, which keeps its left side. The second already had
    // right and does not gain left.
    EXPECT_EQ(NoteBorderSides(format(0)), int(BorderTop | BorderLeft | BorderRight));
    EXPECT_EQ(NoteBorderSides(format(1)), int(BorderTop | BorderRight));
}

TEST_F(ParagraphDialogTest, FirstLineButtonsFollowTheValue)
{
    open({QTextBlockFormat()}, false);
    EXPECT_EQ(dialog->firstLineSpin->value(), 0);
    dialog->firstLineSpin->setValue(12);
    EXPECT_TRUE(dialog->indentedButton->isChecked()) << "a value above 0 presses Indented";
    // The value 12 stays and only its direction changes, giving an indent of -12, which the
    // preview halves to -6.
    dialog->hangingButton->click();
    EXPECT_FALSE(dialog->indentedButton->isChecked());
    EXPECT_EQ(dialog->indentsPreview->SampleFormat().textIndent(), -6) << "the preview at half size";
    dialog->hangingButton->click(); // raised: no first-line indent
    EXPECT_EQ(dialog->firstLineSpin->value(), 0);
    dialog->firstLineSpin->setValue(8);
    // Going back to 0 through the spin box must raise both buttons, just as raising a button sets
    // the value to 0.
    dialog->firstLineSpin->setValue(0);
    EXPECT_FALSE(dialog->indentedButton->isChecked());
    EXPECT_FALSE(dialog->hangingButton->isChecked());
}

TEST_F(ParagraphDialogTest, PreviewShowsTheChoicesAtHalfSize)
{
    open({QTextBlockFormat()}, false);
    dialog->alignRightButton->click();
    dialog->spaceBeforeSpin->setValue(20);
    // An odd value on purpose: 31 halves to 15, not 15.5.
    dialog->leftIndentSpin->setValue(31);
    dialog->lineSpacingSpin->setValue(2.0);
    dialog->borderTypeCombo->setCurrentIndex(2);
    dialog->borderWidthSpin->setValue(3);
    dialog->OffsetBoxes[0]->setValue(10);
    // Both previews must show all the choices, so the borders preview also follows the indents and
    // the other way round.
    for (TParagraphPreview* preview : {dialog->indentsPreview, dialog->bordersPreview}) {
        const QTextBlockFormat f = preview->SampleFormat();
        EXPECT_EQ(f.alignment(), Qt::AlignRight);
        EXPECT_EQ(f.topMargin(), 10);
        EXPECT_EQ(f.leftMargin(), 15) << "whole-number halves";
        EXPECT_EQ(f.lineHeight(), 200) << "line spacing is not halved";
        EXPECT_EQ(NoteBorderStyleOf(f), NoteBorderStyle::Double);
        EXPECT_EQ(f.intProperty(NoteProp::BorderWidth), 3) << "nor is the border width";
        EXPECT_EQ(f.intProperty(NoteProp::BorderSpacingTop), 5);
    }
    EXPECT_TRUE(document.firstBlock().blockFormat() == QTextBlockFormat()) << "nothing reaches the editor before OK";
    dialog->borderTypeCombo->setCurrentIndex(0);
    EXPECT_EQ(NoteBorderStyleOf(dialog->bordersPreview->SampleFormat()), NoteBorderStyle::None);
}

TEST_F(ParagraphDialogTest, CancelLeavesTheEditorAlone)
{
    const QTextBlockFormat original = para({{QTextFormat::BlockTopMargin, 4.0}});
    open({original});
    dialog->spaceBeforeSpin->setValue(50);
    dialog->justifyButton->click();
    dialog->cancel();
    EXPECT_EQ(format(0), original);
    EXPECT_FALSE(document.isUndoAvailable());
    // The test keeps its window in its own pointer and never assigns this global; it has to be
    // null once the window is cancelled.
    EXPECT_EQ(ParagraphFrm, nullptr);
}

TEST_F(ParagraphDialogTest, CaretInATableCellChangesThatCellsParagraph)
{
    // Set up by hand, since open() only makes plain paragraphs. The undo stack is not cleared
    // here, so this test makes no claim about undo.
    editor.setDocument(&document);
    QTextCursor c(&document);
    c.insertText(QStringLiteral("before"));
    // Inserting a table moves the cursor into its first cell, so the next text and the editor's
    // caret land there and not after the table.
    c.insertTable(1, 2);
    c.insertText(QStringLiteral("cell"));
    editor.setTextCursor(c);
    dialog = new TParagraphFrm;
    dialog->Editor = &editor;
    dialog->show();
    dialog->alignRightButton->click();
    dialog->applyAndClose();
    EXPECT_EQ(c.block().blockFormat().alignment(), Qt::AlignRight);
    // The text before the table is a paragraph of its own. It has no alignment set, which Qt
    // reports as left.
    EXPECT_EQ(document.firstBlock().blockFormat().alignment(), Qt::AlignLeft);
}

} // namespace
