// The records grid refill, the storage lookups and the command buttons.
#include "EntryStoreTestSupport.h"

#include "store/RecurrenceCodec.h"
#include "store/Databases.h"

using namespace entrytest;

namespace {

// The events go straight into the storage, without table or loader, so the helpers have to set
// each field that a grid row or a lookup reads.
class GridTest : public EntryStoreTest
{
protected:
    // The id goes into ResourceID, which holds the database ID as text; the rows show it and the
    // lookups search for it. Tests go on changing the event through the returned pointer after it
    // was posted.
    TSchedulerEvent* Add(const QString& caption, TDateTime start, TDateTime finish, bool allDay, const QString& id)
    {
        auto event = storage.CreateEvent();
        event->SetCaption(caption);
        event->SetStart(start);
        event->SetFinish(finish);
        event->SetAllDay(allDay);
        event->SetResourceID(id);
        event->SetCustomField(TCustomField::Completion, 0);
        event->SetCustomField(TCustomField::HasDescription, "N");
        return storage.Post(event);
    }
    // Daily at 08:00-09:00 from 1 May 2024.
    TSchedulerEvent* AddDaily(const QString& id)
    {
        // Posted as a single event first and then turned into a pattern in place. Repeat "11" with
        // Count_Val 1 and Per_Type "0" is every day without end.
        TSchedulerEvent* event = Add("Daily", At(2024, 5, 1, 8), At(2024, 5, 1, 9), false, id);
        TRecurrenceValues v;
        v.Repeat = "11";
        v.Per_Type = "0";
        v.Count_Val = 1;
        RecurrenceFromRecord(*event, v);
        return event;
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (const TEntryGridRow& row : grid.rows) titles << row.Title;
        return titles;
    }
};

TEST_F(GridTest, RowsShowTheEventsOfTheSelectedDays)
{
    TSchedulerEvent* allDay = Add("Holiday", At(2024, 5, 5), At(2024, 5, 6), true, "11");
    allDay->SetCustomField(TCustomField::HasDescription, "Y");
    allDay->SetCustomField(TCustomField::Completion, 100);
    TSchedulerEvent* daily = AddDaily("12");
    Add("Later", At(2024, 5, 7, 10), At(2024, 5, 7, 11), false, "13");

    navigator.Select(At(2024, 5, 5), 1);
    // Not forced, but the range is new, so the grid is filled.
    RefreshEntriesGrid(false);
    ASSERT_EQ(grid.RecordCount(), 2);
    // The stored finish is midnight of 6 May; the row shows 5 May, the last day that the entry
    // covers.
    EXPECT_EQ(grid.rows[0], (TEntryGridRow{0, "Holiday", At(2024, 5, 5), At(2024, 5, 5), 100, "Y", allDay->ID(), "11", 0}));
    // Indexes count from 0 at 1 May, so the occurrence on 5 May has index 4.
    EXPECT_EQ(grid.rows[1], (TEntryGridRow{1, "Daily", At(2024, 5, 5, 8), At(2024, 5, 5, 9), 0, "N", daily->ID(), "12", 4}));
    EXPECT_EQ(GridDateRange(), (TGridDateRange{At(2024, 5, 5), At(2024, 5, 5), 1}));
    EXPECT_EQ(grid.selected, 0);
    EXPECT_EQ(grid.depth, 0);
    EXPECT_EQ(grid.backgrounds, 1);

    // The all-day entry ends at the midnight that starts 6 May: not listed there.
    navigator.Select(At(2024, 5, 6), 2);
    RefreshEntriesGrid(false);
    EXPECT_EQ(Titles(), QStringList({"Daily", "Daily", "Later"}));
    EXPECT_EQ(GridDateRange(), (TGridDateRange{At(2024, 5, 6), At(2024, 5, 7), 2}));
}

TEST_F(GridTest, TheSameSelectionRefillsOnlyWhenForced)
{
    Add("One", At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, "1");
    navigator.Select(At(2024, 5, 5), 3);
    RefreshEntriesGrid(false);
    ASSERT_EQ(grid.RecordCount(), 1);
    grid.selected = -1; // the user clicked elsewhere
    Add("Two", At(2024, 5, 6, 10), At(2024, 5, 6, 11), false, "2");

    // "Two" lies within the selected 5 to 7 May but does not appear: an unchanged range returns
    // before the grid is touched, which also keeps the user's lack of a selection.
    RefreshEntriesGrid(false);
    EXPECT_EQ(grid.begins, 1);
    EXPECT_EQ(grid.clears, 1);
    EXPECT_EQ(grid.RecordCount(), 1);
    EXPECT_EQ(grid.selected, -1);

    RefreshEntriesGrid(true);
    EXPECT_EQ(grid.begins, 2);
    EXPECT_EQ(Titles(), QStringList({"One", "Two"}));
    EXPECT_EQ(grid.selected, 0);
    EXPECT_EQ(grid.firstRowSelections, 2);

    // A selection of the same length elsewhere is another range.
    navigator.Select(At(2024, 5, 6), 3);
    // The range is now 6 to 8 May. The day count is still 3, so the dates have to be part of the
    // comparison.
    RefreshEntriesGrid(false);
    EXPECT_EQ(Titles(), QStringList({"Two"}));
}

TEST_F(GridTest, TheStoragesFilterHidesRows)
{
    Add("Open", At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, "1");
    Add("Done", At(2024, 5, 5, 12), At(2024, 5, 5, 13), false, "2")->SetCustomField(TCustomField::Completion, 100);
    // An event is kept when the filter returns true, so the completed one stays in the storage but
    // gets no row.
    storage.SetFilter([](const TSchedulerEvent& e) { return e.CustomField(TCustomField::Completion).toInt() != 100; });
    navigator.Select(At(2024, 5, 5), 1);
    RefreshEntriesGrid(true);
    EXPECT_EQ(Titles(), QStringList({"Open"}));
}

TEST_F(GridTest, DayPopupRowsGoToThePopupOnlyWhenItExists)
{
    TSchedulerEvent* event = Add("Popup", At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, "5");
    // AddEntryGridRow fills a row that is already there, so the record is appended first. The last
    // argument sends the values to the popup, and the main grid must stay blank even when there is
    // no popup.
    grid.AppendRecord();
    AddEntryGridRow(0, *event, true); // no day popup: nothing happens
    EXPECT_EQ(grid.rows[0], TEntryGridRow());

    FakeGrid popup;
    EntryViews().DayPopupGrid = &popup;
    popup.AppendRecord();
    AddEntryGridRow(0, *event, true);
    EXPECT_EQ(popup.rows[0].Title, "Popup");
    EXPECT_EQ(grid.rows[0], TEntryGridRow());
}

TEST_F(GridTest, FindStorageEventMatchesTheOccurrenceOfTheRow)
{
    AddDaily("7");
    Add("Plain", At(2024, 5, 3, 10), At(2024, 5, 3, 11), false, "8");

    TSchedulerEventList list;
    // Index 2 is the third occurrence, 3 May. Index, days and the recurring flag must all fit; the
    // ID alone is not enough.
    TSchedulerEvent* third = FindStorageEvent("7", true, 2, At(2024, 5, 1), At(2024, 5, 5), list);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->EventType(), TEventType::Occurrence);
    EXPECT_EQ(third->Start(), At(2024, 5, 3, 8));

