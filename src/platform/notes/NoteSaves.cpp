/*
 * Turns a note into the bytes of one of four file formats, and edits notes in place: pictures to
 * JPEG, two tables into one. SaveNote picks the saver; each saver builds its output in memory and
 * hands it to WriteFile, which replaces the target once the whole write has succeeded. The two
 * text savers share NotePlainText, and the HTML saver edits a clone, so saving leaves the caller's
 * document as it was. MatchTableColumnWidths looks for the earlier table and JoinTables moves the
 * rows.
 */
#include "platform/notes/NoteSaves.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/NoteTexts.h"
#include "platform/notes/RtfCodePages.h"
#include "platform/notes/RtfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cerrno>
#include <memory>

namespace {

// The steps run in order and stop at the first that fails, so commit is reached after all bytes
// were accepted and flushed. The error text is set on failure alone, and a null pointer means that
// the caller wants none.
bool WriteFile(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QSaveFile file(fileName);
    // A failed flush must stop the commit: QSaveFile would put the cut-off file in place.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    // Qt may name no reason ("Unknown error"); the errno met then does.
    const int systemError = errno;
    if (error)
        *error = TPlatformMessage(NoteTexts::CannotWrite,
                                  {QDir::toNativeSeparators(fileName),
                                   TPlatformMessage::SystemErrorText(file.errorString(), systemError)})
                     .Text();
    // Drops what was written so far; a file that was there before keeps its old content.
    file.cancelWriting();
    return false;
}

QString FileExtensionFor(const QString& format)
{
    // Compared in lower case: "JPEG" and "jpg" both give "jpg". An unknown format falls back to
    // "png", and other names serve as the extension themselves, "BMP" as "bmp".
    const QString f = format.toLower();
    if (f == QLatin1String("jpeg") || f == QLatin1String("jpg")) return QStringLiteral("jpg");
    if (f.isEmpty()) return QStringLiteral("png");
    return f;
}

bool IsBlank(const QString& text)
{
    // Empty text is blank too, but a space is not: a note holding one space has content.
    for (const QChar c : text)
        if (c != '\t') return false;
    return true;
}

bool HasTable(const QTextFrame* frame)
{
    // A table may sit inside a plain frame, so the search goes down through the child frames.
    for (const QTextFrame* child : frame->childFrames())
        if (qobject_cast<const QTextTable*>(child) || HasTable(child)) return true;
    return false;
}

} // namespace

QString NoteHtmlImagesFolder(const QString& fileName)
{
    const QFileInfo info(fileName);
    // Only the last extension is cut off: "report.v2.html" gives "report.v2.images".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".images"));
}

bool SaveNoteRtf(const QTextDocument& doc, const QString& fileName, const NoteSaveOptions& options, QString* error)
{
    RtfWriteOptions rtf;
    rtf.codePage = options.codePage;
    return WriteFile(fileName, WriteRtf(doc, rtf), error);
}

