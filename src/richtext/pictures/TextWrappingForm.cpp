/*
 * Shows seven alignments as tiles and writes the chosen one into the format of an object in the
 * editor's text. ShowTextWrappingDialog finds the object with ObjectAtCaret, reads its alignment
 * and presets the tiles with it. The choice is copied out when the dialog is accepted and written
 * to the object after the dialog has returned. The Choices table ties pictures, captions and
 * alignments together by index, while the number of the alignment itself serves as the tile's
 * value.
 */
#include "richtext/pictures/TextWrappingForm.h"

#include "app/language/LocalizationFunctions.h"
#include "richtext/pictures/ChoiceTiles.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

TTextWrappingFrm* TextWrappingFrm = nullptr;

namespace {

struct Choice
{
    NotePictureAlign align;
    const char* label;
};

// In the order of the tiles: top row of four, bottom row of three.
constexpr Choice Choices[] = {
    {NotePictureAlign::Baseline, "Bottom to base line of text"},
    {NotePictureAlign::Middle, "Middle to base line of text"},
    {NotePictureAlign::Left, "To left side"},
    {NotePictureAlign::Right, "To right side"},
    {NotePictureAlign::AbsTop, "Top to line top"},
    {NotePictureAlign::AbsMiddle, "Middle to line middle"},
    {NotePictureAlign::AbsBottom, "Bottom to line bottom"},
};

// A small drawing of the alignment: text lines in grey, the picture in blue.
QImage AlignmentPicture(NotePictureAlign align)
{
    QImage image(110, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QColor text(0xA0, 0xA0, 0xA0), picture(0x4A, 0x7E, 0xBB);
    // The model line spans y 40 to 70 with its base line at 64, and the cases place the box
    // against these values: Middle centres it on 64, AbsMiddle on (40 + 70) / 2 = 55.
    const int lineTop = 40, lineBottom = 70, baseline = 64;
    QRect box(0, 0, 30, 26);
    switch (align) {
    case NotePictureAlign::Baseline: box.moveBottomLeft({40, baseline}); break;
    case NotePictureAlign::Middle: box.moveCenter({55, baseline}); break;
    case NotePictureAlign::AbsTop: box.moveTopLeft({40, lineTop}); break;
    case NotePictureAlign::AbsBottom: box.moveBottomLeft({40, lineBottom}); break;
    case NotePictureAlign::AbsMiddle: box.moveCenter({55, (lineTop + lineBottom) / 2}); break;
    case NotePictureAlign::Left: box = QRect(12, 14, 34, 40); break;
    case NotePictureAlign::Right: box = QRect(64, 14, 34, 40); break;
    }
    // Text lines start at y 16, 26 and so on to 96. A picture at the side ends at y 53, so the
    // lines up to 56 are shortened beside it and run the full width again from 66. For the other
    // alignments the lines at 46, 56 and 66 are left out, because the line that holds the picture
    // is drawn there.
    for (int y = 16; y <= 96; y += 10) {
        int left = 12, right = 98;
        if (align == NotePictureAlign::Left && y <= 56) left = 50;
        if (align == NotePictureAlign::Right && y <= 56) right = 60;
        if (align != NotePictureAlign::Left && align != NotePictureAlign::Right && y >= lineTop && y <= lineBottom) continue;
        p.fillRect(QRect(left, y, right - left, 3), text);
    }
    if (align != NotePictureAlign::Left && align != NotePictureAlign::Right) {
        // The line that holds the picture: its box dotted, its base line solid.
        p.setPen(QPen(QColor(0xC8, 0x64, 0x50), 1, Qt::DotLine));
        p.drawRect(QRect(8, lineTop, 94, lineBottom - lineTop));
        p.fillRect(QRect(12, baseline - 3, 26, 3), text);
        p.fillRect(QRect(74, baseline - 3, 24, 3), text);
        p.setPen(QColor(0xC8, 0x64, 0x50));
        p.drawLine(10, baseline, 100, baseline);
    }
    // The picture is painted last so that it covers the dotted box and the base line where they
    // overlap.
    p.fillRect(box, picture);
    return image;
}

} // namespace

TTextWrappingFrm::TTextWrappingFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::TextWrappingFrm, 15)
{
    BindGlobal(TextWrappingFrm, this);
    setObjectName(QStringLiteral("TextWrappingFrm"));
    alignmentGroup = new QGroupBox(contentPanel);
    auto* grid = new QGridLayout(alignmentGroup);
    Tiles = new TChoiceTiles(this);
    // Tiles and Labels are filled in the order of Choices, and Localize finds each caption by that
    // index. The bound must match the number of entries in Choices.
    for (int i = 0; i < 7; ++i) {
        auto* outline = new QFrame(alignmentGroup);
        outline->setFrameShape(QFrame::Box);
        auto* inner = new QVBoxLayout(outline);
        inner->setContentsMargins(1, 1, 1, 1);
        auto* tile = new TChoiceTile(AlignmentPicture(Choices[i].align), int(Choices[i].align), outline);
        inner->addWidget(tile);
        Tiles->Add(tile);
        auto* label = new QLabel(alignmentGroup);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setMinimumSize(112, 30);
        Labels.append(label);
        // Each alignment takes two grid rows, the tile above its caption: index 5 puts the tile in
        // row 2, column 1, and the caption in row 3.
        const int row = i < 4 ? 0 : 2, column = i < 4 ? i : i - 4;
        grid->addWidget(outline, row, column, Qt::AlignHCenter);
        grid->addWidget(label, row + 1, column, Qt::AlignHCenter);
    }
    PanelLayout()->addWidget(alignmentGroup);
    AddButtonRow();
    SetDesignSize(561, 386);
    FormCreate();
}

