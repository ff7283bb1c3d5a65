/*
 * Presents the records grid to screen readers as a table: one row of header cells, then a row of
 * cells for each shown row. Outside callers count shown rows and the shown columns in screen
 * order, while the cells keep model rows and columns; the helpers and ShownColumns convert between
 * the two on every call. Header and data cells are made on first request, registered with Qt and
 * kept by key in m_cells. A table model change or the table's end deletes them all, so a cell
 * pointer must not be kept across either.
 */
#include "mainwindow/RecordsGridAccessible.h"

#include "mainwindow/RecordsGrid.h"
#include "platform/ui/AccessibleLeaf.h"

#include <QHeaderView>
#include <QPointer>

#include <algorithm>

// Ignores the class name and tests the object itself, so a class derived from the grid gets this
// table too. Null for any other object lets Qt go on to its other factories.
QAccessibleInterface* RecordsGridAccessibleFactory(const QString&, QObject* object)
{
    if (auto* grid = qobject_cast<TRecordsGrid*>(object)) return new TRecordsGridAccessible(grid);
    return nullptr;
}

namespace {

constexpr qint64 RowStride = 64; // more than the grid's columns

// Shown rows: the model rows the grid does not hide, in their order. Only the
// day popup hides a row (its new-item row), so the walks below are short.
int shownRowOf(const TRecordsGrid* grid, int modelRow)
{
    // -1 stands for a row that is out of range or hidden; Cell relies on it to refuse such rows.
    if (modelRow < 0 || modelRow >= grid->Model().rowCount() || grid->isRowHidden(modelRow)) return -1;
    int hiddenBefore = 0;
    for (int row = 0; row < modelRow; ++row)
        if (grid->isRowHidden(row)) ++hiddenBefore;
    // With only row 0 hidden, model row 3 is shown row 2.
    return modelRow - hiddenBefore;
}

// The inverse of shownRowOf. A shown row past the end gives -1, which callers pass on to Cell
// unchecked, since Cell answers it with null.
int modelRowOf(const TRecordsGrid* grid, int shownRow)
{
    if (shownRow < 0) return -1;
    const int rows = grid->Model().rowCount();
    for (int row = 0, shown = 0; row < rows; ++row) {
        if (grid->isRowHidden(row)) continue;
        // shown counts the visible rows passed so far: with row 0 hidden and shownRow 2, rows 1
        // and 2 move it to 2, and row 3 matches.
        if (shown++ == shownRow) return row;
    }
    return -1;
}

int shownRowCount(const TRecordsGrid* grid)
{
    const int rows = grid->Model().rowCount();
    int shown = 0;
    for (int row = 0; row < rows; ++row)
        if (!grid->isRowHidden(row)) ++shown;
    return shown;
}

// Tests the range before asking the grid, so the -1 of a failed header lookup may be passed in.
bool isShownColumn(const TRecordsGrid* grid, int column)
{
    return column >= 0 && column < TRecordsGridModel::ColumnCountValue && !grid->isColumnHidden(column);
}

// The static cast holds only while RecordsGridAccessibleFactory is the factory that answers for
// the grid. Qt's query takes a non-const object, hence the const_cast. A null grid, as from a
// cleared QPointer, gives null.
TRecordsGridAccessible* tableOf(const TRecordsGrid* grid)
{
    return grid ? static_cast<TRecordsGridAccessible*>(QAccessible::queryAccessibleInterface(const_cast<TRecordsGrid*>(grid)))
                : nullptr;
}

// One column header: read as the column's title, a picture column's by what
// its picture means.
class THeaderCellAccessible : public TAccessibleLeaf
{
public:
    THeaderCellAccessible(TRecordsGrid* grid, int column) : TAccessibleLeaf(grid), m_grid(grid), m_column(column) {}

    // The grid may be gone or the column hidden while a screen reader still holds this cell, so
    // the other methods ask here before they touch m_grid.
    bool isValid() const override { return m_grid && isShownColumn(m_grid, m_column); }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name) return QString();
        return m_grid->Model().headerData(m_column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) s.invalid = true;
        return s;
    }

    QRect rect() const override
    {
        if (!isValid()) return QRect();
        const QHeaderView* header = m_grid->horizontalHeader();
        // The section's position already takes in horizontal scrolling and moved columns; it is
        // relative to the header's viewport, so that viewport has to map it to the screen.
        const QRect section(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column),
                            header->height());
        return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
    }

