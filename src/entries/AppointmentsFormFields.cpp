// The entry editor's General page fields: subject, all-day, start and end
// keeping the duration, the recurrence box and Customize.
#include "entries/AppointmentsForm.h"

#include "app/helpers/SharedFunctions.h"
#include "entries/EntryEditorService.h"
#include "entries/RecurrenceForm.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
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
    explicit TRaise(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TRaise() { m_flag = m_old; }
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
        info.Periodicity = start.Month();
        info.YearPeriodicity = 1;
        break;
    }
    return info;
}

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
    RecurrenceValues = TRecurrenceValues();
    RecurrenceValues.Repeat = QStringLiteral("0");
    RecurrenceValues.Per_Type = QStringLiteral("0");
    RecurrenceToRecord(event, RecurrenceValues);
    IsRecurring = RecurrenceValues.Repeat != u"0";
}

void TAppointmentsFrm::StoreRecurrenceValues(TSchedulerEvent& event) { RecurrenceFromRecord(event, RecurrenceValues); }

TDateTime TAppointmentsFrm::StartValue() const { return cxDateEdit1->Value(); }
TDateTime TAppointmentsFrm::EndValue() const { return cxDateEdit2->Value(); }

bool TAppointmentsFrm::DatesFollowRecurrence() const { return !cxDateEdit1->isEnabled(); }

void TAppointmentsFrm::TakeDates(TDateTime start, TDateTime end)
{
    const TRaise loading(LoadingEntry);
    cxDateEdit1->SetValue(start);
    cxDateEdit2->SetValue(end);
    LastStart = start;
    LastEnd = end;
}

// --- Changed mark ---------------------------------------------------------------

void TAppointmentsFrm::cxTextEdit1PropertiesChange(QObject* sender)
{
    if (sender == cxTextEdit1) {
        const QString subject = cxTextEdit1->text();
        setWindowTitle((subject.isEmpty() ? EntryUntitledText() : subject) + QStringLiteral(" - ") + ProductName);
    }
    if (LoadingEntry) return;
    setApplyEnabled(true);
}

// --- All day ------------------------------------------------------------------------

void TAppointmentsFrm::setDateKinds(bool allDay)
{
    const TDateTimeEdit::TKind kind = allDay ? TDateTimeEdit::TKind::Date : TDateTimeEdit::TKind::DateTime;
    cxDateEdit1->SetKind(kind);
    cxDateEdit2->SetKind(kind);
}

void TAppointmentsFrm::cxCheckBox1PropertiesChange()
{
    const bool allDay = cxCheckBox1->isChecked();
    setDateKinds(allDay);
    if (LoadingEntry) return;
    if (allDay) {
        const TRaise loading(LoadingEntry);
        if (!cxDateEdit1->IsEmpty()) cxDateEdit1->SetValue(cxDateEdit1->Value().DateOnly());
        if (!cxDateEdit2->IsEmpty()) cxDateEdit2->SetValue(cxDateEdit2->Value().DateOnly());
        LastStart = cxDateEdit1->Value();
        LastEnd = cxDateEdit2->Value();
    } else {
        const TDateTime start = (cxDateEdit1->IsEmpty() ? LastStart : cxDateEdit1->Value()).DateOnly().AddMs(
            12 * TDateTime::MsPerHour);
        // The handlers of the two boxes bring LastStart and LastEnd along.
        cxDateEdit1->SetValue(start);
        cxDateEdit2->SetValue(start.AddMs(30 * TDateTime::MsPerMinute));
    }
    cxTextEdit1PropertiesChange();
}

// --- Start and end ----------------------------------------------------------------

void TAppointmentsFrm::cxDateEdit1PropertiesEditValueChanged()
{
    if (LoadingEntry) return;
    if (cxDateEdit1->Value().IsEmptyDate()) {
        const TRaise loading(LoadingEntry);
        cxDateEdit1->SetValue(LastStart);
        return;
    }
    const int64_t duration = LastEnd.ms() - LastStart.ms();
    LastStart = cxDateEdit1->Value();
    LastEnd = LastStart.AddMs(duration);
    {
        const TRaise loading(LoadingEntry);
        cxDateEdit2->SetValue(LastEnd);
    }
    allDayWhenBothMidnight();
    cxTextEdit1PropertiesChange();
}

void TAppointmentsFrm::cxDateEdit2PropertiesEditValueChanged()
{
    if (LoadingEntry) return;
    if (cxDateEdit2->Value().IsEmptyDate()) {
        const TRaise loading(LoadingEntry);
        cxDateEdit2->SetValue(LastEnd);
        return;
    }
    LastEnd = cxDateEdit2->Value();
    allDayWhenBothMidnight();
    cxTextEdit1PropertiesChange();
}

