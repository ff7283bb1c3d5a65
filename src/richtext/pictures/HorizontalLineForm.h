#pragma once
// The Horizontal Line dialog: a line of a chosen colour and a width of 1 to
// 5 pixels inserted at the caret.
#include "richtext/RichTextDialog.h"

#include <QComboBox>

class QLabel;
class TRichTextColorBox;

// The width list: each item drawn as a bar as high as its width.
class TLineWidthBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TLineWidthBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class THorizontalLineFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit THorizontalLineFrm(QWidget* parent = nullptr); // runs FormCreate
    ~THorizontalLineFrm() override;

    void Localize() override;

    QLabel* propertiesLabel = nullptr; // "Horizontal Line properties:"
    QLabel* colorLabel = nullptr;
    TRichTextColorBox* colorCombo = nullptr; // automatic at first
    QLabel* widthLabel = nullptr;
    TLineWidthBox* widthCombo = nullptr; // "1" to "5"

protected:
    bool ApplyToEditor() override;
};

extern THorizontalLineFrm* HorizontalLineFrm;

// The Horizontal Line command. True when a line was inserted.
bool ShowHorizontalLineDialog(QTextEdit* editor, QWidget* owner);
