#pragma once
// Inserting and removing whole rows or columns of a table that has merged
// cells.
//
// Qt's QTextTable gets these wrong around merged cells: a cell that a new or
// removed line cuts through, or that lies wholly inside several removed lines,
// is left with the wrong span or without its grid positions, and the table's
// layout, a later change or its undo crashes. On a table without merged cells
// they are sound. So every merged cell is split first, the lines change on the
// plain grid, and the cells are merged again over what they cover then. Run
// inside an edit block the whole change is one undo step.
#include <vector>

class QTextTable;

struct TCellBox
{
    int row = 0, column = 0, rows = 1, columns = 1;
    int Start(bool column) const { return column ? this->column : row; }
    int Span(bool column) const { return column ? columns : rows; }
    int& Span(bool column) { return column ? columns : rows; }
};

class TTableLines
{
public:
    explicit TTableLines(QTextTable& table); // splits every merged cell
    TTableLines(const TTableLines&) = delete;
    TTableLines& operator=(const TTableLines&) = delete;

    int Count(bool columns) const { return columns ? Columns : Rows; }
    bool CellStartsIn(int line, bool column) const;
    // Where each cell will be merged again; a cell may be widened over the
    // lines next to it that no other cell covers.
    std::vector<TCellBox>& Cells() { return Boxes; }
    // Forgets the cells a widened one now covers.
    void DropCoveredCells();

    // New lines inside a merged cell widen it.
    void Insert(bool columns, int at, int count);
    // A merged cell loses the lines removed; its text stays while it keeps
    // any. Not every line of the table.
    void Remove(bool columns, int at, int count);
    // Merges the cells again.
    void Finish();

private:
    void AddMissingCells();

    QTextTable& Table;
    int Rows = 0, Columns = 0;
    std::vector<TCellBox> Boxes; // every cell, by its first row and column
};
