#pragma once
// The month date navigator of the main window's side panel: as many whole
// months as fit the widget (at least one), a selection of one or more days
// (a range or single days), bold days that hold entries, a frame around
// today, a context menu and a drop target that names the day under a point.
//
// Months are laid out as blocks of equal size, row by row, left to right; the
// first block carries an arrow that scrolls back a month, the last one an
// arrow that scrolls forward. Days of the month before the first shown month
// appear greyed in the first block only, days after the last shown month in
// the last block only; the other blocks leave those cells empty.
//
// The shown months follow the current day when keys or the program move it;
// a click or a drag never scrolls (the day is in view already), and the
// caption arrows scroll without touching the selection.
//
// The selection is never empty. SelectionChanged is emitted once for every
// change of the set of selected days, whether the user or the program made
// it, and never when the set stayed the same.
#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <set>
#include <vector>

class QDragMoveEvent;
class QDropEvent;
class QMenu;

// Tells the navigator which days hold entries. Asked once for the whole
// span of shown days when that span is painted for the first time, and again
// after RefreshBoldDays.
class IDateNavigatorBoldDays
{
public:
    virtual ~IDateNavigatorBoldDays() = default;
    // One flag per day from first to last (both included); days past the end
    // of a shorter answer are plain.
    virtual std::vector<bool> BoldDays(QDate first, QDate last) const = 0;
};

class TDateNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit TDateNavigator(QWidget* parent = nullptr);
    ~TDateNavigator() override;

    // The days the navigator can reach.
    static QDate MinimumDate() { return QDate(1900, 1, 1); }
    static QDate MaximumDate() { return QDate(9999, 12, 31); }

    // --- Selection ---------------------------------------------------------
    QList<QDate> SelectedDates() const; // ascending, each day once
    QDate FirstDate() const;
    QDate LastDate() const;
    int SelectedCount() const { return int(m_selected.size()); }
    bool IsSelected(QDate date) const;
    // Selects only the day, makes it the current day and shows it.
    void SetDate(QDate date);
    // The current day: the one the keyboard moves and the focus frame marks.
    QDate Date() const { return m_current; }
    // Selects the days first to last (in either order); the current day
    // becomes `last`, and the range grows from `first` with Shift.
    void SelectRange(QDate first, QDate last);
    // Selects exactly these days (invalid ones dropped); the current day
    // becomes the first of them. An empty list changes nothing.
    void SelectDates(const QList<QDate>& dates);

    // --- What is shown -----------------------------------------------------
    QDate FirstShownMonth() const { return m_firstMonth; } // the 1st of the month
    QDate LastShownMonth() const { return m_firstMonth.addMonths(MonthCount() - 1); }
    // The first and last day cells shown, greyed days included.
    QDate FirstShownDate() const;
    QDate LastShownDate() const;
    int MonthColumns() const;
    int MonthRows() const;
    int MonthCount() const { return MonthColumns() * MonthRows(); }

    // --- Looks -------------------------------------------------------------
    void SetFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek FirstDayOfWeek() const { return m_firstDay; }
    void SetShowWeekNumbers(bool show);
    bool ShowWeekNumbers() const { return m_weekNumbers; }
    void SetNavigatorFont(const QFont& font);
    // The size one month needs in the current font (one column, one row).
    QSize MonthSize() const;
    QSize sizeHint() const override { return MonthSize(); }
    QSize minimumSizeHint() const override { return MonthSize(); }

    // The number of the week row that starts on `rowStart` (a day that is the
    // first day of the week). Week 1 is the first week that holds at least
    // four days of the new year, so the week that holds 1 January is week 1
    // when that day falls on one of the week's first four days; a week is
    // counted in the year that holds its fourth day. With Monday as the first
    // day this is the ISO 8601 week number; with Sunday it gives the same
    // numbers as the desktop calendar.
    static int WeekNumber(QDate rowStart);

    // --- Bold days ---------------------------------------------------------
    void SetBoldDaysSource(const IDateNavigatorBoldDays* source);
    // Asks the source again at the next paint (entries have changed).
    void RefreshBoldDays();
    bool IsBold(QDate date) const; // as last answered by the source
    // Whether the day shows bold now: the source is asked first when the
    // shown days have not been painted since they changed.
    bool ShowsBold(QDate date) const;

    // --- Context menu ------------------------------------------------------
    // The menu shown on a right click or the menu key; not owned.
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const;

    // --- Geometry (for the owner's drag handling and for tests) -------------
    // The day cell under the point; an invalid date on captions, day names,
    // week numbers, empty cells, between months and outside.
    QDate DateAt(QPoint pos) const;
    // The cell of a shown day; a null rectangle when the day is not shown.
    QRect DayRect(QDate date) const;
    QRect MonthRect(int index) const;   // the block of the index-th shown month
    QRect CaptionRect(int index) const; // its caption strip
    QRect PreviousArrowRect() const;    // in the first caption
    QRect NextArrowRect() const;        // in the last caption
    // The day under a drag that the receiver accepted; invalid otherwise.
    QDate DropHighlightDate() const { return m_dropDay; }
    // The colour of the frame around today.
    static QColor TodayFrameColor() { return QColor(0xC0, 0x20, 0x20); }

signals:
    void SelectionChanged();
    // A drag moves over the navigator (also right after it entered); the
    // receiver accepts or ignores the event, which arrives ignored. `date` is
    // invalid off the days.
    void DragOverDay(QDragMoveEvent* event, QDate date);
    // A drop on the navigator; the receiver accepts it and does the work.
    void DroppedOnDay(QDropEvent* event, QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Metrics
    {
        int cellW = 0, cellH = 0, captionH = 0, dayNamesH = 0, weekW = 0, pad = 0;
        int blockW = 0, blockH = 0;
    };
    Metrics ComputeMetrics() const;
    const Metrics& M() const;
    QPoint Origin() const; // top left of the first block
    QDate BlockStart(int index) const; // the date in the block's first cell
    // The date shown in a cell of a block; invalid when the cell is empty.
    QDate CellDate(int index, int row, int col) const;
    QRect CellRect(int index, int row, int col) const;
    QRect DaysArea(int index) const;

    // Replaces the selection; emits when the set changed.
    void ApplySelection(std::set<qint64> days);
    void SelectSpan(QDate a, QDate b);
    void MoveCurrent(QDate to, bool extend);
    void EnsureShown(QDate date);
    void SetFirstMonth(QDate month);
    void UpdateBoldDays() const;
    void SetDropDay(QDate date);
    static QDate Clamp(QDate date);
    // Tell assistive technology (screen readers) what changed: the shown
    // days (every day cell anew), the selection, the current day.
    void AnnounceShownDays();
    void AnnounceCurrentDay();

    std::set<qint64> m_selected; // Julian day numbers
    QDate m_current;
    QDate m_anchor;
    QDate m_firstMonth;
    Qt::DayOfWeek m_firstDay = Qt::Monday;
    bool m_weekNumbers = false;
    bool m_dragSelecting = false;
    QPointer<QMenu> m_menu;
    QDate m_dropDay;

    const IDateNavigatorBoldDays* m_boldSource = nullptr;
    mutable bool m_boldValid = false;
    mutable QDate m_boldFirst, m_boldLast;
    mutable std::vector<bool> m_bold;

    QDate m_announcedFirst, m_announcedLast, m_announcedCurrent;

    mutable bool m_metricsValid = false;
    mutable Metrics m_metrics;
};
