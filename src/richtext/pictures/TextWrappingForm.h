#pragma once
// The Text Wrapping dialog: how a picture (or another object) of a note lines
// up with the line that holds it, one of seven alignments offered as tiles.
// The command that opens it reads the object's alignment before and writes
// it after OK.
#include "platform/notes/NoteFormats.h"
#include "richtext/RichTextDialog.h"

class QGroupBox;
class QLabel;
class TChoiceTiles;

class TTextWrappingFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TTextWrappingFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TTextWrappingFrm() override;

    void Localize() override;

    // Selects the picture of an alignment and draws all frames.
    void SelectVAlign(NotePictureAlign alignment);
    NotePictureAlign GetSelectedVAlign() const;

    QGroupBox* alignmentGroup = nullptr;
    TChoiceTiles* Tiles = nullptr; // the alignments' pictures, in the order of the labels
    QList<QLabel*> Labels;         // the alignments' captions
};

extern TTextWrappingFrm* TextWrappingFrm;

// The position of the object whose alignment the command sets: a selected
// object, else the object after the caret, else the one before it; -1 when
// there is none.
int ObjectAtCaret(const QTextEdit& editor);

// The Text Wrapping command: the dialog preset with the alignment of the
// object at the caret; OK writes the chosen one as one undo step. False when
// there is no object or the dialog was cancelled.
bool ShowTextWrappingDialog(QTextEdit* editor, QWidget* owner);
