#include "platform/core/TDateTime.h"

#include <cmath>
#include <mutex>

namespace {
// Julian day of 1899-12-30, the OLE zero.
constexpr qint64 OleZeroJulianDay = 2415019;

std::mutex g_clockMutex;
std::optional<TDateTime> g_fixedClock;
} // namespace

TDateTime TDateTime::FromOle(double days)
{
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    // Round to whole milliseconds: doubles such as 0.1 of a day are not exact.
    const int64_t timeMs = std::llround(fraction * double(MsPerDay));
    return FromMs(int64_t(whole) * MsPerDay + timeMs);
}

double TDateTime::ToOle() const
{
    const int64_t day = DayIndex();
    const double time = double(TimeOfDayMs()) / double(MsPerDay);
    return day >= 0 ? double(day) + time : double(day) - time;
}

int32_t TDateTime::ToDayNumber() const { return int32_t(std::trunc(ToOle())); }

TDateTime TDateTime::FromDate(int year, int month, int day)
{
    return FromQDate(QDate(year, month, day));
}

TDateTime TDateTime::FromDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return FromDate(year, month, day)
        .AddMs(hour * MsPerHour + minute * MsPerMinute + second * MsPerSecond + msec);
}

TDateTime TDateTime::FromQDate(const QDate& d)
{
    if (!d.isValid()) return TDateTime();
    return FromDays(d.toJulianDay() - OleZeroJulianDay);
}

TDateTime TDateTime::FromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid()) return TDateTime();
    return FromQDate(dt.date()).AddMs(dt.time().msecsSinceStartOfDay());
}

QDate TDateTime::Date() const { return QDate::fromJulianDay(DayIndex() + OleZeroJulianDay); }

QTime TDateTime::Time() const { return QTime::fromMSecsSinceStartOfDay(int(TimeOfDayMs())); }

QDateTime TDateTime::ToQDateTime() const { return QDateTime(Date(), Time(), Qt::LocalTime); }

int TDateTime::DayOfWeek() const { return Date().dayOfWeek() % 7 + 1; }

TDateTime TDateTime::AddMonths(int months) const
{
    return FromQDate(Date().addMonths(months)).AddMs(TimeOfDayMs());
}

TDateTime TDateTime::AddYears(int years) const
{
    return FromQDate(Date().addYears(years)).AddMs(TimeOfDayMs());
}

QString TDateTime::ToDbText() const
{
    const QDate d = Date();
    const int64_t t = TimeOfDayMs();
    const int y = d.year();
    return QString::asprintf("%s%04d-%02d-%02d %02d:%02d:%02d.%03d", y < 0 ? "-" : "", std::abs(y), d.month(), d.day(),
                             int(t / MsPerHour), int(t / MsPerMinute % 60), int(t / MsPerSecond % 60),
                             int(t % MsPerSecond));
}

std::optional<TDateTime> TDateTime::FromDbText(const QString& text)
{
    // Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "...:SS" and "...:SS.zzz".
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith('-')) { negative = true; s.remove(0, 1); }
    const QStringList parts = s.split(' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2) return std::nullopt;
    const QStringList ymd = parts[0].split('-');
    if (ymd.size() != 3) return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    int y = ymd[0].toInt(&ok1), m = ymd[1].toInt(&ok2), d = ymd[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return std::nullopt;
    if (negative) y = -y;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    int64_t timeMs = 0;
    if (parts.size() == 2) {
        QString timeText = parts[1];
        int msec = 0;
        const int dot = timeText.indexOf('.');
        if (dot >= 0) {
            QString frac = timeText.mid(dot + 1);
            timeText.truncate(dot);
            if (frac.isEmpty() || frac.size() > 9) return std::nullopt;
            bool ok = false;
            frac = (frac + "00").left(3);
            msec = frac.toInt(&ok);
            if (!ok) return std::nullopt;
        }
        const QStringList hms = timeText.split(':');
        if (hms.size() < 2 || hms.size() > 3) return std::nullopt;
        bool okh = false, okm = false, oks = true;
        const int h = hms[0].toInt(&okh), mi = hms[1].toInt(&okm), sec = hms.size() == 3 ? hms[2].toInt(&oks) : 0;
        if (!okh || !okm || !oks || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return std::nullopt;
        timeMs = h * MsPerHour + mi * MsPerMinute + sec * MsPerSecond + msec;
    }
    return FromQDate(date).AddMs(timeMs);
}

TDateTime Now()
{
    {
        std::lock_guard lock(g_clockMutex);
        if (g_fixedClock) return *g_fixedClock;
    }
    return TDateTime::FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Today() { return Now().DateOnly(); }

void SetClockForTesting(std::optional<TDateTime> fixed)
{
    std::lock_guard lock(g_clockMutex);
    g_fixedClock = fixed;
}
