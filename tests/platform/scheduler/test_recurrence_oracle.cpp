// The recurrence engine against libical, an independent implementation of
// RFC 5545, on the pattern kinds where both mean the same: random patterns
// from a fixed seed, each expanded over a random range by both.
#include "SchedulerTestSupport.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <random>

using namespace schedtest;

namespace {

// Indexed with Sunday as 0, the order that weekdays::Of and the offsets from TDayType::Sunday
// follow below.
const char* const kIcalDays[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Both members must describe the same rule. Whatever changes one, such as an added end, has to
// change the other as well.
struct OraclePattern {
    TRecurrenceInfo info;
    QString rrule;
};

class Generator
{
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}
    // Both bounds are included. Each draw advances the one generator, so adding or removing a Pick
    // changes all the patterns and ranges drawn after it.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // A pattern of a kind both engines agree on, and its RRULE.
    OraclePattern Pattern(Qt::DayOfWeek weekStart)
    {
        OraclePattern p;
        QString& r = p.rrule;
        switch (Pick(0, 6)) {
        case 0: {
            const int every = Pick(1, 10);
            p.info = Daily(every);
            r = QStringLiteral("FREQ=DAILY;INTERVAL=%1").arg(every);
            break;
        }
        case 1:
            p.info = EveryWeekday();
            r = QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR");
            break;
        case 2: {
            // libical 3.0 counts the weeks of a rule with a single BYDAY from
            // Sunday whatever WKST says (RFC 5545 and this engine use WKST):
            // such rules repeat every week unless the week starts on Sunday.
            TWeekDays days = TWeekDays(Pick(1, 127));
            // days & (days - 1) clears the lowest set bit, so the result is 0 for a single day: 4
            // & 3 is 0, but 6 & 5 is 4. The draw starts at 1, so the set is not empty.
            const bool singleDay = (days & (days - 1)) == 0;
            const int every = singleDay && weekStart != Qt::Sunday ? 1 : Pick(1, 4);
            p.info = Weekly(every, days);
            QStringList byDay;
            for (int d = 0; d < 7; ++d)
                if (days & weekdays::Of(d)) byDay << QLatin1String(kIcalDays[d]);
            // Qt numbers Sunday 7, so the remainder by 7 turns it into index 0, SU; Monday stays
            // 1, MO.
            r = QStringLiteral("FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2;WKST=%3")
                    .arg(every)
                    .arg(byDay.join(','))
                    .arg(QLatin1String(kIcalDays[int(weekStart) % 7]));
            break;
        }
        case 3: {
            // The day stops at 28 because the engines differ beyond it: RFC 5545 skips a month
            // without that day, while this engine moves the occurrence to the month's last day.
            const int every = Pick(1, 6), day = Pick(1, 28);
            p.info = MonthlyDay(every, day);
            r = QStringLiteral("FREQ=MONTHLY;INTERVAL=%1;BYMONTHDAY=%2").arg(every).arg(day);
            break;
        }
        case 4: {
            // Ordinal 5 means the last such day here and becomes -1 in the rule. BYDAY=5FR would
            // mean a fifth Friday, which many months do not have.
            const int every = Pick(1, 6), ordinal = Pick(1, 5), weekDay = Pick(0, 6);
            p.info = MonthlyNth(every, ordinal, TDayType(int(TDayType::Sunday) + weekDay));
            r = QStringLiteral("FREQ=MONTHLY;INTERVAL=%1;BYDAY=%2%3")
                    .arg(every)
                    .arg(ordinal == kLastOrdinal ? -1 : ordinal)
                    .arg(QLatin1String(kIcalDays[weekDay]));
            break;
        }
        case 5: {
            // Days up to 28 also keep 29 February out, which this engine moves to 28 February in
            // common years and an RRULE skips.
            const int month = Pick(1, 12), day = Pick(1, 28), every = Pick(1, 3);
            p.info = YearlyDay(month, day, every);
            r = QStringLiteral("FREQ=YEARLY;INTERVAL=%1;BYMONTH=%2;BYMONTHDAY=%3").arg(every).arg(month).arg(day);
            break;
        }
        default: {
            const int month = Pick(1, 12), ordinal = Pick(1, 5), weekDay = Pick(0, 6);
            p.info = YearlyNth(month, ordinal, TDayType(int(TDayType::Sunday) + weekDay));
            r = QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYDAY=%2%3")
                    .arg(month)
                    .arg(ordinal == kLastOrdinal ? -1 : ordinal)
                    .arg(QLatin1String(kIcalDays[weekDay]));
            break;
        }
        }
        return p;
    }

private:
    std::mt19937 m_rng;
};

QString IcalText(TDateTime t)
{
    // Gives text such as 20240107T103000. Without a trailing Z or a zone it is floating local
    // time, so libical shifts nothing.
    return t.Date().toString(QStringLiteral("yyyyMMdd'T'")) + t.Time().toString(QStringLiteral("HHmmss"));
}

TDateTime FromIcal(const icaltimetype& t)
{
    return TDateTime::FromDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// "start#index" of every occurrence that touches the range, as libical sees it.
QStringList Expected(const QString& rrule, TDateTime start, int64_t durationMs, Range range)
{
    const QByteArray rule = rrule.toLatin1();
    const QByteArray dtStart = IcalText(start).toLatin1();
    icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.constData());
    icalrecur_iterator* it = icalrecur_iterator_new(recurrence, icaltime_from_string(dtStart.constData()));
    QStringList out;
    // Counts from the first occurrence of the rule, including those before the range, to match
    // RecurrenceIndex.
    int index = 0;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it), ++index) {
        const TDateTime s = FromIcal(t);
        // Occurrences come in ascending order, so the first one past the range ends the search. A
        // rule without COUNT or UNTIL relies on this to stop.
        if (s > range.finish) break;
        // Both edges count as touching: an occurrence that ends exactly at the range's start is
        // listed, and so is one that starts exactly at its finish.
        if (s.AddMs(durationMs) >= range.start) out << QStringLiteral("%1#%2").arg(Text(s)).arg(index);
    }
    icalrecur_iterator_free(it);
    return out;
}

