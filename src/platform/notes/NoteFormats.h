#pragma once
// What a note holds beyond Qt's own text model, as ids on QTextFormat.
//
// A note is a QTextDocument. Everything Qt's formats can hold exactly is kept
// in Qt's own properties; the rest lives in user properties (ids below) and in
// two custom text objects (check box, horizontal line). These ids are written
// into the stored note stream by number: never renumber or reuse one, only add.
//
// Where the ids live:
//   any char format      NoteProp::ItemTag
//   block format         NoteProp::Border*, NoteProp::Shading
//   image format         NoteProp::PictureAlign (+ ItemTag)
//   table format         NoteProp::Table*Spacing, NoteProp::CellBorder*
//   check box object     NoteProp::CheckBoxChecked
//   line object          NoteProp::LineColor, NoteProp::LineWidth
//   root frame format    NoteProp::Background* (document background)
// Pictures: the document keeps, beside the decoded QImage resource under each
// image name, the original file bytes and their format name (NoteResource), so
// a GIF or JPEG is saved again byte for byte.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QVariant>

namespace NoteProp {
enum : int {
    // Any character format (text, link, picture, object): the item's tag. A
    // link keeps its target here as well as in Qt's anchor href.
    ItemTag = QTextFormat::UserProperty + 1,
    // A print template's placeholder: a number of its own within its part,
    // so two placeholders of equal look side by side stay two items.
    PlaceholderId = QTextFormat::UserProperty + 2,

    // Paragraph (block format) border. Style is NoteBorderStyle; Sides is a
    // mask of NoteBorderSide; the four Spacing* values are the distance
    // between border and text in pixels; Width in pixels.
    BorderStyle = QTextFormat::UserProperty + 10,
    BorderWidth = QTextFormat::UserProperty + 11,
    BorderColor = QTextFormat::UserProperty + 12,
    BorderSides = QTextFormat::UserProperty + 13,
    BorderSpacingTop = QTextFormat::UserProperty + 14,
    BorderSpacingBottom = QTextFormat::UserProperty + 15,
    BorderSpacingLeft = QTextFormat::UserProperty + 16,
    BorderSpacingRight = QTextFormat::UserProperty + 17,
    // Paragraph background colour; drawn by NotePainter over the border box
    // (text plus border spacing), which Qt's block background cannot do.
    Shading = QTextFormat::UserProperty + 18,

    // Picture and object vertical alignment: a NotePictureAlign code. Qt's
    // own vertical alignment is set to the nearest it has (see
    // QtAlignmentForPicture); this code is the exact value.
    PictureAlign = QTextFormat::UserProperty + 20,

    // Check box object (NoteObject::CheckBox): bool.
    CheckBoxChecked = QTextFormat::UserProperty + 30,
    // Horizontal line object (NoteObject::HorizontalLine): colour and width
    // in pixels (1 to 5).
    LineColor = QTextFormat::UserProperty + 31,
    LineWidth = QTextFormat::UserProperty + 32,

    // Table format: Qt has one cell spacing and one border; these keep the
    // separate horizontal/vertical values and the cell border (pixels/colour).
    TableBorderHSpacing = QTextFormat::UserProperty + 40,
    TableBorderVSpacing = QTextFormat::UserProperty + 41,
    TableCellHSpacing = QTextFormat::UserProperty + 42,
    TableCellVSpacing = QTextFormat::UserProperty + 43,
    CellBorderWidth = QTextFormat::UserProperty + 44,
    CellBorderColor = QTextFormat::UserProperty + 45,

    // Document background, on the root frame's format. Color: QColor (absent
    // or invalid: none). Picture: the image name of a picture resource (see
    // NoteResource); Position: NoteBackgroundPosition. The document margins
    // are the root frame's own margins.
    BackgroundColor = QTextFormat::UserProperty + 50,
    BackgroundPicture = QTextFormat::UserProperty + 51,
    BackgroundPosition = QTextFormat::UserProperty + 52,

    // Block format, in a viewer only (LongParagraphs.h): the block is a piece
    // of the paragraph before it, cut off for showing. Never stored.
    ContinuesParagraph = QTextFormat::UserProperty + 60,
};
} // namespace NoteProp

namespace NoteObject {
enum : int {
    CheckBox = QTextFormat::UserObject + 1,
    HorizontalLine = QTextFormat::UserObject + 2,
};
} // namespace NoteObject

// Extra document resources of a picture, beside its QImage under the image
// name. Qt keeps one resource per address whatever its type, so these live at
// addresses of their own: NotePictureBytesKey / NotePictureFormatKey.
namespace NoteResource {
enum : int {
    PictureBytes = QTextDocument::UserResource + 1,  // QByteArray, the original file
    PictureFormat = QTextDocument::UserResource + 2, // QString: "png", "jpeg", "gif", "bmp", ...
};
} // namespace NoteResource

enum class NoteBorderStyle : int { None = 0, Single = 1, Double = 2, Triple = 3, ThickInside = 4, ThickOutside = 5 };

enum NoteBorderSide : int { BorderTop = 1, BorderBottom = 2, BorderLeft = 4, BorderRight = 8, BorderAllSides = 15 };

// The seven vertical alignments of a picture or object in its line.
enum class NotePictureAlign : int {
    Baseline = 0,  // bottom on the base line of the text
    Middle = 1,    // middle on the base line
    AbsTop = 2,    // top to the line's top
    AbsBottom = 3, // bottom to the line's bottom
    AbsMiddle = 4, // middle to the line's middle
    Left = 5,      // to the left side
    Right = 6,     // to the right side
};