TTextWrappingFrm::~TTextWrappingFrm() = default;

void TTextWrappingFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Text Wrapping"), QStringLiteral("Text Wrapping")));
    alignmentGroup->setTitle(Translate(QStringLiteral("Paragraph"), QStringLiteral("Alignment"), QStringLiteral("Alignment")));
    for (int i = 0; i < Labels.size(); ++i) {
        const QString key = QString::fromLatin1(Choices[i].label);
        Labels[i]->setText(Translate(QStringLiteral("Text Editor Miscellaneous"), key, key));
    }
}

void TTextWrappingFrm::SelectVAlign(NotePictureAlign alignment) { Tiles->Select(int(alignment)); }

NotePictureAlign TTextWrappingFrm::GetSelectedVAlign() const
{
    const int value = Tiles->Selected();
    // Selected gives -1 when no tile is selected; Baseline then stands in, so the caller gets a
    // real alignment either way.
    return value >= 0 ? NotePictureAlign(value) : NotePictureAlign::Baseline;
}

int ObjectAtCaret(const QTextEdit& editor)
{
    const QTextCursor cursor = editor.textCursor();
    const QTextDocument* doc = editor.document();
    auto isObject = [doc](int pos) {
        // characterCount includes the final paragraph separator, so the last position that can
        // hold an object is the count less 2. In a note with nothing but one picture the count is
        // 2 and just position 0 passes.
        if (pos < 0 || pos >= doc->characterCount() - 1 || doc->characterAt(pos) != QChar::ObjectReplacementCharacter)
            return false;
        QTextCursor c(const_cast<QTextDocument*>(doc));
        // A cursor's charFormat describes the character before it, so the cursor must stand at pos
        // + 1 to read the format of the character at pos.
        c.setPosition(pos + 1);
        return c.charFormat().isImageFormat() || c.charFormat().objectType() != QTextFormat::NoObject;
    };
    // A selection counts only when it is exactly one character long and that character is an
    // object. A picture selected together with text gives -1; the caret is not tried instead.
    if (cursor.hasSelection()) {
        const int start = cursor.selectionStart();
        return cursor.selectionEnd() - start == 1 && isObject(start) ? start : -1;
    }
    if (isObject(cursor.position())) return cursor.position();
    if (isObject(cursor.position() - 1)) return cursor.position() - 1;
    return -1;
}

bool ShowTextWrappingDialog(QTextEdit* editor, QWidget* owner)
{
    if (!editor || editor->isReadOnly()) return false;
    const int pos = ObjectAtCaret(*editor);
    if (pos < 0) return false;
    // This cursor selects just the object's one character, so charFormat reads that object's
    // format and setCharFormat changes nothing around it. The editor's own caret and selection are
    // not used for the write.
    QTextCursor object(editor->document());
    object.setPosition(pos);
    object.setPosition(pos + 1, QTextCursor::KeepAnchor);
    const NotePictureAlign current = NotePictureAlignOf(object.charFormat());
    NotePictureAlign chosen = current;
    const bool ok = ExecRichTextDialog(TextWrappingFrm, editor, owner, [&chosen, current](TTextWrappingFrm& dialog) {
        dialog.SelectVAlign(current);
        // Read as OK closes it: the dialog is released when it closes.
        QObject::connect(&dialog, &QDialog::accepted, &dialog, [&chosen, &dialog] { chosen = dialog.GetSelectedVAlign(); });
    });
    if (!ok) return false;
    // setCharFormat replaces the whole format, so the change is made on a copy of the current one;
    // a fresh format would lose the picture's other properties.
    QTextCharFormat f = object.charFormat();
    SetNotePictureAlign(f, chosen);
    object.setCharFormat(f); // one undo step
    return true;
}
