/*
 * Builds the dialog that inserts a horizontal line, and the list box that shows line widths as
 * bars. A row's index plus one is its width in pixels, and the list entries, the drawing and the
 * insertion all rely on that. ShowHorizontalLineDialog passes the editor to ExecRichTextDialog;
 * ApplyToEditor reads the two boxes and inserts the line at the editor's caret.
 */
#include "richtext/pictures/HorizontalLineForm.h"

#include "app/language/LocalizationFunctions.h"
#include "platform/notes/NoteDocument.h"
#include "richtext/ColorPicker.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextCursor>

THorizontalLineFrm* HorizontalLineFrm = nullptr;

namespace {

// A bar index + 1 pixels high across the item, on the highlight colour when
// the item is selected.
void DrawLineItem(QPainter& painter, const QRect& rect, int index, bool selected, const QPalette& palette)
{
    painter.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const int height = index + 1;
    // Four pixels stay free at either end. Integer halving centres the bar: index 4 gives height
    // 5, which starts 2 pixels above the centre row and ends 2 below it.
    const QRect bar(rect.left() + 4, rect.center().y() - height / 2, rect.width() - 8, height);
    painter.fillRect(bar, palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
}

class LineItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        DrawLineItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected, option.palette);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, 16}; }
};

} // namespace

TLineWidthBox::TLineWidthBox(QWidget* parent) : QComboBox(parent)
{
    for (int i = 1; i <= 5; ++i) addItem(QString::number(i));
    // The delegate draws the rows of the opened list; the closed box does not go through it, which
    // is why paintEvent calls DrawLineItem itself.
    setItemDelegate(new LineItemDelegate(this));
}

void TLineWidthBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    // The box is drawn without its label, so no number shows where the bar is painted next.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // With no current item the index is -1, which would mean a bar of height 0, so the field is
    // left as the style drew it.
    if (currentIndex() >= 0) DrawLineItem(painter, field, currentIndex(), false, palette());
}

THorizontalLineFrm::THorizontalLineFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::HorizontalLineFrm, 15)
{
    BindGlobal(HorizontalLineFrm, this);
    setObjectName(QStringLiteral("HorizontalLineFrm"));
    auto* grid = new QGridLayout;
    auto* icon = new QLabel(contentPanel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    propertiesLabel = new QLabel(contentPanel);
    propertiesLabel->setWordWrap(true);
    grid->addWidget(propertiesLabel, 0, 1, 1, 2);
    colorLabel = new QLabel(contentPanel);
    colorCombo = new TRichTextColorBox(TColorMenuKind::FontColor, contentPanel);
    colorCombo->SetColor(clWindowText);
    colorCombo->setMinimumWidth(116);
    widthLabel = new QLabel(contentPanel);
    widthCombo = new TLineWidthBox(contentPanel);
    widthCombo->setMinimumWidth(116);
    widthCombo->setCurrentIndex(0);
    colorLabel->setBuddy(colorCombo);
    widthLabel->setBuddy(widthCombo);
    grid->addWidget(colorLabel, 1, 1);
    grid->addWidget(colorCombo, 1, 2);
    grid->addWidget(widthLabel, 2, 1);
    grid->addWidget(widthCombo, 2, 2);
    grid->setColumnMinimumWidth(1, 80);
    PanelLayout()->addLayout(grid);
    auto* line = new QFrame(contentPanel);
    line->setFrameShape(QFrame::HLine);
    PanelLayout()->addWidget(line);
    AddButtonRow();
    SetDesignSize(266, 131);
    FormCreate();
}

THorizontalLineFrm::~THorizontalLineFrm() = default;

// Uses the labels and the colour box without null checks, so it may run only once the constructor
// has created them.
void THorizontalLineFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(LanguageText("Text Editor Toolbars", "Horizontal Line"));
    propertiesLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Horizontal Line properties")));
    colorLabel->setText(EnsureColon(LanguageText("Common", "Color")));
    widthLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Width")));
    colorCombo->Localize();
}

bool THorizontalLineFrm::ApplyToEditor()
{
    if (!Editor || Editor->isReadOnly()) return true;
    QTextCursor cursor = Editor->textCursor();
    InsertNoteHorizontalLine(cursor, ToQColor(colorCombo->Color()), widthCombo->currentIndex() + 1); // one edit block
    // textCursor returned a copy, so the editor's own caret follows the insertion only when the
    // cursor is set back.
    Editor->setTextCursor(cursor);
    return true;
}

bool ShowHorizontalLineDialog(QTextEdit* editor, QWidget* owner)
{
    return ExecRichTextDialog(HorizontalLineFrm, editor, owner);
}
