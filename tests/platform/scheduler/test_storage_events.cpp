// Single events in the storage: the all-day rule, range membership, lookups
// by ResourceID and storage ID, storage order and the filter.
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

using namespace schedtest;

namespace {

// The finish is exclusive. A finish of 8 May 15:00 moves back to 8 May 00:00, so the entry covers
// 5 to 7 May; a finish on the start's own date would leave nothing and is pushed to the next
// midnight, so at least one day always remains.
struct AllDayCase {
    const char* start;
    const char* finish;
    const char* expectedStart;
    const char* expectedFinish;
};

// Switching all-day on: the start goes to its midnight, the finish to the
// midnight of its own date, or to the day after the start when that date is
// not after the start.
const AllDayCase kAllDay[] = {
    {"2024-05-05 10:00", "2024-05-05 09:00", "2024-05-05 00:00", "2024-05-06 00:00"},
    {"2024-05-05 00:00", "2024-05-05 00:00", "2024-05-05 00:00", "2024-05-06 00:00"},
    {"2024-05-05 00:00", "2024-05-06 00:00", "2024-05-05 00:00", "2024-05-06 00:00"},
    {"2024-05-05 10:00", "2024-05-08 15:00", "2024-05-05 00:00", "2024-05-08 00:00"},
    {"2024-05-05 23:00", "2024-05-06 01:00", "2024-05-05 00:00", "2024-05-06 00:00"},
    {"2024-05-05 10:00", "2024-05-01 10:00", "2024-05-05 00:00", "2024-05-06 00:00"},
};

TEST(SchedulerEvent, AllDayMovesStartAndFinishToMidnights)
{
    for (const AllDayCase& c : kAllDay) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.finish);
        TSchedulerEvent event;
        // Both times must be in place before SetAllDay, because the finish is adjusted against the
        // midnight of the start.
        event.SetStart(At(c.start));
        event.SetFinish(At(c.finish));
        event.SetAllDay(true);
        EXPECT_TRUE(event.AllDay());
        EXPECT_EQ(Text(event.Start()), c.expectedStart);
        EXPECT_EQ(Text(event.Finish()), c.expectedFinish);
        event.SetAllDay(false); // switching off moves nothing
        // The original times are not remembered, so the midnights stay after the switch.
        EXPECT_EQ(Text(event.Finish()), c.expectedFinish);
    }
}

TEST(SchedulerEvent, DefaultsAndCustomFieldNames)
{
    TSchedulerStorage storage(Qt::Monday);
    auto event = storage.CreateEvent();
    EXPECT_EQ(event->ReminderMinutesBeforeStart(), 15);
    EXPECT_FALSE(event->Reminder());
    EXPECT_EQ(event->EventType(), TEventType::None);
    EXPECT_TRUE(event->ResourceID().isEmpty());
    for (int i = 0; i < kCustomFieldCount; ++i) {
        EXPECT_TRUE(event->CustomField(TCustomField(i)).isNull());
        // Name and lookup must be inverses for each field: if two fields shared a name, the lookup
        // could return only one of them and the other would fail here.
        EXPECT_EQ(CustomFieldByName(CustomFieldName(TCustomField(i))), TCustomField(i));
    }
    EXPECT_EQ(CustomFieldName(TCustomField::HasDescription), "HasDescription");
    // Names are matched with their case, so the Priority field is not found in lower case.
    EXPECT_EQ(CustomFieldByName(QStringLiteral("priority")), std::nullopt);
}

struct RangeCase {
    const char* what;
    const char* start;
    const char* finish;
    bool listed; // for the days 2024-05-05 .. 2024-05-06
};

