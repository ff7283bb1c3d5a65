// Inserted, modified and deleted notifications, the refusals the program's
// handlers rely on, the edit bracket and the update bracket.
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

using namespace schedtest;

namespace {

class NotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storage.SetOnEventInserted([this](TSchedulerStorage&, TSchedulerEvent& e, bool& handled) {
            log << QStringLiteral("inserted %1").arg(int(e.EventType()));
            handled = refuseInserted;
        });
        storage.SetOnEventModified([this](TSchedulerStorage&, TSchedulerEvent& e, bool& handled) {
            log << QStringLiteral("modified %1 %2").arg(int(e.EventType())).arg(e.Caption());
            handled = refuseModified;
        });
        storage.SetOnEventDeleted([this](TSchedulerStorage&, TSchedulerEvent& e, bool& handled) {
            log << QStringLiteral("deleted %1").arg(int(e.EventType()));
            handled = refuseDeleted;
        });
        storage.AddChangeListener([this] { ++changes; });
    }

    std::unique_ptr<TSchedulerEvent> NewEvent(const char* caption, const char* resourceID)
    {
        auto event = storage.CreateEvent();
        event->BeginEditing();
        event->SetCaption(QString::fromLatin1(caption));
        event->SetStart(At("2024-03-04 09:00"));
        event->SetFinish(At("2024-03-04 10:00"));
        event->SetResourceID(QString::fromLatin1(resourceID));
        event->EndEditing();
        return event;
    }

    TSchedulerStorage storage{Qt::Monday};
    QStringList log;
    int changes = 0;
    bool refuseInserted = false, refuseModified = false, refuseDeleted = false;
};

TEST_F(NotificationsTest, PostSendsInsertedThenModified)
{
    auto event = NewEvent("a", "1");
    EXPECT_TRUE(log.isEmpty()) << "edits of an event not yet posted are not reported";
    TSchedulerEvent* posted = storage.Post(event);
    ASSERT_TRUE(posted);
    EXPECT_FALSE(event);
    EXPECT_EQ(log, (QStringList{"inserted 0", "modified 0 a"}));
    EXPECT_EQ(changes, 1);
}

TEST_F(NotificationsTest, RefusedInsertionHandsTheEventBack)
{
    for (bool inserted : {true, false}) {
        SCOPED_TRACE(inserted ? "inserted refused" : "modified refused");
        refuseInserted = inserted;
        refuseModified = !inserted;
        auto event = NewEvent("a", "1");
        const TSchedulerEvent* raw = event.get();
        EXPECT_EQ(storage.Post(event), nullptr);
        EXPECT_EQ(event.get(), raw);
        EXPECT_FALSE(event->IsPosted());
        EXPECT_EQ(storage.Count(), 0);
        EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), nullptr);
        EXPECT_EQ(storage.FindByID(raw->ID()), nullptr);
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(NotificationsTest, EditBracketReportsOnceAndOnlyChanges)
{
    auto fresh = NewEvent("a", "1");
    TSchedulerEvent* event = storage.Post(fresh);
    log.clear();

    event->BeginEditing();
    event->SetCaption(QStringLiteral("b"));
    event->BeginEditing(); // nested
    event->SetState(2);
    EXPECT_TRUE(event->EndEditing());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(event->EndEditing());
    EXPECT_EQ(log, QStringList{"modified 0 b"});

    log.clear();
    event->BeginEditing();
    event->SetCaption(QStringLiteral("b"));
    EXPECT_TRUE(event->EndEditing());
    EXPECT_TRUE(log.isEmpty()) << "nothing changed";

    event->SetCaption(QStringLiteral("c")); // outside a bracket: an edit of its own
    event->SetState(0);
    EXPECT_EQ(log, (QStringList{"modified 0 c", "modified 0 c"}));

    log.clear();
    event->BeginEditing();
    event->SetCaption(QStringLiteral("d"));
    event->SetResourceID(QStringLiteral("2"));
    event->Cancel();
    EXPECT_EQ(event->Caption(), "c");
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), event);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(NotificationsTest, RefusedModificationRestoresTheValues)
{
    auto fresh = NewEvent("a", "1");
    TSchedulerEvent* event = storage.Post(fresh);
    refuseModified = true;
    event->BeginEditing();
    event->SetCaption(QStringLiteral("b"));
    event->SetResourceID(QStringLiteral("2"));
    event->SetStart(At("2024-03-05 09:00"));
    EXPECT_FALSE(event->EndEditing());
    EXPECT_EQ(event->Caption(), "a");
    EXPECT_EQ(Text(event->Start()), "2024-03-04 09:00");
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), event);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("2")), nullptr);
}

TEST_F(NotificationsTest, RefusedDeleteKeepsTheEvent)
{
    TSchedulerEvent* single = PostSingle(storage, At("2024-03-04 09:00"), At("2024-03-04 10:00"), QStringLiteral("1"));
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-03-04 09:00"), At("2024-03-04 10:00"),
                                           Weekly(1, weekdays::Monday), QStringLiteral("2"));
    auto exception = storage.CreateOccurrenceException(*pattern, 1, TEventType::ChangedOccurrence);
    ASSERT_TRUE(storage.Post(exception));
    log.clear();
    refuseDeleted = true;
    EXPECT_FALSE(storage.Delete(*single));
    EXPECT_FALSE(storage.Delete(*pattern));
    EXPECT_EQ(log, (QStringList{"deleted 0", "deleted 1"}));
    EXPECT_EQ(storage.Count(), 3);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), single);
    EXPECT_TRUE(storage.HasExceptions(*pattern));

    refuseDeleted = false;
    EXPECT_TRUE(storage.Delete(*single));
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), nullptr);
}

