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

QString text(const char* section, const char* key)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

} // namespace

TInsertTableFrm::TInsertTableFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::InsertTableFrm, 15)
{
    BindGlobal(InsertTableFrm, this);
    setObjectName(QStringLiteral("InsertTableFrm"));
    auto* grid = new QGridLayout;
    auto* icon = new QLabel(Panel1); // Image4
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    Label1 = new QLabel(Panel1);
    Label1->setWordWrap(true);
    grid->addWidget(Label1, 0, 1, 1, 2);
    Label2 = new QLabel(Panel1);
    cxSpinEdit1 = new QSpinBox(Panel1);
    cxSpinEdit1->setObjectName(QStringLiteral("cxSpinEdit1"));
    Label5 = new QLabel(Panel1);
    cxSpinEdit2 = new QSpinBox(Panel1);
    cxSpinEdit2->setObjectName(QStringLiteral("cxSpinEdit2"));
    for (QSpinBox* box : {cxSpinEdit1, cxSpinEdit2}) {
        box->setRange(1, 100);
        box->setValue(3);
        box->setFixedWidth(54);
    }
    Label2->setBuddy(cxSpinEdit1);
    Label5->setBuddy(cxSpinEdit2);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(cxSpinEdit1, 1, 2);
    grid->addWidget(Label5, 2, 1);
    grid->addWidget(cxSpinEdit2, 2, 2);
    grid->setColumnMinimumWidth(1, 140);
    PanelLayout()->addLayout(grid);
    auto* line = new QFrame(Panel1); // Shape3
    line->setFrameShape(QFrame::HLine);
    PanelLayout()->addWidget(line);
    AddButtonRow();
    FormCreate();
}

TInsertTableFrm::~TInsertTableFrm() = default;

void TInsertTableFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(text("Text Editor Toolbars", "Insert Table"));
    Label1->setText(EnsureColon(text("Text Editor Miscellaneous", "Table size")));
    Label2->setText(EnsureColon(text("Text Editor Miscellaneous", "Number of columns")));
    Label5->setText(EnsureColon(text("Text Editor Miscellaneous", "Number of rows")));
}

bool TInsertTableFrm::ApplyToEditor()
{
    if (Editor && !Editor->isReadOnly()) 
        InsertTableOfSize(Editor, cxSpinEdit1->value(), cxSpinEdit2->value(), NoteDefaultsFromOptions().TextEditorFont);
    return true;
}

bool ShowInsertTableDialog(QTextEdit* editor, QWidget* owner) { return ExecRichTextDialog(InsertTableFrm, editor, owner); }
