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
#include <functional>
#include <optional>
#include <utility>

// --- The month shown ---------------------------------------------------------
// Set from today's date when the options window is created; then changed only
// by the header arrows and SetDesktopMonth. DesktopMonth is 1 to 12 between
// operations (0 or 13 only between a paging step and NormalizeDesktopMonth).
extern uint16_t DesktopYear;
extern uint16_t DesktopMonth;
extern uint16_t DesktopDay;

// Brings DesktopMonth back into 1 to 12 after a step of one month, moving
// DesktopYear with it; DesktopDay becomes 1.
void NormalizeDesktopMonth();

// The first day of the shown month. A month or year outside the calendar's
// range (before the options window set them) is held within it.
QDate DesktopMonthFirstDay();

// --- The locale's week -------------------------------------------------------
// False when the locale's weeks start on Monday, true for every other first
// day (a Saturday start gets the Sunday layout).
extern bool WeekStartsOnSunday;
// The locale's seven abbreviated day names, Monday first.
extern QStringList DayNames;
// Fills both from the default locale (QLocale()). Each name is cut to 19
// characters, as the names always were.
void LoadLocaleDayNames();

// --- Cells ---------------------------------------------------------------------
// The date of a cell of a 7 x 6 grid whose month begins on firstOfMonth: cell
// (0, 0) is the first day of the week that holds the 1st, and the cells run
// on day by day, row after row.
QDate GridCellDate(const QDate& firstOfMonth, int column, int row, bool weekStartsOnSunday);
// The date in a cell of the shown month, with the locale's week.
TDateTime CellDate(int column, int row);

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
TDesktopGridGeometry& DesktopGridGeometry();
TMonthArrowRects& DesktopArrowRects();

// The cell (column, row) under a screen point; each part is -1 when the point
// lies outside the grid or in a gap. Both bounds of a cell are inside, so
// without spacing a shared edge belongs to the left or upper cell.
std::pair<int, int> HitTestCalendarCell(int x, int y);
std::pair<int, int> HitTestCalendarCell(const TDesktopGridGeometry& g, int x, int y);

// The arrow region under a screen point, tested in the order previous year,
// previous month, next year, next month, both bounds inside.
enum class TMonthArrow { None, PrevYear, PrevMonth, NextYear, NextMonth };
TMonthArrow HitTestMonthArrow(const TMonthArrowRects& rects, int x, int y);

// --- Monitors --------------------------------------------------------------------
// The first monitor in the system's list whose primary flag equals primary.
std::optional<MonitorInfo> FindMonitor(bool primary);
// True when the system has exactly two monitors and the saved options put the
// calendar on the one that is not the primary.
bool CalendarOnSecondaryMonitor();

// --- Hooks ---------------------------------------------------------------------------
// What the desktop month needs from the wallpaper pipeline and the options
// window, which arrive as their own parts. A hook left empty has the
// behaviour given with it.
struct TDesktopCalendarHooks
{
    // Rebuilds the wallpaper (background path, draw the calendar, repeat when
    // there is no picture). Empty: nothing is rebuilt.
    std::function<void(const QString& path, bool drawCalendar, bool repeatWhenNoPicture)> BuildDesktopWallpaper;
    // The background picture's path from the saved options or the dialog.
    // Empty: no picture.
    std::function<QString(bool fromDialog)> GetBackgroundPicturePath;
    // The monitors in the system's order. Empty: the platform's Monitors().
    std::function<QList<MonitorInfo>()> Monitors;
    // The width of the options preview picture. Empty: the width the
    // preview's layout gives it, 240 pixels high in the proportions of the
    // monitor that carries the calendar.
    std::function<int()> PreviewImageWidth;
    // The options window's translated sample texts. Empty: "Sample Cells" and
    // "Cell text".
    std::function<QString()> SampleHeaderText;
    std::function<QString()> SampleRecordText;
};
TDesktopCalendarHooks& DesktopCalendarHooks();

// The monitors as the hook (or the platform) lists them.
QList<MonitorInfo> DesktopMonitors();

// Shows the month of date: nothing when it is the month shown already;
// otherwise the month changes (DesktopDay becomes 1) and the wallpaper is
// rebuilt with the saved background picture, the calendar drawn and no repeat.
void SetDesktopMonth(TDateTime date);
