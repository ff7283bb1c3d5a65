#pragma once
// A local wall-clock date and time, held as whole milliseconds since
// 1899-12-30 00:00. No time zone ever enters: durations do not shift across
// daylight-saving changes, and occurrences compare exactly.
//
// The OLE day count (days since 1899-12-30, time of day as the fraction) is
// what settings files and older code reason in; FromOle/ToOle convert it,
// including its rule for negative values: -1.25 is 1899-12-29 06:00 (the
// whole part is the day, the fraction is always the time of day).
#include <QDate>
#include <QDateTime>
#include <QString>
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

    constexpr TDateTime() = default; // 1899-12-30 00:00, the OLE zero
    static constexpr TDateTime FromMs(int64_t ms) { TDateTime t; t.m_ms = ms; return t; }
    static TDateTime FromOle(double days);
    static TDateTime FromDate(int year, int month, int day);
    static TDateTime FromDateTime(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0);
    static TDateTime FromQDate(const QDate& d);
    static TDateTime FromQDateTime(const QDateTime& dt); // takes its wall-clock date and time
    static constexpr TDateTime FromDays(int64_t days) { return FromMs(days * MsPerDay); }

    constexpr int64_t ms() const { return m_ms; }
    double ToOle() const;
    // Whole days since 1899-12-30, truncated toward zero as a DWORD date is.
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

    constexpr TDateTime DateOnly() const { return FromMs(DayIndex() * MsPerDay); }
    constexpr int64_t TimeOfDayMs() const { return m_ms - DayIndex() * MsPerDay; }
    constexpr bool IsMidnight() const { return TimeOfDayMs() == 0; }

    constexpr TDateTime AddMs(int64_t ms) const { return FromMs(m_ms + ms); }
    constexpr TDateTime AddDays(int64_t days) const { return FromMs(m_ms + days * MsPerDay); }
    TDateTime AddMonths(int months) const; // day clamped to the month's last day
    TDateTime AddYears(int years) const;

    // Text as the databases store it: "YYYY-MM-DD HH:MM:SS.zzz".
    QString ToDbText() const;
    static std::optional<TDateTime> FromDbText(const QString& text);

    // The sentinels and helpers the calendar code reasons in.
    static TDateTime MinSentinel() { return FromOle(-700000.0); }
    static TDateTime MaxSentinel() { return FromOle(767010.0); }
    // A value of at most 1.0 (31 December 1899) means "no date".
    bool IsEmptyDate() const { return m_ms <= MsPerDay; }

    constexpr auto operator<=>(const TDateTime&) const = default;
    constexpr bool operator==(const TDateTime&) const = default;

private:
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
