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

    QTabWidget* pageTabs = nullptr;
    QWidget* tablePage = nullptr; // "Table"
    QWidget* cellsPage = nullptr; // "Cells"
    QLabel* tableWidthLabel = nullptr;
    QSpinBox* tableWidthSpin = nullptr;
    QComboBox* widthUnitCombo = nullptr; // "%" or "Pixels"
    QLabel* tableColorLabel = nullptr;
    TRichTextColorBox* tableColorCombo = nullptr; // with "None" in its menu
    QLabel* borderColorLabel = nullptr;
    TRichTextColorBox* borderColorCombo = nullptr;
    QLabel* borderWidthLabel = nullptr;
    QSpinBox* borderWidthSpin = nullptr;
    QLabel* borderHSpacingLabel = nullptr;
    QSpinBox* borderHSpacingSpin = nullptr;
    QLabel* borderVSpacingLabel = nullptr;
    QSpinBox* borderVSpacingSpin = nullptr;
    QLabel* cellBorderColorLabel = nullptr;
    TRichTextColorBox* cellBorderColorCombo = nullptr;
    QLabel* cellBorderWidthLabel = nullptr;
    QSpinBox* cellBorderWidthSpin = nullptr;
    QLabel* cellHSpacingLabel = nullptr;
    QSpinBox* cellHSpacingSpin = nullptr;
    QLabel* cellVSpacingLabel = nullptr;
    QSpinBox* cellVSpacingSpin = nullptr;

public Q_SLOTS:
    void applyWidthUnit();

protected:
    void FormShow() override;
    bool ApplyToEditor() override;
};

extern TTablePropertiesFrm* TablePropertiesFrm;

// The Table Properties command: opens the dialog for the table at editor's
// caret. True when it closed with OK.
bool ShowTablePropertiesDialog(QTextEdit* editor, QWidget* owner);