bool SaveNoteHtml(const QTextDocument& doc, const QString& fileName, QString* error)
{
    const QFileInfo info(fileName);
    const QString folder = NoteHtmlImagesFolder(fileName);
    const QString folderName = QFileInfo(folder).fileName();
    // The edits below go to the clone, while picture bytes and decoded pictures are still looked
    // up in the caller's document.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    copy->setMetaInformation(QTextDocument::DocumentTitle, info.completeBaseName());
    const QColor background = NoteBackgroundColor(doc);
    if (background.isValid()) {
        QTextFrameFormat ff = copy->rootFrame()->frameFormat();
        ff.setBackground(background);
        copy->rootFrame()->setFrameFormat(ff);
    }

    // Pictures to files, numbered in document order; one file per picture.
    QHash<QString, QString> written; // image name -> relative path
    // The blocks are listed once and used twice: forwards to number the pictures, backwards to
    // edit.
    QList<QTextBlock> blocks;
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) blocks.append(b);
    for (const QTextBlock& block : blocks) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QString name = f.toImageFormat().name();
            // A picture used several times under one name is written once, and all its places
            // refer to that file.
            if (written.contains(name)) continue;
            QByteArray bytes = NotePictureBytes(doc, name);
            QString format = NotePictureFormat(doc, name);
            // Without original bytes the decoded picture is written as PNG. When there is no
            // decoded picture either, the name stays out of the map, and the second pass leaves
            // that picture as it is.
            if (bytes.isEmpty()) {
                const QImage decoded = NotePictureImage(doc, name);
                if (decoded.isNull()) continue;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                decoded.save(&buffer, "PNG");
                format = QStringLiteral("png");
            }
            // Made at the first picture that needs it, so a note without pictures leaves no empty
            // folder. mkpath also succeeds when the folder exists already.
            if (!QDir().mkpath(folder)) {
                if (error) *error = QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(folder));
                return false;
            }
            const QString file = QStringLiteral("img%1.%2").arg(written.size() + 1).arg(FileExtensionFor(format));
            // A failure here ends the save before the HTML file is touched; pictures written up to
            // then remain in the folder.
            if (!WriteFile(QDir(folder).filePath(file), bytes, error)) return false;
            written.insert(name, folderName + '/' + file);
        }
    }

    // Objects to what HTML has, from the end so that edits do not move what
    // is still to come.
    for (auto bit = blocks.crbegin(); bit != blocks.crend(); ++bit) {
        const QTextBlock block = *bit;
        // Collected before anything is edited, because the edits change the fragments that the
        // block's iterator walks over.
        QList<QTextFragment> fragments;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) fragments.append(it.fragment());
        for (auto fit = fragments.crbegin(); fit != fragments.crend(); ++fit) {
            const QTextFragment& fragment = *fit;
            const QTextCharFormat f = fragment.charFormat();
            // Neighbouring objects of equal format share one fragment, so each character is
            // handled alone. A fragment at position 10 with length 3 is worked through as 12, 11,
            // 10, and removing one leaves the earlier positions valid.
            for (int i = fragment.length() - 1; i >= 0; --i) {
                QTextCursor c(copy.get());
                c.setPosition(fragment.position() + i);
                c.setPosition(fragment.position() + i + 1, QTextCursor::KeepAnchor);
                if (f.isImageFormat()) {
                    QTextImageFormat image = f.toImageFormat();
                    const QString name = image.name();
                    if (!written.contains(name)) continue;
                    // Picture sizes are written.
                    const QImage decoded = NotePictureImage(doc, name);
                    // Fills in a missing size alone; a width or height the user's note already
                    // gives is kept.
                    if (image.width() <= 0 && !decoded.isNull()) image.setWidth(decoded.width());
                    if (image.height() <= 0 && !decoded.isNull()) image.setHeight(decoded.height());
                    image.setName(written.value(name));
                    c.setCharFormat(image);
                } else if (IsNoteCheckBox(f)) {
                    // The object type has to go, or the inserted character would still count as a
                    // check box object instead of text. The ballot box character shows the state,
                    // so the properties that belonged to the object go too.
                    QTextCharFormat text = f;
                    text.setObjectType(QTextFormat::NoObject);
                    text.clearProperty(NoteProp::PictureAlign);
                    text.clearProperty(QTextFormat::TextVerticalAlignment);
                    text.clearProperty(NoteProp::CheckBoxChecked);
                    c.insertText(QString(QChar(NoteCheckBoxChecked(f) ? 0x2612 : 0x2610)), text);
                } else if (IsNoteHorizontalLine(f)) {
                    // The object character is removed and its paragraph takes over the line as a
                    // ruler of 100 percent width.
                    c.removeSelectedText();
                    QTextBlockFormat bf = c.blockFormat();
                    bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
                    c.setBlockFormat(bf);
                }
            }
        }
        // Paragraph shading as the paragraph's own background.
        const QColor shading = block.blockFormat().colorProperty(NoteProp::Shading);
        if (shading.isValid()) {
            QTextCursor c(block);
            QTextBlockFormat bf = block.blockFormat();
            bf.setBackground(shading);
            c.setBlockFormat(bf);
        }
    }
    return WriteFile(fileName, copy->toHtml().toUtf8(), error);
}

