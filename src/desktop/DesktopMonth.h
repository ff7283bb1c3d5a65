#pragma once
// The desktop month: which month the wallpaper calendar shows, the date of
// each of its 42 cells, the cell and the paging arrow under a screen point,
// the locale's week, and the month change with its wallpaper rebuild.
// Main thread only.
#include "desktop/CellPainters.h"
#include "platform/core/TDateTime.h"
#include "platform/desktop/Monitors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <QLocale>
#include <optional>
#include <utility>

// --- The month shown and the locale's week -----------------------------------------
// Set to today's month when the options window is created; then changed only
// by the header arrows and TDesktopCalendar::SetMonth. Month is 1 to 12
// between operations (0 or 13 only between a paging step and Normalize).
struct TDesktopMonthState
{
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t Day = 0;
    // False when the locale's weeks start on Monday, true for every other
    // first day (a Saturday start gets the Sunday layout).
    bool WeekStartsOnSunday = true;
    // The locale's seven abbreviated day names, Monday first.
    QStringList DayNames;

    // Shows the month of the date, on its day.
    void ShowDate(const QDate& date);
    // Brings Month back into 1 to 12 after a step of one month, moving Year
    // with it; Day becomes 1.
    void Normalize();
    // The first day of the shown month. A month or year outside the
    // calendar's range (before the options window set them) is held within it.
    QDate FirstDay() const;
    // The week's first day and the day names from the locale. Each name is
    // cut to 19 characters, as the names always were.
    void LoadLocaleWeek(const QLocale& locale = QLocale());
    // The date in a cell of the shown month.
    TDateTime CellDate(int column, int row) const;
};

// --- Cells ---------------------------------------------------------------------
// The date of a cell of a 7 x 6 grid whose month begins on firstOfMonth: cell
// (0, 0) is the first day of the week that holds the 1st, and the cells run
// on day by day, row after row.
QDate GridCellDate(const QDate& firstOfMonth, int column, int row, bool weekStartsOnSunday);

// The week number shown beside a row, from the row's last day d:
// Monday-first weeks count ISO 8601 weeks; Sunday-first weeks count from the
// Saturday that ends week 0 of d's year, so the week holding 1 January is
// week 1 when that day is a Sunday to Wednesday, else the last week of the
// year before.
int RowWeekNumber(const QDate& d, bool weekStartsOnSunday);

// --- Geometry left by the wallpaper rendering -----------------------------------
// Screen coordinates (the monitor's bitmap coordinates, plus the secondary
// monitor's position when the calendar is drawn there). All zero until the
// first wallpaper is drawn; written only by the wallpaper rendering.
struct TDesktopGridGeometry
{
    int DesktopGridTop = 0, DesktopGridLeft = 0;
    int DesktopCellHeight = 0, DesktopCellWidth = 0;
    int DesktopCellSpacing = 0;
    bool operator==(const TDesktopGridGeometry&) const = default;
};

// The cell (column, row) under a screen point; each part is -1 when the point
// lies outside the grid or in a gap. Both bounds of a cell are inside, so
// without spacing a shared edge belongs to the left or upper cell.
std::pair<int, int> HitTestCalendarCell(const TDesktopGridGeometry& g, int x, int y);

// The arrow region under a screen point, tested in the order previous year,
// previous month, next year, next month, both bounds inside.
enum class TMonthArrow { None, PrevYear, PrevMonth, NextYear, NextMonth };
TMonthArrow HitTestMonthArrow(const TMonthArrowRects& rects, int x, int y);

// --- What the desktop calendar needs from above ---------------------------------
// The wallpaper pipeline, registered at start-up. Without one, paging the
// month rebuilds nothing.
class IDesktopWallpaper
{
public:
    virtual ~IDesktopWallpaper() = default;
    // The background picture's path from the saved options or the dialog.
    virtual QString BackgroundPicturePath(bool fromDialog) = 0;
    // Rebuilds the wallpaper from the picture, with or without the calendar,
    // repeating when there is no picture.
    virtual void Build(const QString& path, bool drawCalendar, bool repeatWhenNoPicture) = 0;
};

// The monitors in the system's order. Without one registered, the
// platform's Monitors().
class IMonitorList
{
public:
    virtual ~IMonitorList() = default;
    virtual QList<MonitorInfo> Monitors() const = 0;
};

class IDesktopClickTarget;

// --- The desktop calendar ----------------------------------------------------------
// The month it shows, where its grid and arrows were last drawn, and the
// services registered for it. The program has one (DesktopCalendar());
// main thread only.
class TDesktopCalendar
{
public:
    TDesktopMonthState Shown;
    TDesktopGridGeometry Grid;
    TMonthArrowRects Arrows;
    IDesktopWallpaper* Wallpaper = nullptr;
    const IMonitorList* MonitorList = nullptr;
    IDesktopClickTarget* ClickTarget = nullptr; // see DesktopClicks.h
    // The desktop paints its own background over the calendar (the program
    // has told the user it cannot show it there): no desktop click is
    // answered, for nothing of the calendar is where it was drawn.
    bool HiddenByDesktop = false;

    // The monitors as the registered list (or the platform) gives them.
    QList<MonitorInfo> Monitors() const;
    // The first monitor whose primary flag equals primary.
    std::optional<MonitorInfo> FindMonitor(bool primary) const;
    // Shows the month of date: nothing when it is the month shown already;
    // otherwise the month changes (Day becomes 1) and the wallpaper is
    // rebuilt with the saved background picture, the calendar drawn and no
    // repeat.
    void SetMonth(TDateTime date);
    // One step of the header's arrows, and the wallpaper rebuilt as above;
    // None does nothing.
    void Page(TMonthArrow arrow);
    // Rebuilds the wallpaper with the saved background picture and the
    // calendar.
    void RebuildWallpaper();
};
TDesktopCalendar& DesktopCalendar();

// --- Monitors --------------------------------------------------------------------
// The desktop calendar's monitors, and the first whose primary flag equals
// primary.
QList<MonitorInfo> DesktopMonitors();
std::optional<MonitorInfo> FindMonitor(bool primary);
// True when the system has exactly two monitors and the saved options put the
// calendar on the one that is not the primary.
bool CalendarOnSecondaryMonitor();