QStringList Ours(const TRecurrenceInfo& info, TDateTime start, int64_t durationMs, Qt::DayOfWeek weekStart, Range range)
{
    // The storage gets the same week start that went into WKST.
    TSchedulerStorage storage(weekStart);
    PostPattern(storage, start, start.AddMs(durationMs), info);
    TSchedulerEventList list;
    storage.GetEvents(list, range.start, range.finish);
    QStringList out;
    for (const TSchedulerEvent* e : list) out << QStringLiteral("%1#%2").arg(Text(e->Start())).arg(e->RecurrenceIndex());
    return out;
}

TEST(RecurrenceOracle, AgreesWithLibical)
{
    Generator gen(0x5EED2024);
    int occurrencesCompared = 0, roundsWithOccurrences = 0;
    for (int round = 0; round < 3000; ++round) {
        // The week starts of real locales (the rules tables pin the others).
        const Qt::DayOfWeek weekStart = gen.Pick(0, 1) ? Qt::Monday : Qt::Sunday;
        OraclePattern p = gen.Pattern(weekStart);
        // Starts fall on any minute between January 1995 and late December 2029.
        const TDateTime start = At("1995-01-01").AddDays(gen.Pick(0, 35 * 365)).AddMs(gen.Pick(0, 24 * 60 - 1) * TDateTime::MsPerMinute);
        // About a quarter of the patterns have zero length; the others last up to 36 hours, so
        // occurrences reach into the next day and daily ones overlap.
        const int64_t duration = gen.Pick(0, 3) == 0 ? 0 : gen.Pick(1, 36 * 60) * TDateTime::MsPerMinute;
        switch (gen.Pick(0, 2)) {
        case 0: break;
        case 1: {
            const int count = gen.Pick(1, 400);
            p.info = EndAfter(p.info, count);
            p.rrule += QStringLiteral(";COUNT=%1").arg(count);
            break;
        }
        default: {
            // The end date includes its whole day: UNTIL at 23:59:59.
            const TDateTime lastDay = start.DateOnly().AddDays(gen.Pick(0, 3000));
            // The random hour goes to this engine alone, not into the rule, so the comparison also
            // shows that the end date's time of day is ignored.
            p.info = EndOn(p.info, lastDay.AddMs(gen.Pick(0, 23) * TDateTime::MsPerHour));
            p.rrule += QStringLiteral(";UNTIL=%1T235959").arg(lastDay.Date().toString(QStringLiteral("yyyyMMdd")));
            break;
        }
        }
        // Mostly a month or so, as the program asks; sometimes years, so that
        // sparse patterns meet the range too.
        Range range;
        // The range may begin up to 60 days before the pattern, which covers ranges that hold none
        // of it or just its beginning.
        const TDateTime from = start.DateOnly().AddDays(gen.Pick(-60, 1200));
        const int days = gen.Pick(0, 3) == 0 ? gen.Pick(1, 1500) : gen.Pick(1, 62);
        if (gen.Pick(0, 1) == 0) {
            range = {from.AddMs(1), from.AddDays(days).AddMs(-1)}; // whole days
        } else {
            range.start = from.AddMs(gen.Pick(0, 24 * 60) * TDateTime::MsPerMinute);
            // days is at least 1, so the finish cannot fall before the start; with days 1 and 0
            // minutes the range is a single instant.
            range.finish = range.start.AddMs((days - 1) * TDateTime::MsPerDay + gen.Pick(0, 24 * 60) * TDateTime::MsPerMinute);
        }

        const QStringList expected = Expected(p.rrule, start, duration, range);
        const QStringList actual = Ours(p.info, start, duration, weekStart, range);
        occurrencesCompared += int(expected.size());
        roundsWithOccurrences += expected.isEmpty() ? 0 : 1;
        // Stops at the first difference. The message carries the rule, start, duration and range
        // needed to replay the round on its own.
        ASSERT_EQ(actual, expected) << "round " << round << "\n  RRULE " << p.rrule.toStdString() << "\n  DTSTART "
                                    << IcalText(start).toStdString() << " duration " << duration / 60000
                                    << " min, week starts on day " << int(weekStart) << "\n  range "
                                    << range.start.ToDbText().toStdString() << " .. "
                                    << range.finish.ToDbText().toStdString();
    }
    // The comparison must not pass by comparing nothing.
    EXPECT_GT(roundsWithOccurrences, 1000) << occurrencesCompared << " occurrences compared";
}

} // namespace
