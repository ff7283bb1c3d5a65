#include "platform/core/TDateTime.h"

#include "platform/core/CivilCalendar.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <mutex>

namespace {
// Julian day of 1899-12-30, the OLE zero.
constexpr qint64 OleZeroJulianDay = 2415019;

std::mutex g_clockMutex;
std::optional<TDateTime> g_fixedClock;

using civil::DaysInMonth;
using civil::FloorDiv;

static_assert(civil::DayIndex(1899, 12, 30) == 0);
static_assert(civil::DayIndex(9999, 12, 31) == TDateTime::MaxDay);
static_assert(civil::DayIndex(1, 1, 1) == -693593);

// QDate counts no year 0: its -1 is the astronomical year 0.
constexpr int64_t astronomicalYear(int64_t qdateYear) { return qdateYear < 0 ? qdateYear + 1 : qdateYear; }
constexpr int64_t qdateYear(int64_t astronomical) { return astronomical <= 0 ? astronomical - 1 : astronomical; }

// The day index of a calendar date, none when the date does not exist or
// lies outside the range. Any int64 year is safe: out-of-range years are
// refused before the arithmetic.
std::optional<int64_t> checkedDayIndex(int64_t qYear, int64_t month, int64_t day)
{
    constexpr int64_t kYearBound = 100'000; // far beyond the range, far from overflow
    if (qYear == 0 || qYear < -kYearBound || qYear > kYearBound || month < 1 || month > 12 || day < 1) return std::nullopt;
    const int64_t year = astronomicalYear(qYear);
    if (day > DaysInMonth(year, int(month))) return std::nullopt;
    const int64_t index = civil::DayIndex(year, int(month), int(day));
    if (!TDateTime::InRangeDays(index)) return std::nullopt;
    return index;
}

TDateTime clampToRange(int64_t dayIndex, int64_t timeOfDay)
{
    if (dayIndex < TDateTime::MinDay) return TDateTime::FromMs(TDateTime::MinMs + timeOfDay);
    if (dayIndex > TDateTime::MaxDay) return TDateTime::FromMs(TDateTime::MaxDay * TDateTime::MsPerDay + timeOfDay);
    return TDateTime::FromMs(dayIndex * TDateTime::MsPerDay + timeOfDay);
}

} // namespace

std::optional<TDateTime> TDateTime::TryFromOle(double days)
{
    // NaN fails both comparisons; the bounds are checked before any conversion to an integer.
    if (!(days > double(MinDay - 1) && days < double(MaxDay + 1))) return std::nullopt;
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    // Round to whole milliseconds: doubles such as 0.1 of a day are not exact.
    const int64_t timeMs = std::llround(fraction * double(MsPerDay));
    const TDateTime t = FromMs(int64_t(whole) * MsPerDay + timeMs);
    if (!t.IsInRange()) return std::nullopt; // rounded up past 9999-12-31 23:59:59.999
    return t;
}

double TDateTime::ToOle() const
{
    const int64_t day = DayIndex();
    const double time = double(TimeOfDayMs()) / double(MsPerDay);
    return day >= 0 ? double(day) + time : double(day) - time;
}

int32_t TDateTime::ToDayNumber() const
{
    // The OLE value of a day before the zero is the day minus the time, so
    // truncating it toward zero always gives the calendar day.
    return int32_t(std::clamp<int64_t>(DayIndex(), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

std::optional<TDateTime> TDateTime::TryFromDate(int year, int month, int day)
{
    const auto index = checkedDayIndex(year, month, day);
    if (!index) return std::nullopt;
    return FromMs(*index * MsPerDay);
}

TDateTime TDateTime::FromDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const auto date = TryFromDate(year, month, day);
    if (!date) return TDateTime();
    // Each product is far below int64's reach for any int.
    const TDateTime t = date->AddMs(hour * MsPerHour + minute * MsPerMinute + second * MsPerSecond + msec);
    return t.IsInRange() ? t : TDateTime();
}

TDateTime TDateTime::FromQDate(const QDate& d)
{
    if (!d.isValid()) return TDateTime();
    // QDate's own day count: its years reach far beyond the range.
    const int64_t days = d.toJulianDay() - OleZeroJulianDay;
    return InRangeDays(days) ? FromMs(days * MsPerDay) : TDateTime();
}

TDateTime TDateTime::FromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid()) return TDateTime();
    const int64_t days = dt.date().toJulianDay() - OleZeroJulianDay;
    if (!InRangeDays(days)) return TDateTime();
    return FromMs(days * MsPerDay + dt.time().msecsSinceStartOfDay());
}