private:
    QPointer<TRecordsGrid> m_grid;
    int m_column;
};

// One cell, at a model row and column: it reads what the grid shows there now.
class TGridCellAccessible : public TAccessibleLeaf, public QAccessibleTableCellInterface
{
public:
    TGridCellAccessible(TRecordsGrid* grid, int row, int column)
        : TAccessibleLeaf(grid), m_grid(grid), m_row(row), m_column(column)
    {
    }

    bool isValid() const override
    {
        // Only the upper end of the row range is tested: Cell makes cells for shown rows alone, so
        // m_row is never negative. The range test has to come before isRowHidden.
        return m_grid && m_row < m_grid->Model().rowCount() && !m_grid->isRowHidden(m_row) &&
               isShownColumn(m_grid, m_column);
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name) return QString();
        const TRecordsGridModel& model = m_grid->Model();
        if (m_row == TRecordsGridModel::NewItemRow) {
            // The row's info text runs across it; it is read once, in its first cell.
            const QList<int> columns = TRecordsGridAccessible::ShownColumns(m_grid);
            // The first cell is the leftmost on screen, not model column 0, so the text moves
            // along when the user moves columns. The other cells of the row read as empty.
            return !columns.isEmpty() && columns.first() == m_column ? model.NewItemRowText() : QString();
        }
        const QModelIndex index = modelIndex();
        const QVariant words = model.data(index, Qt::AccessibleTextRole);
        // The model's accessible text wins when there is one, even if it is empty; otherwise the
        // cell reads what it displays.
        return words.isValid() ? words.toString() : model.data(index, Qt::DisplayRole).toString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QModelIndex index = modelIndex();
        const QItemSelectionModel* selection = m_grid->selectionModel();
        s.selectable = bool(m_grid->Model().flags(index) & Qt::ItemIsSelectable);
        s.multiSelectable = true;
        s.extSelectable = true;
        s.selected = selection && selection->isSelected(index);
        s.focusable = true;
        s.focused = m_grid->hasFocus() && m_grid->currentIndex() == index;
        // A cell scrolled out of the viewport stays valid and can still be read; it is only marked
        // invisible. One that is partly in view counts as visible.
        s.invisible = !m_grid->viewport()->rect().intersects(m_grid->visualRect(index));
        return s;
    }

    QRect rect() const override
    {
        if (!isValid()) return QRect();
        const QRect cell = m_grid->visualRect(modelIndex());
        return cell.isNull() ? QRect() : QRect(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the table cell base must come before the conversion to void*: with two base
        // classes that part may lie at another address than the object itself.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        TRecordsGridAccessible* table = tableOf(m_grid);
        QAccessibleInterface* header = table && isValid() ? table->HeaderCell(m_column) : nullptr;
        // Without a header cell the list is empty, so callers never meet a null entry.
        return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override
    {
        return isValid() ? int(TRecordsGridAccessible::ShownColumns(m_grid).indexOf(m_column)) : -1;
    }
    int rowIndex() const override { return isValid() ? shownRowOf(m_grid, m_row) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Dereferences m_grid unchecked; call it only after isValid().
    QModelIndex modelIndex() const { return m_grid->Model().index(m_row, m_column); }

    QPointer<TRecordsGrid> m_grid;
    int m_row;
    int m_column;
};

} // namespace

TRecordsGridAccessible::TRecordsGridAccessible(TRecordsGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

TRecordsGridAccessible::~TRecordsGridAccessible() { dropCells(); }

TRecordsGrid* TRecordsGridAccessible::Grid() const { return static_cast<TRecordsGrid*>(widget()); }

QList<int> TRecordsGridAccessible::ShownColumns(const TRecordsGrid* grid)
{
    QList<int> columns;
    const QHeaderView* header = grid->horizontalHeader();
    // Walks the header by visual position, so the list follows the order on screen after columns
    // were moved. Every column number given to or taken from a screen reader is a position in this
    // list.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (isShownColumn(grid, column)) columns << column;
    }
    return columns;
}

int TRecordsGridAccessible::ChildIndexOf(const TRecordsGrid* grid, const QModelIndex& index)
{
    // An index of another model is refused, as its row and column would mean nothing here.
    if (!grid || !index.isValid() || index.model() != &grid->Model()) return -1;
    const QList<int> columns = ShownColumns(grid);
    const int column = int(columns.indexOf(index.column()));
    const int row = shownRowOf(grid, index.row());
    if (column < 0 || row < 0) return -1;
    // With 5 shown columns, shown row 2 and column position 3 give (2 + 1) * 5 + 3 = 18. child()
    // undoes this: 18 / 5 - 1 = 2 and 18 % 5 = 3.
    return (row + 1) * int(columns.size()) + column; // the header cells come first
}

void* TRecordsGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Returns the cell kept under the key, or makes and registers one. Qt's registry owns the cells
// and m_cells holds only their ids, so a cell deleted elsewhere is noticed by its failed lookup
// and replaced under the same key.
QAccessibleInterface* TRecordsGridAccessible::cached(qint64 key, const std::function<QAccessibleInterface*()>& make) const
{
    const auto found = m_cells.constFind(key);
    if (found != m_cells.constEnd())
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*found)) return cell;
    QAccessibleInterface* cell = make();
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* TRecordsGridAccessible::HeaderCell(int modelColumn) const
{
    TRecordsGrid* grid = Grid();
    if (!isShownColumn(grid, modelColumn)) return nullptr;
    // Header keys are negative, data cell keys zero or more, so the two never meet: column 0 is
    // -1, column 4 is -5. indexOfChild tells them apart by the sign.
    return cached(-1 - modelColumn, [&] { return new THeaderCellAccessible(grid, modelColumn); });
}