// Deleting one occurrence inserts a deleted occurrence: inserted, then
// modified, which is where the program writes its exception row.
TEST_F(NotificationsTest, DeletingAnOccurrenceInsertsADeletedOne)
{
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-03-04 09:00"), At("2024-03-04 10:00"),
                                           Weekly(1, weekdays::Monday), QStringLiteral("2"));
    const Range day = Days("2024-03-11", "2024-03-11");
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "write failed" : "written");
        log.clear();
        refuseModified = refuse;
        TSchedulerEventList list;
        storage.GetEvents(list, day.start, day.finish);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(storage.Delete(*list[0]), !refuse);
        EXPECT_EQ(log, (QStringList{"inserted 3", "modified 3 "}));
        EXPECT_EQ(storage.HasExceptions(*pattern), !refuse);
        EXPECT_EQ(Starts(storage, day), refuse ? QStringList{"2024-03-11 09:00"} : QStringList{});
    }
}

TEST_F(NotificationsTest, DeletingAChangedOccurrenceIsAModification)
{
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-03-04 09:00"), At("2024-03-04 10:00"),
                                           Weekly(1, weekdays::Monday), QStringLiteral("2"));
    auto fresh = storage.CreateOccurrenceException(*pattern, 1, TEventType::ChangedOccurrence);
    TSchedulerEvent* changed = storage.Post(fresh);
    log.clear();
    refuseModified = true;
    EXPECT_FALSE(storage.Delete(*changed));
    EXPECT_EQ(log, QStringList{"modified 3 "});
    EXPECT_EQ(changed->EventType(), TEventType::ChangedOccurrence);

    refuseModified = false;
    EXPECT_TRUE(storage.Delete(*changed));
    EXPECT_EQ(changed->EventType(), TEventType::DeletedOccurrence);
    EXPECT_TRUE(log.filter(QStringLiteral("deleted")).isEmpty());
}

// The program's own protocol: a flag that makes the handlers step aside
// while the handler itself writes the new row's ID into the event.
TEST_F(NotificationsTest, HandlerMayEditTheEventItIsToldAbout)
{
    bool updating = false, inserted = false;
    storage.SetOnEventInserted([&](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        if (!updating) inserted = true;
    });
    storage.SetOnEventModified([&](TSchedulerStorage&, TSchedulerEvent& e, bool& handled) {
        if (updating) return;
        updating = true;
        if (inserted) {
            e.BeginEditing();
            e.SetResourceID(QStringLiteral("42"));
            e.EndEditing();
        }
        updating = false;
        inserted = false;
        handled = false;
    });
    TSchedulerEvent* pattern = PostPattern(storage, At("2024-03-04 09:00"), At("2024-03-04 10:00"),
                                           Weekly(1, weekdays::Monday), QStringLiteral("2"));
    ASSERT_EQ(pattern->ResourceID(), "42"); // its own insertion went the same way
    pattern->SetResourceID(QStringLiteral("2"));

    TSchedulerEventList list;
    const Range day = Days("2024-03-11", "2024-03-11");
    storage.GetEvents(list, day.start, day.finish);
    ASSERT_TRUE(storage.Delete(*list[0]));
    TSchedulerEvent* deleted = storage.FindByResourceID(QStringLiteral("42"));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->EventType(), TEventType::DeletedOccurrence);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("2")), pattern);
}

TEST_F(NotificationsTest, HandlerThatDeletesTheEventDuringItsInsertion)
{
    storage.SetOnEventInserted([](TSchedulerStorage& s, TSchedulerEvent& e, bool&) { s.Delete(e); });
    auto event = NewEvent("a", "1");
    EXPECT_EQ(storage.Post(event), nullptr);
    EXPECT_EQ(storage.Count(), 0);
    EXPECT_EQ(storage.FindByResourceID(QStringLiteral("1")), nullptr);
}

TEST_F(NotificationsTest, UpdateBracketGathersChangedNotifications)
{
    {
        TSchedulerUpdateScope outer(storage);
        storage.BeginUpdate();
        PostSingle(storage, At("2024-03-04 09:00"), At("2024-03-04 10:00"), QStringLiteral("1"));
        PostSingle(storage, At("2024-03-05 09:00"), At("2024-03-05 10:00"), QStringLiteral("2"));
        storage.EndUpdate();
        storage.RemoveAll();
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(log.size(), 4) << "inserted and modified are never deferred";
    }
    EXPECT_EQ(changes, 1);

    {
        TSchedulerUpdateScope quiet(storage); // nothing changed
    }
    EXPECT_EQ(changes, 1);
    {
        TSchedulerUpdateScope refresh(storage);
        storage.FullRefresh();
        storage.FullRefresh();
        EXPECT_EQ(changes, 1);
    }
    EXPECT_EQ(changes, 2);
    storage.FullRefresh(); // outside a bracket: at once
    EXPECT_EQ(changes, 3);
}

} // namespace
