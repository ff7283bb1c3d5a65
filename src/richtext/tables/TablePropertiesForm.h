#pragma once
// The Table Properties dialog: width (percent or pixels), colour, border
// colour, width and spacing of the table at the caret, and the border colour,
// width and spacing of its cells. Nothing reaches the table before OK.
#include "richtext/RichTextDialog.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class TRichTextColorBox;

class TTablePropertiesFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TTablePropertiesFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TTablePropertiesFrm() override;

    void Localize() override;
    void LoadTableProperties();
    void ApplyTableProperties();

    QTabWidget* cxPageControl1 = nullptr;
    QWidget* cxTabSheet1 = nullptr; // "Table"
    QWidget* cxTabSheet2 = nullptr; // "Cells"
    QLabel* Label9 = nullptr;
    QSpinBox* cxSpinEdit1 = nullptr; // width
    QComboBox* cxComboBox1 = nullptr; // "%" or "Pixels"
    QLabel* Label10 = nullptr;
    TRichTextColorBox* cxColorComboBox1 = nullptr; // table colour (None menu)
    QLabel* Label1 = nullptr;
    TRichTextColorBox* cxColorComboBox2 = nullptr; // border colour
    QLabel* Label2 = nullptr;
    QSpinBox* cxSpinEdit2 = nullptr; // border width
    QLabel* Label3 = nullptr;
    QSpinBox* cxSpinEdit3 = nullptr; // border horizontal spacing
    QLabel* Label4 = nullptr;
    QSpinBox* cxSpinEdit4 = nullptr; // border vertical spacing
    QLabel* Label5 = nullptr;
    TRichTextColorBox* cxColorComboBox3 = nullptr; // cell border colour
    QLabel* Label6 = nullptr;
    QSpinBox* cxSpinEdit5 = nullptr; // cell border width
    QLabel* Label7 = nullptr;
    QSpinBox* cxSpinEdit6 = nullptr; // cell horizontal spacing
    QLabel* Label8 = nullptr;
    QSpinBox* cxSpinEdit7 = nullptr; // cell vertical spacing

public Q_SLOTS:
    void cxComboBox1PropertiesChange();

protected:
    void FormShow() override;
    bool ApplyToEditor() override;
};

extern TTablePropertiesFrm* TablePropertiesFrm;

// The Table Properties command: opens the dialog for the table at editor's
// caret. True when it closed with OK.
bool ShowTablePropertiesDialog(QTextEdit* editor, QWidget* owner);
