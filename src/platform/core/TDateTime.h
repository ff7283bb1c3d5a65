#pragma once
// A local wall-clock date and time, held as whole milliseconds since
// 1899-12-30 00:00. No time zone ever enters: durations do not shift across
// daylight-saving changes, and occurrences compare exactly.
//
// The OLE day count (days since 1899-12-30, time of day as the fraction) is
// what settings files and older code reason in; FromOle/ToOle convert it,
// including its rule for negative values: -1.25 is 1899-12-29 06:00 (the
// whole part is the day, the fraction is always the time of day).
//
// Values from outside (database text, OLE days, dates from parts) are read
// only inside [MinMs, MaxMs]: from the first day of the "not set" sentinel
// (-700000.0) to 9999-12-31 23:59:59.999. Anything else is unreadable: the
// Try* conversions give no value, the plain ones the zero date (which the
// program reads as "no date"). Inside that range no arithmetic of this class
// can overflow.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <compare>
#include <cstdint>
#include <optional>

class TDateTime
{
public:
    static constexpr int64_t MsPerDay = 86'400'000;
    static constexpr int64_t MsPerHour = 3'600'000;
    static constexpr int64_t MsPerMinute = 60'000;
    static constexpr int64_t MsPerSecond = 1'000;

    static constexpr int64_t MinDay = -700'000;  // the first day of MinSentinel()
    static constexpr int64_t MaxDay = 2'958'465; // 9999-12-31
    static constexpr int64_t MinMs = MinDay * MsPerDay;
    static constexpr int64_t MaxMs = (MaxDay + 1) * MsPerDay - 1;

    constexpr TDateTime() = default; // 1899-12-30 00:00, the OLE zero
    static constexpr TDateTime FromMs(int64_t ms) { TDateTime t; t.m_ms = ms; return t; }
    static std::optional<TDateTime> TryFromOle(double days);
    static TDateTime FromOle(double days) { return TryFromOle(days).value_or(TDateTime()); }
    // Years as QDate counts them: no year 0, -1 is 1 BC.
    static std::optional<TDateTime> TryFromDate(int year, int month, int day);
    static TDateTime FromDate(int year, int month, int day) { return TryFromDate(year, month, day).value_or(TDateTime()); }
    // The time parts are added as they are (minute 90 is 1 h 30 min); the zero
    // date when the date is not valid or the sum leaves the range.
    static TDateTime FromDateTime(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0);
    static TDateTime FromQDate(const QDate& d);
    static TDateTime FromQDateTime(const QDateTime& dt); // takes its wall-clock date and time
    static constexpr TDateTime FromDays(int64_t days) { return InRangeDays(days) ? FromMs(days * MsPerDay) : TDateTime(); }

    static constexpr bool InRangeDays(int64_t days) { return days >= MinDay && days <= MaxDay; }
    constexpr bool IsInRange() const { return m_ms >= MinMs && m_ms <= MaxMs; }

    constexpr int64_t ms() const { return m_ms; }
    double ToOle() const;
    // Whole days since 1899-12-30, truncated toward zero as a DWORD date is
    // (for the OLE count that is the calendar day); held to the int32 range.
    int32_t ToDayNumber() const;
    // Days since 1899-12-30 of the calendar date (floor).
    constexpr int64_t DayIndex() const { return floorDiv(m_ms, MsPerDay); }

    QDate Date() const;
    QTime Time() const;
    QDateTime ToQDateTime() const; // local time (a time inside a DST gap is moved by Qt)
    int Year() const { return Date().year(); }
    int Month() const { return Date().month(); }
    int Day() const { return Date().day(); }
    // 1 Sunday .. 7 Saturday, as the stored weekday codes count.
    int DayOfWeek() const;

    constexpr TDateTime DateOnly() const { return FromMs(saturatingAdd(m_ms, -TimeOfDayMs())); }
    constexpr int64_t TimeOfDayMs() const { return m_ms % MsPerDay + (m_ms % MsPerDay < 0 ? MsPerDay : 0); }
    constexpr bool IsMidnight() const { return TimeOfDayMs() == 0; }

    // Sums that would leave int64 stop at its ends instead of wrapping.
    constexpr TDateTime AddMs(int64_t ms) const { return FromMs(saturatingAdd(m_ms, ms)); }
    constexpr TDateTime AddDays(int64_t days) const { return FromMs(saturatingAdd(m_ms, saturatingMul(days, MsPerDay))); }
    // The day is clamped to the month's last day; a result outside the range
    // stops at its first or last day (the time of day kept).
    TDateTime AddMonths(int64_t months) const;
    TDateTime AddYears(int64_t years) const;

    // Text as the databases store it: "YYYY-MM-DD HH:MM:SS.zzz" (a year
    // before 1 written with a minus sign, QDate's count).
    QString ToDbText() const;
    // The same text in ASCII bytes at out, which has room for
    // DbTextMaxSize; returns how many it wrote. Binding a date to a
    // statement takes it from a buffer on the stack instead of two texts.
    static constexpr qsizetype DbTextMaxSize = 48;
    qsizetype WriteDbText(char* out) const;
    // Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" and
    // "YYYY-MM-DD HH:MM:SS.f" (1 to 9 fraction digits, cut to milliseconds),
    // each number of one or more digits, the year optionally with a minus
    // sign, blanks around the text and between date and time. Read from the
    // characters directly: it runs for every date of every loaded row.
    static std::optional<TDateTime> FromDbText(QStringView text);
    static std::optional<TDateTime> FromDbText(const QString& text) { return FromDbText(QStringView(text)); }

    // The sentinels and helpers the calendar code reasons in.
    static TDateTime MinSentinel() { return FromOle(-700000.0); }
    static TDateTime MaxSentinel() { return FromOle(767010.0); }
    // A value of at most 1.0 (31 December 1899) means "no date".
    bool IsEmptyDate() const { return m_ms <= MsPerDay; }

    constexpr auto operator<=>(const TDateTime&) const = default;
    constexpr bool operator==(const TDateTime&) const = default;

private:
    static constexpr int64_t saturatingAdd(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
        return r;
    }
    static constexpr int64_t saturatingMul(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
        return r;
    }
    static constexpr int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
    int64_t m_ms = 0;
};

// The one clock of the program. Tests pin it with SetClockForTesting.
TDateTime Now();
TDateTime Today();
void SetClockForTesting(std::optional<TDateTime> fixed);

// RAII pin of the clock for a test.
class ScopedClock
{
public:
    explicit ScopedClock(TDateTime fixed) { SetClockForTesting(fixed); }
    ~ScopedClock() { SetClockForTesting(std::nullopt); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
