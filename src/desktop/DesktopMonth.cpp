#include "desktop/DesktopMonth.h"
#include "platform/core/SystemLocale.h"

#include "options/OptionsForm.h"
#include "platform/core/CalendarNames.h"

#include <QLocale>
#include <algorithm>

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

void TDesktopMonthState::ShowDate(const QDate& date)
{
    Year = uint16_t(date.year());
    Month = uint16_t(date.month());
    Day = uint16_t(date.day());
}

void TDesktopMonthState::Normalize()
{
    if (Month == 0) {
        Year = uint16_t(Year - 1);
        Month = 12;
    }
    if (Month > 12) {
        Year = uint16_t(Year + 1);
        Month = 1;
    }
    Day = 1;
}

QDate TDesktopMonthState::FirstDay() const
{
    return QDate(std::clamp(int(Year), 1, 9999), std::clamp(int(Month), 1, 12), 1);
}

void TDesktopMonthState::LoadLocaleWeek(const QLocale& locale)
{
    // The interface language's locale gives the names; its week is the
    // system's.
    const QLocale& week = locale == QLocale() ? SystemLocale() : locale;
    WeekStartsOnSunday = week.firstDayOfWeek() != Qt::Monday;
    DayNames.clear();
    for (const QString& name : CalendarDayNames(locale, QLocale::ShortFormat)) DayNames << name.left(19);
}

TDateTime TDesktopMonthState::CellDate(int column, int row) const
{
    return TDateTime::FromQDate(GridCellDate(FirstDay(), column, row, WeekStartsOnSunday));
}

QDate GridCellDate(const QDate& firstOfMonth, int column, int row, bool weekStartsOnSunday)
{
    const int n = column + 7 * row;
    const int offset = weekdayNumber(firstOfMonth, weekStartsOnSunday) - 1;
    return firstOfMonth.addDays(n - offset);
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

TDesktopCalendar& DesktopCalendar()
{
    static TDesktopCalendar calendar;
    return calendar;
}

QList<MonitorInfo> TDesktopCalendar::Monitors() const
{
    return MonitorList ? MonitorList->Monitors() : ::Monitors();
}

std::optional<MonitorInfo> TDesktopCalendar::FindMonitor(bool primary) const
{
    for (const MonitorInfo& m : Monitors())
        if (m.primary == primary) return m;
    return std::nullopt;
}

void TDesktopCalendar::SetMonth(TDateTime date)
{
    const QDate d = date.Date();
    if (d.month() == Shown.Month && d.year() == Shown.Year) return;
    Shown.Month = uint16_t(d.month());
    Shown.Year = uint16_t(d.year());
    Shown.Normalize();
    RebuildWallpaper();
}

void TDesktopCalendar::Page(TMonthArrow arrow)
{
    switch (arrow) {
    case TMonthArrow::None: return;
    case TMonthArrow::PrevYear: Shown.Year = uint16_t(Shown.Year - 1); break;
    case TMonthArrow::PrevMonth: Shown.Month = uint16_t(Shown.Month - 1); break;
    case TMonthArrow::NextYear: Shown.Year = uint16_t(Shown.Year + 1); break;
    case TMonthArrow::NextMonth: Shown.Month = uint16_t(Shown.Month + 1); break;
    }
    Shown.Normalize();
    RebuildWallpaper();
}

void TDesktopCalendar::RebuildWallpaper()
{
    if (Wallpaper) Wallpaper->Build(Wallpaper->BackgroundPicturePath(false), true, false);
}

QList<MonitorInfo> DesktopMonitors() { return DesktopCalendar().Monitors(); }

std::optional<MonitorInfo> FindMonitor(bool primary) { return DesktopCalendar().FindMonitor(primary); }

bool CalendarOnSecondaryMonitor()
{
    const bool onPrimary = !OptionsFrm || OptionsFrm->Values.CalendarSettings.ShowOnPrimaryMonitor;
    return !onPrimary && DesktopMonitors().size() == 2;
}
