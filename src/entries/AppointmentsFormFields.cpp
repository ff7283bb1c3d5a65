// The entry editor's General page fields: subject, all-day, start and end
// keeping the duration, the recurrence box and Customize.
#include "entries/AppointmentsForm.h"

#include "app/helpers/SharedFunctions.h"
#include "entries/EntryEditorService.h"
#include "entries/RecurrenceForm.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PendingEdit.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// Raises a flag for a scope and puts back what it found.
class TRaise
{
public:
    // Remembering the old value makes nesting work: when setRecurrenceIndexQuietly runs while
    // LoadingEntry is already true, its end leaves the flag true for the outer scope.
    explicit TRaise(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TRaise() { m_flag = m_old; }
    // A copy would put the flag back a second time, at the wrong moment.
    TRaise(const TRaise&) = delete;
    TRaise& operator=(const TRaise&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// The pattern a recurrence kind starts with, taken from the event's start;
// every one never ends.
TRecurrenceInfo defaultsFor(int index, TDateTime start)
{
    TRecurrenceInfo info;
    info.Count = -1;
    info.Periodicity = 1;
    switch (index) {
    case 1:
        info.Recurrence = TRecurrence::Daily;
        info.DayType = TDayType::EveryDay;
        break;
    case 2:
        info.Recurrence = TRecurrence::Weekly;
        // The pattern starts with the start's own weekday alone; the subtraction turns a day
        // number counted from 1 into one counted from 0.
        info.OccurDays = weekdays::Of(start.DayOfWeek() - 1);
        break;
    case 3:
        info.Recurrence = TRecurrence::Monthly;
        info.DayType = TDayType::Day;
        info.DayNumber = start.Day();
        break;
    default:
        info.Recurrence = TRecurrence::Yearly;
        info.DayType = TDayType::Day;
        info.DayNumber = start.Day();
        // For a yearly pattern this field holds the month and replaces the 1 set above; the
        // interval in years goes into YearPeriodicity. A start on 15 March gives day 15, month 3,
        // every 1 year.
        info.Periodicity = start.Month();
        info.YearPeriodicity = 1;
        break;
    }
    return info;
}

// The reverse of the choice in defaultsFor; both must match the order of the recurrence box's
// items.
int indexOfRecurrence(TRecurrence recurrence)
{
    switch (recurrence) {
    case TRecurrence::Daily: return 1;
    case TRecurrence::Weekly: return 2;
    case TRecurrence::Monthly: return 3;
    case TRecurrence::Yearly: return 4;
    }
    return 0;
}

} // namespace

// Two codes can share one index, as "31" and "32" both give 3, so the index alone cannot restore
// the exact code.
int TAppointmentsFrm::RecurrenceIndexOfCode(const QString& code)
{
    if (code == u"11" || code == u"12") return 1;
    if (code == u"2") return 2;
    if (code == u"31" || code == u"32") return 3;
    if (code == u"41" || code == u"42") return 4;
    return 0;
}

void TAppointmentsFrm::LoadRecurrenceValues(const TSchedulerEvent* event)
{
    // Starts from fresh values so that nothing of an earlier pattern survives. "0" is set before
    // the event is read, so IsRecurring comes out false unless the reading puts another code
    // there.
    RecurrenceValues = TRecurrenceValues();
    RecurrenceValues.Repeat = QStringLiteral("0");
    RecurrenceValues.Per_Type = QStringLiteral("0");
    RecurrenceToRecord(event, RecurrenceValues);
    IsRecurring = RecurrenceValues.Repeat != u"0";
}

void TAppointmentsFrm::StoreRecurrenceValues(TSchedulerEvent& event) { RecurrenceFromRecord(event, RecurrenceValues); }

TDateTime TAppointmentsFrm::StartValue() const { return startDateTimeBox->Value(); }
// For an all-day entry this is its last day, not the midnight after it; customizeRecurrence adds
// the day when it fills an event.
TDateTime TAppointmentsFrm::EndValue() const { return endDateTimeBox->Value(); }

// Reads the state chooseRecurrence gives the box, so disabling the start box for another reason
// would change this answer too.
bool TAppointmentsFrm::DatesFollowRecurrence() const { return !startDateTimeBox->isEnabled(); }

void TAppointmentsFrm::TakeDates(TDateTime start, TDateTime end)
{
    // With the flag up the boxes' handlers return early: the new start does not drag the end along
    // and Apply stays as it was. LastStart and LastEnd must therefore be set by hand.
    const TRaise loading(LoadingEntry);
    startDateTimeBox->SetValue(start);
    endDateTimeBox->SetValue(end);
    LastStart = start;
    LastEnd = end;
}

// --- Changed mark ---------------------------------------------------------------

void TAppointmentsFrm::markChanged(QObject* sender)
{
    // Stands before the loading test because the caption must follow the subject while an entry is
    // being filled in as well.
    if (sender == subjectEdit) {
        const QString subject = subjectEdit->text();
        setWindowTitle((subject.isEmpty() ? EntryUntitledText() : subject) + QStringLiteral(" - ") + ProductName);
    }
    if (LoadingEntry) return;
    setApplyEnabled(true);
}

// --- All day ------------------------------------------------------------------------

void TAppointmentsFrm::setDateKinds(bool allDay)
{
    const TDateTimeEdit::TKind kind = allDay ? TDateTimeEdit::TKind::Date : TDateTimeEdit::TKind::DateTime;
    startDateTimeBox->SetKind(kind);
    endDateTimeBox->SetKind(kind);
}

void TAppointmentsFrm::toggleAllDay()
{
    // A date typed into a box that still has the focus counts first (its
    // handler may tick the box itself: the state is read after it).
    if (!LoadingEntry) CommitPendingEdit(this);
    const bool allDay = allDayCheck->isChecked();
    // Done during loading too, since the boxes must show the right kind for a loaded entry; what
    // follows is for changes by the user only.
    setDateKinds(allDay);
    if (LoadingEntry) return;
    if (allDay) {
        // Without the flag, cutting the start to midnight would run applyStartChange, which would
        // shift the end by the same hours before it is cut itself.
        const TRaise loading(LoadingEntry);
        if (!startDateTimeBox->IsEmpty()) startDateTimeBox->SetValue(startDateTimeBox->Value().DateOnly());
        if (!endDateTimeBox->IsEmpty()) endDateTimeBox->SetValue(endDateTimeBox->Value().DateOnly());
        LastStart = startDateTimeBox->Value();
        LastEnd = endDateTimeBox->Value();
    } else {
        // Leaving all-day gives a half hour from noon on the first day, whatever the length was: 5
        // to 7 May becomes 5 May 12:00 to 12:30. An empty start box falls back on the last known
        // start.
        const TDateTime start = (startDateTimeBox->IsEmpty() ? LastStart : startDateTimeBox->Value())
                                    .DateOnly()
                                    .AddMs(12 * TDateTime::MsPerHour);
        // The handlers of the two boxes bring LastStart and LastEnd along.
        startDateTimeBox->SetValue(start);
        // Has to come after the start: the start's handler first moves the end by the old
        // duration, here to 7 May 12:00 in the same example, and this line then settles it at
        // 12:30.
        endDateTimeBox->SetValue(start.AddMs(30 * TDateTime::MsPerMinute));
    }
    markChanged();
}

// --- Start and end ----------------------------------------------------------------

void TAppointmentsFrm::applyStartChange()
{
    if (LoadingEntry) return;
    // A start cannot be left empty: the last good one returns, quietly, and the entry does not
    // count as changed.
    if (startDateTimeBox->Value().IsEmptyDate()) {
        const TRaise loading(LoadingEntry);
        startDateTimeBox->SetValue(LastStart);
        return;
    }
    // Taken before LastStart is overwritten, since the old pair is the only record of the
    // duration. With 9:00 to 10:00 and a new start of 14:00, the hour is kept and the end becomes
    // 15:00.
    const int64_t duration = LastEnd.ms() - LastStart.ms();
    LastStart = startDateTimeBox->Value();
    LastEnd = LastStart.AddMs(duration);
    {
        // Keeps applyEndChange from treating this as an end the user typed.
        const TRaise loading(LoadingEntry);
        endDateTimeBox->SetValue(LastEnd);
    }
    allDayWhenBothMidnight();
    markChanged();
}

void TAppointmentsFrm::applyEndChange()
{
    if (LoadingEntry) return;
    if (endDateTimeBox->Value().IsEmptyDate()) {
        const TRaise loading(LoadingEntry);
        endDateTimeBox->SetValue(LastEnd);
        return;
    }
    // An end before the start is accepted at this point; the order is checked when a recurrence is
    // chosen or customised.
    LastEnd = endDateTimeBox->Value();
    allDayWhenBothMidnight();
    markChanged();
}

void TAppointmentsFrm::allDayWhenBothMidnight()
{
    // Also keeps the day below from being taken off again at each later change of an all-day
    // entry.
    if (allDayCheck->isChecked()) return;
    const TDateTime start = startDateTimeBox->Value();
    // Reads LastEnd rather than the end box, so both callers must bring it up to date first.
    if (!start.IsMidnight() || !LastEnd.IsMidnight()) return;
    // An all-day end is the entry's last day: 00:00 to 00:00 of the next
    // day is one day, not two.
    if (LastEnd > start) {
        // From 5 May 00:00 to 8 May 00:00 the end becomes 7 May. Equal start and end skip this and
        // stay one day.
        LastEnd = LastEnd.AddDays(-1);
        const TRaise loading(LoadingEntry);
        endDateTimeBox->SetValue(LastEnd);
    }
    // Ticked last, so that whatever handles the tick finds the end box and LastEnd already set
    // back.
    allDayCheck->setChecked(true);
}

// --- Recurrence box -----------------------------------------------------------------

void TAppointmentsFrm::setRecurrenceIndexQuietly(int index)
{
    // Under the flag chooseRecurrence may still set which boxes are enabled, but it returns before
    // opening the dialog or marking a change.
    const TRaise loading(LoadingEntry);
    if (recurrenceCombo->currentIndex() != index) recurrenceCombo->setCurrentIndex(index);
}

void TAppointmentsFrm::chooseRecurrence()
{
    // Chosen while a date box holds typed text (through the accessibility
    // bus, the focus stays there): the dates typed count.
    if (!LoadingEntry) CommitPendingEdit(this);
    // Skipped while loading, when the boxes may be only half filled and no question should reach
    // the user.
    if (!LoadingEntry && !CheckDateOrder(StartValue(), EndValue())) {
        // The box goes back to the entry's own choice.
        setRecurrenceIndexQuietly(RecurrenceIndexOfCode(RecurrenceValues.Repeat));
        endDateTimeBox->setFocus();
        return;
    }
    const int index = recurrenceCombo->currentIndex();
    // A single occurrence, which has a series ID, keeps its dates editable. IsRecurring stays true
    // after the user picks no recurrence, so index 0 gets here and enables the boxes again.
    if (IsRecurring && FSeriesID.isEmpty()) {
        // A series' dates change through Customize.
        startDateTimeBox->setEnabled(index == 0);
        endDateTimeBox->setEnabled(index == 0);
        allDayCheck->setEnabled(index == 0);
    }
    if (LoadingEntry) return;
    // The dialog path sets the changed marks itself, and only when accepted; a cancelled dialog
    // puts the box back.
    if (index >= 1 && index <= 4) {
        customizeRecurrence();
        return;
    }
    // Per_Date is carried over the reset; the rest of the old pattern is dropped.
    const TDateTime perDate = RecurrenceValues.Per_Date;
    RecurrenceValues = TRecurrenceValues();
    RecurrenceValues.Repeat = QStringLiteral("0");
    RecurrenceValues.Per_Type = QStringLiteral("0");
    RecurrenceValues.Per_Date = perDate;
    RecurrenceChanged = true;
    markChanged();
}

// --- Customize ------------------------------------------------------------------------

void TAppointmentsFrm::customizeRecurrence()
{
    // The dialog starts from the dates as typed; text that is no date stops
    // it, as a date out of order does.
    if (!CommitPendingEdit(this) || !CheckDateOrder(StartValue(), EndValue())) {
        setRecurrenceIndexQuietly(RecurrenceIndexOfCode(RecurrenceValues.Repeat));
        endDateTimeBox->setFocus();
        return;
    }
    const int index = recurrenceCombo->currentIndex();
    auto dialog = std::make_unique<TRecurrenceFrm>(this);
    // A scratch copy: the dialog edits this event, so cancelling leaves the stored one and the
    // editor's values untouched.
    auto event = std::make_unique<TSchedulerEvent>();
    TSchedulerEvent* stored = FEventID.isEmpty() ? nullptr : FindEventByDatabaseID(FEventID);
    // Copied first, so that the fields set below, including edits not yet saved, win over the
    // stored values.
    if (stored) event->SetValues(stored->Values());
    const bool allDay = allDayCheck->isChecked();
    event->SetAllDay(allDay);
    event->SetStart(StartValue());
    // The event's finish is exclusive while the box shows the last day: 7 May in the box becomes 8
    // May here, and the day comes off again after the dialog.
    event->SetFinish(allDay ? EndValue().AddDays(1) : EndValue());
    event->SetEventType(TEventType::Pattern);
    // Customize pressed with no recurrence chosen opens on a daily pattern.
    if (index == 0) {
        event->SetRecurrenceInfo(defaultsFor(1, event->Start()));
    } else {
        // The entry's own pattern is kept if its kind matches the box. With code "2" and the box
        // at 2 the weekly details stay; with the box at 3 they give way to the monthly defaults.
        StoreRecurrenceValues(*event);
        event->SetEventType(TEventType::Pattern);
        if (RecurrenceIndexOfCode(RecurrenceValues.Repeat) != index)
            event->SetRecurrenceInfo(defaultsFor(index, event->Start()));
    }
    dialog->WeekStartsOnSunday = EntryStorage().FirstDayOfWeek() == Qt::Sunday;
    dialog->FillDayAndMonthNames();
    dialog->EditedEvent = event.get();
    // The scratch event is no series of the storage: the editor says whether
    // the entry has exceptions that a new pattern drops.
    dialog->EditedEventHasExceptions =
        !FIsNewEntry && FSeriesID.isEmpty() && stored && stored->EventType() == TEventType::Pattern &&
        (EntryStorage().HasExceptions(*stored) || IsEntryOpenInEditor(stored->ResourceID()));
    dialog->LoadControlsFromEvent(*event);
    dialog->SizeToScreen();
    dialog->CentreOver(this); // whole on the screen

    if (dialog->exec() == QDialog::Accepted) {
        // Comes before the box is set, because chooseRecurrence looks at the fresh IsRecurring to
        // decide whether the date fields are locked.
        LoadRecurrenceValues(event.get());
        {
            // Keeps the date handlers from shifting the end and chooseRecurrence from opening this
            // dialog again.
            const TRaise loading(LoadingEntry);
            allDayCheck->setChecked(event->AllDay());
            setDateKinds(event->AllDay());
            startDateTimeBox->SetValue(event->Start());
            endDateTimeBox->SetValue(event->AllDay() ? event->Finish().AddDays(-1) : event->Finish());
            LastStart = startDateTimeBox->Value();
            LastEnd = endDateTimeBox->Value();
            const int kind = indexOfRecurrence(event->RecurrenceInfo().Recurrence);
            // Setting the index a combo box already has sends no signal, so in that case
            // chooseRecurrence is called directly to lock the date fields.
            if (recurrenceCombo->currentIndex() != kind)
                recurrenceCombo->setCurrentIndex(kind);
            else
                chooseRecurrence();
        }
        // A confirmation once given holds, even if a later run of the dialog does not ask for it.
        ExceptionsConfirmed = ExceptionsConfirmed || dialog->DropExceptions;
        RecurrenceChanged = true;
        markChanged();
    } else {
        // Cancelled: the box returns to the kind the entry had, and no changed mark is set here.
        setRecurrenceIndexQuietly(IsRecurring ? RecurrenceIndexOfCode(RecurrenceValues.Repeat) : 0);
    }
}
