#include "richtext/tables/TablePropertiesForm.h"

#include "app/language/LocalizationFunctions.h"
#include "richtext/ColorPicker.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/tables/NoteTables.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextTable>

#include <array>

TTablePropertiesFrm* TablePropertiesFrm = nullptr;

namespace {

constexpr int HelpTopic = 15;

QString text(const char* section, const char* key)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

QSpinBox* spin(QWidget* parent, const char* name, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    box->setFixedWidth(54);
    return box;
}

TRichTextColorBox* colorBox(QWidget* parent, const char* name, TColorMenuKind kind, TColor color)
{
    auto* box = new TRichTextColorBox(kind, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedWidth(116);
    box->SetColor(color);
    return box;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

template <class Box> struct TRow
{
    QLabel** label;
    Box** box;
    const char* name;
};

// The border rows of the Table and Cells pages: the border colour, a line,
// then the width and the two spacings.
void addBorderRows(QFormLayout* form, TRow<TRichTextColorBox> color, const std::array<TRow<QSpinBox>, 3>& sizes)
{
    QWidget* page = form->parentWidget();
    *color.label = new QLabel(page);
    *color.box = colorBox(page, color.name, TColorMenuKind::FontColor, clGray);
    form->addRow(*color.label, *color.box);
    form->addRow(separator(page));
    for (const TRow<QSpinBox>& row : sizes) {
        *row.label = new QLabel(page);
        *row.box = spin(page, row.name, 100);
        form->addRow(*row.label, *row.box);
    }
}

} // namespace

TTablePropertiesFrm::TTablePropertiesFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::TablePropertiesFrm, HelpTopic)
{
    BindGlobal(TablePropertiesFrm, this);
    setObjectName(QStringLiteral("TablePropertiesFrm"));
    cxPageControl1 = new QTabWidget(Panel1);
    cxTabSheet1 = new QWidget;
    cxTabSheet2 = new QWidget;
    cxPageControl1->addTab(cxTabSheet1, QString());
    cxPageControl1->addTab(cxTabSheet2, QString());

    auto* table = new QFormLayout(cxTabSheet1);
    Label9 = new QLabel(cxTabSheet1);
    cxSpinEdit1 = spin(cxTabSheet1, "cxSpinEdit1", 100);
    cxSpinEdit1->setMinimum(10);
    cxComboBox1 = new QComboBox(cxTabSheet1);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->addItems({QStringLiteral("%"), QStringLiteral("Pixels")});
    cxComboBox1->setFixedWidth(116);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(cxSpinEdit1);
    widthRow->addWidget(cxComboBox1);
    widthRow->addStretch();
    table->addRow(Label9, widthRow);
    table->addRow(separator(cxTabSheet1));
    Label10 = new QLabel(cxTabSheet1);
    cxColorComboBox1 = colorBox(cxTabSheet1, "cxColorComboBox1", TColorMenuKind::HighlightColor, clNone);
    table->addRow(Label10, cxColorComboBox1);
    addBorderRows(table, {&Label1, &cxColorComboBox2, "cxColorComboBox2"},
                  {{{&Label2, &cxSpinEdit2, "cxSpinEdit2"},
                    {&Label3, &cxSpinEdit3, "cxSpinEdit3"},
                    {&Label4, &cxSpinEdit4, "cxSpinEdit4"}}});

    auto* cells = new QFormLayout(cxTabSheet2);
    addBorderRows(cells, {&Label5, &cxColorComboBox3, "cxColorComboBox3"},
                  {{{&Label6, &cxSpinEdit5, "cxSpinEdit5"},
                    {&Label7, &cxSpinEdit6, "cxSpinEdit6"},
                    {&Label8, &cxSpinEdit7, "cxSpinEdit7"}}});
    cxPageControl1->setFixedWidth(377);
    PanelLayout()->addWidget(cxPageControl1);
    AddButtonRow();

    cxSpinEdit1->setValue(100);
    connect(cxComboBox1, &QComboBox::currentIndexChanged, this, &TTablePropertiesFrm::cxComboBox1PropertiesChange);
    FormCreate();
}

TTablePropertiesFrm::~TTablePropertiesFrm() = default;

void TTablePropertiesFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(text("Text Editor Toolbars", "Table Properties"));
    cxPageControl1->setTabText(0, text("Text Editor Toolbars", "Table"));
    cxPageControl1->setTabText(1, text("Text Editor Toolbars", "Cells"));
    Label9->setText(EnsureColon(text("Table Properties", "Table width")));
    cxComboBox1->setItemText(1, text("Table Properties", "Pixels"));
    Label10->setText(EnsureColon(text("Table Properties", "Table color")));
    for (QLabel* label : {Label1, Label5}) label->setText(EnsureColon(text("Table Properties", "Border color")));
    for (QLabel* label : {Label2, Label6}) label->setText(EnsureColon(text("Table Properties", "Border width")));
    for (QLabel* label : {Label3, Label7}) label->setText(EnsureColon(text("Table Properties", "Horizontal spacing")));
    for (QLabel* label : {Label4, Label8}) label->setText(EnsureColon(text("Table Properties", "Vertical spacing")));
    for (TRichTextColorBox* box : {cxColorComboBox1, cxColorComboBox2, cxColorComboBox3}) box->Localize();
}