QString NotePlainText(const QTextDocument& doc)
{
    QString out;
    bool firstBlock = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!firstBlock) out += '\n';
        firstBlock = false;
        // The list's own marker, such as "1.", or a bullet when the list gives no text, then a tab
        // before the paragraph's text.
        if (QTextList* list = block.textList()) {
            const QString marker = list->itemText(block);
            out += marker.isEmpty() ? QStringLiteral("\u2022") : marker;
            out += '\t';
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const QString text = fragment.text();
            for (const QChar c : text) {
                // Objects appear in the text as this one character, so the fragment's format tells
                // which kind it is.
                if (c == QChar::ObjectReplacementCharacter) {
                    if (IsNoteCheckBox(f)) out += NoteCheckBoxChecked(f) ? QStringLiteral("[x]") : QStringLiteral("[ ]");
                    else if (IsNoteHorizontalLine(f)) out += QString(NoteTextLineWidth, '-');
                    // pictures have no text
                } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                    out += '\n';
                } else if (c == QChar::Nbsp) {
                    out += ' ';
                } else {
                    out += c;
                }
            }
        }
    }
    return out;
}

bool SaveNoteText(const QTextDocument& doc, const QString& fileName, const NoteSaveOptions& options, QString* error)
{
    // NotePlainText writes its line breaks as a single "\n", which makes one replacement enough
    // for CR LF.
    QString text = NotePlainText(doc);
    text.replace('\n', QLatin1String("\r\n"));
    return WriteFile(fileName, RtfCodePages::Encode(options.codePage, text), error);
}

bool SaveNoteUnicodeText(const QTextDocument& doc, const QString& fileName, QString* error)
{
    QString text = NotePlainText(doc);
    text.replace('\n', QLatin1String("\r\n"));
    // The mark FF FE tells readers that the low byte comes first. "A" (U+0041) follows as 41 00
    // and a bullet (U+2022) as 22 20. A character beyond U+FFFF is two QChars and is written as
    // its surrogate pair.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return WriteFile(fileName, bytes, error);
}

bool SaveNote(const QTextDocument& doc, const QString& fileName, NoteFileFormat format, const NoteSaveOptions& options,
              QString* error)
{
    // The switch has no default; a number outside the enumeration, cast from a dialog's filter
    // index, falls through to the error below.
    switch (format) {
    case NoteFileFormat::Rtf: return SaveNoteRtf(doc, fileName, options, error);
    case NoteFileFormat::Html: return SaveNoteHtml(doc, fileName, error);
    case NoteFileFormat::Text: return SaveNoteText(doc, fileName, options, error);
    case NoteFileFormat::UnicodeText: return SaveNoteUnicodeText(doc, fileName, error);
    }
    if (error) *error = QStringLiteral("Unknown file format.");
    return false;
}

bool HasContent(const QTextDocument& doc)
{
    // Tables are looked for first because an empty one has no text or object that the loop over
    // the blocks could find.
    if (HasTable(doc.rootFrame())) return true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.textList()) return true;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat() || f.objectType() != QTextFormat::NoObject) return true;
            if (!IsBlank(fragment.text())) return true;
        }
    }
    return false;
}

bool ConvertPictureToJpeg(QTextDocument& doc, int position)
{
    // The last character of a document is its closing paragraph separator. "abc" has a
    // characterCount of 4, so positions 0 to 2 can hold a picture.
    if (position < 0 || position >= doc.characterCount() - 1) return false;
    QTextCursor c(&doc);
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    // QTextCursor reports the format of the character before its position; with the cursor placed
    // after the picture, that is the picture's own format.
    const QTextCharFormat f = c.charFormat();
    if (!f.isImageFormat()) return false;
    QTextImageFormat image = f.toImageFormat();
    const QString format = NotePictureFormat(doc, image.name()).toLower();
    if (format == QLatin1String("jpeg") || format == QLatin1String("jpg") || format == QLatin1String("gif") ||
        format == QLatin1String("png"))
        return false;
    const QImage source = NotePictureImage(doc, image.name());
    if (source.isNull()) return false;
    // JPEG has no transparency: what shows through becomes white.
    QImage opaque(source.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        // The painter lives in its own scope so that it has finished with the image before the
        // image is encoded.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, source);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!opaque.save(&buffer, "JPEG")) return false;
    // The document changes in the last step alone: when encoding or storing fails, the picture
    // keeps its old name.
    const QString name = AddNotePicture(doc, bytes);
    if (name.isEmpty()) return false;
    image.setName(name);
    c.setCharFormat(image);
    return true;
}

int ConvertPicturesToJpeg(QTextDocument& doc)
{
    // Positions are gathered first, since a conversion changes formats under the iterator. They
    // stay right because a conversion replaces a format and adds or removes no characters.
    QList<int> positions;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i) positions.append(it.fragment().position() + i);
    int changed = 0;
    for (int position : positions) changed += ConvertPictureToJpeg(doc, position) ? 1 : 0;
    return changed;
}

