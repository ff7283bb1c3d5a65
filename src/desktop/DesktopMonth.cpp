#include "desktop/DesktopMonth.h"

#include "options/OptionsForm.h"

#include <QLocale>
#include <algorithm>

uint16_t DesktopYear = 0;
uint16_t DesktopMonth = 0;
uint16_t DesktopDay = 0;

bool WeekStartsOnSunday = true;
QStringList DayNames;

namespace {

// 1 for the week's first day .. 7 for its last.
int weekdayNumber(const QDate& d, bool weekStartsOnSunday)
{
    const int iso = d.dayOfWeek(); // 1 Monday .. 7 Sunday
    return weekStartsOnSunday ? iso % 7 + 1 : iso;
}

// 1 Sunday .. 7 Saturday.
int sundayWeekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

// The Saturday that ends week 0 of the year of j (1 January).
QDate sundayWeekBase(const QDate& j)
{
    const int n = sundayWeekday(j);
    return n <= 4 ? j.addDays(-n) : j.addDays(7 - n);
}

} // namespace

void NormalizeDesktopMonth()
{
    if (DesktopMonth == 0) {
        DesktopYear = uint16_t(DesktopYear - 1);
        DesktopMonth = 12;
    }
    if (DesktopMonth > 12) {
        DesktopYear = uint16_t(DesktopYear + 1);
        DesktopMonth = 1;
    }
    DesktopDay = 1;
}

QDate DesktopMonthFirstDay()
{
    return QDate(std::clamp(int(DesktopYear), 1, 9999), std::clamp(int(DesktopMonth), 1, 12), 1);
}

void LoadLocaleDayNames()
{
    const QLocale locale;
    WeekStartsOnSunday = locale.firstDayOfWeek() != Qt::Monday;
    DayNames.clear();
    for (int day = 1; day <= 7; ++day) DayNames << locale.dayName(day, QLocale::ShortFormat).left(19);
}

QDate GridCellDate(const QDate& firstOfMonth, int column, int row, bool weekStartsOnSunday)
{
    const int n = column + 7 * row;
    const int offset = weekdayNumber(firstOfMonth, weekStartsOnSunday) - 1;
    return firstOfMonth.addDays(n - offset);
}

TDateTime CellDate(int column, int row)
{
    return TDateTime::FromQDate(GridCellDate(DesktopMonthFirstDay(), column, row, WeekStartsOnSunday));
}

int RowWeekNumber(const QDate& d, bool weekStartsOnSunday)
{
    if (!weekStartsOnSunday) return d.weekNumber();
    QDate j(d.year(), 1, 1);
    int week = int(sundayWeekBase(j).daysTo(d) / 7);
    if (week == 0) {
        // The week belongs to the year before: count to the Saturday that
        // ends the week of 31 December.
        const QDate dec31 = j.addDays(-1);
        const QDate end = dec31.addDays(7 - sundayWeekday(dec31));
        j = QDate(dec31.year(), 1, 1);
        week = int(sundayWeekBase(j).daysTo(end) / 7);
    }
    return week;
}

TDesktopGridGeometry& DesktopGridGeometry()
{
    static TDesktopGridGeometry geometry;
    return geometry;
}

TMonthArrowRects& DesktopArrowRects()
{
    static TMonthArrowRects rects;
    return rects;
}

std::pair<int, int> HitTestCalendarCell(int x, int y)
{
    return HitTestCalendarCell(DesktopGridGeometry(), x, y);
}

std::pair<int, int> HitTestCalendarCell(const TDesktopGridGeometry& g, int x, int y)
{
    const int w = g.DesktopCellWidth, h = g.DesktopCellHeight, s = g.DesktopCellSpacing;
    // The first of count bands (size, then a gap) that holds p, both bounds inside.
    auto band = [s](int p, int start, int size, int count) {
        if (p < start || p > start + count * size + (count - 1) * s) return -1;
        for (int i = 0; i < count; ++i) {
            const int from = start + i * (size + s);
            if (p >= from && p <= from + size) return i;
        }
        return -1;
    };
    return {band(x, g.DesktopGridLeft, w, 7), band(y, g.DesktopGridTop, h, 6)};
}

TMonthArrow HitTestMonthArrow(const TMonthArrowRects& rects, int x, int y)
{
    if (rects.PrevYearRect.Contains(x, y)) return TMonthArrow::PrevYear;
    if (rects.PrevMonthRect.Contains(x, y)) return TMonthArrow::PrevMonth;
    if (rects.NextYearRect.Contains(x, y)) return TMonthArrow::NextYear;
    if (rects.NextMonthRect.Contains(x, y)) return TMonthArrow::NextMonth;
    return TMonthArrow::None;
}

TDesktopCalendarHooks& DesktopCalendarHooks()
{
    static TDesktopCalendarHooks hooks;
    return hooks;
}

QList<MonitorInfo> DesktopMonitors()
{
    const auto& hook = DesktopCalendarHooks().Monitors;
    return hook ? hook() : Monitors();
}

std::optional<MonitorInfo> FindMonitor(bool primary)
{
    for (const MonitorInfo& m : DesktopMonitors())
        if (m.primary == primary) return m;
    return std::nullopt;
}

bool CalendarOnSecondaryMonitor()
{
    const bool onPrimary = !OptionsFrm || OptionsFrm->Values.CalendarSettings.ShowOnPrimaryMonitor;
    return !onPrimary && DesktopMonitors().size() == 2;
}

void SetDesktopMonth(TDateTime date)
{
    const QDate d = date.Date();
    if (d.month() == DesktopMonth && d.year() == DesktopYear) return;
    DesktopMonth = uint16_t(d.month());
    DesktopYear = uint16_t(d.year());
    NormalizeDesktopMonth();
    const TDesktopCalendarHooks& hooks = DesktopCalendarHooks();
    const QString path = hooks.GetBackgroundPicturePath ? hooks.GetBackgroundPicturePath(false) : QString();
    if (hooks.BuildDesktopWallpaper) hooks.BuildDesktopWallpaper(path, true, false);
}