void TTablePropertiesFrm::cxComboBox1PropertiesChange()
{
    cxSpinEdit1->setMaximum(cxComboBox1->currentIndex() == 1 ? 10000 : 100);
}

void TTablePropertiesFrm::FormShow()
{
    LoadTableProperties();
    cxPageControl1->setCurrentIndex(0);
}

void TTablePropertiesFrm::LoadTableProperties()
{
    if (!Editor || Editor->isReadOnly()) return;
    QTextTable* table = TableAtCaret(*Editor);
    if (!table) return;
    const TTableProperties p = ReadTableProperties(*table);
    // The unit first: it sets the width's range.
    if (p.BestWidth > 0) {
        cxComboBox1->setCurrentIndex(1);
        cxSpinEdit1->setValue(p.BestWidth);
    } else {
        cxComboBox1->setCurrentIndex(0);
        cxSpinEdit1->setValue(p.BestWidth == 0 ? 100 : -p.BestWidth);
    }
    cxSpinEdit2->setValue(p.BorderWidth);
    cxSpinEdit3->setValue(p.BorderHSpacing);
    cxSpinEdit4->setValue(p.BorderVSpacing);
    cxColorComboBox1->SetColor(p.Color);
    cxColorComboBox2->SetColor(p.BorderColor);
    cxSpinEdit5->setValue(p.CellBorderWidth);
    cxSpinEdit6->setValue(p.CellHSpacing);
    cxSpinEdit7->setValue(p.CellVSpacing);
    cxColorComboBox3->SetColor(p.CellBorderColor);
}

void TTablePropertiesFrm::ApplyTableProperties()
{
    if (!Editor || Editor->isReadOnly()) return;
    QTextTable* table = TableAtCaret(*Editor);
    if (!table) return;
    TTableProperties p;
    p.BestWidth = cxComboBox1->currentIndex() == 1 ? cxSpinEdit1->value() : -cxSpinEdit1->value();
    p.BorderWidth = cxSpinEdit2->value();
    p.BorderHSpacing = cxSpinEdit3->value();
    p.BorderVSpacing = cxSpinEdit4->value();
    p.Color = cxColorComboBox1->Color();
    p.BorderColor = cxColorComboBox2->Color();
    p.CellBorderWidth = cxSpinEdit5->value();
    p.CellHSpacing = cxSpinEdit6->value();
    p.CellVSpacing = cxSpinEdit7->value();
    p.CellBorderColor = cxColorComboBox3->Color();
    QTextCursor cursor = Editor->textCursor();
    cursor.beginEditBlock(); // one undo step
    WriteTableProperties(*table, p);
    cursor.endEditBlock();
}

bool TTablePropertiesFrm::ApplyToEditor()
{
    ApplyTableProperties();
    return true;
}

bool ShowTablePropertiesDialog(QTextEdit* editor, QWidget* owner)
{
    return ExecRichTextDialog(TablePropertiesFrm, editor, owner);
}
