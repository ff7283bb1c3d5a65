#pragma once
// The column layout of the records grids: order, widths and sorting, kept
// under "MainForm\Calendar" for the main window's grid (and "EntriesForm" for
// the day popup's, once that window exists) as three list texts:
//   CalendarColumnsList  component names in the current order (key columns left out)
//   CalendarSizeList     their widths in decimal, in the same order
//   CalendarSortList     the sorted columns in sort order, each "<name>-A" or "<name>-D"
// Every item of a list text is followed by ";".
//
// A stored layout is read only through the grid's own column names: items
// that name no column of the grid, repeat a column, carry no direction or a
// width that is no number are left out, widths are held to the column's
// limits, and a sort list without one usable item keeps the grid's sorting.
// Main thread only.
#include <QList>
#include <QString>
#include <QStringList>

// One column of a sort, most significant first.
struct TGridSortItem
{
    QString Name;
    bool Descending = false;
    bool operator==(const TGridSortItem&) const = default;
};

// A records grid as its layout settings see it. Columns are named by their
// component names ("tvAppointmentsTitle" ...).
class IGridLayout
{
public:
    virtual ~IGridLayout() = default;
    // Every column of the grid, key columns included, in the current order.
    virtual QStringList ColumnNames() const = 0;
    virtual int ColumnWidth(const QString& name) const = 0;
    // The limits a stored width is held to.
    virtual int ColumnMinWidth(const QString& name) const = 0;
    virtual int ColumnMaxWidth(const QString& name) const = 0;
    virtual void SetColumnWidth(const QString& name, int width) = 0;
    // Moves a column to a position of ColumnNames(); the others keep their order.
    virtual void MoveColumn(const QString& name, int position) = 0;
    virtual QList<TGridSortItem> SortColumns() const = 0;
    virtual void SetSortColumns(const QList<TGridSortItem>& sort) = 0;
    virtual bool HasRows() const = 0;
    // Clears the selection, then selects and focuses the first row.
    virtual void SelectFirstRow() = 0;
    // Fits the columns to the grid's width (the main grid's fitColumnsToWidth).
    virtual void FitColumns() = 0;
};

// The key columns, never stored.
inline const QStringList GridKeyColumnNames = {QStringLiteral("tvAppointmentsID"),
                                               QStringLiteral("tvAppointmentsDatabaseID"),
                                               QStringLiteral("tvAppointmentsRecurrenceIndex")};

// The main window registers its grid while it exists (null when it goes).
void SetMainGridLayout(IGridLayout* grid);
IGridLayout* MainGridLayout();

// mainGrid true: the main window's grid under "MainForm\Calendar"; false: the
// day popup's grid, which does not exist yet, so nothing happens.
// The loader reads what exists and applies what it can use; a key that cannot
// be opened or a value of another type leaves the grid as it is. The saver
// writes all three lists (also when empty); it writes nothing when a key
// column is missing. A failed write propagates as ERegistryException (or
// ESettingsKeyUnavailable) to the caller's saver run.
void LoadGridColumns(bool mainGrid);
void SaveGridColumns(bool mainGrid);

// Every non-empty item followed by ";".
QString JoinList(const QStringList& items);
// An empty text leaves the list as it is. Otherwise the list is cleared and
// filled with the non-empty parts before each ";"; a rest after the last ";"
// (only an outside edit leaves one) is taken as a last item.
void SplitList(const QString& text, QStringList& items);
