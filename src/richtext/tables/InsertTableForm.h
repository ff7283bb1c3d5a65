#pragma once
// The Insert Table dialog: the number of columns and rows (1 to 100, 3 x 3
// at first) of a new table inserted at the caret.
#include "richtext/RichTextDialog.h"

class QLabel;
class QSpinBox;

class TInsertTableFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TInsertTableFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TInsertTableFrm() override;

    void Localize() override;

    QLabel* tableSizeLabel = nullptr; // "Table size:"
    QLabel* columnsLabel = nullptr;
    QSpinBox* columnsSpin = nullptr;
    QLabel* rowsLabel = nullptr;
    QSpinBox* rowsSpin = nullptr;

protected:
    bool ApplyToEditor() override;
};

extern TInsertTableFrm* InsertTableFrm;

// The Insert Table command. True when a table was inserted.
bool ShowInsertTableDialog(QTextEdit* editor, QWidget* owner);
