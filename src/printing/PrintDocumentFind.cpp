/*
 * Lays out found entries as a two-column table, picture beside text, and shows them in the print
 * document window. PrintFoundEntries creates that window only when none is open, lets
 * BuildFoundEntriesDocument fill its document and calls FinishFilling last. The builder replaces
 * whatever the document held before.
 */
#include "printing/PrintDocumentFind.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteFormats.h"
#include "printing/PrintDocumentWindow.h"

#include <QColor>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// The document window's text styles the list uses.
QTextCharFormat normalText()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")});
    f.setFontPointSize(8);
    return f;
}

QTextCharFormat subheading()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    f.setForeground(QColor(Qt::black));
    return f;
}

QTextCharFormat keywords()
{
    // Built on subheading(), so a change of font there reaches the results label too; only the
    // colour differs.
    QTextCharFormat f = subheading();
    f.setForeground(QColor(0x03, 0x7E, 0xE2));
    return f;
}

} // namespace

void BuildFoundEntriesDocument(QTextDocument& doc, const QString& resultsLabel,
                               const QList<QPair<QImage, QString>>& hits)
{
    doc.clear();
    QTextCursor c(&doc);
    c.insertText(resultsLabel, keywords());
    c.insertBlock(QTextBlockFormat(), keywords());

    const QColor border(244, 244, 244);
    QTextTableFormat tf;
    tf.setBackground(QColor(Qt::white));
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderBrush(border);
    tf.setBorder(1);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    // The picture column is fixed at 20 pixels, and the text column takes what is left of the full
    // width.
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 20), QTextLength()});
    tf.setProperty(NoteProp::CellBorderWidth, 1);
    tf.setProperty(NoteProp::CellBorderColor, border);
    tf.setProperty(NoteProp::TableBorderHSpacing, 0);
    tf.setProperty(NoteProp::TableBorderVSpacing, 0);
    tf.setProperty(NoteProp::TableCellHSpacing, 0);
    tf.setProperty(NoteProp::TableCellVSpacing, 0);
    // One row more than there are hits, for the header in row 0: three hits make four rows, and no
    // hits leave the header alone.
    QTextTable* table = c.insertTable(int(hits.size()) + 1, 2, tf);

    for (int col = 0; col < 2; ++col) {
        QTextTableCell cell = table->cellAt(0, col);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setBackground(border);
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cell.setFormat(cf);
    }
    // Only the text column gets a heading; the header cell above the pictures stays empty.
    QTextCursor title = table->cellAt(0, 1).firstCursorPosition();
    title.insertText(QStringLiteral("Title"), subheading());

    for (int i = 0; i < hits.size(); ++i) {
        const int row = i + 1;
        // A hit without a picture still gets its row, with the first cell left empty.
        if (!hits[i].first.isNull()) {
            const QString name = AddNotePictureImage(doc, hits[i].first);
            QTextCursor picture = table->cellAt(row, 0).firstCursorPosition();
            InsertNotePicture(picture, name, NotePictureAlign::Baseline);
        }
        QTextTableCell cell = table->cellAt(row, 1);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cell.setFormat(cf);
        QTextCursor text = cell.firstCursorPosition();
        text.insertText(hits[i].second, normalText());
    }
    // Filling the document marked it as modified; a freshly built list starts out as unchanged.
    doc.setModified(false);
}

bool PrintFoundEntries(const QString& resultsLabel, const QList<QPair<QImage, QString>>& hits)
{
    // Checked before anything is created, so false means that no new window was made.
    if (RefuseWhilePrintWindowOpen()) return false;
    TPrintPreviewFrm1* window = CreatePrintPreviewWindow();
    BuildFoundEntriesDocument(*window->Document(), resultsLabel, hits);
    window->FinishFilling();
    return true;
}
