#pragma once
// The Background dialog: the background colour of a note, its background
// picture with the picture's position, and the padding (the note's four
// margins). Every choice is made on a preview; the editor changes on OK, as
// one undo step.
#include "platform/core/TColor.h"
#include "platform/notes/NoteFormats.h"
#include "richtext/RichTextDialog.h"

class QGroupBox;
class QLabel;
class QSpinBox;
class TChoiceTiles;
class TNoteDocument;
class TRichTextColorBox;

// The preview: a note document drawn with the note painter, background first.
class TBackgroundPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TBackgroundPreview(QWidget* parent = nullptr);
    TNoteDocument* Document = nullptr;
    // The position of the picture; -1 (no picture style) when none is set.
    int Position = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class TBackgroundFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TBackgroundFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TBackgroundFrm() override;

    void Localize() override;

    bool UpdatingSpins = false;
    TBackgroundPreview* notePreview = nullptr;
    QGroupBox* backgroundGroup = nullptr;
    QLabel* backgroundColorLabel = nullptr;
    TRichTextColorBox* backgroundColorCombo = nullptr;
    QLabel* picturePositionLabel = nullptr;
    TChoiceTiles* Tiles = nullptr; // the picture positions, valued by NoteBackgroundPosition
    QPushButton* OpenButton = nullptr;  // "Open"
    QPushButton* SaveButton = nullptr;  // "Save"
    QPushButton* ClearButton = nullptr; // "Clear"
    QGroupBox* paddingGroup = nullptr;
    QLabel* topPaddingLabel = nullptr;
    QLabel* bottomPaddingLabel = nullptr;
    QLabel* leftPaddingLabel = nullptr;
    QLabel* rightPaddingLabel = nullptr;
    QSpinBox* topPaddingSpin = nullptr;
    QSpinBox* bottomPaddingSpin = nullptr;
    QSpinBox* leftPaddingSpin = nullptr;
    QSpinBox* rightPaddingSpin = nullptr;

    // The preview's values.
    TColor PreviewColor() const;
    QString PreviewPicture() const; // image name in the preview's document; empty: none

    void LoadPreview();
    // The handlers; the picture buttons take the file dialogs' answers.
    void choosePicturePosition(int position);
    void chooseBackgroundColor(TColor color);
    void openPicture();
    void savePicture();
    void clearPicture();
    void applyPadding();

protected:
    void FormShow() override;
    bool ApplyToEditor() override;

private:
    void UpdatePictureButtons();
};

extern TBackgroundFrm* BackgroundFrm;

// The Background command. True when OK was pressed.
bool ShowBackgroundDialog(QTextEdit* editor, QWidget* owner);
