#pragma once
// The entry clipboard of the records grid's Copy, Cut and Paste: each copied
// entry is held by value (its row ID, the event's values, the row's extra
// columns and its note), so the copies outlive the entries they were made
// of. Paste makes new single entries, moved by whole days from the earliest
// copied start day to the target day; wall-clock times stay as they were, so
// a daylight-saving change between the two days changes nothing. The list
// lives in the database module (DatabasesDM->EntryClipboard). Main thread only.
#include "platform/core/TDateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class TSchedulerEvent;

struct TCalendarClipboardRec
{
    QString DatabaseID; // the row it was copied from
    TDateTime Start;
    TDateTime Finish; // an all-day entry: the midnight after its last day
    bool AllDay = false;
    QString Title;
    bool ReminderOn = false;
    int32_t ReminderMinutes = 0;
    TDateTime ReminderDate;
    int32_t AlarmAction = 0;
    QStringList AlarmTasks;
    QString PlaySound;
    QString SoundFile;
    QString HasAttachment = QStringLiteral("N");
    int32_t Priority = 2;
    int32_t Completion = 0;
    QStringList Categories; // Copy leaves it empty
    QString HasDescription = QStringLiteral("N");
    QByteArray Description; // the stored note; empty: none
    QStringList Attachments; // never filled
};

// Empties the clipboard.
void ClearEntryClipboard();
// The number of copied entries (0 without a database module).
int EntryClipboardCount();
// Appends a copy of the entry a grid row shows; an occurrence is copied as
// what it shows, without recurrence. False, with nothing copied, after
// "This record has been deleted by another user." when its row is gone.
bool CopyEntriesToClipboard(const TSchedulerEvent& event);
// Inserts every copy as a new entry moved by whole days so that the earliest
// copied start day becomes targetDay, in the order they were copied. Stops
// at the first copy that cannot be written (its save message has been
// shown); the copies written before stay. The clipboard is kept. Returns the
// number of entries written.
int PasteEntriesFromClipboard(TDateTime targetDay);
