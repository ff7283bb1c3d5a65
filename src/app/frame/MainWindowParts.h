#pragma once
// What the shared helpers need of the main window and the day popup: the
// date navigator, the records grid view and a few layout values. The windows
// implement these; the helpers never see their widgets.
#include "platform/core/TDateTime.h"
#include "platform/core/TFont.h"

#include <QRect>
#include <QSize>

#include <optional>

// The main window's date navigator.
class IDateNavigator
{
public:
    virtual ~IDateNavigator() = default;
    // Shows the date and makes it the selection and the current date.
    virtual void SetDate(TDateTime date) = 0;
    virtual void SetNavigatorFont(const TFont& font) = 0;
    virtual int Width() const = 0;
    // The size one month needs (one column, one row) in the current font.
    virtual QSize MonthSize() const = 0;
};

// A records grid's table view (the main window's tvAppointments or the day
// popup's view). Columns and rows are indexes of the view.
class IGridView
{
public:
    virtual ~IGridView() = default;
    virtual int ColumnCount() const = 0;
    virtual bool IsColumnVisible(int column) const = 0;
    virtual int ColumnWidth(int column) const = 0;
    virtual int FocusedColumn() const = 0; // -1: none
    virtual int FocusedRow() const = 0;    // -1: none
    // The bounds of the row's cell in the column, in the grid control's client
    // coordinates; none when the row shows no cells or has no cell there.
    virtual std::optional<QRect> CellBounds(int row, int column) const = 0;
    virtual int HeaderHeight() const = 0;
    virtual void SetHeaderHeight(int height) = 0;
    virtual int DataRowHeight() const = 0;
    virtual void SetDataRowHeight(int height) = 0;
};

// Where the main window's grid sits, for placing a popup under a row.
struct TMainGridLayout
{
    int GridTop = 0;            // top of the records grid in the main area
    int MainPanelTop = 0;       // top of the main area in the dock site
    int DockSiteTop = 0;        // top of the dock site in the window
    bool SidePanelLeft = false; // the side panel docked on the left
    int ClientWidth = 0;        // the main window's client width
    int MainPanelWidth = 0;     // width of the main area
};

// The main window (MainFrm) as the helpers use it.
class IMainWindowView
{
public:
    virtual ~IMainWindowView() = default;
    virtual IDateNavigator& DateNavigator() = 0;
    virtual IGridView& RecordsView() = 0; // tvAppointments
    virtual const IGridView& RecordsView() const = 0;
    virtual int GridClientWidth() const = 0; // client width of the records grid
    virtual TMainGridLayout GridLayout() const = 0;
    virtual void SetGridFont(const TFont& font) = 0;
    virtual void GridResized() = 0;                  // fits the grid's columns to its width
    virtual void WidenSidePanel(int pixels) = 0;     // the side panel grows by pixels
    virtual void SetNavigatingByProgram(bool on) = 0;
    virtual void RefreshEntriesGrid(bool force) = 0;
    virtual void FullRefreshStorage() = 0;           // the scheduler storage's full refresh
};

// The day popup (EntriesListFrm) as the helpers use it.
class IDayPopupView
{
public:
    virtual ~IDayPopupView() = default;
    virtual const IGridView& GridView() const = 0;
    virtual int InfoColumn() const = 0; // the Info column's index in GridView
    virtual int GridTop() const = 0;    // top of the popup's records grid
};

// The ribbon and the bars of the main bar manager, for repairing a ribbon that
// lost its contents.
class IRibbonBars
{
public:
    virtual ~IRibbonBars() = default;
    virtual int TabCount() const = 0;
    virtual int GroupCount(int tab) const = 0;
    virtual int GroupItemCount(int tab, int group) const = 0; // item links of the group's toolbar
    virtual int BarCount() const = 0;
    virtual void ShowAndResetBar(int bar) = 0; // visible, default items, without asking
    virtual int BarItemCount(int bar) const = 0;
    virtual void SetAfterResetHandlerAttached(bool attached) = 0;
    virtual void LoadLayoutFromFile(const QString& path) = 0; // the bar manager's INI layout
};
