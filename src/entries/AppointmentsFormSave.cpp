// OK and Apply of the entry editor: the editor's values go into the scheduler
// event and, through SaveEntry, into the entry's row; then the grids, the day
// popup and the desktop calendar follow. Four cases, by the editor's state:
// a new entry, a series or plain entry, a plain occurrence saved alone for
// the first time (it becomes a changed occurrence), a changed occurrence.
#include "entries/AppointmentsForm.h"
#include "entries/FormHelpers.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PendingEdit.h"
#include "richtext/NoteEditor.h"
#include "store/CalendarRows.h"
#include "store/EntryCommands.h"
#include "store/EntryGridUpdates.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>

namespace {

bool exceptionsMayGo()
{
    int answer = mrCancel;
    {
        GuardedModal modal;
        answer = ShowMessage(MessageText(QStringLiteral("Records message7"),
                                         QStringLiteral("Any exceptions, associated with this recurring appointment "
                                                        "will be lost. Is this OK?")),
                             ProductName, TMsgIcon::Warning, mbOKCancel, FindMainWindow());
    }
    return answer == mrOk;
}

} // namespace

bool TAppointmentsFrm::acceptEntry(QObject* sender)
{
    const bool fromApply = sender == applyButton;

    // 1. A date being typed counts, however OK or Apply was given.
    if (!CommitPendingEdit(this)) return false;
    // Text that is no date is refused, never saved as some other date.
    for (TDateTimeEdit* box : {startDateTimeBox, endDateTimeBox})
        if (box->HasUnreadableText() && !box->AcceptTypedText()) return false;

    // 2. Nothing changed: nothing is written. A new entry is saved even so,
    // but an occurrence that was only looked at does not become a changed one.
    if (!applyButton->isEnabled() && (!FIsNewEntry || !FSeriesID.isEmpty())) {
        if (!fromApply) cancelEditing();
        return true;
    }

    // 3.
    if (!CheckDateOrder(StartValue(), EndValue())) {
        endDateTimeBox->setFocus();
        return false;
    }

    TSchedulerStorage& storage = EntryStorage();
    // 4. The storage's own handlers leave this save alone.
    std::optional<TStorageUpdatingGuard> updating(std::in_place);

    // 5. The event to write.
    std::unique_ptr<TSchedulerEvent> made;
    TSchedulerEvent* event = nullptr;
    if (FEventID.isEmpty()) {
        made = storage.CreateEvent();
        event = made.get();
    } else if (FEventID == FSeriesID) {
        if (TSchedulerEvent* series = FindEventByDatabaseID(FEventID))
            made = CreateOccurrenceException(*series, FOccurrenceIndex, TEventType::ChangedOccurrence);
        event = made.get();
    } else {
        event = FindEventByDatabaseID(FEventID);
    }
    if (!event) {
        // Deleted meanwhile (or its occurrence was): the user's values stay.
        updating.reset();
        calendarrows::ShowRecordDeleted();
        return false;
    }
    const bool newEvent = made != nullptr;

    // 6.
    event->BeginEditing();
    auto giveUp = [&] {
        event->Cancel();
        made.reset();
        updating.reset();
    };

    // 7. The exceptions question.
    const bool series = event->EventType() == TEventType::Pattern && FSeriesID.isEmpty();
    const bool hasExceptions = series && storage.HasExceptions(*event);
    if (!FIsNewEntry && RecurrenceChanged && !ExceptionsConfirmed && series &&
        (hasExceptions || IsEntryOpenInEditor(event->ResourceID()))) {
        if (!exceptionsMayGo()) {
            giveUp();
            return false;
        }
        ExceptionsConfirmed = true;
    }
    // 8. The exception rows go inside the save's own transaction; the
    // storage lets go of their events only once the row is written.
    const bool dropExceptions = ExceptionsConfirmed && series;
    const QString seriesRowID = event->ResourceID();

    // 9.
    if (FSeriesID.isEmpty()) {
        if (IsRecurring && recurrenceCombo->currentIndex() != 0)
            StoreRecurrenceValues(*event);
        else
            event->SetEventType(TEventType::None);
    }
    // 10. - 12.
    event->SetCaption(subjectEdit->text().isEmpty() ? EntryUntitledText() : subjectEdit->text());
    const bool allDay = allDayCheck->isChecked();
    const TDateTime start = allDay ? StartValue().DateOnly() : StartValue();
    const TDateTime finish = allDay ? EndValue().DateOnly().AddDays(1) : EndValue();
    event->SetAllDay(allDay);
    event->SetStart(start);
    event->SetFinish(finish);
    event->SetReminder(false);
    const int priority = priorityCombo->currentIndex();
    const int completion = completedCheck->isChecked() ? 100 : 0;
    event->SetCustomField(TCustomField::Priority, priority);
    event->SetCustomField(TCustomField::Completion, completion);
    event->SetCustomField(TCustomField::HasAttachment, QStringLiteral("N"));
    event->SetCustomField(TCustomField::Category, ListToColumnText(Categories));

    // 13. - 14.
    TEventFields fields;
    fields.WriteExtras = true;
    fields.HasAttachment = QStringLiteral("N");
    fields.Attachments = QStringList();
    fields.Priority = priority;
    fields.Completion = completion;
    fields.AlarmAction = AlarmAction;
    fields.AlarmTasks = AlarmTasks;
    fields.PlaySound = PlaySound;
    fields.SoundFile = SoundFile;
    fields.Categories = Categories;
    fields.Description = NoteStream();
    fields.DropExceptionRows = dropExceptions;
    const bool isNew = FIsNewEntry;
    if (!SaveEntry(*event, isNew, false, fields)) {
        // 16. SaveEntry has told the user; the storage keeps the entry as it
        // was and the editor keeps the user's values.
        giveUp();
        return false;
    }

    // 15.
    TSchedulerEvent* saved = event;
    if (newEvent) {
        saved = storage.Post(made);
        if (!saved) {
            giveUp();
            return false;
        }
    } else {
        event->EndEditing();
    }
    if (dropExceptions) {
        // Their rows are gone already; the handlers must not write again.
        for (TSchedulerEvent* exception : storage.Exceptions(*saved)) {
            RemoveEntryGridRows(*exception, false);
            RemoveEntryGridRows(*exception, true);
        }
        storage.DeleteExceptions(*saved);
    }
    FEventID = saved->ResourceID();
    storage.FullRefresh();
    if (!dropExceptions && saved->EventType() == TEventType::Pattern && storage.HasExceptions(*saved))
        ReloadCustomOccurrences(*saved);
    UpdateGridsAfterEntryChange(isNew, *saved, false);
    UpdateGridsAfterEntryChange(isNew, *saved, true);
    RefreshWallpaperAfterEntryChange(*saved);
    updating.reset();
    // Editors of single occurrences of a series whose exceptions went.
    if (dropExceptions) CloseEntryEditors(seriesRowID);

    // The save is done: what the user agreed to is not carried into the
    // next save, and the editor now shows a stored entry.
    ExceptionsConfirmed = false;
    RecurrenceChanged = false;
    FIsNewEntry = false;
    setApplyEnabled(false);
    if (!fromApply) {
        FocusEntryRow(*saved);
        // Inside the close query the close already under way goes on.
        if (!m_inCloseQuery) close();
    }
    return true;
}

void TAppointmentsFrm::applyChanges()
{
    TNoteEditor* editor = ActiveNoteEditor();
    const bool noteFocused = editor->hasFocus();
    int position = 0;
    if (noteFocused) {
        position = editor->textCursor().position();
        applyButton->setFocus();
    }
    acceptEntry(applyButton);
    if (noteFocused) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(std::min(position, editor->document()->characterCount() - 1));
        editor->setTextCursor(cursor);
        editor->setFocus();
    }
}