    TSchedulerEventList plainList;
    // The range begins at 17:00, hours after the event has ended at 11:00, and it is still found:
    // whole days are searched.
    TSchedulerEvent* plain = FindStorageEvent("8", false, 0, At(2024, 5, 3, 17), At(2024, 5, 3), plainList);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Caption(), "Plain");

    TSchedulerEventList other;
    EXPECT_FALSE(FindStorageEvent("7", true, 9, At(2024, 5, 1), At(2024, 5, 5), other)); // outside the days
    EXPECT_FALSE(FindStorageEvent("8", true, 0, At(2024, 5, 3), At(2024, 5, 3), other)); // not recurring
    EXPECT_FALSE(FindStorageEvent("9", false, 0, At(2024, 5, 1), At(2024, 5, 31), other));
}

TEST_F(GridTest, FindEventByDatabaseIdFindsStoredEventsOnly)
{
    TSchedulerEvent* daily = AddDaily("7");
    auto changed = CreateOccurrenceException(*daily, 1, TEventType::ChangedOccurrence);
    ASSERT_TRUE(changed);
    // An exception has a database row of its own and so an ID of its own, by which it is found
    // apart from its pattern.
    changed->SetResourceID("70");
    TSchedulerEvent* stored = storage.Post(changed);

    EXPECT_EQ(FindEventByDatabaseID("7"), daily);
    EXPECT_EQ(FindEventByDatabaseID("70"), stored);
    // IDs are compared as text, so "07" is not "7".
    EXPECT_EQ(FindEventByDatabaseID("07"), nullptr);
    EXPECT_EQ(FindEventByDatabaseID(""), nullptr);
    EXPECT_EQ(FindEventByDatabaseID("99"), nullptr);
}

