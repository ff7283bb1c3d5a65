#pragma once
// What the entry store needs of the windows that show entries: a records
// grid (the main window's tvAppointments or the day popup's), the date
// navigator's selected days, and the entry commands that follow a grid's
// selection. The windows implement these; the store never sees their widgets.
#include "platform/core/TDateTime.h"

#include <QList>
#include <QString>
#include <cstdint>

// The nine values of one grid row, in the grid's column order.
struct TEntryGridRow
{
    int Icon = 0;            // tvAppointmentsIcon: 1 for a part of a recurring entry
    QString Title;           // tvAppointmentsTitle
    TDateTime Begin;         // tvAppointmentsBegin
    TDateTime End;           // tvAppointmentsEnd: an all-day entry's last day
    int Completion = 0;      // tvAppointmentsCompletion
    QString Info;            // tvAppointmentsInfo: "Y" when the entry has a note
    int64_t ID = 0;          // tvAppointmentsID: the storage identifier
    QString DatabaseID;      // tvAppointmentsDatabaseID: the ResourceID
    int RecurrenceIndex = 0; // tvAppointmentsRecurrenceIndex

    bool operator==(const TEntryGridRow&) const = default;
};

// A records grid's data.
class IEntriesGrid
{
public:
    virtual ~IEntriesGrid() = default;
    // The data update bracket: no re-sorting or repainting per row inside it.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void DeleteAllRecords() = 0;
    // Appends an empty record and returns its index.
    virtual int AppendRecord() = 0;
    virtual int RecordCount() const = 0;
    virtual void SetRecord(int row, const TEntryGridRow& values) = 0;
    // The values of a record, by its index in the order records were added.
    virtual TEntryGridRow Record(int row) const = 0;
    // Removes one record; the later ones move up by one. The selection of the
    // other records stays.
    virtual void DeleteRecord(int row) = 0;
    virtual void ClearSelection() = 0;
    // Selects and focuses the first row as the grid shows it (sorted by start).
    virtual void SelectFirstRow() = 0;
    virtual int SelectedRowCount() const = 0;
    // Lets the grid choose its background after a refill.
    virtual void UpdateGridBackground() {}
};

// The day popup around its grid: the day it lists, and closing it.
class IDayPopupWindow
{
public:
    virtual ~IDayPopupWindow() = default;
    // The day its grid lists (a midnight).
    virtual TDateTime ShownDay() const = 0;
    // Closes and releases the popup; it leaves the entry views as it goes.
    virtual void ClosePopup() = 0;
};

// The date navigator's selection.
class IDateSelection
{
public:
    virtual ~IDateSelection() = default;
    // The selected days (midnights), first to last.
    virtual QList<TDateTime> SelectedDays() const = 0;
};

// The entry commands of a window.
class IEntryCommands
{
public:
    virtual ~IEntryCommands() = default;
    // Edit, Delete, Cut, Copy and Mark as Completed (the day popup has only
    // Edit, Delete and Mark as Completed).
    virtual void SetRecordCommandsEnabled(bool enabled) = 0;
    // Paste (the main window only).
    virtual void SetPasteEnabled(bool enabled) = 0;
};
