// Deleted and changed occurrences: what they hide and show, how they are
// made, and how deletes turn occurrences into them.
#include "SchedulerTestSupport.h"

#include "platform/scheduler/OccurrenceCalculator.h"

#include <gtest/gtest.h>

using namespace schedtest;

namespace {

// A weekly Monday pattern from Monday 1 January 2024, 10:00 to 11:00.
class ExceptionsTest : public ::testing::Test
{
protected:
    // The pattern's index n falls on 1 January plus 7n days at 10:00, so 1 is 8 January, 2 is 15
    // January and 4 is 29 January; the expected lists below rest on this. Caption and priority are
    // set after posting, which gives exceptions something to copy.
    void SetUp() override
    {
        pattern = PostPattern(storage, At("2024-01-01 10:00"), At("2024-01-01 11:00"), Weekly(1, weekdays::Monday),
                              QStringLiteral("7"));
        // A fatal failure in SetUp skips the test body, so tests may dereference the pattern
        // unchecked.
        ASSERT_TRUE(pattern);
        pattern->SetCaption(QStringLiteral("standup"));
        pattern->SetCustomField(TCustomField::Priority, 2);
    }

    // Returns null when the storage refuses the exception. Without a start, the exception keeps
    // the times of its occurrence; with one, a finish must be given too, since both are converted
    // together.
    TSchedulerEvent* PostException(int index, TEventType type, const char* start = nullptr, const char* finish = nullptr)
    {
        auto exception = storage.CreateOccurrenceException(*pattern, index, type);
        if (!exception) return nullptr;
        if (start) {
            // Start and finish change inside one edit, so that the move counts as a single change
            // and not as two.
            exception->BeginEditing();
            exception->SetStart(At(start));
            exception->SetFinish(At(finish));
            exception->EndEditing();
        }
        return storage.Post(exception);
    }

    // "start type#index" of each listed event.
    QStringList List(const char* first, const char* last)
    {
        TSchedulerEventList list;
        // Both days count: from 8 to 8 January still finds the 10:00 occurrence of that day.
        const Range r = Days(first, last);
        storage.GetEvents(list, r.start, r.finish);
        QStringList out;
        // The order of GetEvents is kept, not sorted, so the expected lists fix that order as
        // well. The type is printed as its number: 0 is a single entry, 2 an occurrence, 4 a
        // changed occurrence.
        for (const TSchedulerEvent* e : list)
            out << QStringLiteral("%1 %2#%3").arg(Text(e->Start())).arg(int(e->EventType())).arg(e->RecurrenceIndex());
        return out;
    }

