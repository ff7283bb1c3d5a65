/*
 * Builds three report layouts as rich-text documents and returns each as an ID, a name and three
 * serialized parts. A TPart wraps one document with a cursor and a placeholder counter; the
 * template functions fill it top to bottom, then take its bytes through Stream(). Placeholder text
 * carries its tag and number as properties of its character format, while ordinary text between
 * placeholders carries neither. Header, details and footer are separate TPart objects, so
 * numbering starts again at 1 in each of them.
 */
#include "PrintTemplates.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/NoteStream.h"

#include <QColor>
#include <QFont>
#include <QTextCursor>
#include <QTextTable>

namespace {

const QColor HeadingColor(0x03, 0x7E, 0xE2); // the document window's "Heading" blue
const QColor CaptionFill(0xF4, 0xF4, 0xF4);
const QColor GridColor(0xC0, 0xC0, 0xC0);

// Sets weight, slant and colour even at their defaults, so a run never depends on the format of
// the text before it.
QTextCharFormat textStyle(qreal points, bool bold = false, bool italic = false, const QColor& color = Qt::black)
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setForeground(color);
    return f;
}

// One part under construction; every placeholder gets the next number.
class TPart
{
public:
    // m_cursor is built from the address of m_doc, so m_doc has to stay declared before it:
    // members are constructed in declaration order.
    TPart() : m_cursor(&m_doc) {}

    QTextCursor& Cursor() { return m_cursor; }

    // Inserts at the caller's cursor, which moves past the new text, so repeated calls with one
    // cursor put items side by side. The number comes from the part rather than the cursor, so
    // cells filled through their own cursors still share one sequence.
    void Placeholder(QTextCursor& c, const char* tag, const char* word, const QTextCharFormat& style)
    {
        // Tagging a copy keeps the caller's style free of the tag and number, so the same style
        // can go on to plain Text() calls.
        QTextCharFormat f = style;
        f.setProperty(NoteProp::ItemTag, QLatin1String(tag));
        // Incremented before use, so the first placeholder is 1. The differing number also keeps
        // neighbours apart: Qt joins adjacent text of equal format into one fragment, and two
        // "Field Value" items in the same style would otherwise merge.
        f.setProperty(NoteProp::PlaceholderId, ++m_lastId);
        c.insertText(QLatin1String(word), f);
    }
    void Placeholder(const char* tag, const char* word, const QTextCharFormat& style)
    {
        Placeholder(m_cursor, tag, word, style);
    }
    void Text(const QString& text, const QTextCharFormat& style) { m_cursor.insertText(text, style); }
    void NewParagraph() { m_cursor.insertBlock(); }

    // A table of the given column widths (percent of the page) and rows;
    // the caption rows (the first `captionRows`) are filled grey.
    QTextTable* Table(const std::vector<qreal>& widths, int rows, int captionRows)
    {
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderBrush(GridColor);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // Collapsed borders with zero cell spacing make neighbouring cells share a single grid
        // line.
        tf.setBorderCollapse(true);
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QList<QTextLength> constraints;
        for (qreal w : widths) constraints << QTextLength(QTextLength::PercentageLength, w);
        tf.setColumnWidthConstraints(constraints);
        // Width and colour repeat the Qt border set above; change both pairs together.
        tf.setProperty(NoteProp::CellBorderWidth, 1);
        tf.setProperty(NoteProp::CellBorderColor, GridColor);
        // The number of columns follows from widths, so callers' cell loops must match its length.
        // The document owns the returned table, which is valid only while this TPart lives.
        QTextTable* table = m_cursor.insertTable(rows, int(widths.size()), tf);
        for (int r = 0; r < captionRows; ++r)
            for (int col = 0; col < table->columns(); ++col) {
                // format() returns a copy, so the fill takes effect only through the setFormat()
                // call below. With captionRows 0, as in the details tables, no cell is touched.
                QTextTableCellFormat cf = table->cellAt(r, col).format().toTableCellFormat();
                cf.setBackground(CaptionFill);
                table->cellAt(r, col).setFormat(cf);
            }
        return table;
    }

    // Serializes the document as it stands at the call, so call it once the part is complete.
    QByteArray Stream() const { return WriteNoteStream(m_doc); }

private:
    TNoteDocument m_doc;
    QTextCursor m_cursor;
    int m_lastId = 0;
};

// Writes the centred title as placeholder 1 of the part and leaves the cursor in a fresh
// paragraph, ready for a table or for nothing more.
void title(TPart& part)
{
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    part.Cursor().setBlockFormat(centred);
    part.Placeholder("Report Title", "Report Title", textStyle(16, true, false, HeadingColor));
    part.NewParagraph();
    // A new block inherits the centring of the one before it, so it is reset here for whatever
    // follows the title.
    part.Cursor().setBlockFormat(QTextBlockFormat());
}