// The two days form the half-open range from 5 May 00:00 to 7 May 00:00. An event belongs to it
// when it starts before the range's end and finishes after the range's start. A finish before the
// start is first raised to the start, so 6 May 12:00 to 1 May 12:00 is tested as a moment at 6 May
// 12:00. A moment exactly on the first midnight does not finish after it and stays out.
const RangeCase kRange[] = {
    {"inside", "2024-05-05 10:00", "2024-05-05 11:00", true},
    {"an all-day entry of the day before ends at the first midnight", "2024-05-04 00:00", "2024-05-05 00:00", false},
    {"ends 1 ms into the range", "2024-05-04 00:00", "2024-05-05 00:00:00.001", true},
    {"from before to after", "2024-05-01 10:00", "2024-05-09 11:00", true},
    {"starts at the last midnight", "2024-05-07 00:00", "2024-05-07 01:00", false},
    {"starts at the range's last millisecond", "2024-05-06 23:59:59.999", "2024-05-07 01:00", true},
    {"zero length at 00:00 of the first day", "2024-05-05 00:00", "2024-05-05 00:00", false},
    {"zero length inside", "2024-05-06 12:00", "2024-05-06 12:00", true},
    {"finish before start counts as zero length", "2024-05-06 12:00", "2024-05-01 12:00", true},
    {"finish before start, start after the range", "2024-05-08 12:00", "2024-05-05 12:00", false},
};

// Accepts the usual 16 characters up to the minute, or a longer text with seconds at position 17
// and milliseconds at 20. For "23:59:59.999" At supplies 23:59 and 59 * 1000 + 999 = 59999 ms are
// added.
TDateTime AtMs(const char* text)
{
    const QString s = QString::fromLatin1(text);
    return s.size() > 16 ? At(text).AddMs(s.mid(17, 2).toInt() * 1000 + s.mid(20, 3).toInt()) : At(text);
}

TEST(SchedulerStorage, RangeMembershipOfSingleEvents)
{
    for (const RangeCase& c : kRange) {
        SCOPED_TRACE(c.what);
        // A new storage for each row keeps the expected size at 0 or 1.
        TSchedulerStorage storage(Qt::Monday);
        PostSingle(storage, AtMs(c.start), AtMs(c.finish));
        EXPECT_EQ(Starts(storage, Days("2024-05-05", "2024-05-06")).size(), c.listed ? 1 : 0);
    }
}

TEST(SchedulerStorage, ResourceIDLookupFollowsEditsAndDeletes)
{
    TSchedulerStorage storage(Qt::Monday);
    TSchedulerEvent* a = PostSingle(storage, At("2024-05-05 10:00"), At("2024-05-05 11:00"), QStringLiteral("10"));
    TSchedulerEvent* b = PostSingle(storage, At("2024-05-06 10:00"), At("2024-05-06 11:00"), QStringLiteral("11"));
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-05-05 08:00"), At("2024-05-05 09:00"), Daily(1),
                                           QStringLiteral("12"));
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("10")), a);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("12")), pattern) << "the pattern, not an occurrence";
    EXPECT_EQ(storage.FindByResourceID(QString()), nullptr);
    // IDs match as whole strings: "1" is a prefix of all three IDs and "10 " differs by a trailing
    // space, and neither may find anything.
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), nullptr);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("10 ")), nullptr);

    // Editing a posted event has to move its entry in the lookup: the old ID stops finding it and
    // the new one starts to.
    b->SetResourceID(QStringLiteral("20"));
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("11")), nullptr);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("20")), b);

    // Two events with one ID (an exception before its own row is written):
    // the first in storage order wins, whichever got the ID first.
    a->SetResourceID(QStringLiteral("20"));
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("20")), a);
    // Deleting the winner must hand the shared ID to the next event that has it, not drop the ID
    // from the lookup. The storage owns the event, so `a` is not used after this.
    EXPECT_TRUE(storage.Delete(*a));
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("20")), b);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("10")), nullptr);

    storage.RemoveAll();
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("20")), nullptr);
    EXPECT_EQ(storage.Count(), 0);
}

