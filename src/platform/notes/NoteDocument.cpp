#include "platform/notes/NoteDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

constexpr qreal LinePadding = 4; // space above and below a horizontal line

// The width a line spans: the text width of the paragraph's frame or table
// cell. Worked out from the formats alone: asking the layout here would lay
// out the line that is asking.
qreal AvailableWidth(QTextDocument* doc, int pos)
{
    QList<QTextFrame*> chain; // innermost first
    for (QTextFrame* f = doc->frameAt(pos); f; f = f->parentFrame()) chain.prepend(f);
    qreal width = doc->textWidth() > 0 ? doc->textWidth() : doc->pageSize().width();
    if (width <= 0) width = 600;
    for (QTextFrame* frame : chain) {
        const QTextFrameFormat ff = frame->frameFormat();
        const QTextLength w = ff.width();
        if (w.type() == QTextLength::FixedLength) width = w.rawValue();
        else if (w.type() == QTextLength::PercentageLength) width = width * w.rawValue() / 100;
        width -= ff.leftMargin() + ff.rightMargin() + 2 * ff.padding() + 2 * ff.border();
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            const QTextTableFormat tf = table->format();
            const int columns = qMax(1, table->columns());
            const QTextTableCell cell = table->cellAt(pos);
            const int span = cell.isValid() ? qMax(1, cell.columnSpan()) : 1;
            width = (width - (columns + 1) * tf.cellSpacing()) * span / columns - 2 * tf.cellPadding();
        }
    }
    const QTextBlockFormat bf = doc->findBlock(pos).blockFormat();
    width -= bf.leftMargin() + bf.rightMargin() + bf.indent() * doc->indentWidth() + qMax<qreal>(0, bf.textIndent());
    return qBound<qreal>(8, width - 1, 100000);
}

QString FormatOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QImageReader::imageFormat(&buffer));
}

bool Decode(const QByteArray& bytes, QImage& image, QString& format, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    format = QString::fromLatin1(reader.format());
    if (!reader.read(&image) || image.isNull()) {
        if (error) *error = reader.errorString();
        return false;
    }
    return true;
}

} // namespace

QSizeF TNoteObjectHandler::intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format)
{
    if (format.isImageFormat()) {
        // Only pictures the document holds; Qt's own handler would load a
        // picture name it does not know as a file.
        const QTextImageFormat f = format.toImageFormat();
        const QSizeF natural = NotePictureImage(*doc, f.name()).size();
        const bool hasWidth = f.hasProperty(QTextFormat::ImageWidth), hasHeight = f.hasProperty(QTextFormat::ImageHeight);
        QSizeF size(hasWidth ? f.width() : natural.width(), hasHeight ? f.height() : natural.height());
        if (hasWidth && !hasHeight && natural.width() > 0) size.setHeight(f.width() * natural.height() / natural.width());
        if (hasHeight && !hasWidth && natural.height() > 0) size.setWidth(f.height() * natural.width() / natural.height());
        return size.isEmpty() ? QSizeF(16, 16) : size;
    }
    if (IsNoteHorizontalLine(format))
        return {AvailableWidth(doc, posInDocument), NoteLineWidth(format) + 2 * LinePadding};
    // Check box: as wide as high, the height of the text around it.
    QPaintDevice* device = doc->documentLayout()->paintDevice();
    const QFontMetricsF fm = device ? QFontMetricsF(format.toCharFormat().font(), device) : QFontMetricsF(format.toCharFormat().font());
    const qreal side = qRound(fm.ascent() + fm.descent());
    return {side, side};
}

void TNoteObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format)
{
    painter->save();
    if (format.isImageFormat()) {
        const QImage image = NotePictureImage(*doc, format.toImageFormat().name());
        if (image.isNull()) {
            painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
            painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(rect, image);
        }
    } else if (IsNoteHorizontalLine(format)) {
        const qreal w = NoteLineWidth(format);
        painter->fillRect(QRectF(rect.left(), rect.center().y() - w / 2, rect.width(), w), NoteLineColor(format));
    } else if (IsNoteCheckBox(format)) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        const qreal side = qMin(rect.width(), rect.height());
        const QRectF box(rect.left() + 1.5, rect.top() + (rect.height() - side) / 2 + 1.5, side - 3, side - 3);
        painter->setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        painter->setBrush(Qt::white);
        painter->drawRect(box);
        if (NoteCheckBoxChecked(format)) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
            tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.25);
            painter->setPen(QPen(Qt::black, qMax<qreal>(1.5, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
    }
    painter->restore();
}

namespace {

bool anyOverlongWord(QTextBlock from, const QTextBlock& last)
{
    for (; from.isValid(); from = from.next()) {
        if (HasOverlongWord(from.text())) return true;
        if (from == last) break;
    }
    return false;
}

// Watches one document's changes (see FollowOverlongWords); a child of the
// document, found again by its name.
class TOverlongWordWatcher : public QObject
{
public:
    explicit TOverlongWordWatcher(QTextDocument& doc) : QObject(&doc), m_doc(doc)
    {
        setObjectName(QStringLiteral("overlongWordWatcher"));
        // The document tells of a change before its layout hears of it, and
        // only once it has a layout: it gets one now, with the note's own
        // object handlers, which never read a picture name as a file.
        RegisterNoteObjects(doc);
        connect(&doc, &QTextDocument::contentsChange, this, &TOverlongWordWatcher::changed);
        WrapForOverlongWords(doc, anyOverlongWord(doc.begin(), doc.lastBlock()));
    }

private:
    void changed(int from, int removed, int added)
    {
        switch (m_doc.defaultTextOption().wrapMode()) {
        case QTextOption::WrapAtWordBoundaryOrAnywhere:
            // Only the paragraphs the change reaches can have gained one.
            if (added > 0 && anyOverlongWord(m_doc.findBlock(from), m_doc.findBlock(from + added)))
                WrapForOverlongWords(m_doc, true);
            break;
        case QTextOption::WrapAnywhere:
            // The last over-long word may have gone.
            if (removed > 0) WrapForOverlongWords(m_doc, anyOverlongWord(m_doc.begin(), m_doc.lastBlock()));
            break;
        default: break; // a document set not to wrap, or only at word boundaries
        }
    }

    QTextDocument& m_doc;
};

} // namespace

bool HasOverlongWord(QStringView text)
{
    if (text.size() < OverlongWordLength) return false;
    // Only a stretch without blanks can hold one; the line breaker looks at
    // those stretches alone. A non-breaking space joins its neighbours.
    const auto blank = [](QChar c) {
        return c.isSpace() && c != QChar::Nbsp && c.unicode() != 0x2007 && c.unicode() != 0x202F;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !blank(text[i])) continue;
        // From a place a line may break at, the next such place must come
        // within the limit. The line breaker looks at one window of the
        // limit's length at a time (a whole megabyte at once would cost more
        // than the layout it spares) and goes on from the last place found.
        for (qsizetype from = start; i - from >= OverlongWordLength;) {
            const QStringView window = text.mid(from, OverlongWordLength);
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, window.data(), int(window.size()));
            qsizetype last = 0;
            for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < window.size(); at = breaks.toNextBoundary())
                last = at;
            if (last == 0) return true;
            from += last;
        }
        start = i + 1;
    }
    return false;
}

void WrapForOverlongWords(QTextDocument& doc, bool overlong)
{
    const QTextOption::WrapMode mode = doc.defaultTextOption().wrapMode();
    if (mode != QTextOption::WrapAtWordBoundaryOrAnywhere && mode != QTextOption::WrapAnywhere) return;
    const QTextOption::WrapMode wanted = overlong ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode == wanted) return;
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(wanted);
    doc.setDefaultTextOption(option);
}

void FollowOverlongWords(QTextDocument& doc)
{
    if (doc.findChild<TOverlongWordWatcher*>(QStringLiteral("overlongWordWatcher"), Qt::FindDirectChildrenOnly)) return;
    new TOverlongWordWatcher(doc);
}

namespace {

// Qt lays a table out again only when a change reaches past the table's first
// position. A change that ends right there (the first row of a one-column
// table taken away or put back while its cell is empty) changes the table's
// rows and leaves the layout of the old ones: the next paint of part of the
// table reads a row that is gone and crashes. Such a change is widened over
// the table while the document tells of it, before its layout hears of it.
void widenOverTableStartingAt(QTextDocument& doc, int position)
{
    for (QTextFrame* f = doc.frameAt(position); f && f != doc.rootFrame(); f = f->parentFrame())
        if (f->firstPosition() == position && qobject_cast<QTextTable*>(f))
            doc.markContentsDirty(position - 1, f->lastPosition() - position + 2);
}

} // namespace

TNoteDocument::TNoteDocument(QObject* parent) : QTextDocument(parent)
{
    RegisterNoteObjects(*this);
    FollowOverlongWords(*this);
    connect(this, &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) { widenOverTableStartingAt(*this, from + qMax(removed, added)); });
}

QVariant TNoteDocument::loadResource(int, const QUrl&) { return {}; }

void RegisterNoteObjects(QTextDocument& doc)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    auto* handler = layout->findChild<TNoteObjectHandler*>(QString(), Qt::FindDirectChildrenOnly);
    if (handler) return;
    handler = new TNoteObjectHandler(layout); // dies with the layout it serves
    layout->registerHandler(QTextFormat::ImageObject, handler);
    layout->registerHandler(NoteObject::CheckBox, handler);
    layout->registerHandler(NoteObject::HorizontalLine, handler);
}

