// Opening an entry picked in the Find dialog.
#include "EntryStoreTestSupport.h"

#include "app/frame/ModalActive.h"
#include "store/OpenFoundEntry.h"

using namespace entrytest;

namespace {

// Each call is noted as plain values taken at that moment, so a case can compare them after
// OpenFoundEntry has returned without holding on to the event.
class FakeTarget : public IFoundEntryTarget
{
public:
    struct Call
    {
        const char* what;
        QString caption;
        TDateTime start;
        TEventType type;
        int index;
        bool operator==(const Call&) const = default;
    };
    void OpenEntryEditor(TSchedulerEvent& e) override { calls.push_back(record("open", e)); }
    void GoToEntry(TSchedulerEvent& e) override { calls.push_back(record("go to", e)); }
    static Call record(const char* what, const TSchedulerEvent& e)
    {
        return {what, e.Caption(), e.Start(), e.EventType(), e.RecurrenceIndex()};
    }
    std::vector<Call> calls;
};

// GoogleTest finds this by the argument's namespace and uses it to print a Call when EXPECT_EQ
// fails, so a mismatch reads as the action, caption, start, type and index, ending in "#4" for
// index 4.
void PrintTo(const FakeTarget::Call& c, std::ostream* os)
{
    *os << c.what << " " << c.caption.toStdString() << " " << c.start.ToDbText().toStdString() << " type "
        << int(c.type) << " #" << c.index;
}

// "Done" is completed and hidden from the grids; "Daily" repeats from 1 May
// and its 3 May occurrence (index 2) is a changed one with its own row "12".
class OpenFound : public EntryStoreTest
{
protected:
    OpenFound()
    {
        auto done = storage.CreateEvent();
        done->SetCaption("Done");
        done->SetStart(At(2024, 5, 2, 9));
        done->SetFinish(At(2024, 5, 2, 10));
        done->SetResourceID("10");
        // The value that the filter set below hides.
        done->SetCustomField(TCustomField::Completion, 100);
        storage.Post(done);

        auto daily = storage.CreateEvent();
        daily->SetCaption("Daily");
        daily->SetStart(At(2024, 5, 1, 8));
        daily->SetFinish(At(2024, 5, 1, 9));
        daily->SetResourceID("11");
        // The defaults for the start are narrowed to every single day, so index n falls n days
        // after 1 May: index 2 is 3 May and index 4 is 5 May, each at 8.
        TRecurrenceInfo info = TRecurrenceInfo::DefaultFor(At(2024, 5, 1, 8));
        info.Recurrence = TRecurrence::Daily;
        info.DayType = TDayType::EveryDay;
        info.Periodicity = 1;
        daily->SetRecurrenceInfo(info);
        daily->SetEventType(TEventType::Pattern);
        // The pattern has to be posted first, since the exception is created from the event that
        // Post returns.
        TSchedulerEvent* pattern = storage.Post(daily);
        auto changed = storage.CreateOccurrenceException(*pattern, 2, TEventType::ChangedOccurrence);
        changed->SetCaption("Changed");
        // Without its own ID the changed occurrence could not be told from the other days, which
        // are listed under "11".
        changed->SetResourceID("12");
        storage.Post(changed);

        storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });
        SetFoundEntryTarget(&target);
    }
    // The target is a member of the fixture, so it is taken back here, before it is destroyed.
    ~OpenFound() override { SetFoundEntryTarget(nullptr); }

    FakeTarget target;
};

TEST_F(OpenFound, TheFirstMatchingEventIsOpenedOrGoneTo)
{
    struct Case
    {
        QString id;
        // Decides whether the index counts. The "11" row with false passes index 4 and days from 3
        // May, yet expects index 3: 3 May belongs to row "12", so 4 May is the first day still
        // listed under "11".
        bool recurring;
        int index;
        TDateTime first, last;
        // 1 opens the editor and 2 goes to the entry; with 3 or 0 the target gets no call.
        int action;
        std::vector<FakeTarget::Call> calls;
    } cases[] = {
        // A completed entry is found although the grids hide it.
        {"10", false, 0, At(2024, 5, 2), At(2024, 5, 2), 1, {{"open", "Done", At(2024, 5, 2, 9), TEventType::None, 0}}},
        {"10", false, 0, At(2024, 5, 2), At(2024, 5, 2), 2, {{"go to", "Done", At(2024, 5, 2, 9), TEventType::None, 0}}},
        {"10", false, 0, At(2024, 5, 2), At(2024, 5, 2), 3, {}},
        {"10", false, 0, At(2024, 5, 2), At(2024, 5, 2), 0, {}},
        // The occurrence with the index, not the first of the days.
        {"11", true, 4, At(2024, 5, 1), At(2024, 5, 10), 1,
         {{"open", "Daily", At(2024, 5, 5, 8), TEventType::Occurrence, 4}}},
        // Not recurring: the first listed event with the row ID.
        {"11", false, 4, At(2024, 5, 3), At(2024, 5, 10), 2,
         {{"go to", "Daily", At(2024, 5, 4, 8), TEventType::Occurrence, 3}}},
        {"12", true, 2, At(2024, 5, 3), At(2024, 5, 3), 1,
         {{"open", "Changed", At(2024, 5, 3, 8), TEventType::ChangedOccurrence, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString() + " action " + std::to_string(c.action));
        // The target is shared by the whole table, so calls left from the previous case would
        // spoil the comparison.
        target.calls.clear();
        OpenFoundEntry(c.id, c.recurring, c.index, c.first, c.last, c.action, true);
        EXPECT_EQ(target.calls, c.calls);
    }
    // Reporting was switched on in each case, so this also shows that actions 3 and 0 do not count
    // as "not found".
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(OpenFound, AnEntryNotFoundIsReportedWhenAsked)
{
    struct Case
    {
        QString id;
        bool recurring;
        int index;
        // Passed as both first and last day, so the search covers this day alone.
        TDateTime day;
    } cases[] = {
        {"99", false, 0, At(2024, 5, 2)},
        {"10", false, 0, At(2024, 5, 3)}, // another day
        {"11", true, 2, At(2024, 5, 3)},  // that occurrence is the changed one now
        {"", false, 0, At(2024, 5, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // The box list grows over the cases, so each one is measured against its own starting
        // count: the same search runs silently first, then adds exactly one box.
        const qsizetype shown = boxes.Shown().size();
        OpenFoundEntry(c.id, c.recurring, c.index, c.day, c.day, 1, false);
        EXPECT_EQ(boxes.Shown().size(), shown);
        OpenFoundEntry(c.id, c.recurring, c.index, c.day, c.day, 1, true);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().last().text, "Record not found.");
        EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Warning);
        EXPECT_EQ(boxes.Shown().last().caption, "Morvanta");
        EXPECT_FALSE(ModalActive());
    }
    EXPECT_TRUE(target.calls.empty());

    // A box shown while another holds ModalActive leaves it held.
    SetModalActive(true);
    OpenFoundEntry("99", false, 0, At(2024, 5, 2), At(2024, 5, 2), 1, true);
    EXPECT_TRUE(ModalActive());
    // The flag is not part of the fixture, so the test gives it back itself.
    SetModalActive(false);
}

// The entry exists, so even with reporting on there is no box; the missing target just means that
// nobody is told.
TEST_F(OpenFound, WithoutWindowsAFoundEntryGoesNowhere)
{
    SetFoundEntryTarget(nullptr);
    OpenFoundEntry("10", false, 0, At(2024, 5, 2), At(2024, 5, 2), 1, true);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_TRUE(target.calls.empty());
}

} // namespace