// The lookup table is built by the first lookup after the storage was emptied:
// edits, deletes and a reload made before that lookup must show in it.
TEST(SchedulerStorage, ResourceIDLookupBuiltLateSeesEarlierChanges)
{
    TSchedulerStorage storage(Qt::Monday);
    (void)PostSingle(storage, At("2024-05-05 10:00"), At("2024-05-05 11:00"), QStringLiteral("10"));
    EXPECT_NE(storage.FindByResourceID(QStringLiteral("10")), nullptr); // built and kept from here

    // Emptying the storage also discards the lookup table, so none of the steps up to the next
    // FindByResourceID has a table to update.
    storage.RemoveAll();
    TSchedulerEvent* a = PostSingle(storage, At("2024-05-05 10:00"), At("2024-05-05 11:00"), QStringLiteral("30"));
    TSchedulerEvent* b = PostSingle(storage, At("2024-05-06 10:00"), At("2024-05-06 11:00"), QStringLiteral("31"));
    TSchedulerEvent* c = PostSingle(storage, At("2024-05-07 10:00"), At("2024-05-07 11:00"), QStringLiteral("32"));
    c->SetResourceID(QStringLiteral("30")); // two events with one ID: storage order decides
    b->SetResourceID(QStringLiteral("33"));
    // At this point b holds "33" and c holds "30", the ID it shared with a. A table built from the
    // IDs given at posting would still know "31" and "32" and would lead "30" to the deleted
    // event.
    EXPECT_TRUE(storage.Delete(*a));

    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("10")), nullptr) << "gone with the reload";
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("30")), c);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("31")), nullptr);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("33")), b);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("32")), nullptr);

    // Kept up to date once built.
    TSchedulerEvent* d = PostSingle(storage, At("2024-05-08 10:00"), At("2024-05-08 11:00"), QStringLiteral("30"));
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("30")), c);
    // d was posted after c, so it stayed hidden behind c and takes over the ID only now.
    EXPECT_TRUE(storage.Delete(*c));
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("30")), d);
}

// A row ID set as a number reads, looks up, copies and compares exactly as
// its decimal text set as text; setting either replaces the other.
TEST(SchedulerStorage, ResourceRowIDActsAsItsText)
{
    TSchedulerStorage storage(Qt::Monday);
    int modified = 0;
    // The handler leaves its bool at false, which lets each edit stand; it only counts them.
    storage.SetOnEventModified([&](TSchedulerStorage&, TSchedulerEvent&, bool&) { ++modified; });
    auto made = storage.CreateEvent();
    made->SetStart(At("2024-05-05 10:00"));
    made->SetFinish(At("2024-05-05 11:00"));
    made->SetResourceRowID(1234567);
    TSchedulerEvent* event = storage.Post(made);
    ASSERT_NE(event, nullptr);
    // Counting starts again here so that only the edits below are measured.
    modified = 0;

    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1234567")), event);
    EXPECT_EQ(event->ResourceID(), QStringLiteral("1234567"));
    EXPECT_EQ(event->Values().ResourceID, QStringLiteral("1234567"));
    EXPECT_EQ(event->ResourceRowID(), 1234567);

    // The same ID as text is no change; another one is, and moves the lookup.
    event->SetResourceID(QStringLiteral("1234567"));
    EXPECT_EQ(modified, 0);
    event->SetResourceRowID(1234567);
    EXPECT_EQ(modified, 0);
    // A changed number raises the event once, and text, number and lookup all follow it.
    event->SetResourceRowID(89);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(event->ResourceID(), QStringLiteral("89"));
    EXPECT_EQ(event->ResourceRowID(), 89);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1234567")), nullptr);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("89")), event);
    // Text that is not a number clears the row ID, so nothing of the earlier 89 may remain in
    // either form.
    event->SetResourceID(QStringLiteral("x"));
    EXPECT_EQ(event->ResourceID(), QStringLiteral("x"));
    EXPECT_EQ(event->ResourceRowID(), std::nullopt) << "set as text";
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("89")), nullptr);

    // A refused edit puts the number back, with its text.
    event->SetResourceRowID(5);
    // Setting the flag to true refuses the edit. This handler is installed after the ID was set to
    // 5, since it would have refused that as well.
    storage.SetOnEventModified([](TSchedulerStorage&, TSchedulerEvent&, bool& handled) { handled = true; });
    event->SetResourceID(QStringLiteral("6"));
    EXPECT_EQ(event->ResourceID(), QStringLiteral("5"));
    // The rollback restores the numeric form too, not just a text that looks the same, and the
    // lookup still leads to the event.
    EXPECT_EQ(event->ResourceRowID(), 5);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("5")), event);

    // Values copied to another event keep the text.
    TSchedulerEvent copy;
    copy.SetResourceRowID(77);
    TSchedulerEvent other;
    // Copying through Values must carry an ID that was set only as a number and never read as text
    // before.
    other.SetValues(copy.Values());
    EXPECT_EQ(other.ResourceID(), QStringLiteral("77"));

    // No row has an ID of 0 or below: such a number is kept as its text.
    TSchedulerEvent odd;
    odd.SetResourceRowID(0);
    EXPECT_EQ(odd.ResourceID(), QStringLiteral("0"));
    odd.SetResourceRowID(-3);
    EXPECT_EQ(odd.ResourceID(), QStringLiteral("-3"));
    EXPECT_EQ(odd.ResourceRowID(), std::nullopt);
}