void InsertNoteCheckBox(QTextCursor& cursor, bool checked)
{
    if (cursor.document()) RegisterNoteObjects(*cursor.document());
    QTextCharFormat f = cursor.charFormat();
    f.setObjectType(NoteObject::CheckBox);
    f.setProperty(NoteProp::CheckBoxChecked, checked);
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    SetNotePictureAlign(f, NotePictureAlign::AbsMiddle);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

bool ToggleNoteCheckBox(QTextDocument& doc, int position)
{
    if (position < 0 || position >= doc.characterCount() - 1) return false;
    if (doc.characterAt(position) != QChar::ObjectReplacementCharacter) return false;
    QTextCursor c(&doc);
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f = c.charFormat(); // the format of the character before the cursor: the object
    if (!IsNoteCheckBox(f)) return false;
    f.setProperty(NoteProp::CheckBoxChecked, !NoteCheckBoxChecked(f));
    c.setCharFormat(f); // an undoable edit; sets the document modified
    return true;
}

void InsertNoteHorizontalLine(QTextCursor& cursor, const QColor& color, int width)
{
    if (cursor.document()) RegisterNoteObjects(*cursor.document());
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    if (!cursor.atBlockStart()) cursor.insertBlock();
    QTextCharFormat f = cursor.charFormat();
    f.setObjectType(NoteObject::HorizontalLine);
    f.setProperty(NoteProp::LineColor, color.isValid() ? color : QColor(Qt::black));
    f.setProperty(NoteProp::LineWidth, qBound(1, width, 5));
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
    if (!cursor.atBlockEnd())
        cursor.insertBlock();
    else if (cursor.block().next().isValid())
        cursor.movePosition(QTextCursor::NextBlock);
    else
        cursor.insertBlock();
    cursor.endEditBlock();
}

QColor NoteBackgroundColor(const QTextDocument& doc)
{
    return doc.rootFrame()->frameFormat().colorProperty(NoteProp::BackgroundColor);
}

void SetNoteBackgroundColor(QTextDocument& doc, const QColor& color)
{
    QTextFrameFormat f = doc.rootFrame()->frameFormat();
    if (color.isValid())
        f.setProperty(NoteProp::BackgroundColor, color);
    else
        f.clearProperty(NoteProp::BackgroundColor);
    doc.rootFrame()->setFrameFormat(f);
}

QString NoteBackgroundPicture(const QTextDocument& doc)
{
    return doc.rootFrame()->frameFormat().stringProperty(NoteProp::BackgroundPicture);
}

NoteBackgroundPosition NoteBackgroundPositionOf(const QTextDocument& doc)
{
    const int v = doc.rootFrame()->frameFormat().intProperty(NoteProp::BackgroundPosition);
    return (v >= 0 && v <= 7) ? NoteBackgroundPosition(v) : NoteBackgroundPosition::Tiles;
}

void SetNoteBackgroundPicture(QTextDocument& doc, const QString& imageName, NoteBackgroundPosition position)
{
    if (imageName.isEmpty()) return ClearNoteBackgroundPicture(doc);
    QTextFrameFormat f = doc.rootFrame()->frameFormat();
    f.setProperty(NoteProp::BackgroundPicture, imageName);
    f.setProperty(NoteProp::BackgroundPosition, int(position));
    doc.rootFrame()->setFrameFormat(f);
}

void ClearNoteBackgroundPicture(QTextDocument& doc)
{
    QTextFrameFormat f = doc.rootFrame()->frameFormat();
    f.clearProperty(NoteProp::BackgroundPicture);
    f.clearProperty(NoteProp::BackgroundPosition);
    doc.rootFrame()->setFrameFormat(f);
}

bool AddNotePictureNamed(QTextDocument& doc, const QString& name, const QByteArray& bytes, QString* error)
{
    QImage image;
    QString format;
    if (!Decode(bytes, image, format, error)) return false;
    const QUrl url(name);
    doc.addResource(QTextDocument::ImageResource, url, image);
    doc.addResource(NoteResource::PictureBytes, NotePictureBytesKey(name), bytes);
    doc.addResource(NoteResource::PictureFormat, NotePictureFormatKey(name), format);
    return true;
}

QString AddNotePicture(QTextDocument& doc, const QByteArray& bytes, QString* error)
{
    const QString format = FormatOf(bytes);
    const QString name = QStringLiteral("note-picture-%1.%2")
                             .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(20)),
                                  format.isEmpty() ? QStringLiteral("bin") : format);
    if (!NotePictureBytes(doc, name).isEmpty()) return name; // already there
    return AddNotePictureNamed(doc, name, bytes, error) ? name : QString();
}

QString AddNotePictureImage(QTextDocument& doc, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return {};
    return AddNotePicture(doc, bytes);
}

QImage NotePictureImage(const QTextDocument& doc, const QString& imageName)
{
    return doc.resource(QTextDocument::ImageResource, QUrl(imageName)).value<QImage>();
}

void CopyNotePictures(const QTextDocument& shownIn, const QTextDocument& from, QTextDocument& to)
{
    for (QTextBlock b = shownIn.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) CopyNotePicture(from, to, f.toImageFormat().name());
        }
}

void InsertNotePicture(QTextCursor& cursor, const QString& imageName, NotePictureAlign align)
{
    QTextImageFormat f;
    f.merge(cursor.charFormat());
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    f.setObjectType(QTextFormat::ImageObject);
    f.setName(imageName);
    SetNotePictureAlign(f, align);
    cursor.insertImage(f);
}
