#pragma once
// The "Paste Special" window: lists the forms in which the clipboard's
// content can be pasted into a note, in a fixed order and only those the
// clipboard holds when the window opens; OK pastes in the chosen form as one
// undo step.
#include "richtext/RichTextDialog.h"

#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QMimeData;
class QTextCursor;

// The clipboard format of a note's own content (the note stream): the
// program's own MIME type, so it travels between notes through any clipboard.
inline const QString NoteClipboardFormat = QStringLiteral("application/x-morvanta-note");

// The forms, numbered as the list's kinds.
enum class TPasteKind : int {
    NoteFormat = 1,  // "RichView Format": the note stream (NoteClipboardFormat)
    RichText = 2,    // "Rich text Format": RTF
    Text = 3,        // "Text": plain text
    UnicodeText = 4, // "Unicode Text"
    Bitmap = 5,      // "Bitmap Picture": a raster picture
    Metafile = 6,    // "Metafile Picture": a vector picture Qt can decode
    Html = 7,        // "HTML Format"
};

// The list caption of a kind (never translated).
QString PasteKindCaption(TPasteKind kind);
// The kinds data offers, in list order.
QList<TPasteKind> AvailablePasteKinds(const QMimeData* data);
// Pastes data at the cursor in the form of kind, replacing the selection, as
// one undo step. False when data does not hold that form or it could not be
// read (nothing changes then).
bool PasteAs(QTextCursor& cursor, const QMimeData* data, TPasteKind kind);

class TPasteSpecialFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TPasteSpecialFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TPasteSpecialFrm() override;

    void Localize() override;
    // Fills the list from the clipboard (what showing does).
    void FillFormatList();

    QLabel* pasteAsLabel = nullptr;
    QListWidget* formatList = nullptr; // each item's data: its kind

protected:
    void FormShow() override;
    bool ApplyToEditor() override;
};

extern TPasteSpecialFrm* PasteSpecialFrm;

// The Paste Special command.
bool ShowPasteSpecialDialog(QTextEdit* editor, QWidget* owner);
