#pragma once
// Opening an entry picked in the Find dialog: its storage event is looked up
// among the events of its days, completed ones included, and opened in an
// entry editor or shown in the main window.
#include "platform/core/TDateTime.h"

#include <QString>

class TSchedulerEvent;

// What the windows do with a found entry. The event may be a generated
// occurrence that lives only for the call: take what is needed from it.
class IFoundEntryTarget
{
public:
    virtual ~IFoundEntryTarget() = default;
    virtual void OpenEntryEditor(TSchedulerEvent& event) = 0;
    virtual void GoToEntry(TSchedulerEvent& event) = 0;
};
// Null: a found entry is looked up, and nothing more happens.
void SetFoundEntryTarget(IFoundEntryTarget* target);

enum class TFoundEntryAction : int { OpenEditor = 1, GoTo = 2 };

// Looks the entry up among the events of firstDay + 1 ms to the end of
// lastDay without the storage's filter: the first with this row ID and, for
// a recurring entry, this recurrence index. Action 1 opens it in an entry
// editor, 2 goes to it; any other action does nothing. Not found and
// showNotFound: "Record not found.".
void OpenFoundEntry(const QString& databaseID, bool isRecurring, int recurrenceIndex, TDateTime firstDay,
                    TDateTime lastDay, int action, bool showNotFound);
