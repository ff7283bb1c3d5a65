#pragma once
// What a screen reader reads of the records grid: a table of the rows and
// columns the grid shows, and nothing it hides. The key columns (ID, database
// ID, recurrence index), a column the options hide and a hidden row (the day
// popup's new-item row) are left out; the columns come in the order the
// header shows them. The children are one header cell per shown column, then
// the cells row by row. A cell reads as the grid shows it: the text the
// painter draws, a picture column by what its picture means (the model's
// Qt::AccessibleTextRole), and the first cell of the new-item row by the row's
// info text.
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QModelIndex>

#include <functional>

class TRecordsGrid;

// The factory that gives every TRecordsGrid this interface; installed once by
// the first grid made.
QAccessibleInterface* RecordsGridAccessibleFactory(const QString& className, QObject* object);

class TRecordsGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TRecordsGridAccessible(TRecordsGrid* grid);
    ~TRecordsGridAccessible() override;

    // The child index of a model cell; -1 when its row or column is hidden.
    // The grid announces focus and selection with it.
    static int ChildIndexOf(const TRecordsGrid* grid, const QModelIndex& index);
    // The shown columns (model columns) in the header's order.
    static QList<int> ShownColumns(const TRecordsGrid* grid);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    // QAccessibleTableInterface (rows and columns as shown)
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    TRecordsGrid* Grid() const;
    // The header cell of a shown column (its model column); null otherwise.
    QAccessibleInterface* HeaderCell(int modelColumn) const;
    // The cell at a model row and column; null when either is hidden.
    QAccessibleInterface* Cell(int modelRow, int modelColumn) const;

private:
    void dropCells();
    QAccessibleInterface* cached(qint64 key, const std::function<QAccessibleInterface*()>& make) const;

    // Header cells by -1 - column, cells by row * 64 + column.
    mutable QHash<qint64, QAccessible::Id> m_cells;
};