// Background picture positions, in the order of the options' PicturePosition.
enum class NoteBackgroundPosition : int {
    Tiles = 0,
    Stretched = 1,
    Center = 2,
    FixedTiles = 3, // tiles that do not scroll with the text
    TopLeft = 4,
    TopRight = 5,
    BottomLeft = 6,
    BottomRight = 7,
};

// --- small accessors -------------------------------------------------------

inline QString NoteItemTag(const QTextFormat& f) { return f.stringProperty(NoteProp::ItemTag); }
inline void SetNoteItemTag(QTextFormat& f, const QString& tag)
{
    if (tag.isEmpty())
        f.clearProperty(NoteProp::ItemTag);
    else
        f.setProperty(NoteProp::ItemTag, tag);
}

inline bool IsNoteCheckBox(const QTextFormat& f) { return f.objectType() == NoteObject::CheckBox; }
inline bool IsNoteHorizontalLine(const QTextFormat& f) { return f.objectType() == NoteObject::HorizontalLine; }
inline bool NoteCheckBoxChecked(const QTextFormat& f) { return f.boolProperty(NoteProp::CheckBoxChecked); }
inline QColor NoteLineColor(const QTextFormat& f)
{
    const QColor c = f.colorProperty(NoteProp::LineColor);
    return c.isValid() ? c : QColor(Qt::black);
}
inline int NoteLineWidth(const QTextFormat& f)
{
    const int w = f.intProperty(NoteProp::LineWidth);
    return w < 1 ? 1 : (w > 5 ? 5 : w);
}

inline NotePictureAlign NotePictureAlignOf(const QTextFormat& f)
{
    const int v = f.intProperty(NoteProp::PictureAlign); // 0 when unset: base line
    return (v >= 0 && v <= 6) ? NotePictureAlign(v) : NotePictureAlign::Baseline;
}
// The closest of Qt's own vertical alignments, used by Qt's layout.
inline QTextCharFormat::VerticalAlignment QtAlignmentForPicture(NotePictureAlign a)
{
    switch (a) {
    case NotePictureAlign::Middle:
    case NotePictureAlign::AbsMiddle: return QTextCharFormat::AlignMiddle;
    case NotePictureAlign::AbsTop: return QTextCharFormat::AlignTop;
    case NotePictureAlign::AbsBottom: return QTextCharFormat::AlignBottom;
    default: return QTextCharFormat::AlignBaseline;
    }
}
inline void SetNotePictureAlign(QTextCharFormat& f, NotePictureAlign a)
{
    f.setProperty(NoteProp::PictureAlign, int(a));
    f.setVerticalAlignment(QtAlignmentForPicture(a));
}

inline NoteBorderStyle NoteBorderStyleOf(const QTextFormat& f)
{
    const int v = f.intProperty(NoteProp::BorderStyle);
    return (v >= 0 && v <= 5) ? NoteBorderStyle(v) : NoteBorderStyle::None;
}
// Sides default to all four when the property is absent.
inline int NoteBorderSides(const QTextFormat& f)
{
    return f.hasProperty(NoteProp::BorderSides) ? (f.intProperty(NoteProp::BorderSides) & BorderAllSides) : int(BorderAllSides);
}

// Resource addresses of a picture's original bytes and format name.
inline QUrl NotePictureKey(const char* scheme, const QString& imageName)
{
    QUrl key;
    key.setScheme(QString::fromLatin1(scheme));
    key.setPath(QString::fromLatin1(imageName.toUtf8().toHex()));
    return key;
}
inline QUrl NotePictureBytesKey(const QString& imageName) { return NotePictureKey("x-note-picture-bytes", imageName); }
inline QUrl NotePictureFormatKey(const QString& imageName) { return NotePictureKey("x-note-picture-format", imageName); }

// Original bytes and format name of a picture resource (empty when the picture
// was made in memory and has no file form).
inline QByteArray NotePictureBytes(const QTextDocument& doc, const QString& imageName)
{
    const QVariant v = doc.resource(NoteResource::PictureBytes, NotePictureBytesKey(imageName));
    return v.userType() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}
inline QString NotePictureFormat(const QTextDocument& doc, const QString& imageName)
{
    const QVariant v = doc.resource(NoteResource::PictureFormat, NotePictureFormatKey(imageName));
    return v.userType() == QMetaType::QString ? v.toString() : QString();
}

// Copies a picture (image, original bytes, format) from one document to another.
inline void CopyNotePicture(const QTextDocument& from, QTextDocument& to, const QString& imageName)
{
    const QUrl url(imageName);
    const QVariant image = from.resource(QTextDocument::ImageResource, url);
    if (image.isValid()) to.addResource(QTextDocument::ImageResource, url, image);
    const QVariant bytes = from.resource(NoteResource::PictureBytes, NotePictureBytesKey(imageName));
    if (bytes.isValid()) to.addResource(NoteResource::PictureBytes, NotePictureBytesKey(imageName), bytes);
    const QVariant format = from.resource(NoteResource::PictureFormat, NotePictureFormatKey(imageName));
    if (format.isValid()) to.addResource(NoteResource::PictureFormat, NotePictureFormatKey(imageName), format);
}
