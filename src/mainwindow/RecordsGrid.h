#pragma once
// The main window's records grid (the grid with its view tvAppointments): a
// table of the entries of the days selected in the date navigator, filled by
// the entry store (RefreshEntriesGrid) through IEntriesGrid, sorted by start
// below the new-item row.
//
// Rows are selected whole, several at a time; only the vertical scroll bar
// shows; the key columns are hidden; every column but the icon column can be
// moved, and Title, Start and End resized. The free width goes to Title (or
// Start, or End) when the grid is resized (fitColumnsToWidth). Under the last
// row the empty part of the grid is ruled like empty rows.
#include "app/frame/MainWindowParts.h"
#include "app/settings/GridLayoutSettings.h"
#include "mainwindow/RecordsGridModel.h"
#include "mainwindow/RecordsGridPainting.h"
#include "store/EntryViews.h"

#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <optional>

class QProxyStyle;

// The header: a fixed height, the column pictures centred.
class TRecordsGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TRecordsGridHeader(QWidget* parent);
    void SetFixedSectionHeight(int height);
    int FixedSectionHeight() const { return m_height; }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_height = 24;
};

// What a resize of the grid does (fitColumnsToWidth). While the window is
// minimised or maximised its final size is not known: only the background is
// redrawn and the fit is deferred to GridTimer, armed once; the timer's own
// run (a deferred fit running) fits whatever the window's state.
enum class TGridResizeStep { Nothing, Fit, BackgroundAndArmTimer, BackgroundOnly };
TGridResizeStep GridResizeStep(bool fitPending, bool minimisedOrMaximised, bool deferredFitRunning, bool timerArmed);

class TRecordsGrid : public QTableView, public IEntriesGrid, public IGridView, public IGridLayout
{
    Q_OBJECT
public:
    explicit TRecordsGrid(QWidget* parent = nullptr);
    ~TRecordsGrid() override;

    TRecordsGridModel& Model() { return *m_model; }
    const TRecordsGridModel& Model() const { return *m_model; }
    TRecordsGridDelegate& Delegate() { return *m_delegate; }

    // --- The main window's hooks --------------------------------------------
    // Column fitting (fitColumnsToWidth): nothing while GridFitPending is set;
    // in a minimised or maximised window only the background is redrawn and
    // the fit follows 500 ms later (GridTimer) unless the window is then
    // minimised.
    void fitColumnsToWidth();
    // The deferred fit's one run (GridTimer): stops the timer and fits unless
    // the window is minimised.
    void GridTimerTimer();
    bool DeferredFitRunning() const { return m_gridTimerTag == 1; }
    // Set by the main window's creation, cleared by its first show.
    void SetGridFitPending(bool pending) { m_gridFitPending = pending; }
    bool GridFitPending() const { return m_gridFitPending; }
    // The records-list font, for rows and header (heights: IGridView).
    void SetRowFont(const QFont& font);
    // Shown on a right click; the main window owns it.
    void setRecordsMenu(QMenu* menu) { m_recordsMenu = menu; }
    // The option values the cell painter reads: the display modes of the
    // start and end columns (item indexes of Column1Mode and Column2Mode).
    void SetColumnModes(int startMode, int endMode);
    // Shows or hides the optional columns (Title, Start, End, Completion).
    void SetColumnVisible(int column, bool visible);
    // The width the rows have (the grid's client width).
    int GridClientWidth() const;

    // Record indexes of the selected rows, top to bottom as shown.
    QList<int> SelectedRecords() const;
    // Record indexes of every row, top to bottom as shown.
    QList<int> ShownRecords() const;
    // The record of the focused row; -1 for the new-item row or none.
    int FocusedRecord() const;

    // The cut text of a data cell under a point of the viewport: only Title,
    // Start and End cells whose text does not fit have a hint.
    std::optional<QString> CellHint(const QPoint& viewportPos) const;

    // Where the details popup of the focused row's Info cell opens: the
    // grid's left edge + 1 and 3 pixels under the cell, in screen
    // coordinates; none without such a cell.
    std::optional<QPoint> InfoPopupPosition() const;

    // The picture behind the rows while they do not fill the grid (null
    // otherwise), in the grid's own coordinates.
    const QImage& GridLinesBitmap() const { return m_gridLinesBitmap; }
    // Rebuilds it (DrawGridBackground) or sets it only when needed
    // (UpdateGridBackground of IEntriesGrid).
    void DrawGridBackground();
    // The bottom of the last row in the grid's coordinates.
    int LastRowBottom() const;

    QTimer& GridTimer() { return m_gridTimer; }
    QTimer& ColumnTimer() { return m_columnTimer; }