// Caption row above, one value row per entry: both tables share the column
// layout, so the report joins them into one table.
TShippedPrintTemplate tableTemplate()
{
    // Percentages adding up to 100, in the same order as words below. Both tables take this one
    // list, which keeps captions and values aligned.
    const std::vector<qreal> widths = {34, 13, 10, 13, 10, 10, 10};
    const char* words[] = {"Title", "Start Date", "Start Time", "End Date", "End Time", "Recurrence", "Completion"};
    TPart header;
    title(header);
    QTextTable* captions = header.Table(widths, 1, 1);
    for (int col = 0; col < 7; ++col) {
        QTextCursor c = captions->cellAt(0, col).firstCursorPosition();
        // The title already took number 1, so these captions get 2 to 8; the value cells in
        // details get 1 to 7.
        header.Placeholder(c, "Field Name", words[col], textStyle(9, true));
    }
    TPart details;
    QTextTable* values = details.Table(widths, 1, 0);
    for (int col = 0; col < 7; ++col) {
        QTextCursor c = values->cellAt(0, col).firstCursorPosition();
        details.Placeholder(c, "Field Value", words[col], textStyle(9));
    }
    TPart footer;
    return {1, QStringLiteral("Table"), header.Stream(), details.Stream(), footer.Stream()};
}

// Each entry as a short block of lines with its note below.
TShippedPrintTemplate listTemplate()
{
    TPart header;
    title(header);
    TPart details;
    const QTextCharFormat caption = textStyle(9, true);
    const QTextCharFormat value = textStyle(9);
    details.Placeholder("Field Value", "Title", textStyle(11, true, false, HeadingColor));
    details.Text(QStringLiteral(" "), value);
    // Recurrence and Completion follow each other with no text between them; they stay two items
    // through their numbers, 2 and 3.
    details.Placeholder("Field Value", "Recurrence", value);
    details.Placeholder("Field Value", "Completion", value);
    details.NewParagraph();
    // The same word appears twice on this line: tagged "Field Name" for the caption and "Field
    // Value" for the date, so the tag alone tells them apart.
    details.Placeholder("Field Name", "Start Date", caption);
    details.Text(QStringLiteral(": "), caption);
    details.Placeholder("Field Value", "Start Date", value);
    details.Text(QStringLiteral(" "), value);
    details.Placeholder("Field Value", "Start Time", value);
    details.NewParagraph();
    details.Placeholder("Field Name", "End Date", caption);
    details.Text(QStringLiteral(": "), caption);
    details.Placeholder("Field Value", "End Date", value);
    details.Text(QStringLiteral(" "), value);
    details.Placeholder("Field Value", "End Time", value);
    details.NewParagraph();
    details.Placeholder("Field Value", "Description", value);
    details.NewParagraph();
    // The closing paragraph holds a single space, leaving a line below the description.
    details.Text(QStringLiteral(" "), value);
    TPart footer;
    footer.Text(QStringLiteral(" "), value);
    footer.NewParagraph();
    footer.Placeholder("Report Title", "Report Title", textStyle(8, false, true, Qt::darkGray));
    return {2, QStringLiteral("List"), header.Stream(), details.Stream(), footer.Stream()};
}

// Title, dates and the note side by side.
TShippedPrintTemplate notesTemplate()
{
    const std::vector<qreal> widths = {25, 20, 20, 35};
    const char* names[] = {"Title", "Start Date", "End Date", "Description"};
    TPart header;
    title(header);
    QTextTable* captions = header.Table(widths, 1, 1);
    for (int col = 0; col < 4; ++col) {
        QTextCursor c = captions->cellAt(0, col).firstCursorPosition();
        header.Placeholder(c, "Field Name", names[col], textStyle(9, true));
    }
    TPart details;
    QTextTable* values = details.Table(widths, 1, 0);
    const QTextCharFormat value = textStyle(9);
    QTextCursor c = values->cellAt(0, 0).firstCursorPosition();
    details.Placeholder(c, "Field Value", "Title", textStyle(9, true));
    // Reassigning c moves on to the next cell. Within a cell the cursor stays behind the last
    // insertion, so date, space and time land in that order.
    c = values->cellAt(0, 1).firstCursorPosition();
    details.Placeholder(c, "Field Value", "Start Date", value);
    c.insertText(QStringLiteral(" "), value);
    details.Placeholder(c, "Field Value", "Start Time", value);
    c = values->cellAt(0, 2).firstCursorPosition();
    details.Placeholder(c, "Field Value", "End Date", value);
    c.insertText(QStringLiteral(" "), value);
    details.Placeholder(c, "Field Value", "End Time", value);
    c = values->cellAt(0, 3).firstCursorPosition();
    details.Placeholder(c, "Field Value", "Description", value);
    TPart footer;
    return {3, QStringLiteral("Table with notes"), header.Stream(), details.Stream(), footer.Stream()};
}

} // namespace

std::vector<TShippedPrintTemplate> ShippedPrintTemplates()
{
    // Builds all three afresh on each call. Their IDs 1, 2 and 3 must stay distinct, as each
    // becomes the ID of its own row in PrintTemplates.
    return {tableTemplate(), listTemplate(), notesTemplate()};
}
