// The wallpaper is rebuilt after an entry change only when the entry is
// visible in the six weeks the desktop calendar shows.
#include "DesktopTestSupport.h"

#include "desktop/EntryWallpaperRefresh.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStoreContext.h"

#include <functional>

namespace {

// The parameterized cases run on one fixture: a desktop calendar fixed to known weeks, a fake
// wallpaper that records what it is asked for, and an entry storage registered globally. A case
// puts entries into that storage and hands one of them to RefreshWallpaperForEntry, and the fake's
// records then tell whether a rebuild happened. The last test needs no entries and checks
// DesktopShowsTime on bare start and finish times.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0) { return TDateTime::FromDateTime(y, mo, d, h, mi); }

// The desktop shows May 2024 with Sunday-first weeks: 28 April to 8 June.
// Completed entries are hidden from the grids by the storage's filter.
class WallpaperRefresh : public ::testing::Test
{
protected:
    WallpaperRefresh()
    {
        // 1 May 2024 is a Wednesday, so the first cell goes back to Sunday 28 April, and 42 cells
        // from there end on 8 June.
        DesktopCalendar().Shown.WeekStartsOnSunday = true;
        DesktopCalendar().Shown.ShowDate(QDate(2024, 5, 1));
        DesktopCalendar().Wallpaper = &wallpaper;
        SetEntryStorage(&storage);
        storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while
    // storage still exists.
    ~WallpaperRefresh() override { SetEntryStorage(nullptr); }

public:
    // Public because the case functions are lambdas outside the class. Callers go on with the
    // pointer that Post returns, not with the event created here.
    TSchedulerEvent* Add(const QString& id, TDateTime start, TDateTime finish, bool allDay = false, int completion = 0)
    {
        auto event = storage.CreateEvent();
        event->SetStart(start);
        event->SetFinish(finish);
        event->SetAllDay(allDay);
        event->SetResourceID(id);
        event->SetCustomField(TCustomField::Completion, completion);
        return storage.Post(event);
    }
    // Every week on the start's weekday; count occurrences (-1: no end).
    TSchedulerEvent* AddWeekly(const QString& id, TDateTime start, int count)
    {
        // The entry is posted as a plain one-hour event and then turned into a series in place,
        // without a second Post. From 4 March with count 3, the occurrences fall on 4, 11 and 18
        // March.
        TSchedulerEvent* event = Add(id, start, start.AddMs(3600 * 1000));
        TRecurrenceInfo info = TRecurrenceInfo::DefaultFor(start); // weekly on the start's week day
        info.Count = count;
        event->SetRecurrenceInfo(info);
        event->SetEventType(TEventType::Pattern);
        return event;
    }
    // A generated occurrence of a pattern by its index; it lives as long as the list.
    TSchedulerEvent* Occurrence(TSchedulerEventList& list, TSchedulerEvent& pattern, int index)
    {
        // The range is wide enough for every date used here, so an occurrence is found whether or
        // not the desktop shows it.
        storage.GetEvents(list, At(1990, 1, 1), At(2100, 1, 1));
        for (TSchedulerEvent* e : list)
            if (e->EventType() == TEventType::Occurrence && e->PatternID() == pattern.ID() && e->RecurrenceIndex() == index)
                return e;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the scoped calendar outlasts the wallpaper and
    // the storage.
    desktoptest::ScopedDesktopCalendar desktop;
    desktoptest::FakeDesktopWallpaper wallpaper;
    TSchedulerStorage storage{Qt::Sunday};
};

struct VisibilityCase
{
    const char* name;
    // Posts what the case needs and returns the entry to refresh. The list belongs to the test
    // body, so a generated occurrence is still alive when the refresh reads it.
    std::function<TSchedulerEvent*(WallpaperRefresh&, TSchedulerEventList&)> entry;
    bool rebuilt;
};

class Visibility : public WallpaperRefresh, public ::testing::WithParamInterface<VisibilityCase>
{
};

TEST_P(Visibility, RebuildsOnlyForAVisibleEntry)
{
    TSchedulerEventList list;
    TSchedulerEvent* event = GetParam().entry(*this, list);
    ASSERT_TRUE(event);
    RefreshWallpaperForEntry(*event);
    if (GetParam().rebuilt) {
        // Fatal on a wrong count, because Builds[0] is read next.
        ASSERT_EQ(wallpaper.Builds.size(), 1u);
        EXPECT_EQ(wallpaper.Builds[0].path, wallpaper.Path);
        EXPECT_TRUE(wallpaper.Builds[0].drawCalendar);
        EXPECT_FALSE(wallpaper.Builds[0].repeatWhenNoPicture);
        EXPECT_EQ(wallpaper.PathRequests, std::vector<bool>{false}) << "the saved picture, not the dialog's";
    } else {
        EXPECT_TRUE(wallpaper.Builds.empty());
        // For an entry out of sight, not even the picture's path may be asked for.
        EXPECT_TRUE(wallpaper.PathRequests.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, Visibility,
    ::testing::Values(
        VisibilityCase{"InTheSixthWeek", [](WallpaperRefresh& t, auto&) { return t.Add("1", At(2024, 6, 8, 22), At(2024, 6, 8, 23)); }, true},
        VisibilityCase{"OnTheFirstCell", [](WallpaperRefresh& t, auto&) { return t.Add("1", At(2024, 4, 28), At(2024, 4, 29), true); }, true},
        VisibilityCase{"TwoMonthsAhead", [](WallpaperRefresh& t, auto&) { return t.Add("1", At(2024, 7, 10, 9), At(2024, 7, 10, 10)); }, false},
        VisibilityCase{"TheDayAfterTheLastCell", [](WallpaperRefresh& t, auto&) { return t.Add("1", At(2024, 6, 9), At(2024, 6, 10), true); }, false},
        // An all-day entry of the day before ends at the first cell's midnight.
        VisibilityCase{"EndingAtTheFirstMidnight", [](WallpaperRefresh& t, auto&) { return t.Add("1", At(2024, 4, 27), At(2024, 4, 28), true); }, false},
        VisibilityCase{"CompletedAndHiddenFromTheGrids",
                       [](WallpaperRefresh& t, auto&) { return t.Add("1", At(2024, 5, 15, 9), At(2024, 5, 15, 10), false, 100); }, true},
        // Another entry with a row ID of its own does not count.
        VisibilityCase{"OnlyAnotherEntryIsVisible",
                       [](WallpaperRefresh& t, auto&) {
                           // Entry 2 lies on a shown day, but entry 1 in August is the one
                           // refreshed, so it is not enough that something is visible.
                           t.Add("2", At(2024, 5, 15, 9), At(2024, 5, 15, 10));
                           return t.Add("1", At(2024, 8, 15, 9), At(2024, 8, 15, 10));
                       },
                       false},
        VisibilityCase{"SeriesFromBeforeWithOccurrencesShown",
                       [](WallpaperRefresh& t, auto&) { return t.AddWeekly("5", At(2024, 3, 4, 9), -1); }, true},
        VisibilityCase{"SeriesThatEndedBefore",
                       [](WallpaperRefresh& t, auto&) { return t.AddWeekly("5", At(2024, 3, 4, 9), 3); }, false},
        VisibilityCase{"OccurrenceShown",
                       [](WallpaperRefresh& t, TSchedulerEventList& list) {
                           TSchedulerEvent* p = t.AddWeekly("5", At(2024, 3, 4, 9), -1);
                           // Indexes count from 0, so index 10 lies 70 days after 4 March.
                           return t.Occurrence(list, *p, 10); // 13 May
                       },
                       true},
        VisibilityCase{"OccurrenceOfAShownSeriesOutsideTheWeeks",
                       [](WallpaperRefresh& t, TSchedulerEventList& list) {
                           TSchedulerEvent* p = t.AddWeekly("5", At(2024, 3, 4, 9), -1);
                           // The series does have occurrences in the shown weeks, yet a single
                           // occurrence is judged by its own date.
                           return t.Occurrence(list, *p, 2); // 18 March
                       },
                       false},
        VisibilityCase{"ChangedOccurrenceMovedIntoTheWeeks",
                       [](WallpaperRefresh& t, auto&) {
                           // Four occurrences end on 25 March, so none reaches 28 April by itself.
                           // Index 3, the last of them, is moved to 2 May.
                           TSchedulerEvent* p = t.AddWeekly("5", At(2024, 3, 4, 9), 4);
                           auto e = t.storage.CreateOccurrenceException(*p, 3, TEventType::ChangedOccurrence);
                           e->SetStart(At(2024, 5, 2, 9));
                           e->SetFinish(At(2024, 5, 2, 10));
                           e->SetResourceID("6");
                           return t.storage.Post(e);
                       },
                       true},
        // The series counts with a changed occurrence that is the only part shown.
        VisibilityCase{"SeriesWhoseOnlyShownPartIsAChangedOccurrence",
                       [](WallpaperRefresh& t, auto&) {
                           TSchedulerEvent* p = t.AddWeekly("5", At(2024, 3, 4, 9), 4);
                           auto e = t.storage.CreateOccurrenceException(*p, 3, TEventType::ChangedOccurrence);
                           e->SetStart(At(2024, 5, 2, 9));
                           e->SetFinish(At(2024, 5, 2, 10));
                           e->SetResourceID("6");
                           t.storage.Post(e);
                           // The pattern is refreshed here, not the exception. Its row ID is 5 and
                           // the exception's is 6, so comparing row IDs alone would not find the
                           // shown part.
                           return p;
                       },
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallpaperRefresh, TimeShownFollowsTheSixWeeks)
{
    struct Case
    {
        // The weeks run from 28 April 00:00 up to, but not including, 9 June 00:00. A finish is
        // exclusive too: ending at the first midnight misses them, one minute later reaches them.
        TDateTime start, finish;
        bool shown;
    } cases[] = {
        {At(2024, 4, 27, 10), At(2024, 4, 28), false},     // ends at the first midnight
        {At(2024, 4, 27, 10), At(2024, 4, 28, 0, 1), true}, // reaches into the first day
        {At(2024, 6, 8, 23, 59), At(2024, 6, 9, 1), true},
        {At(2024, 6, 9), At(2024, 6, 9, 1), false},
        {At(2024, 5, 10, 10), At(2024, 5, 10, 9), true}, // a finish before its start counts as its start
        {At(2024, 1, 1), At(2024, 12, 31), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.ToDbText().toStdString());
        EXPECT_EQ(DesktopShowsTime(c.start, c.finish), c.shown);
    }
}

} // namespace