bool MatchTableColumnWidths(QTextDocument& doc, QTextTable* second)
{
    if (!second || second->document() != &doc) return false;
    QTextFrame* parent = second->parentFrame();
    if (!parent) return false;
    // The table before it, with nothing but empty paragraphs between.
    QTextTable* first = nullptr;
    for (QTextFrame::iterator it = parent->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame() == second) break;
        // A plain frame in between makes the cast give null, so it breaks the neighbourhood just
        // as text does. A block's length counts its separator: 1 means an empty paragraph, which
        // leaves the table found so far in place.
        if (QTextFrame* frame = it.currentFrame()) first = qobject_cast<QTextTable*>(frame);
        else if (it.currentBlock().length() > 1) first = nullptr;
    }
    if (!first) return false;
    QTextCursor edit(&doc);
    // One edit block makes the whole join a single undo step.
    edit.beginEditBlock();
    const bool joined = JoinTables(doc, *first, second);
    edit.endEditBlock();
    return joined;
}

bool JoinTables(QTextDocument& doc, QTextTable& first, QTextTable* second)
{
    if (!second || second == &first) return false;
    // Same cells in the first rows, same column widths.
    auto cellsInFirstRow = [](QTextTable& t) {
        // Counts cells, not columns: four columns with spans 2, 1, 1 give 3. Stepping by at least
        // 1 keeps the loop moving whatever span is reported.
        int cells = 0;
        for (int c = 0; c < t.columns(); c += qMax(1, t.cellAt(0, c).columnSpan())) ++cells;
        return cells;
    };
    if (first.columns() != second->columns() || cellsInFirstRow(first) != cellsInFirstRow(*second)) return false;
    const QTextTableFormat tf1 = first.format();
    const QTextTableFormat tf2 = second->format();
    // The constraints must match in kind as well as value, so a fixed 100 and 100 percent differ.
    // All refusals come before the first edit, which leaves both tables whole.
    if (tf1.columnWidthConstraints() != tf2.columnWidthConstraints()) return false;
    const bool colorsDiffer = tf1.background() != tf2.background();

    // Taken before the rows are added: row r of the second table lands in row base + r. With 3
    // rows in the first table, row 0 goes to row 3.
    const int base = first.rows();
    first.appendRows(second->rows());
    for (int r = 0; r < second->rows(); ++r) {
        for (int c = 0; c < second->columns(); ++c) {
            const QTextTableCell from = second->cellAt(r, c);
            // cellAt gives the merged cell for all the places it covers; copying at its top left
            // corner alone keeps its content from being inserted again.
            if (from.row() != r || from.column() != c) continue;
            // Merged while the new cells are still empty, so the merge has no text to move.
            if (from.rowSpan() > 1 || from.columnSpan() > 1) first.mergeCells(base + r, c, from.rowSpan(), from.columnSpan());
            QTextTableCell to = first.cellAt(base + r, c);
            QTextTableCellFormat cf = from.format().toTableCellFormat();
            // A cell without a colour showed its own table's colour. After the move it would show
            // the first table's, so the old one is stored in the cell.
            if (colorsDiffer && cf.background().style() == Qt::NoBrush && tf2.background().style() != Qt::NoBrush)
                cf.setBackground(tf2.background());
            to.setFormat(cf);
            QTextCursor source(&doc);
            // Read afresh for each cell: inserts into the first table push the second one further
            // down the document.
            source.setPosition(from.firstPosition());
            source.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
            const QTextDocumentFragment content = source.selection();
            QTextCursor target = to.firstCursorPosition();
            target.insertFragment(content);
        }
    }
    // Remove the second table and the empty paragraphs before it.
    QTextCursor remove(&doc);
    // From just behind the first table to just behind the second. The second table is not used
    // after this removal.
    remove.setPosition(first.lastPosition() + 1);
    remove.setPosition(second->lastPosition() + 1, QTextCursor::KeepAnchor);
    remove.removeSelectedText();
    return true;
}
