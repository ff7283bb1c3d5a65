#pragma once
// Shared pieces of the entry store's readers and writers of table Calendar:
// reading a row's values the way every reader of the table does, and the
// store's message boxes.
#include "platform/core/TDateTime.h"
#include "platform/database/Query.h"

#include <QString>
#include <optional>

class TSchedulerEvent;

namespace calendarrows {

// A date-time column. The stored form "YYYY-MM-DD HH:MM:SS.zzz" is read
// directly (the loader reads two per row); anything else goes the database
// layer's way. NULL gives none; a value that is no date throws DatabaseError.
std::optional<TDateTime> ReadDate(const Field& field);
// A date-time column that must hold a date: NULL reads as the zero date.
TDateTime ReadDateOrZero(const Field& field);

// "Y"/"N" columns count as "Y" only when they are exactly "Y".
bool IsYes(const Field& field);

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
void ShowCannotSave();      // "Cannot save entry. ..."
void ShowCannotDelete();    // "Cannot delete entry. ..."

} // namespace calendarrows
