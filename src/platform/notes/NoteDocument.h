#pragma once
// Helpers over QTextDocument for what a note adds to Qt's model (see
// NoteFormats.h): check boxes, horizontal lines, the document background and
// pictures that keep their original bytes.
#include "platform/notes/NoteFormats.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>
#include <QVariant>

class QTextCursor;
class QTextDocument;

// Draws pictures (only those the document holds), check boxes and
// horizontal lines for Qt's layout. One instance per
// document, owned by it; RegisterNoteObjects installs it.
class TNoteObjectHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit TNoteObjectHandler(QObject* parent = nullptr) : QObject(parent) {}
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;
};

// The document of a note. It never loads a resource it was not given: Qt's
// default would take a picture name from a note as a local file (or a parent
// browser's search path) and read it. Picture names without a picture show
// nothing.
class TNoteDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit TNoteDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// Words longer than a line. Qt wraps a word that does not fit a line by
// measuring the rest of the word again for every line it fills, so a run of
// a million characters without a break (a pasted hash, a base64 block) took
// minutes to lay out. A note that holds such a run is wrapped anywhere
// instead, which costs one pass: its other words may then break at a line's
// end too. A run counts from this many characters without a line-break
// opportunity, far above any word or address of ordinary text.
inline constexpr qsizetype OverlongWordLength = 1000;
// Whether the text holds a run of OverlongWordLength characters or more
// without a place where a line may break.
bool HasOverlongWord(QStringView text);
// Keeps the document's wrap mode fitting its text from now on: wrapped
// anywhere while any paragraph holds an over-long word, at word boundaries
// otherwise (idempotent). The mode changes before the layout sees the
// change that calls for it. A document set not to wrap is left alone.
void FollowOverlongWords(QTextDocument& doc);
// Sets the mode for a document that does (not) hold an over-long word; a
// document set not to wrap is left alone. For a reader that knows the text
// before the document holds it, so the layout runs once.
void WrapForOverlongWords(QTextDocument& doc, bool overlong);

// Installs the object handlers on the document's current layout (idempotent).
// Call it for every document that shows a note (editors, viewers, clones that
// are laid out), also after replacing the layout: it replaces Qt's picture
// handler, which would read a picture name it does not know as a file.
void RegisterNoteObjects(QTextDocument& doc);

// Inserts an unchecked check box at the cursor (vertically centred on its line).
void InsertNoteCheckBox(QTextCursor& cursor, bool checked = false);
// Ticks or clears the check box whose object character is at position, as an
// undoable edit that marks the document modified. False when there is none.
bool ToggleNoteCheckBox(QTextDocument& doc, int position);

// Inserts a horizontal line in a paragraph of its own at the cursor.
void InsertNoteHorizontalLine(QTextCursor& cursor, const QColor& color, int width);

// Document background (stored on the root frame).
QColor NoteBackgroundColor(const QTextDocument& doc); // invalid: none
void SetNoteBackgroundColor(QTextDocument& doc, const QColor& color);
QString NoteBackgroundPicture(const QTextDocument& doc); // image name, empty: none
NoteBackgroundPosition NoteBackgroundPositionOf(const QTextDocument& doc);
void SetNoteBackgroundPicture(QTextDocument& doc, const QString& imageName, NoteBackgroundPosition position);
void ClearNoteBackgroundPicture(QTextDocument& doc);

// Pictures. AddNotePicture decodes the bytes, stores image, bytes and format
// under a name derived from the content (the same picture twice shares one
// name) and returns the name; empty (with error) when the bytes are no
// picture. AddNotePictureImage stores an image made in memory as PNG.
QString AddNotePicture(QTextDocument& doc, const QByteArray& bytes, QString* error = nullptr);
QString AddNotePictureImage(QTextDocument& doc, const QImage& image);
// Stores a picture under a given name (used when reading a stored note).
bool AddNotePictureNamed(QTextDocument& doc, const QString& name, const QByteArray& bytes, QString* error = nullptr);
QImage NotePictureImage(const QTextDocument& doc, const QString& imageName);
// Copies from `from` to `to` the pictures whose objects `shownIn` holds: a
// fragment of one note inserted into another document brings only the names.
void CopyNotePictures(const QTextDocument& shownIn, const QTextDocument& from, QTextDocument& to);
// Inserts a picture added before at the cursor.
void InsertNotePicture(QTextCursor& cursor, const QString& imageName, NotePictureAlign align = NotePictureAlign::Baseline);
