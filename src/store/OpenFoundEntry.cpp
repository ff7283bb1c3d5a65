/*
 * Finds an entry again by its row ID among the storage's events and hands the event to the one
 * registered target, which opens or shows it.
 */
#include "store/OpenFoundEntry.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/MessageBox.h"
#include "store/EntryStoreContext.h"

namespace {

IFoundEntryTarget* g_target = nullptr;

} // namespace

void SetFoundEntryTarget(IFoundEntryTarget* target) { g_target = target; }

void OpenFoundEntry(const QString& databaseID, bool isRecurring, int recurrenceIndex, TDateTime firstDay,
                    TDateTime lastDay, int action, bool showNotFound)
{
    TSchedulerEventList events;
    // Both ends are pulled in by 1 ms: with 5 March as first and last day the range runs from
    // 00:00:00.001 to 23:59:59.999 of that day.
    EntryStorage().GetEvents(events, firstDay.DateOnly().AddMs(1), lastDay.DateOnly().AddDays(1).AddMs(-1), false);
    TSchedulerEvent* found = nullptr;
    for (TSchedulerEvent* event : events) {
        if (event->ResourceID() != databaseID) continue;
        if (isRecurring && (!event->IsRecurring() || event->RecurrenceIndex() != recurrenceIndex)) continue;
        found = event;
        break;
    }

    if (found) {
        // Tested only after a match, so a missing target never brings up the not-found message for
        // an entry that exists.
        if (!g_target) return;
        if (action == int(TFoundEntryAction::OpenEditor))
            g_target->OpenEntryEditor(*found);
        else if (action == int(TFoundEntryAction::GoTo))
            g_target->GoToEntry(*found);
        return;
    }
    if (showNotFound) {
        GuardedModal modal;
        ShowMessage(MessageText(TText::RecordNotFound), QString(), TMsgIcon::Warning);
    }
}