void TAppointmentsFrm::allDayWhenBothMidnight()
{
    if (cxCheckBox1->isChecked()) return;
    const TDateTime start = cxDateEdit1->Value();
    if (!start.IsMidnight() || !LastEnd.IsMidnight()) return;
    // An all-day end is the entry's last day: 00:00 to 00:00 of the next
    // day is one day, not two.
    if (LastEnd > start) {
        LastEnd = LastEnd.AddDays(-1);
        const TRaise loading(LoadingEntry);
        cxDateEdit2->SetValue(LastEnd);
    }
    cxCheckBox1->setChecked(true);
}

// --- Recurrence box -----------------------------------------------------------------

void TAppointmentsFrm::setRecurrenceIndexQuietly(int index)
{
    const TRaise loading(LoadingEntry);
    if (cxComboBox2->currentIndex() != index) cxComboBox2->setCurrentIndex(index);
}

void TAppointmentsFrm::cxComboBox2PropertiesChange()
{
    if (!LoadingEntry && !CheckDateOrder(StartValue(), EndValue())) {
        // The box goes back to the entry's own choice.
        setRecurrenceIndexQuietly(RecurrenceIndexOfCode(RecurrenceValues.Repeat));
        cxDateEdit2->setFocus();
        return;
    }
    const int index = cxComboBox2->currentIndex();
    if (IsRecurring && FSeriesID.isEmpty()) {
        // A series' dates change through Customize.
        cxDateEdit1->setEnabled(index == 0);
        cxDateEdit2->setEnabled(index == 0);
        cxCheckBox1->setEnabled(index == 0);
    }
    if (LoadingEntry) return;
    if (index >= 1 && index <= 4) {
        cxButton5Click();
        return;
    }
    const TDateTime perDate = RecurrenceValues.Per_Date;
    RecurrenceValues = TRecurrenceValues();
    RecurrenceValues.Repeat = QStringLiteral("0");
    RecurrenceValues.Per_Type = QStringLiteral("0");
    RecurrenceValues.Per_Date = perDate;
    RecurrenceChanged = true;
    cxTextEdit1PropertiesChange();
}

// --- Customize ------------------------------------------------------------------------

void TAppointmentsFrm::cxButton5Click()
{
    if (!CheckDateOrder(StartValue(), EndValue())) {
        setRecurrenceIndexQuietly(RecurrenceIndexOfCode(RecurrenceValues.Repeat));
        cxDateEdit2->setFocus();
        return;
    }
    const int index = cxComboBox2->currentIndex();
    auto dialog = std::make_unique<TRecurrenceFrm>(this);
    auto event = std::make_unique<TSchedulerEvent>();
    TSchedulerEvent* stored = FEventID.isEmpty() ? nullptr : FindEventByDatabaseID(FEventID);
    if (stored) event->SetValues(stored->Values());
    const bool allDay = cxCheckBox1->isChecked();
    event->SetAllDay(allDay);
    event->SetStart(StartValue());
    event->SetFinish(allDay ? EndValue().AddDays(1) : EndValue());
    event->SetEventType(TEventType::Pattern);
    if (index == 0) {
        event->SetRecurrenceInfo(defaultsFor(1, event->Start()));
    } else {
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
    dialog->adjustSize();
    dialog->move(x() + (width() - dialog->width()) / 2, y() + (height() - dialog->height()) / 2);

    if (dialog->exec() == QDialog::Accepted) {
        LoadRecurrenceValues(event.get());
        {
            const TRaise loading(LoadingEntry);
            cxCheckBox1->setChecked(event->AllDay());
            setDateKinds(event->AllDay());
            cxDateEdit1->SetValue(event->Start());
            cxDateEdit2->SetValue(event->AllDay() ? event->Finish().AddDays(-1) : event->Finish());
            LastStart = cxDateEdit1->Value();
            LastEnd = cxDateEdit2->Value();
            const int kind = indexOfRecurrence(event->RecurrenceInfo().Recurrence);
            if (cxComboBox2->currentIndex() != kind)
                cxComboBox2->setCurrentIndex(kind);
            else
                cxComboBox2PropertiesChange();
        }
        ExceptionsConfirmed = ExceptionsConfirmed || dialog->DropExceptions;
        RecurrenceChanged = true;
        cxTextEdit1PropertiesChange();
    } else {
        setRecurrenceIndexQuietly(IsRecurring ? RecurrenceIndexOfCode(RecurrenceValues.Repeat) : 0);
    }
}
