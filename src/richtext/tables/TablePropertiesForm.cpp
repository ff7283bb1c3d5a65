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

constexpr int TablePropertiesHelpTopic = 15;

QSpinBox* spin(QWidget* parent, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setMinimumWidth(54);
    return box;
}

TRichTextColorBox* colorBox(QWidget* parent, TColorMenuKind kind, TColor color)
{
    auto* box = new TRichTextColorBox(kind, parent);
    box->setMinimumWidth(116);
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
};

// The border rows of the Table and Cells pages: the border colour, a line,
// then the width and the two spacings.
void addBorderRows(QFormLayout* form, TRow<TRichTextColorBox> color, const std::array<TRow<QSpinBox>, 3>& sizes)
{
    QWidget* page = form->parentWidget();
    *color.label = new QLabel(page);
    *color.box = colorBox(page, TColorMenuKind::FontColor, clGray);
    form->addRow(*color.label, *color.box);
    form->addRow(separator(page));
    for (const TRow<QSpinBox>& row : sizes) {
        *row.label = new QLabel(page);
        *row.box = spin(page, 100);
        form->addRow(*row.label, *row.box);
    }
}

} // namespace

TTablePropertiesFrm::TTablePropertiesFrm(QWidget* parent)
    : TRichTextDialog(parent, TLookSlot::TablePropertiesFrm, TablePropertiesHelpTopic)
{
    BindGlobal(TablePropertiesFrm, this);
    setObjectName(QStringLiteral("TablePropertiesFrm"));
    pageTabs = new QTabWidget(contentPanel);
    tablePage = new QWidget;
    cellsPage = new QWidget;
    pageTabs->addTab(tablePage, QString());
    pageTabs->addTab(cellsPage, QString());

    auto* table = new QFormLayout(tablePage);
    tableWidthLabel = new QLabel(tablePage);
    tableWidthSpin = spin(tablePage, 100);
    tableWidthSpin->setMinimum(10);
    widthUnitCombo = new QComboBox(tablePage);
    widthUnitCombo->addItems({QStringLiteral("%"), QStringLiteral("Pixels")});
    widthUnitCombo->setMinimumWidth(116);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(tableWidthSpin);
    widthRow->addWidget(widthUnitCombo);
    widthRow->addStretch();
    table->addRow(tableWidthLabel, widthRow);
    table->addRow(separator(tablePage));
    tableColorLabel = new QLabel(tablePage);
    tableColorCombo = colorBox(tablePage, TColorMenuKind::HighlightColor, clNone);
    table->addRow(tableColorLabel, tableColorCombo);
    addBorderRows(table, {&borderColorLabel, &borderColorCombo},
                  {{{&borderWidthLabel, &borderWidthSpin},
                    {&borderHSpacingLabel, &borderHSpacingSpin},
                    {&borderVSpacingLabel, &borderVSpacingSpin}}});

    auto* cells = new QFormLayout(cellsPage);
    addBorderRows(cells, {&cellBorderColorLabel, &cellBorderColorCombo},
                  {{{&cellBorderWidthLabel, &cellBorderWidthSpin},
                    {&cellHSpacingLabel, &cellHSpacingSpin},
                    {&cellVSpacingLabel, &cellVSpacingSpin}}});
    pageTabs->setMinimumWidth(377);
    PanelLayout()->addWidget(pageTabs);
    AddButtonRow();

    tableWidthSpin->setValue(100);
    connect(widthUnitCombo, &QComboBox::currentIndexChanged, this, &TTablePropertiesFrm::applyWidthUnit);
    SetDesignSize(388, 263);
    FormCreate();
}

TTablePropertiesFrm::~TTablePropertiesFrm() = default;

void TTablePropertiesFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(LanguageText("Text Editor Toolbars", "Table Properties"));
    pageTabs->setTabText(0, LanguageText("Text Editor Toolbars", "Table"));
    pageTabs->setTabText(1, LanguageText("Text Editor Toolbars", "Cells"));
    tableWidthLabel->setText(EnsureColon(LanguageText("Table Properties", "Table width")));
    widthUnitCombo->setItemText(1, LanguageText("Table Properties", "Pixels"));
    tableColorLabel->setText(EnsureColon(LanguageText("Table Properties", "Table color")));
    for (QLabel* label : {borderColorLabel, cellBorderColorLabel})
        label->setText(EnsureColon(LanguageText("Table Properties", "Border color")));
    for (QLabel* label : {borderWidthLabel, cellBorderWidthLabel})
        label->setText(EnsureColon(LanguageText("Table Properties", "Border width")));
    for (QLabel* label : {borderHSpacingLabel, cellHSpacingLabel})
        label->setText(EnsureColon(LanguageText("Table Properties", "Horizontal spacing")));
    for (QLabel* label : {borderVSpacingLabel, cellVSpacingLabel})
        label->setText(EnsureColon(LanguageText("Table Properties", "Vertical spacing")));
    for (TRichTextColorBox* box : {tableColorCombo, borderColorCombo, cellBorderColorCombo}) box->Localize();
}

void TTablePropertiesFrm::applyWidthUnit()
{
    tableWidthSpin->setMaximum(widthUnitCombo->currentIndex() == 1 ? 10000 : 100);
}

void TTablePropertiesFrm::FormShow()
{
    LoadTableProperties();
    pageTabs->setCurrentIndex(0);
}

void TTablePropertiesFrm::LoadTableProperties()
{
    if (!Editor || Editor->isReadOnly()) return;
    QTextTable* table = TableAtCaret(*Editor);
    if (!table) return;
    const TTableProperties p = ReadTableProperties(*table);
    // The unit first: it sets the width's range.
    if (p.BestWidth > 0) {
        widthUnitCombo->setCurrentIndex(1);
        tableWidthSpin->setValue(p.BestWidth);
    } else {
        widthUnitCombo->setCurrentIndex(0);
        tableWidthSpin->setValue(p.BestWidth == 0 ? 100 : -p.BestWidth);
    }
    borderWidthSpin->setValue(p.BorderWidth);
    borderHSpacingSpin->setValue(p.BorderHSpacing);
    borderVSpacingSpin->setValue(p.BorderVSpacing);
    tableColorCombo->SetColor(p.Color);
    borderColorCombo->SetColor(p.BorderColor);
    cellBorderWidthSpin->setValue(p.CellBorderWidth);
    cellHSpacingSpin->setValue(p.CellHSpacing);
    cellVSpacingSpin->setValue(p.CellVSpacing);
    cellBorderColorCombo->SetColor(p.CellBorderColor);
}

void TTablePropertiesFrm::ApplyTableProperties()
{
    if (!Editor || Editor->isReadOnly()) return;
    QTextTable* table = TableAtCaret(*Editor);
    if (!table) return;
    TTableProperties p;
    p.BestWidth = widthUnitCombo->currentIndex() == 1 ? tableWidthSpin->value() : -tableWidthSpin->value();
    p.BorderWidth = borderWidthSpin->value();
    p.BorderHSpacing = borderHSpacingSpin->value();
    p.BorderVSpacing = borderVSpacingSpin->value();
    p.Color = tableColorCombo->Color();
    p.BorderColor = borderColorCombo->Color();
    p.CellBorderWidth = cellBorderWidthSpin->value();
    p.CellHSpacing = cellHSpacingSpin->value();
    p.CellVSpacing = cellVSpacingSpin->value();
    p.CellBorderColor = cellBorderColorCombo->Color();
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
