#pragma once
// The entry store: moves entries between table Calendar and the scheduler
// storage, and between the storage and the records grids.
//
// Every entry is a master row (OwnerID 0); a deleted or changed occurrence of
// a recurring entry is an exception row (OwnerID = the master's ID, Type "3"
// or "4", its RecurrenceIndex). In the storage the row's ID is the event's
// ResourceID as decimal text.
//
// Writers hold StorageUpdating (EntryStoreContext.h) around their own changes
// of the storage; the functions here neither set nor clear it, except the
// loader, which holds it for its whole run. Main thread only.
#include "store/AppendedEntries.h"
#include "store/EntryStoreContext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class Database;
class TSchedulerEvent;
enum class TEventType : int;
class TSchedulerEventList;
class TSchedulerStorage;

// --- Loading -------------------------------------------------------------

// Empties the storage and loads every master row of table Calendar, with the
// exception rows of each recurring entry whose HasException is "Y". The notes
// are not read, only whether a row has one. StorageUpdating is held for the
// whole load (and then put back as it was) and the storage's update bracket is
// open around it; both are released on every path, also when a database error
// propagates.
//
// A row the program cannot read is left out and left as it is: a date column
// that holds no date in the supported range, a NULL in a column the row's kind
// needs (the dates; Repeat; the end and rule columns of a recurring entry;
// Type and RecurrenceIndex of an exception row), or a Repeat or exception Type
// code the program does not know. The result lists their IDs; the program's
// load (no arguments) tells the user once.
struct TEntryLoadResult
{
    // As the ID column reads as text, in the order the load meets the rows
    // (the exception rows of a recurring entry after it).
    QStringList SkippedRowIds; // rows left out
    QStringList DamagedRowIds; // rows shown with fields that could not be read
};
void LoadEntriesIntoStorage();
[[nodiscard]] TEntryLoadResult LoadEntriesIntoStorage(Database& db, TSchedulerStorage& storage);

// The same load, leaving the storage exactly as the load of the whole table
// does: the rows before the first appended one are read from the table, the
// appended ones taken as given. They must be all the rows from their first
// ID on; when the table says otherwise, the whole table is read.
[[nodiscard]] TEntryLoadResult LoadEntriesIntoStorage(Database& db, TSchedulerStorage& storage,
                                                      const TAppendedEntries& appended);
void LoadEntriesIntoStorage(const TAppendedEntries& appended);

// Re-reads the changed occurrences of a recurring entry that was just saved
// from their rows (an occurrence whose row is gone or cannot be read stays as
// it is).
void ReloadCustomOccurrences(TSchedulerEvent& pattern);
void ReloadCustomOccurrences(Database& db, TSchedulerEvent& pattern);

// --- Writing -------------------------------------------------------------

// The values of a row that the storage event does not hold.
struct TEventFields
{
    bool WriteExtras = false;                // the columns below are written only when set
    QString HasAttachment;                   // new rows only
    std::optional<QStringList> Attachments;  // not written
    bool SpareFlag1 = false;                 // not read
    bool SpareFlag2 = false;                 // not read
    int32_t SpareNumber = 0;                 // not read
    int32_t Priority = 2;                    // 0 Highest .. 4 Lowest
    int32_t Completion = 0;                  // 100 or 0
    int32_t AlarmAction = 0;
    std::optional<QStringList> AlarmTasks;   // none: empty
    QString PlaySound;
    QString SoundFile;
    std::optional<QStringList> Categories;   // none: empty
    std::optional<QByteArray> Description;   // the note's stream; none or empty: no note (NULL)
    // A changed master row (not new, no exception row): its exception rows
    // are deleted in the same transaction and HasException becomes "N". The
    // caller takes the exceptions out of the storage after the save.
    bool DropExceptionRows = false;
};

// Writes the event's row in one transaction: a new row (isNew) or the row
// whose ID is the event's ResourceID; isException writes it as a deleted
// occurrence. Every column the event and the fields give, Modified = now.
// On success the event gets its state and HasDescription, a new row's ID
// goes into its ResourceID, and the result is true. On failure nothing is
// written, the event is as it was, the user is told ("This record has been
// deleted by another user." or "Cannot save entry. ..."), and the result is
// false.
[[nodiscard]] bool SaveEntry(TSchedulerEvent& event, bool isNew, bool isException, const TEventFields& fields);
[[nodiscard]] bool SaveEntry(Database& db, TSchedulerEvent& event, bool isNew, bool isException,
                             const TEventFields& fields);

// Deletes the event's row, and with a master row its exception rows, in one
// transaction. False without a message when the row is gone; false after
// "Cannot delete entry. ..." when the database refused.
[[nodiscard]] bool DeleteEntryRecord(const TSchedulerEvent& event);
[[nodiscard]] bool DeleteEntryRecord(Database& db, const TSchedulerEvent& event);

// The text of a string list column (Alarm_Tasks, Category): each line
// followed by a line break; and back.
QString ListToColumnText(const QStringList& lines);
QStringList ColumnTextToList(const QString& text);

// --- Storage lookups -----------------------------------------------------

// The first stored event (no generated occurrence) whose ResourceID is id.
TSchedulerEvent* FindEventByDatabaseID(const QString& id);

// A new, not yet posted deleted or changed occurrence of a stored recurring
// entry at a recurrence index (counted from 0); none for another type, an
// index past the last occurrence, or an occurrence that already has an
// exception.
[[nodiscard]] std::unique_ptr<TSchedulerEvent> CreateOccurrenceException(TSchedulerEvent& pattern,
                                                                         int recurrenceIndex, TEventType type);

// --- Grids ---------------------------------------------------------------

// Refills the main records grid with the entries of the navigator's selected
// days, from the first day + 1 ms to the end of the last day. Without force
// nothing happens when the selection equals GridDateRange.
void RefreshEntriesGrid(bool force);

// Writes the event into an existing record of the main grid or, with
// toDayPopup, of the day popup's grid (nothing when there is none).
void AddEntryGridRow(int row, const TSchedulerEvent& event, bool toDayPopup);
// The values of the row of an event.
TEntryGridRow EntryGridRowValues(const TSchedulerEvent& event);

// The event or occurrence a grid row shows, searched among the events of
// firstDate + 1 ms to the end of lastDate (the filter applies); none when
// there is no such event. The result lives as long as eventList.
TSchedulerEvent* FindStorageEvent(const QString& databaseID, bool isRecurring, int recurrenceIndex,
                                  TDateTime firstDate, TDateTime lastDate, TSchedulerEventList& eventList);

// Enables the main window's entry commands for its grid's selection
// (selectionFlag) and Paste for the entry clipboard (pasteFlag).
void UpdateRecordButtons(bool selectionFlag, bool pasteFlag);
// Enables the day popup's entry commands for its grid's selection.
void UpdateEntriesListButtons();