QDate TDateTime::Date() const { return QDate::fromJulianDay(DayIndex() + OleZeroJulianDay); }

QTime TDateTime::Time() const { return QTime::fromMSecsSinceStartOfDay(int(TimeOfDayMs())); }

QDateTime TDateTime::ToQDateTime() const { return QDateTime(Date(), Time(), Qt::LocalTime); }

int TDateTime::DayOfWeek() const
{
    // Day 0, 1899-12-30, was a Saturday (7).
    const int64_t shifted = DayIndex() + 6;
    return int(shifted - FloorDiv(shifted, 7) * 7) + 1;
}

TDateTime TDateTime::AddMonths(int64_t months) const
{
    const civil::YearMonthDay ymd = civil::FromDayIndex(DayIndex());
    // Months beyond the range are cut first: the sum below then stays small.
    constexpr int64_t kMonthBound = 12 * 200'000;
    const int64_t monthIndex = ymd.year * 12 + (ymd.month - 1) + std::clamp<int64_t>(months, -kMonthBound, kMonthBound);
    const int64_t year = FloorDiv(monthIndex, 12);
    const int month = int(monthIndex - year * 12) + 1;
    const int day = std::min(ymd.day, DaysInMonth(year, month));
    return clampToRange(civil::DayIndex(year, month, day), TimeOfDayMs());
}

TDateTime TDateTime::AddYears(int64_t years) const
{
    constexpr int64_t kYearBound = 200'000;
    return AddMonths(std::clamp<int64_t>(years, -kYearBound, kYearBound) * 12);
}

namespace {

// Writes `width` digits of value (zero-padded) at out.
template <class Char>
Char* putDigits(Char* out, int64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = Char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// Writes the database text at out (room for DbTextMaxSize characters);
// returns its end.
template <class Char>
Char* putDbText(TDateTime value, Char* out)
{
    const civil::YearMonthDay ymd = civil::FromDayIndex(value.DayIndex());
    const int64_t t = value.TimeOfDayMs();
    const int64_t year = qdateYear(ymd.year);
    const int64_t absYear = year < 0 ? -year : year;
    int yearDigits = 4;
    for (int64_t rest = absYear / 10000; rest > 0; rest /= 10) ++yearDigits;

    if (year < 0) *out++ = Char('-');
    out = putDigits(out, absYear, yearDigits);
    *out++ = Char('-');
    out = putDigits(out, ymd.month, 2);
    *out++ = Char('-');
    out = putDigits(out, ymd.day, 2);
    *out++ = Char(' ');
    out = putDigits(out, t / TDateTime::MsPerHour, 2);
    *out++ = Char(':');
    out = putDigits(out, t / TDateTime::MsPerMinute % 60, 2);
    *out++ = Char(':');
    out = putDigits(out, t / TDateTime::MsPerSecond % 60, 2);
    *out++ = Char('.');
    return putDigits(out, t % TDateTime::MsPerSecond, 3);
}

} // namespace

QString TDateTime::ToDbText() const
{
    char16_t text[DbTextMaxSize];
    const char16_t* end = putDbText(*this, text);
    return QString(reinterpret_cast<const QChar*>(text), end - text);
}

qsizetype TDateTime::WriteDbText(char* out) const { return putDbText(*this, out) - out; }

namespace {

// Reads a run of ASCII digits at pos; none when there is no digit. Long runs
// stay at a bound instead of overflowing (the bound is out of every range).
std::optional<int64_t> readNumber(QStringView s, qsizetype& pos)
{
    constexpr int64_t kBound = 1'000'000'000;
    const qsizetype begin = pos;
    int64_t value = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        value = std::min(value * 10 + (s[pos].unicode() - u'0'), kBound);
        ++pos;
    }
    if (pos == begin) return std::nullopt;
    return value;
}

bool take(QStringView s, qsizetype& pos, char16_t c)
{
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// The form ToDbText writes, "yyyy-mm-dd hh:mm:ss.zzz", and the same without
// ".zzz", read at their fixed places: a load reads two per entry. None for
// any other text, which the general reading then takes (and for a value out
// of range, which it refuses as well).
std::optional<TDateTime> fromStoredForm(QStringView s)
{
    static constexpr char16_t Form[] = u"dddd-dd-dd dd:dd:dd.ddd";
    const qsizetype n = s.size();
    if (n != 19 && n != 23) return std::nullopt;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (Form[i] == u'd' ? (c < u'0' || c > u'9') : c != Form[i]) return std::nullopt;
    }
    auto number = [&](qsizetype at, qsizetype digits) {
        int64_t value = 0;
        for (qsizetype i = at; i < at + digits; ++i) value = value * 10 + (s[i].unicode() - u'0');
        return value;
    };
    const int64_t hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    const int64_t msec = n == 23 ? number(20, 3) : 0;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const auto dayIndex = checkedDayIndex(number(0, 4), number(5, 2), number(8, 2));
    if (!dayIndex) return std::nullopt;
    return TDateTime::FromMs(*dayIndex * TDateTime::MsPerDay + hour * TDateTime::MsPerHour +
                             minute * TDateTime::MsPerMinute + second * TDateTime::MsPerSecond + msec);
}

} // namespace

