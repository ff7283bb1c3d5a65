#pragma once
// Keeping the records grids in step with one entry change: after a writer has
// saved an entry and posted or deleted its storage event, only the rows of
// that entry are added, rewritten or removed; the other rows and their
// selection stay as they are. Main thread only, inside the caller's hold of
// StorageUpdating.
class TSchedulerEvent;

// Adds (added: the entry, or the changed or deleted occurrence, just got its
// row) or rewrites the rows of a changed entry in the main records grid over
// GridDateRange, or with toDayPopup in the day popup's grid over its shown
// day (nothing without a day popup). The events are listed with the
// storage's filter, so a hidden completed entry gets no row. A deleted
// occurrence takes its row out; a changed occurrence moved out of the range
// loses its row, moved in it gets one. The main grid then chooses its
// background; a day popup left without rows closes.
void UpdateGridsAfterEntryChange(bool added, const TSchedulerEvent& event, bool toDayPopup);

// Takes the rows of an entry being deleted out of the main grid or the day
// popup's: the first row of a single entry or changed occurrence; every row
// of a recurring entry, the rows of its changed occurrences included, while
// it is still in the storage. A deleted or generated occurrence changes
// nothing.
// The day popup stays open even when it has no rows left.
void RemoveEntryGridRows(const TSchedulerEvent& event, bool toDayPopup);
