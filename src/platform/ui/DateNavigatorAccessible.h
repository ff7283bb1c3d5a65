#pragma once
// What a screen reader reads of the date navigator: a table whose rows are the
// weeks of the shown days (the greyed days of the months around included) and
// whose columns are the days of the week. Each cell is one day, named by its
// date in the interface language and described as holding entries when it
// shows bold; it is selected while it is in the selection, and focused while
// it is the current day of the focused navigator. The children are the shown
// days in date order.
#include <QAccessibleWidget>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QString>

class TDateNavigator;

// The words a cell adds to its date. The language layer sets them when a
// language is loaded; a screen reader reads them whenever it asks.
struct TDateNavigatorTexts
{
    QString HasEntries = QStringLiteral("Has entries");
};
TDateNavigatorTexts& DateNavigatorTexts();

// The factory that gives every TDateNavigator this interface; installed once
// by the first navigator made.
QAccessibleInterface* DateNavigatorAccessibleFactory(const QString& className, QObject* object);

class TDateNavigatorAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TDateNavigatorAccessible(TDateNavigator* navigator);
    ~TDateNavigatorAccessible() override;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessible::State state() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return 7; }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    TDateNavigator* Navigator() const;
    // The first day of the first shown week (the table's row 0, column 0).
    QDate TableStart() const;
    // The cell of a shown day; null for a day that is not shown.
    QAccessibleInterface* DayCell(QDate date) const;

private:
    void dropCells();

    mutable QHash<qint64, QAccessible::Id> m_cells; // by Julian day
};
