/*
 * Builds the dialog that asks for the size of a table and inserts that table into the editor. The
 * constructor makes the two spin boxes, Localize sets the texts, and ApplyToEditor passes both
 * numbers to InsertTableOfSize along with the text editor font from the options.
 * ShowInsertTableDialog hands the editor to ExecRichTextDialog.
 */
#include "richtext/tables/InsertTableForm.h"

#include "app/language/LocalizationFunctions.h"
#include "richtext/RichTextEditServices.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>

TInsertTableFrm* InsertTableFrm = nullptr;

namespace {

} // namespace

TInsertTableFrm::TInsertTableFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::InsertTableFrm, 15)
{
    BindGlobal(InsertTableFrm, this);
    setObjectName(QStringLiteral("InsertTableFrm"));
    auto* grid = new QGridLayout;
    auto* icon = new QLabel(contentPanel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    tableSizeLabel = new QLabel(contentPanel);
    tableSizeLabel->setWordWrap(true);
    grid->addWidget(tableSizeLabel, 0, 1, 1, 2);
    columnsLabel = new QLabel(contentPanel);
    columnsSpin = new QSpinBox(contentPanel);
    rowsLabel = new QLabel(contentPanel);
    rowsSpin = new QSpinBox(contentPanel);
    for (QSpinBox* box : {columnsSpin, rowsSpin}) {
        // The spin box holds its value within this range, so ApplyToEditor can pass the numbers on
        // without a check for 0 or for more than 100.
        box->setRange(1, 100);
        box->setValue(3);
        box->setMinimumWidth(54);
    }
    columnsLabel->setBuddy(columnsSpin);
    rowsLabel->setBuddy(rowsSpin);
    grid->addWidget(columnsLabel, 1, 1);
    grid->addWidget(columnsSpin, 1, 2);
    grid->addWidget(rowsLabel, 2, 1);
    grid->addWidget(rowsSpin, 2, 2);
    grid->setColumnMinimumWidth(1, 140);
    PanelLayout()->addLayout(grid);
    auto* line = new QFrame(contentPanel);
    line->setFrameShape(QFrame::HLine);
    PanelLayout()->addWidget(line);
    AddButtonRow();
    SetDesignSize(266, 130);
    FormCreate();
}

TInsertTableFrm::~TInsertTableFrm() = default;

// The labels must exist before this is called, as they are used without null checks.
void TInsertTableFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(LanguageText("Text Editor Toolbars", "Insert Table"));
    tableSizeLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Table size")));
    columnsLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Number of columns")));
    rowsLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Number of rows")));
}

bool TInsertTableFrm::ApplyToEditor()
{
    // Columns go before rows. Both are plain integers, so swapping them would still compile and
    // turn 2 columns by 5 rows into 5 by 2.
    if (Editor && !Editor->isReadOnly()) 
        InsertTableOfSize(Editor, columnsSpin->value(), rowsSpin->value(), NoteDefaultsFromOptions().TextEditorFont);
    return true;
}

bool ShowInsertTableDialog(QTextEdit* editor, QWidget* owner) { return ExecRichTextDialog(InsertTableFrm, editor, owner); }