TEST(SchedulerStorage, StorageOrderAndIdentifiers)
{
    TSchedulerStorage storage(Qt::Monday);
    // The latest of the three start dates is posted first, so storage order and time order differ
    // and cannot be mistaken for each other.
    TSchedulerEvent* a = PostSingle(storage, At("2024-05-06 10:00"), At("2024-05-06 11:00"), {}, QStringLiteral("a"));
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-05-05 08:00"), At("2024-05-05 09:00"), Daily(1),
                                           QStringLiteral("p"));
    TSchedulerEvent* c = PostSingle(storage, At("2024-05-05 10:00"), At("2024-05-05 11:00"), {}, QStringLiteral("c"));
    ASSERT_TRUE(a && pattern && c);
    EXPECT_NE(a->ID(), pattern->ID());
    EXPECT_EQ(storage.FindByID(pattern->ID()), pattern);

    // Storage order, a pattern's occurrences in time order at its place.
    TSchedulerEventList list;
    const Range r = Days("2024-05-05", "2024-05-06");
    storage.GetEvents(list, r.start, r.finish);
    QStringList got;
    for (const TSchedulerEvent* e : list) got << Text(e->Start());
    // The event of 6 May comes first because it was posted first. The pattern then contributes its
    // two occurrences in one block, and the event of 5 May 10:00 follows although it starts before
    // the second of them.
    EXPECT_EQ(got, (QStringList{"2024-05-06 10:00", "2024-05-05 08:00", "2024-05-06 08:00", "2024-05-05 10:00"}));
    // A generated occurrence carries its pattern's ID and ResourceID.
    EXPECT_EQ(list[1]->EventType(), TEventType::Occurrence);
    EXPECT_EQ(list[1]->ID(), pattern->ID());
    EXPECT_EQ(list[1]->ResourceID(), "p");
    EXPECT_EQ(list[1]->Pattern(), pattern);
    EXPECT_EQ(list[2]->RecurrenceIndex(), 1);
    // Generated occurrences exist only in the list; the storage itself holds just the pattern.
    EXPECT_FALSE(list[1]->IsPosted());

    ASSERT_TRUE(storage.Delete(*a));
    QStringList order;
    // Events holds posted events only, so the pattern appears once, with its empty caption, and
    // the deletion leaves the order of the rest as it was.
    for (const auto& e : storage.Events()) order << e->Caption();
    EXPECT_EQ(order, (QStringList{QString(), "c"}));

    // IDs are never given twice, not even after RemoveAll.
    const int64_t lastID = c->ID();
    // The ID had to be read before this call, because the event behind `c` goes away with the
    // storage's content.
    storage.RemoveAll();
    EXPECT_GT(storage.CreateEvent()->ID(), lastID);
}

