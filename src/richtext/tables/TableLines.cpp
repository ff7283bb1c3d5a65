#include "richtext/tables/TableLines.h"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <algorithm>

TTableLines::TTableLines(QTextTable& table) : Table(table), Rows(table.rows()), Columns(table.columns())
{
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.isValid() && cell.row() == r && cell.column() == c)
                Boxes.push_back({r, c, cell.rowSpan(), cell.columnSpan()});
        }
    for (const TCellBox& box : Boxes)
        if (box.rows > 1 || box.columns > 1) table.splitCell(box.row, box.column, 1, 1);
    AddMissingCells();
}

bool TTableLines::CellStartsIn(int line, bool column) const
{
    return std::any_of(Boxes.begin(), Boxes.end(), [&](const TCellBox& b) { return b.Start(column) == line; });
}

// The grid positions no cell covers (new ones, or ones Qt had lost) become
// cells of their own.
void TTableLines::AddMissingCells()
{
    std::vector<char> covered(size_t(Rows) * size_t(Columns), 0);
    for (const TCellBox& b : Boxes)
        for (int r = b.row; r < b.row + b.rows; ++r)
            for (int c = b.column; c < b.column + b.columns; ++c) covered[size_t(r) * size_t(Columns) + size_t(c)] = 1;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            if (!covered[size_t(r) * size_t(Columns) + size_t(c)]) Boxes.push_back({r, c, 1, 1});
}

void TTableLines::DropCoveredCells()
{
    const auto covered = [&](const TCellBox& in) {
        return std::any_of(Boxes.begin(), Boxes.end(), [&](const TCellBox& b) {
            return &b != &in && b.row <= in.row && in.row + in.rows <= b.row + b.rows && b.column <= in.column
                   && in.column + in.columns <= b.column + b.columns;
        });
    };
    std::vector<TCellBox> kept;
    for (const TCellBox& b : Boxes)
        if (!covered(b)) kept.push_back(b);
    Boxes = std::move(kept);
}

void TTableLines::Insert(bool columns, int at, int count)
{
    if (count < 1) return;
    columns ? Table.insertColumns(at, count) : Table.insertRows(at, count);
    (columns ? Columns : Rows) += count;
    for (TCellBox& b : Boxes) {
        int& start = columns ? b.column : b.row;
        if (start >= at)
            start += count;
        else if (start + b.Span(columns) > at)
            b.Span(columns) += count;
    }
    AddMissingCells();
}

void TTableLines::Remove(bool columns, int at, int count)
{
    count = std::min(count, Count(columns) - at);
    if (at < 0 || count < 1 || count >= Count(columns)) return;
    const int end = at + count;
    // A merged cell whose first line goes but not its last: its text moves
    // to the cell that will be its first.
    for (const TCellBox& b : Boxes) {
        const int start = b.Start(columns);
        if (start < at || start >= end || start + b.Span(columns) <= end) continue;
        const QTextTableCell from = Table.cellAt(b.row, b.column);
        QTextCursor text(from.firstCursorPosition());
        text.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
        if (!text.hasSelection()) continue;
        const QTextDocumentFragment moved = text.selection();
        text.removeSelectedText();
        QTextCursor to = (columns ? Table.cellAt(b.row, end) : Table.cellAt(end, b.column)).firstCursorPosition();
        to.insertFragment(moved);
    }
    columns ? Table.removeColumns(at, count) : Table.removeRows(at, count);
    (columns ? Columns : Rows) -= count;
    std::vector<TCellBox> kept;
    for (TCellBox b : Boxes) {
        int& start = columns ? b.column : b.row;
        const int last = start + b.Span(columns);
        const int overlap = std::max(0, std::min(last, end) - std::max(start, at));
        if (overlap == b.Span(columns)) continue;
        b.Span(columns) -= overlap;
        start -= std::clamp(start - at, 0, count);
        kept.push_back(b);
    }
    Boxes = std::move(kept);
}

void TTableLines::Finish()
{
    for (const TCellBox& b : Boxes)
        if (b.rows > 1 || b.columns > 1) Table.mergeCells(b.row, b.column, b.rows, b.columns);
}
