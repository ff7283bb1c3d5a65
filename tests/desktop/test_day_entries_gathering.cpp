// A day cell gathers only the entries it can show and one more: with many
// more entries touching the day it draws what it draws with just those.
#include "desktop/DesktopTestSupport.h"
#include "desktop/MonthRenderer.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace desktoptest;

namespace {

TMonthLook entriesLook()
{
    TMonthLook look;
    look.RecordFont.Name = TestFontFamily();
    look.RecordFont.Size = 9;
    look.RecordFont.Color = clWhite;
    look.RecordShadowed = true;
    return look;
}

void addEntry(TSchedulerStorage& storage, const QString& caption, TDateTime start, TDateTime finish)
{
    auto event = storage.CreateEvent();
    event->SetCaption(caption);
    event->SetStart(start);
    event->SetFinish(finish);
    storage.Post(event);
}

struct Drawn {
    QImage image = SolidImage(200, 300, clBlack);
    TDayEntriesResult result;
};

Drawn draw(const TSchedulerStorage& storage, int height)
{
    Drawn d;
    QPainter canvas(&d.image);
    d.result = DrawDayEntries(canvas, QRect(10, 10, 150, height), storage, QDate(2024, 7, 10), entriesLook(), false);
    return d;
}

} // namespace

// Entries touching 10 July 2024, several starting at the same moment and some
// the day before; `first` keeps the first `count` of them by start (equal
// starts in posting order), as the cell would show them.
TEST(DayEntriesGathering, ManyEntriesDrawAsTheFirstThatFitAndOneMore)
{
    struct Entry {
        const char* caption;
        int startDay, startHour, finishDay, finishHour;
    };
    const Entry entries[] = {
        {"Nine", 10, 9, 10, 10},   {"Eight A", 10, 8, 10, 9},  {"Since Monday", 8, 12, 12, 12},
        {"Eight B", 10, 8, 10, 9}, {"Evening", 10, 20, 10, 21}, {"Ten", 10, 10, 10, 11},
        {"Eight C", 10, 8, 10, 8}, {"Noon", 10, 12, 10, 13},    {"Night", 9, 23, 10, 1},
        {"Eleven", 10, 11, 10, 12}, {"Late", 10, 22, 11, 0},    {"Afternoon", 10, 15, 10, 16},
    };
    // In the order the cell shows them.
    const char* const byStart[] = {"Since Monday", "Night", "Eight A", "Eight B", "Eight C", "Nine",
                                   "Ten",          "Eleven", "Noon",   "Afternoon", "Evening", "Late"};
    TSchedulerStorage all(Qt::Monday);
    for (const Entry& e : entries)
        addEntry(all, QString::fromLatin1(e.caption), TDateTime::FromDateTime(2024, 7, e.startDay, e.startHour, 0),
                 TDateTime::FromDateTime(2024, 7, e.finishDay, e.finishHour, 0));

    const int th = QFontMetrics(CalendarQFont(entriesLook().RecordFont)).height();
    ASSERT_GT(th, 10);
    for (const int height : {0, th - 1, th, 2 * th + 9, 2 * th + 10, 3 * th, 5 * th + 3, 11 * th + 10, 12 * th}) {
        SCOPED_TRACE(height);
        const int fitting = height / th;
        TSchedulerStorage first(Qt::Monday);
        for (int i = 0; i <= fitting && i < int(std::size(byStart)); ++i) {
            const auto e = std::find_if(std::begin(entries), std::end(entries),
                                        [&](const Entry& x) { return qstrcmp(x.caption, byStart[i]) == 0; });
            addEntry(first, QString::fromLatin1(e->caption), TDateTime::FromDateTime(2024, 7, e->startDay, e->startHour, 0),
                     TDateTime::FromDateTime(2024, 7, e->finishDay, e->finishHour, 0));
        }
        const Drawn expected = draw(first, height), drawn = draw(all, height);
        EXPECT_EQ(drawn.result.Drawn, expected.result.Drawn);
        EXPECT_EQ(drawn.result.Overflow, expected.result.Overflow);
        EXPECT_EQ(drawn.image, expected.image);
    }
}

// Every day from year 1, each occurrence lasting until 9999: some 740,000
// occurrences touch a day of 2024, and the cell shows the first that fit.
TEST(DayEntriesGathering, PatternWhoseOccurrencesAllOverlapTheDay)
{
    TSchedulerStorage storage(Qt::Monday);
    auto event = storage.CreateEvent();
    event->SetCaption(QStringLiteral("Every day"));
    event->SetStart(TDateTime::FromDateTime(1, 1, 1, 9, 0));
    event->SetFinish(TDateTime::FromDateTime(9999, 12, 31, 10, 0));
    event->SetEventType(TEventType::Pattern);
    TRecurrenceInfo daily;
    daily.Recurrence = TRecurrence::Daily;
    daily.DayType = TDayType::EveryDay;
    daily.Periodicity = 1;
    daily.Count = 0; // ends on Finish
    daily.Finish = TDateTime::FromDate(9999, 12, 31);
    event->SetRecurrenceInfo(daily);
    ASSERT_TRUE(storage.Post(event));

    const int th = QFontMetrics(CalendarQFont(entriesLook().RecordFont)).height();
    const Drawn drawn = draw(storage, 4 * th + 10);
    EXPECT_EQ(drawn.result.Drawn, 4);
    EXPECT_TRUE(drawn.result.Overflow);
}
