#pragma once
// Shared pieces of the entry store's readers and writers of table Calendar:
// reading a row's values the way every reader of the table does, and the
// store's message boxes.
#include "platform/core/TDateTime.h"
#include "platform/database/Query.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace calendarrows {

// --- Reading the current row of a query ----------------------------------
// Values are read in place by column index: the loader reads every row of the
// table this way.

// A date-time column: text as TDateTime::FromDbText reads it, or a number of
// OLE days. Unreadable is anything else: other text, a blob, or a date
// outside the supported range.
struct TColumnDate
{
    enum Kind { Date, Null, Unreadable };
    Kind kind = Null;
    TDateTime value; // set for Date
};
TColumnDate ReadDateAt(const Query& row, int column);

// "Y"/"N" columns: true only for exactly "Y"; anything else, NULL included,
// reads as "N". YesNoText is what a writer stores for a flag.
bool IsYesAt(const Query& row, int column);
const QString& YesNoText(bool yes);

// The Type column of an exception row: "3" a deleted, "4" a changed
// occurrence; none for anything else. ExceptionTypeText is the text written
// for one of the two.
std::optional<TEventType> ExceptionTypeAt(const Query& row, int column);
QString ExceptionTypeText(TEventType type);

// The row's ID as the event's ResourceID holds it; none for a text that is
// not a row ID.
std::optional<int64_t> RowIdOf(const QString& resourceID);

// Start, finish and all-day flag of a row, with the rule that an entry from
// midnight to midnight is an all-day entry.
void SetRowTimes(TSchedulerEvent& event, TDateTime start, TDateTime finish, bool allDay, bool midnightRule);
// The state a timed entry within one date gets (2); 0 otherwise.
int StateFor(const TSchedulerEvent& event);

// The store's message boxes: task-modal warnings captioned with the product
// name, ModalActive set before and cleared after, texts from the language file.
void ShowRecordDeleted();   // "This record has been deleted by another user."
// A write that failed (with `cause`, when one is known): while the calendar
// is held read-only these say that and why instead (RefuseChangeWhenReadOnly),
// and a full disk is named as one, not as another user's lock.
void ShowCannotSave(const std::exception* cause = nullptr);   // "Cannot save entry. ..."
void ShowCannotDelete(const std::exception* cause = nullptr); // "Cannot delete entry. ..."

// The calendar database is open and held read-only: damaged, or a file that
// cannot be written.
bool CalendarReadOnly();
// While the calendar is read-only: tells the user that the change cannot be
// saved and why, and returns true. The commands that write ask this first.
bool RefuseChangeWhenReadOnly();

// Messages of opening the database: like the database module's, they hide the
// splash first and do not take ModalActive.
// Told once per load when rows of table Calendar could not be read and were
// left out, or were shown with fields that could not be read, with their IDs
// (the rows themselves stay as they are). Nothing when both lists are empty.
void ShowRowsSkipped(const QStringList& skippedIds, const QStringList& damagedIds);
// Told once when the calendar database was opened read-only.
void ShowDatabaseReadOnly();

} // namespace calendarrows