    TSchedulerStorage storage{Qt::Monday};
    // Points at the event held by the storage, which is why tests can change it in place and
    // compare addresses with it.
    TSchedulerEvent* pattern = nullptr;
};

TEST_F(ExceptionsTest, DeletedOccurrenceIsHiddenAndChangedOneShowsAtItsOwnTime)
{
    ASSERT_TRUE(PostException(1, TEventType::DeletedOccurrence));
    ASSERT_TRUE(PostException(2, TEventType::ChangedOccurrence, "2024-01-17 14:00", "2024-01-17 15:00"));
    // The changed occurrence comes last although 17 January lies before 22 January: generated
    // occurrences of the pattern are listed ahead of its stored exceptions here. It shows index 2,
    // and nothing is left at its old place on 15 January.
    EXPECT_EQ(List("2024-01-01", "2024-01-31"),
              (QStringList{"2024-01-01 10:00 2#0", "2024-01-22 10:00 2#3", "2024-01-29 10:00 2#4", "2024-01-17 14:00 4#2"}));
}

TEST_F(ExceptionsTest, ExceptionsOutsideTheRange)
{
    // Index 2 (15 January) moved to 20 February.
    ASSERT_TRUE(PostException(2, TEventType::ChangedOccurrence, "2024-02-20 09:00", "2024-02-20 09:30"));
    // The range holds 15 January, the place index 2 was moved away from. The exception must hide
    // it there even though its own time lies outside the range.
    EXPECT_EQ(List("2024-01-14", "2024-01-16"), QStringList{});
    // 19 February is 49 days after the start, hence index 7. The moved one keeps index 2, because
    // the index names the place in the series and not the current date.
    EXPECT_EQ(List("2024-02-19", "2024-02-20"), (QStringList{"2024-02-19 10:00 2#7", "2024-02-20 09:00 4#2"}));
    // A deleted occurrence far outside the range changes nothing inside it.
    ASSERT_TRUE(PostException(40, TEventType::DeletedOccurrence));
    EXPECT_EQ(List("2024-01-01", "2024-01-08"), (QStringList{"2024-01-01 10:00 2#0", "2024-01-08 10:00 2#1"}));
}

TEST_F(ExceptionsTest, EndCountCountsOccurrencesThatHaveExceptions)
{
    // Four occurrences are indices 0 to 3, the last on 22 January. If the deleted and the moved
    // one did not count, 29 January would appear in the list as well.
    pattern->SetRecurrenceInfo(EndAfter(Weekly(1, weekdays::Monday), 4));
    ASSERT_TRUE(PostException(1, TEventType::DeletedOccurrence));
    ASSERT_TRUE(PostException(2, TEventType::ChangedOccurrence, "2024-03-01 09:00", "2024-03-01 10:00"));
    EXPECT_EQ(List("2024-01-01", "2024-01-31"), (QStringList{"2024-01-01 10:00 2#0", "2024-01-22 10:00 2#3"}));
}

TEST_F(ExceptionsTest, CreatedExceptionCopiesThePatternAtTheOccurrence)
{
    auto exception = storage.CreateOccurrenceException(*pattern, 0, TEventType::ChangedOccurrence);
    ASSERT_TRUE(exception);
    // The exception already has its own ID here but is not yet part of the storage; the link
    // through Pattern() is checked only once Post has returned.
    EXPECT_FALSE(exception->IsPosted());
    EXPECT_NE(exception->ID(), pattern->ID());
    EXPECT_EQ(exception->EventType(), TEventType::ChangedOccurrence);
    EXPECT_EQ(Text(exception->Start()), "2024-01-01 10:00"); // index 0: the pattern's own start
    EXPECT_EQ(Text(exception->Finish()), "2024-01-01 11:00");
    EXPECT_EQ(exception->RecurrenceIndex(), 0);
    EXPECT_EQ(exception->PatternID(), pattern->ID());
    EXPECT_EQ(exception->Caption(), "standup");
    EXPECT_EQ(exception->ResourceID(), "7");
    EXPECT_EQ(exception->CustomField(TCustomField::Priority), QVariant(2));
    EXPECT_EQ(exception->RecurrenceInfo(), pattern->RecurrenceInfo());
    TSchedulerEvent* posted = storage.Post(exception);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->Pattern(), pattern);
}