QAccessibleInterface* TRecordsGridAccessible::Cell(int modelRow, int modelColumn) const
{
    TRecordsGrid* grid = Grid();
    if (shownRowOf(grid, modelRow) < 0 || !isShownColumn(grid, modelColumn)) return nullptr;
    // Row 3, column 5 has the key 3 * 64 + 5 = 197; indexOfChild gets them back as 197 / 64 = 3
    // and 197 % 64 = 5. This needs every column number to stay below RowStride.
    return cached(modelRow * RowStride + modelColumn,
                  [&] { return new TGridCellAccessible(grid, modelRow, modelColumn); });
}

void TRecordsGridAccessible::dropCells()
{
    for (const QAccessible::Id id : std::as_const(m_cells)) QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

// Keys are built from model positions, so after a row is inserted above, an old key would name
// another entry. The event's range is not looked at; everything is dropped and made anew on
// request.
void TRecordsGridAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // Rows came, went or moved, or columns were shown, hidden or moved: a
    // cell may now stand for another place or none.
    dropCells();
}

int TRecordsGridAccessible::columnCount() const { return int(ShownColumns(Grid()).size()); }

int TRecordsGridAccessible::rowCount() const { return shownRowCount(Grid()); }

// The extra row is the header's, which rowCount leaves out. With no shown columns there are no
// children at all.
int TRecordsGridAccessible::childCount() const { return (rowCount() + 1) * columnCount(); }

QAccessibleInterface* TRecordsGridAccessible::child(int index) const
{
    const QList<int> columns = ShownColumns(Grid());
    if (index < 0 || columns.isEmpty()) return nullptr;
    // The first columns.size() children give row -1, the header. An index past the last cell ends
    // as null through modelRowOf and Cell.
    const int row = index / int(columns.size()) - 1;
    const int column = columns[index % columns.size()];
    if (row < 0) return HeaderCell(column);
    return Cell(modelRowOf(Grid(), row), column);
}

