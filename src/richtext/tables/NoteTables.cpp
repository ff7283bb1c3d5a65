/*
 * Converts between the format of a Qt text table and TTableProperties. Qt keeps one padding and
 * one cell spacing, so the separate horizontal and vertical values are stored as extra NoteProp
 * properties beside them. WriteTableProperties sets both kinds, and ReadTableProperties prefers
 * the extra ones and falls back to Qt's own values. Writing also carries the cell border into the
 * cells' own formats.
 */
#include "richtext/tables/NoteTables.h"

#include "platform/notes/NoteFormats.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

namespace {

TColor ColorOf(const QBrush& brush)
{
    return brush.style() == Qt::NoBrush ? clNone : FromQColor(brush.color());
}

QBrush BrushOf(TColor color) { return color == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(color)); }

int IntProperty(const QTextFormat& f, int id, int fallback)
{
    return f.hasProperty(id) ? f.intProperty(id) : fallback;
}

} // namespace

TTableProperties ReadTableProperties(const QTextTable& table)
{
    const QTextTableFormat f = table.format();
    TTableProperties p;
    const QTextLength width = f.width();
    // The sign carries the unit: a fixed 300 reads as 300, and 50 percent as -50. The minimum of 1
    // keeps a tiny width from rounding to 0, which WriteTableProperties takes as no width.
    if (width.type() == QTextLength::FixedLength) p.BestWidth = qMax(1, qRound(width.rawValue()));
    else if (width.type() == QTextLength::PercentageLength) p.BestWidth = -qMax(1, qRound(width.rawValue()));
    p.Color = ColorOf(f.background());
    p.BorderColor = f.hasProperty(QTextFormat::FrameBorderBrush) ? ColorOf(f.borderBrush()) : clGray;
    p.BorderWidth = qRound(f.border());
    const int padding = qRound(f.padding());
    p.BorderHSpacing = IntProperty(f, NoteProp::TableBorderHSpacing, padding);
    p.BorderVSpacing = IntProperty(f, NoteProp::TableBorderVSpacing, padding);
    const int spacing = qRound(f.cellSpacing());
    p.CellHSpacing = IntProperty(f, NoteProp::TableCellHSpacing, spacing);
    p.CellVSpacing = IntProperty(f, NoteProp::TableCellVSpacing, spacing);
    p.CellBorderWidth = IntProperty(f, NoteProp::CellBorderWidth, p.BorderWidth);
    const QColor cellColor = f.colorProperty(NoteProp::CellBorderColor);
    // A stored but invalid colour is how WriteTableProperties records clNone; only a missing
    // property falls back to the table's border colour.
    p.CellBorderColor = f.hasProperty(NoteProp::CellBorderColor) ? (cellColor.isValid() ? FromQColor(cellColor) : clNone)
                                                                 : p.BorderColor;
    return p;
}

void WriteTableProperties(QTextTable& table, const TTableProperties& p)
{
    QTextTableFormat f = table.format();
    if (p.BestWidth > 0) f.setWidth(QTextLength(QTextLength::FixedLength, p.BestWidth));
    else if (p.BestWidth < 0) f.setWidth(QTextLength(QTextLength::PercentageLength, -p.BestWidth));
    else f.clearProperty(QTextFormat::FrameWidth);
    if (p.Color == clNone) f.clearBackground();
    else f.setBackground(BrushOf(p.Color));
    f.setBorderBrush(BrushOf(p.BorderColor));
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorder(p.BorderWidth);
    // Qt's single padding and spacing take the horizontal values; the vertical ones are kept only
    // in the properties below.
    f.setPadding(p.BorderHSpacing);
    f.setCellSpacing(p.CellHSpacing);
    f.setProperty(NoteProp::TableBorderHSpacing, p.BorderHSpacing);
    f.setProperty(NoteProp::TableBorderVSpacing, p.BorderVSpacing);
    f.setProperty(NoteProp::TableCellHSpacing, p.CellHSpacing);
    f.setProperty(NoteProp::TableCellVSpacing, p.CellVSpacing);
    f.setProperty(NoteProp::CellBorderWidth, p.CellBorderWidth);
    f.setProperty(NoteProp::CellBorderColor, p.CellBorderColor == clNone ? QColor() : ToQColor(p.CellBorderColor));
    table.setFormat(f);
    // The cells draw their own borders in the cell border's width and colour.
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            QTextTableCell cell = table.cellAt(r, c);
            // cellAt returns the same merged cell for each position it covers, so a cell spanning
            // 2 x 2 from (0, 0) is formatted once, at (0, 0).
            if (!cell.isValid() || cell.row() != r || cell.column() != c) continue; // covered by a merged cell
            // Starting from the cell's current format keeps its other properties, such as its
            // background.
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            cf.setBorder(p.CellBorderWidth);
            cf.setBorderBrush(BrushOf(p.CellBorderColor));
            cf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cell.setFormat(cf);
        }
}
