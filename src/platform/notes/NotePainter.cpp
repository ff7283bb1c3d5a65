/*
 * Draws a note in layers, each over the one before: background colour and picture, then the
 * shading and borders of paragraphs, and last the text through Qt's own document layout. PaintNote
 * runs the layers in that order, and the first two can also be called alone. The layers share
 * nothing but the painter and the document, and where the clip is narrowed the painter is saved
 * before and restored after. Border measures come from the paragraph's block format, positions
 * from the document's layout.
 */
#include "platform/notes/NotePainter.h"

#include "platform/notes/NoteDocument.h"

#include <QBrush>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <utility>
#include <vector>

namespace {

// Reads a length from a format and keeps it within 0 to 1000, so a stored -5 counts as 0 and 5000
// as 1000. A missing property gives 0, and so does text that is no number.
qreal Number(const QTextFormat& f, int id)
{
    const QVariant v = f.property(id);
    return v.isValid() ? qBound<qreal>(0, v.toDouble(), 1000) : 0;
}

// The lines of a border from the box outwards: (distance from the box, thickness).
std::vector<std::pair<qreal, qreal>> BorderLines(NoteBorderStyle style, qreal w)
{
    // A gap of w separates two lines. With w = 2, Double gives one line from 0 to 2 and one from 4
    // to 6, and ThickInside gives 0 to 4 and 6 to 8.
    switch (style) {
    case NoteBorderStyle::Single: return {{0, w}};
    case NoteBorderStyle::Double: return {{0, w}, {2 * w, w}};
    case NoteBorderStyle::Triple: return {{0, w}, {2 * w, w}, {4 * w, w}};
    case NoteBorderStyle::ThickInside: return {{0, 2 * w}, {3 * w, w}};
    case NoteBorderStyle::ThickOutside: return {{0, w}, {2 * w, 2 * w}};
    case NoteBorderStyle::None: break;
    }
    return {};
}

void PaintBorder(QPainter& painter, const QRectF& box, const QTextBlockFormat& f)
{
    const NoteBorderStyle style = NoteBorderStyleOf(f);
    // A border without a stored width gets lines of 1 unit. A width above 100 is cut to 100, and 0
    // draws nothing.
    const qreal w = f.hasProperty(NoteProp::BorderWidth) ? qMin<qreal>(100, Number(f, NoteProp::BorderWidth)) : 1;
    if (w <= 0) return;
    QColor color = f.colorProperty(NoteProp::BorderColor);
    if (!color.isValid()) color = Qt::gray;
    const int sides = NoteBorderSides(f);
    for (const auto& [offset, t] : BorderLines(style, w)) {
        // The outer edge of this line: offset 4 and thickness 2 push the box out by 6 on all
        // sides. The strips below lie just inside that edge, so a line does not reach into the
        // box.
        const QRectF o = box.adjusted(-offset - t, -offset - t, offset + t, offset + t);
        if (sides & BorderTop) painter.fillRect(QRectF(o.left(), o.top(), o.width(), t), color);
        if (sides & BorderBottom) painter.fillRect(QRectF(o.left(), o.bottom() - t, o.width(), t), color);
        if (sides & BorderLeft) painter.fillRect(QRectF(o.left(), o.top(), t, o.height()), color);
        if (sides & BorderRight) painter.fillRect(QRectF(o.right() - t, o.top(), t, o.height()), color);
    }
}

} // namespace

QRectF NoteParagraphBorderBox(const QTextDocument& doc, const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return {};
    QAbstractTextDocumentLayout* docLayout = doc.documentLayout();
    // blockBoundingRect starts at the layout's position in the document; the
    // lines are placed relative to that position.
    const QPointF origin = docLayout->blockBoundingRect(block).topLeft();
    QRectF text;
    for (int i = 0; i < layout->lineCount(); ++i) text |= layout->lineAt(i).rect();
    text.translate(origin);
    const QTextBlockFormat f = block.blockFormat();
    return text.adjusted(-Number(f, NoteProp::BorderSpacingLeft), -Number(f, NoteProp::BorderSpacingTop),
                         Number(f, NoteProp::BorderSpacingRight), Number(f, NoteProp::BorderSpacingBottom));
}

void PaintNoteBackground(QPainter& painter, const QTextDocument& doc, const QRectF& visible)
{
    const QColor color = NoteBackgroundColor(doc);
    if (color.isValid()) painter.fillRect(visible, color);
    const QString name = NoteBackgroundPicture(doc);
    if (name.isEmpty()) return;
    const QImage image = NotePictureImage(doc, name);
    if (image.isNull()) return;
    const QSizeF size = image.size();
    painter.save();
    // Except when stretched, a picture keeps its own size and may be larger than the view; the
    // clip keeps it from painting beyond.
    painter.setClipRect(visible, Qt::IntersectClip);
    switch (NoteBackgroundPositionOf(doc)) {
    case NoteBackgroundPosition::Tiles:
    case NoteBackgroundPosition::FixedTiles: {
        // Tiles stay put in the view; fixed tiles are fixed to the text and
        // move with it.
        const QPointF origin = NoteBackgroundPositionOf(doc) == NoteBackgroundPosition::Tiles ? visible.topLeft() : QPointF(0, 0);
        QBrush brush(image);
        brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
        painter.fillRect(visible, brush);
        break;
    }
    case NoteBackgroundPosition::Stretched: painter.drawImage(visible, image); break;
    case NoteBackgroundPosition::Center:
        // A picture of 100 by 60 in a view of 400 by 300 at the origin starts at (150, 120).
        painter.drawImage(QRectF(visible.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
        break;
    case NoteBackgroundPosition::TopLeft: painter.drawImage(QRectF(visible.topLeft(), size), image); break;
    case NoteBackgroundPosition::TopRight:
        painter.drawImage(QRectF(QPointF(visible.right() - size.width(), visible.top()), size), image);
        break;
    case NoteBackgroundPosition::BottomLeft:
        painter.drawImage(QRectF(QPointF(visible.left(), visible.bottom() - size.height()), size), image);
        break;
    case NoteBackgroundPosition::BottomRight:
        painter.drawImage(QRectF(visible.bottomRight() - QPointF(size.width(), size.height()), size), image);
        break;
    }
    painter.restore();
}

void PaintNoteParagraphs(QPainter& painter, const QTextDocument& doc, const QRectF& visible)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        const QColor shading = f.colorProperty(NoteProp::Shading);
        const bool border = NoteBorderStyleOf(f) != NoteBorderStyle::None;
        if (!border && !shading.isValid()) continue;
        const QRectF bounds = layout->blockBoundingRect(block);
        // Borders and their spacing lie outside the paragraph's lines, so blocks up to 200 units
        // above or below the view still count. The test comes before the border box, which has to
        // walk over the block's lines.
        if (bounds.bottom() < visible.top() - 200 || bounds.top() > visible.bottom() + 200) continue;
        const QRectF box = NoteParagraphBorderBox(doc, block);
        if (box.isEmpty()) continue;
        if (shading.isValid()) painter.fillRect(box, shading);
        if (border) PaintBorder(painter, box, f);
    }
}

void PaintNote(QPainter& painter, QTextDocument& doc, const QRectF& visible, QAbstractTextDocumentLayout::PaintContext context)
{
    // Comes before the layers because the paragraphs already ask the layout for positions.
    RegisterNoteObjects(doc);
    if (context.clip.isEmpty()) context.clip = visible;
    PaintNoteBackground(painter, doc, visible);
    PaintNoteParagraphs(painter, doc, visible);
    painter.save();
    painter.setClipRect(context.clip, Qt::IntersectClip);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}