// Searches the kept cells for the pointer and works the index out of its key. A cell whose row or
// column has since been hidden gives -1.
int TRecordsGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || child->parent() != this) return -1;
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) != child) continue;
        if (it.key() < 0) return int(ShownColumns(Grid()).indexOf(int(-1 - it.key())));
        return ChildIndexOf(Grid(), Grid()->Model().index(int(it.key() / RowStride), int(it.key() % RowStride)));
    }
    return -1;
}

QAccessibleInterface* TRecordsGridAccessible::childAt(int x, int y) const
{
    const TRecordsGrid* grid = Grid();
    const QPoint global(x, y);
    const QHeaderView* header = grid->horizontalHeader();
    const QPoint inHeader = header->viewport()->mapFromGlobal(global);
    // The header is tried first, with its own viewport's coordinates. Right of its last section
    // logicalIndexAt gives -1, which HeaderCell turns into null.
    if (header->isVisible() && header->viewport()->rect().contains(inHeader))
        return HeaderCell(header->logicalIndexAt(inHeader));
    const QModelIndex index = grid->indexAt(grid->viewport()->mapFromGlobal(global));
    return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* TRecordsGridAccessible::focusChild() const
{
    const TRecordsGrid* grid = Grid();
    // The current cell outlives the focus, so without this test a grid without the focus would
    // still report a focused child.
    if (!grid->hasFocus()) return nullptr;
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? Cell(current.row(), current.column()) : nullptr;
}

QAccessible::State TRecordsGridAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = true;
    s.extSelectable = true;
    return s;
}

QAccessibleInterface* TRecordsGridAccessible::cellAt(int row, int column) const
{
    const QList<int> columns = ShownColumns(Grid());
    if (column < 0 || column >= columns.size()) return nullptr;
    return Cell(modelRowOf(Grid(), row), columns[column]);
}

QList<int> TRecordsGridAccessible::selectedRows() const
{
    QList<int> rows;
    const TRecordsGrid* grid = Grid();
    if (!grid->selectionModel()) return rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        if (const int row = shownRowOf(grid, index.row()); row >= 0) rows << row;
    // The selection model lists rows in no promised order; sorted, they run top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TRecordsGridAccessible::selectedRowCount() const { return int(selectedRows().size()); }

// Rows count as selected only when selected whole, so 3 rows with 5 shown columns make 15 cells,
// the same number selectedCells() lists.
int TRecordsGridAccessible::selectedCellCount() const { return selectedRowCount() * columnCount(); }

QList<QAccessibleInterface*> TRecordsGridAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    const QList<int> columns = ShownColumns(Grid());
    for (const int row : selectedRows())
        for (const int column : columns) cells << Cell(modelRowOf(Grid(), row), column);
    return cells;
}

bool TRecordsGridAccessible::isRowSelected(int row) const
{
    const TRecordsGrid* grid = Grid();
    const int modelRow = modelRowOf(grid, row);
    return modelRow >= 0 && grid->selectionModel() && grid->selectionModel()->isRowSelected(modelRow, QModelIndex());
}

bool TRecordsGridAccessible::selectRow(int row)
{
    TRecordsGrid* grid = Grid();
    const int modelRow = modelRowOf(grid, row);
    // Rows the model does not let the user select are refused here, because the selection call
    // below gives no result to report.
    if (modelRow < 0 || !(grid->Model().flags(grid->Model().index(modelRow, 0)) & Qt::ItemIsSelectable)) return false;
    // Adds the row to the selection and leaves the other rows selected. The Rows flag widens the
    // index to the whole row, so column 0 serves even when it is hidden.
    grid->selectionModel()->select(grid->Model().index(modelRow, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool TRecordsGridAccessible::unselectRow(int row)
{
    TRecordsGrid* grid = Grid();
    const int modelRow = modelRowOf(grid, row);
    if (modelRow < 0) return false;
    grid->selectionModel()->select(grid->Model().index(modelRow, 0),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

QString TRecordsGridAccessible::columnDescription(int column) const
{
    // Takes a shown position, not a model column, and reads the same header text as the column's
    // header cell.
    const QList<int> columns = ShownColumns(Grid());
    if (column < 0 || column >= columns.size()) return QString();
    return Grid()->Model().headerData(columns[column], Qt::Horizontal, Qt::AccessibleTextRole).toString();
}