std::optional<TDateTime> TDateTime::FromDbText(QStringView text)
{
    if (const auto stored = fromStoredForm(text)) return stored;
    const QStringView s = text.trimmed();
    qsizetype pos = 0;
    const bool negative = take(s, pos, u'-');
    const auto year = readNumber(s, pos);
    if (!year || !take(s, pos, u'-')) return std::nullopt;
    const auto month = readNumber(s, pos);
    if (!month || !take(s, pos, u'-')) return std::nullopt;
    const auto day = readNumber(s, pos);
    if (!day) return std::nullopt;
    const auto dayIndex = checkedDayIndex(negative ? -*year : *year, *month, *day);
    if (!dayIndex) return std::nullopt;
    if (pos == s.size()) return FromMs(*dayIndex * MsPerDay);

    if (!take(s, pos, u' ')) return std::nullopt;
    while (take(s, pos, u' ')) {
    }
    const auto hour = readNumber(s, pos);
    if (!hour || !take(s, pos, u':')) return std::nullopt;
    const auto minute = readNumber(s, pos);
    if (!minute) return std::nullopt;
    int64_t second = 0, msec = 0;
    if (take(s, pos, u':')) {
        const auto seconds = readNumber(s, pos);
        if (!seconds) return std::nullopt;
        second = *seconds;
        if (take(s, pos, u'.')) {
            const qsizetype begin = pos;
            if (!readNumber(s, pos) || pos - begin > 9) return std::nullopt;
            // The first three digits are the milliseconds; "5" is 500.
            for (qsizetype i = 0; i < 3; ++i)
                msec = msec * 10 + (begin + i < pos ? s[begin + i].unicode() - u'0' : 0);
        }
    }
    if (pos != s.size() || *hour > 23 || *minute > 59 || second > 59) return std::nullopt;
    return FromMs(*dayIndex * MsPerDay + *hour * MsPerHour + *minute * MsPerMinute + second * MsPerSecond + msec);
}

namespace {

// The wall-clock time from the system clock and the zone rules the C library
// holds. QDateTime::currentDateTime has the library look at the zone file
// again on every call (a file-system lookup each time), which an import pays
// once per row; here the rules are looked at again at most once a second, so
// a changed zone is still taken up.
TDateTime systemNow()
{
    static std::atomic<std::int64_t> zoneReadAt{-1};
    timespec wall{}, steady{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &steady);
    if (zoneReadAt.exchange(steady.tv_sec) != steady.tv_sec) ::tzset();
    ::clock_gettime(CLOCK_REALTIME, &wall);
    std::tm local{};
    if (!::localtime_r(&wall.tv_sec, &local)) return TDateTime::FromQDateTime(QDateTime::currentDateTime());
    return TDateTime::FromDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                   std::min(local.tm_sec, 59), int(wall.tv_nsec / 1'000'000));
}

} // namespace

TDateTime Now()
{
    {
        std::lock_guard lock(g_clockMutex);
        if (g_fixedClock) return *g_fixedClock;
    }
    return systemNow();
}

TDateTime Today() { return Now().DateOnly(); }

void SetClockForTesting(std::optional<TDateTime> fixed)
{
    std::lock_guard lock(g_clockMutex);
    g_fixedClock = fixed;
}