TEST_F(GridTest, CreateOccurrenceExceptionOnlyForExistingFreeOccurrences)
{
    TSchedulerEvent* daily = AddDaily("7");
    TRecurrenceInfo info = daily->RecurrenceInfo();
    // With three occurrences the valid indexes are 0, 1 and 2, that is 1 to 3 May.
    info.Count = 3;
    daily->SetRecurrenceInfo(info);

    auto first = CreateOccurrenceException(*daily, 0, TEventType::DeletedOccurrence);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Start(), daily->Start());
    EXPECT_EQ(first->RecurrenceIndex(), 0);
    EXPECT_EQ(first->EventType(), TEventType::DeletedOccurrence);
    EXPECT_EQ(first->Pattern(), daily);

    for (TEventType type : {TEventType::None, TEventType::Pattern, TEventType::Occurrence, TEventType(5)})
        EXPECT_FALSE(CreateOccurrenceException(*daily, 1, type)) << int(type);
    EXPECT_FALSE(CreateOccurrenceException(*daily, 3, TEventType::ChangedOccurrence)); // past the third occurrence
    EXPECT_FALSE(CreateOccurrenceException(*daily, -1, TEventType::ChangedOccurrence));

    // Creating an exception does not take the occurrence; posting it does. That is why index 0 is
    // refused from here on while index 2 is still free.
    ASSERT_TRUE(storage.Post(first));
    EXPECT_FALSE(CreateOccurrenceException(*daily, 0, TEventType::ChangedOccurrence)); // it has one now
    auto changed = CreateOccurrenceException(*daily, 2, TEventType::ChangedOccurrence);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->Start(), At(2024, 5, 3, 8));

    TSchedulerEvent* plain = Add("Plain", At(2024, 5, 3, 10), At(2024, 5, 3, 11), false, "8");
    EXPECT_FALSE(CreateOccurrenceException(*plain, 0, TEventType::DeletedOccurrence));
}

TEST_F(GridTest, CommandsFollowTheSelectionAndTheClipboard)
{
    UpdateRecordButtons(true, true);
    EXPECT_EQ(commands.recordCommands, 0);
    EXPECT_EQ(commands.paste, 0); // no database module: nothing to paste

    TDatabasesDM* dm = CreateDatabasesDM();
    Add("One", At(2024, 5, 5, 10), At(2024, 5, 5, 11), false, "1");
    navigator.Select(At(2024, 5, 5), 1);
    RefreshEntriesGrid(true);
    // Starts the record afresh, so the -1 below shows that paste was not touched when the second
    // argument is false.
    commands = FakeCommands();
    UpdateRecordButtons(true, false);
    EXPECT_EQ(commands.recordCommands, 1);
    EXPECT_EQ(commands.paste, -1);

    UpdateRecordButtons(false, true);
    EXPECT_EQ(commands.paste, 0);
    // A null entry is enough, because paste depends on whether the clipboard is empty and not on
    // what it holds.
    dm->EntryClipboard.append(nullptr);
    UpdateRecordButtons(false, true);
    EXPECT_EQ(commands.paste, 1);

    // Without a selected row the record commands go off, while paste keeps the 1 from the call
    // before.
    grid.ClearSelection();
    UpdateRecordButtons(true, false);
    EXPECT_EQ(commands.recordCommands, 0);
    EXPECT_EQ(commands.paste, 1);
    FreeDatabasesDM();

    // The day popup's commands: nothing without the popup.
    UpdateEntriesListButtons();
    FakeGrid popup;
    FakeCommands popupCommands;
    EntryViews().DayPopupGrid = &popup;
    EntryViews().DayPopupCommands = &popupCommands;
    // The popup exists but has no selected row, so its record commands are turned off. Its paste
    // command is left alone throughout.
    UpdateEntriesListButtons();
    EXPECT_EQ(popupCommands.recordCommands, 0);
    popup.AppendRecord();
    popup.SelectFirstRow();
    UpdateEntriesListButtons();
    EXPECT_EQ(popupCommands.recordCommands, 1);
    EXPECT_EQ(popupCommands.paste, -1);
}

} // namespace
