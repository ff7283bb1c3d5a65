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

QString text(const char* section, const char* key)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

// A bar index + 1 pixels high across the item, on the highlight colour when
// the item is selected.
void DrawLineItem(QPainter& painter, const QRect& rect, int index, bool selected, const QPalette& palette)
{
    painter.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const int height = index + 1;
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
    setItemDelegate(new LineItemDelegate(this));
}

void TLineWidthBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0) DrawLineItem(painter, field, currentIndex(), false, palette());
}

THorizontalLineFrm::THorizontalLineFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::HorizontalLineFrm, 15)
{
    BindGlobal(HorizontalLineFrm, this);
    setObjectName(QStringLiteral("HorizontalLineFrm"));
    auto* grid = new QGridLayout;
    auto* icon = new QLabel(Panel1); // Image4
    icon->setPixmap(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    Label1 = new QLabel(Panel1);
    Label1->setWordWrap(true);
    grid->addWidget(Label1, 0, 1, 1, 2);
    Label2 = new QLabel(Panel1);
    cxColorComboBox1 = new TRichTextColorBox(TColorMenuKind::FontColor, Panel1);
    cxColorComboBox1->setObjectName(QStringLiteral("cxColorComboBox1"));
    cxColorComboBox1->SetColor(clWindowText);
    cxColorComboBox1->setFixedWidth(116);
    Label5 = new QLabel(Panel1);
    cxComboBox1 = new TLineWidthBox(Panel1);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->setFixedWidth(116);
    cxComboBox1->setCurrentIndex(0);
    Label2->setBuddy(cxColorComboBox1);
    Label5->setBuddy(cxComboBox1);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(cxColorComboBox1, 1, 2);
    grid->addWidget(Label5, 2, 1);
    grid->addWidget(cxComboBox1, 2, 2);
    grid->setColumnMinimumWidth(1, 80);
    PanelLayout()->addLayout(grid);
    auto* line = new QFrame(Panel1); // Shape3
    line->setFrameShape(QFrame::HLine);
    PanelLayout()->addWidget(line);
    AddButtonRow();
    FormCreate();
}

THorizontalLineFrm::~THorizontalLineFrm() = default;

void THorizontalLineFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(text("Text Editor Toolbars", "Horizontal Line"));
    Label1->setText(EnsureColon(text("Text Editor Miscellaneous", "Horizontal Line properties")));
    Label2->setText(EnsureColon(text("Common", "Color")));
    Label5->setText(EnsureColon(text("Text Editor Miscellaneous", "Width")));
    cxColorComboBox1->Localize();
}

bool THorizontalLineFrm::ApplyToEditor()
{
    if (!Editor || Editor->isReadOnly()) return true;
    QTextCursor cursor = Editor->textCursor();
    InsertNoteHorizontalLine(cursor, ToQColor(cxColorComboBox1->Color()), cxComboBox1->currentIndex() + 1); // one edit block
    Editor->setTextCursor(cursor);
    return true;
}

bool ShowHorizontalLineDialog(QTextEdit* editor, QWidget* owner)
{
    return ExecRichTextDialog(HorizontalLineFrm, editor, owner);
}