    // --- IEntriesGrid ---------------------------------------------------------
    void BeginUpdate() override;
    void EndUpdate() override;
    void DeleteAllRecords() override;
    int AppendRecord() override;
    int RecordCount() const override;
    void SetRecord(int row, const TEntryGridRow& values) override;
    TEntryGridRow Record(int row) const override;
    void DeleteRecord(int row) override;
    void ClearSelection() override;
    void SelectFirstRow() override;
    // Enter runs Edit (the day popup) instead of the Info cell's details.
    bool EnterEditsEntries = false;
    // Selects only this record's row, makes it current and scrolls to it.
    void FocusRecord(int record);
    int SelectedRowCount() const override;
    void UpdateGridBackground() override;

    // --- IGridView (columns are model columns, rows model rows) ---------------
    int ColumnCount() const override;
    bool IsColumnVisible(int column) const override;
    int ColumnWidth(int column) const override;
    int FocusedColumn() const override;
    int FocusedRow() const override;
    std::optional<QRect> CellBounds(int row, int column) const override;
    int HeaderHeight() const override;
    void SetHeaderHeight(int height) override;
    int DataRowHeight() const override;
    void SetDataRowHeight(int height) override;

    // --- IGridLayout ------------------------------------------------------------
    QStringList ColumnNames() const override;
    int ColumnWidth(const QString& name) const override;
    int ColumnMinWidth(const QString& name) const override;
    int ColumnMaxWidth(const QString& name) const override;
    void SetColumnWidth(const QString& name, int width) override;
    void MoveColumn(const QString& name, int position) override;
    QList<TGridSortItem> SortColumns() const override;
    void SetSortColumns(const QList<TGridSortItem>& sort) override;
    bool HasRows() const override { return RecordCount() > 0; }
    void FitColumns() override { fitColumnsToWidth(); }

    // The smallest width of a column (Title, Start, End 30; Completion 40;
    // the fixed Icon and Info columns 20).
    static int MinimumColumnWidth(int column);
    static constexpr int MaximumColumnWidth = 8192;
    // This grid's own smallest width of a column, above MinimumColumnWidth
    // (the day popup's narrow Start and End keep their words); a drag, a
    // fit and a loaded width stop there.
    void SetLeastColumnWidth(int column, int width);
    int LeastColumnWidth(int column) const;
    // True while the focus coming into the grid makes its first row current
    // by itself (as a view does when nothing was current): nobody chose it.
    bool FocusMovesCurrent() const { return m_focusMovesCurrent; }

Q_SIGNALS:
    void SelectionChanged();
    // A double click on a row (the editor opens it).
    void RecordActivated(int record);
    // A double click on empty space or the new-item row, or Insert: a new entry.
    void NewEntryRequested();
    // Delete pressed.
    void DeleteRequested();
    // Enter pressed in a grid whose Enter opens the selected entries
    // (EnterEditsEntries), instead of showing the details of the Info cell.
    void EditRequested();
    // The focused Info cell of a row with a note was clicked or got Enter:
    // the details popup opens at screenPos, width pixels wide.
    void InfoCellClicked(int record, QPoint screenPos, int width);
    // The header's sort arrow moved to another column or order.
    void SortIndicatorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void focusInEvent(QFocusEvent* event) override;
    // Focus and selection are announced to screen readers by the grid's own
    // accessible table, which leaves out what the grid hides.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void ColumnTimerTimer();
    void handleColumnResize(int column, int oldSize, int newSize);
    void handleColumnMove(int column, int oldVisual, int newVisual);
    void HeaderClicked(int column);
    void ShowInfoPreview();
    void UpdateSortIndicator();
    TGridPaintContext PaintContext() const;
    void resizeColumn(int column, int width); // without the user's resize handling
    // Screen readers read the table anew: columns were shown, hidden or moved.
    void announceColumnsChanged();

    TRecordsGridModel* m_model;
    TRecordsGridDelegate* m_delegate;
    TRecordsGridHeader* m_header;
    QProxyStyle* m_style;
    QPointer<QMenu> m_recordsMenu;
    QTimer m_gridTimer;   // 500 ms, one run
    int m_gridTimerTag = 0; // 1 while a deferred fit is pending
    QTimer m_columnTimer; // 100 ms, one run
    bool m_gridFitPending = false;
    bool m_programChange = false; // a column is sized or moved by the program
    bool m_focusMovesCurrent = false;
    int m_startMode = 0, m_endMode = 0;
    QImage m_gridLinesBitmap;
    QHash<int, int> m_leastWidths; // by column, where above MinimumColumnWidth
};