TEST_F(ExceptionsTest, NoExceptionWhereNoneCanBe)
{
    // Takes index 3, so that the case below with an existing exception has one to run into.
    ASSERT_TRUE(PostException(3, TEventType::DeletedOccurrence));
    TSchedulerEvent* single = PostSingle(storage, At("2024-01-01 10:00"), At("2024-01-01 11:00"));
    struct Case {
        const char* what;
        const TSchedulerEvent* event;
        int index;
        TEventType type;
    };
    // Each case spoils one thing only. Index 0 of the pattern is free, so the first four can fail
    // only by their type, and the last only because the entry does not recur.
    const Case cases[] = {
        {"type 2", pattern, 0, TEventType::Occurrence},
        {"type 5", pattern, 0, TEventType(5)},
        {"type 0", pattern, 0, TEventType::None},
        {"type 1", pattern, 0, TEventType::Pattern},
        {"an occurrence that already has an exception", pattern, 3, TEventType::ChangedOccurrence},
        {"a negative index", pattern, -1, TEventType::DeletedOccurrence},
        {"an entry that is not recurring", single, 0, TEventType::DeletedOccurrence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(storage.CreateOccurrenceException(*c.event, c.index, c.type));
    }
    pattern->SetRecurrenceInfo(EndAfter(Weekly(1, weekdays::Monday), 3));
    // With three occurrences the last index is 2. The result is dropped without posting, so this
    // check leaves no exception behind.
    EXPECT_TRUE(storage.CreateOccurrenceException(*pattern, 2, TEventType::DeletedOccurrence));
    EXPECT_FALSE(storage.CreateOccurrenceException(*pattern, 3, TEventType::DeletedOccurrence)) << "past the end";

    // By start moment: only an exact occurrence start will do.
    EXPECT_TRUE(storage.CreateException(*pattern, At("2024-01-08 10:00"), TEventType::ChangedOccurrence));
    EXPECT_FALSE(storage.CreateException(*pattern, At("2024-01-08 10:01"), TEventType::ChangedOccurrence));
    // The right time of day, but a Tuesday.
    EXPECT_FALSE(storage.CreateException(*pattern, At("2024-01-09 10:00"), TEventType::ChangedOccurrence));
}

// The index given is the one the calculator reaches after index + 1 steps
// from the pattern's start.
TEST_F(ExceptionsTest, IndexMatchesStepping)
{
    // Starting on Thursday leaves only two of the three weekdays in the first week, so the index
    // cannot be had by plain division into full weeks.
    pattern->SetRecurrenceInfo(Weekly(2, weekdays::Monday | weekdays::Thursday | weekdays::Saturday));
    pattern->SetStart(At("2024-01-04 18:00")); // a Thursday
    pattern->SetFinish(At("2024-01-04 19:00"));
    TOccurrenceCalculator calculator(*pattern, pattern->Start(), TDateTime::FromOle(767010.0));
    for (int index = 0; index < 50; ++index) {
        ASSERT_TRUE(calculator.GetNextOccurrence());
        // Not posted, so the series stays as it was for the next index.
        auto exception = storage.CreateOccurrenceException(*pattern, index, TEventType::DeletedOccurrence);
        ASSERT_TRUE(exception);
        EXPECT_EQ(exception->Start(), calculator.OccurrenceStart()) << index;
        EXPECT_EQ(calculator.OccurrenceIndex(), index);
    }
}

TEST_F(ExceptionsTest, DeleteTurnsOccurrencesIntoDeletedOnes)
{
    TSchedulerEventList list;
    const Range jan8 = Days("2024-01-08", "2024-01-08");
    storage.GetEvents(list, jan8.start, jan8.finish);
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(list[0]->EventType(), TEventType::Occurrence);
    // The listed occurrence is generated, so there is no stored event to remove; the storage
    // records the deletion as a new exception with index 1.
    EXPECT_TRUE(storage.Delete(*list[0]));
    ASSERT_EQ(storage.Exceptions(*pattern).size(), 1u);
    TSchedulerEvent* deleted = storage.Exceptions(*pattern)[0];
    EXPECT_EQ(deleted->EventType(), TEventType::DeletedOccurrence);
    EXPECT_EQ(deleted->RecurrenceIndex(), 1);
    EXPECT_EQ(List("2024-01-08", "2024-01-08"), QStringList{});

    // A changed occurrence becomes a deleted one: the same event, now hidden.
    TSchedulerEvent* changed = PostException(2, TEventType::ChangedOccurrence, "2024-01-16 10:00", "2024-01-16 11:00");
    ASSERT_TRUE(changed);
    const int64_t changedID = changed->ID();
    EXPECT_TRUE(storage.Delete(*changed));
    ASSERT_EQ(storage.FindByID(changedID), changed);
    EXPECT_EQ(changed->EventType(), TEventType::DeletedOccurrence);
    // The range covers both the original day, 15 January, and the day it was moved to, so neither
    // may show it.
    EXPECT_EQ(List("2024-01-15", "2024-01-16"), QStringList{});

    // Deleting a deleted occurrence removes it: the occurrence is back.
    EXPECT_TRUE(storage.Delete(*deleted));
    EXPECT_EQ(List("2024-01-08", "2024-01-08"), QStringList{"2024-01-08 10:00 2#1"});
    EXPECT_EQ(storage.Exceptions(*pattern), std::vector<TSchedulerEvent*>{changed});
}

TEST_F(ExceptionsTest, DeletingThePatternRemovesItsExceptions)
{
    TSchedulerEvent* other = PostSingle(storage, At("2024-01-02 10:00"), At("2024-01-02 11:00"), QStringLiteral("8"));
    ASSERT_TRUE(PostException(1, TEventType::DeletedOccurrence));
    ASSERT_TRUE(PostException(2, TEventType::ChangedOccurrence, "2024-01-17 14:00", "2024-01-17 15:00"));
    QStringList deleted;
    // Exceptions copy the resource "7" from the pattern, so a notification for one of them would
    // show up as a further "7" in this list.
    storage.SetOnEventDeleted([&](TSchedulerStorage&, TSchedulerEvent& e, bool&) { deleted << e.ResourceID(); });
    // The pattern, the unrelated entry and two exceptions.
    ASSERT_EQ(storage.Count(), 4);

    EXPECT_TRUE(storage.Delete(*pattern));
    EXPECT_EQ(deleted, QStringList{"7"}) << "one notification, for the pattern";
    ASSERT_EQ(storage.Count(), 1);
    EXPECT_EQ(storage.Events()[0].get(), other);
    EXPECT_EQ(List("2024-01-01", "2024-01-31"), QStringList{"2024-01-02 10:00 0#0"});
}

TEST_F(ExceptionsTest, DeleteExceptionsNotifiesEachAndKeepsRefusedOnes)
{
    TSchedulerEvent* first = PostException(1, TEventType::DeletedOccurrence);
    TSchedulerEvent* second = PostException(2, TEventType::ChangedOccurrence, "2024-01-17 14:00", "2024-01-17 15:00");
    ASSERT_TRUE(first && second);
    // Both start with the pattern's "7"; different resources let the handler tell them apart.
    first->SetResourceID(QStringLiteral("101"));
    second->SetResourceID(QStringLiteral("102"));
    QStringList deleted;
    storage.SetOnEventDeleted([&](TSchedulerStorage&, TSchedulerEvent& e, bool& handled) {
        deleted << e.ResourceID();
        // Setting handled keeps the storage from removing the event, so 102 stays, and one refusal
        // is enough to make DeleteExceptions return false.
        handled = e.ResourceID() == "102";
    });
    EXPECT_FALSE(storage.DeleteExceptions(*pattern));
    EXPECT_EQ(deleted, (QStringList{"101", "102"}));
    EXPECT_EQ(storage.Exceptions(*pattern), std::vector<TSchedulerEvent*>{second});

    storage.SetOnEventDeleted(nullptr);
    EXPECT_TRUE(storage.DeleteExceptions(*pattern));
    // Here a changed occurrence is removed outright. Delete on a single one would have turned it
    // into a deleted occurrence, and the pattern would still have an exception.
    EXPECT_FALSE(storage.HasExceptions(*pattern));
    EXPECT_EQ(storage.Count(), 1);
}

TEST_F(ExceptionsTest, ChangedOccurrenceOfAPatternMadeSingleIsNotListed)
{
    ASSERT_TRUE(PostException(2, TEventType::ChangedOccurrence, "2024-01-17 14:00", "2024-01-17 15:00"));
    pattern->SetEventType(TEventType::None);
    // Only the former pattern is listed, now as a single entry; neither its later Mondays nor the
    // occurrence moved to 17 January appear.
    EXPECT_EQ(List("2024-01-01", "2024-01-31"), QStringList{"2024-01-01 10:00 0#0"});
}

} // namespace