TEST(SchedulerStorage, LookupByIDWhenPostedOutOfOrder)
{
    TSchedulerStorage storage(Qt::Monday);
    auto a = storage.CreateEvent();
    auto b = storage.CreateEvent();
    auto c = storage.CreateEvent();
    // IDs are given on creation, and are noted now because a successful Post takes the event out
    // of the caller's pointer.
    const int64_t ids[] = {a->ID(), b->ID(), c->ID()};
    TSchedulerEvent* posted[3] = {};
    // The posting order c, a, adopted, b makes the IDs unsorted in storage order, so a lookup that
    // relied on ascending IDs there would miss some of them.
    posted[2] = storage.Post(c);
    posted[0] = storage.Post(a);
    auto adopted = std::make_unique<TSchedulerEvent>(); // gets the newest ID when posted
    TSchedulerEvent* last = storage.Post(adopted);
    posted[1] = storage.Post(b);
    ASSERT_TRUE(posted[0] && posted[1] && posted[2] && last);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(storage.FindByID(ids[i]), posted[i]);
    EXPECT_EQ(storage.FindByID(last->ID()), last);
    // An ID of 0 marks a free-standing event that was never posted, so no stored event can answer
    // to it.
    EXPECT_EQ(storage.FindByID(0), nullptr);
    EXPECT_EQ(storage.FindByID(last->ID() + 1), nullptr);

    // Removing one event must leave the lookups of the others pointing at the right places.
    ASSERT_TRUE(storage.Delete(*posted[1]));
    EXPECT_EQ(storage.FindByID(ids[1]), nullptr);
    EXPECT_EQ(storage.FindByID(ids[0]), posted[0]);
    EXPECT_EQ(storage.FindByID(ids[2]), posted[2]);
    EXPECT_EQ(storage.FindByID(last->ID()), last);
}

// A reload empties the storage and fills it again inside one update bracket;
// the events made meanwhile are new ones whatever the storage reuses.
TEST(SchedulerStorage, EventsMadeAfterRemoveAllInABracketAreNew)
{
    TSchedulerStorage storage(Qt::Monday);
    TSchedulerEvent* single = PostSingle(storage, At("2024-05-05 10:00"), At("2024-05-05 11:00"),
                                         QStringLiteral("1"), QStringLiteral("single"));
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-05-05 08:00"), At("2024-05-05 09:00"), Daily(1),
                                           QStringLiteral("2"));
    ASSERT_TRUE(single && pattern);
    // The events to be removed get a custom field, a caption, an exception and an open edit, so
    // that anything carried over into a new event would show up below.
    single->SetCustomField(TCustomField::Priority, 1);
    pattern->SetCaption(QStringLiteral("pattern"));
    auto changed = storage.CreateOccurrenceException(*pattern, 1, TEventType::ChangedOccurrence);
    ASSERT_TRUE(storage.Post(changed));
    single->BeginEditing(); // left open when the storage is emptied
    single->SetCaption(QStringLiteral("edited"));
    // A list a view still holds shares its occurrences' values with the pattern.
    TSchedulerEventList held;
    storage.GetEvents(held, At("2024-05-05 00:00"), At("2024-05-05 23:59"));
    // These are the single event and the pattern's occurrence of 5 May; the exception has index 1
    // and so lies on 6 May.
    ASSERT_EQ(held.Count(), 2);
    const TSchedulerEvent* occurrence = held[1]; // owned by the list, unlike held[0]
    ASSERT_EQ(occurrence->EventType(), TEventType::Occurrence);
    // The exception was created last, so the event at the back has the highest ID given so far.
    const int64_t lastID = storage.Events().back()->ID();

    // A free-standing event that was never edited serves as the reference for what a new one must
    // look like.
    const TEventValues fresh = TSchedulerEvent().Values();
    storage.BeginUpdate();
    storage.RemoveAll();
    EXPECT_EQ(storage.Count(), 0);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), nullptr);
    std::vector<int64_t> ids;
    // Three events were removed, so five passes cover both events that could draw on leftovers and
    // events that cannot.
    for (int i = 0; i < 5; ++i) { // more than were removed
        SCOPED_TRACE(i);
        auto event = storage.CreateEvent();
        EXPECT_EQ(event->Values(), fresh);
        EXPECT_EQ(event->Storage(), &storage);
        EXPECT_FALSE(event->IsPosted());
        EXPECT_FALSE(event->IsEditing());
        EXPECT_GT(event->ID(), lastID);
        for (int64_t id : ids) EXPECT_NE(event->ID(), id);
        ids.push_back(event->ID());
        event->SetResourceID(QString::number(10 + i));
        event->SetStart(At("2024-05-05 12:00"));
        event->SetFinish(At("2024-05-05 13:00"));
        TSchedulerEvent* stored = storage.Post(event);
        ASSERT_TRUE(stored);
        // Both lookups have to work while the update bracket is still open, not just after
        // EndUpdate.
        EXPECT_EQ(storage.FindByID(ids.back()), stored);
        EXPECT_EQ(storage.FindByResourceID(QString::number(10 + i)), stored);
    }
    storage.EndUpdate();
    EXPECT_EQ(storage.Count(), 5);
    EXPECT_EQ(Starts(storage, Days("2024-05-05", "2024-05-05")).size(), 5);
    // The pattern is gone, but the list still owns this occurrence, so the values they shared must
    // live on unchanged for as long as the list does. held[0] is not read, since it pointed to the
    // storage's own event.
    EXPECT_EQ(occurrence->Caption(), "pattern");
    EXPECT_EQ(occurrence->ResourceID(), "2");
    EXPECT_EQ(occurrence->Start(), At("2024-05-05 08:00"));
}

TEST(SchedulerStorage, PostAcceptsOnlyNewEventsOfItsOwn)
{
    TSchedulerStorage storage(Qt::Monday), other(Qt::Monday);
    auto foreign = other.CreateEvent();
    // A refused event stays with the caller: the pointer is still set afterwards, whereas an
    // accepted one moves into the storage.
    EXPECT_EQ(storage.Post(foreign), nullptr);
    EXPECT_TRUE(foreign);

    auto generated = storage.CreateEvent();
    // Occurrences are worked out from their pattern, so an event of this type cannot be stored in
    // its own right.
    generated->SetEventType(TEventType::Occurrence);
    EXPECT_EQ(storage.Post(generated), nullptr);

    auto loose = std::make_unique<TSchedulerEvent>(); // free-standing: adopted
    EXPECT_EQ(loose->ID(), 0);
    TSchedulerEvent* adopted = storage.Post(loose);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->Storage(), &storage);
    EXPECT_GT(adopted->ID(), 0);

    auto open = storage.CreateEvent(); // an open bracket is closed by Post
    open->BeginEditing();
    open->SetCaption(QStringLiteral("x"));
    // Closing the bracket keeps the edits made inside it, so the caption survives.
    TSchedulerEvent* posted = storage.Post(open);
    ASSERT_TRUE(posted);
    EXPECT_FALSE(posted->IsEditing());
    EXPECT_EQ(posted->Caption(), "x");
    // Only the adopted and the last event count; the two refused ones left nothing behind.
    EXPECT_EQ(storage.Count(), 2);
}

TEST(SchedulerStorage, FilterAppliesUnlessSwitchedOff)
{
    TSchedulerStorage storage(Qt::Monday);
    // Hides finished entries. A field that was never set does not read as 100, so `open` passes.
    storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });
    TSchedulerEvent* open = PostSingle(storage, At("2024-05-05 10:00"), At("2024-05-05 11:00"), QStringLiteral("1"));
    TSchedulerEvent* done = PostSingle(storage, At("2024-05-05 12:00"), At("2024-05-05 13:00"), QStringLiteral("2"));
    done->SetCustomField(TCustomField::Completion, 100);
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-05-05 08:00"), At("2024-05-05 09:00"), Daily(1),
                                           QStringLiteral("3"));
    // The pattern is marked as finished too, to show that its generated occurrences are listed
    // regardless.
    pattern->SetCustomField(TCustomField::Completion, 100);
    auto changed = storage.CreateOccurrenceException(*pattern, 1, TEventType::ChangedOccurrence);
    changed->SetCustomField(TCustomField::Completion, 100);
    ASSERT_TRUE(storage.Post(changed));
    ASSERT_TRUE(open);

    // Of four entries the filter hides the finished one at 12:00 and the changed occurrence of 6
    // May. The hidden exception still replaces index 1, so no generated occurrence comes back at 6
    // May 08:00.
    const Range r = Days("2024-05-05", "2024-05-06");
    // Generated occurrences are never filtered; single entries and changed
    // occurrences are.
    EXPECT_EQ(Starts(storage, r), (QStringList{"2024-05-05 10:00", "2024-05-05 08:00"}));
    EXPECT_EQ(Starts(storage, r, false),
              (QStringList{"2024-05-05 10:00", "2024-05-05 12:00", "2024-05-05 08:00", "2024-05-06 08:00"}));
    // With no filter set, the default call lists the same four entries as the call that switched
    // the filter off.
    storage.SetFilter(nullptr);
    EXPECT_EQ(Starts(storage, r).size(), 4);
}

} // namespace
