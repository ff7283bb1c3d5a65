/*
 * Opens editor windows for calendar entries, either blank for a given day or filled from a
 * scheduler event. For a recurring event it first settles whether one occurrence or the whole
 * series is meant; that choice decides which event supplies the values, which open editor counts
 * as the same, and how the identity fields are set. An editor already showing the entry is brought
 * forward; otherwise a new TAppointmentsFrm is filled from the event and then from its Calendar
 * row. LoadingEntry stays true while the controls are filled and is dropped just before the window
 * is shown.
 */
#include "entries/EntryEditorService.h"

#include "entries/AppointmentsForm.h"
#include "entries/RecurrenceSelectionForm.h"
#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/DateTimeEdit.h"
#include "richtext/NoteEditor.h"
#include "store/CalendarRows.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace {

// A QPointer, so LastShown returns null once the editor has been destroyed instead of a dangling
// address.
QPointer<TAppointmentsFrm> g_lastShown;

// Prefers the day popup while it is visible, then the top-level widget named MainFrm. Null when
// neither is found.
QWidget* questionOwner()
{
    if (auto* popup = dynamic_cast<QWidget*>(EntryViews().DayPopup); popup && popup->isVisible()) return popup;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"MainFrm") return w;
    return nullptr;
}

// The columns of the entry's row the editor carries; none when the row is
// gone or cannot be read.
struct TEditorRow
{
    int32_t AlarmAction = 0;
    QStringList AlarmTasks;
    QString PlaySound;
    QString SoundFile;
    QStringList Categories;
    QByteArray Description;
    // Empty for SQL NULL, so that a stored priority of 0 is not mistaken for no priority.
    std::optional<int> Priority;
};

// A missing row, an ID that yields no row number and a standard exception from the query all come
// back as nullopt, so the caller needs a single fallback and the editor still opens.
std::optional<TEditorRow> readEditorRow(const QString& resourceID)
{
    const std::optional<int64_t> id = calendarrows::RowIdOf(resourceID);
    if (!id) return std::nullopt;
    try {
        Query query = EntryDatabase().Prepare(QStringLiteral(
            "SELECT Alarm_Action, Alarm_Tasks, Play_Sound, Sound_File, Category, Description, Priority FROM Calendar "
            "WHERE ID = ?1"));
        query.Bind(1, *id);
        if (!query.Next()) return std::nullopt;
        TEditorRow row;
        row.AlarmAction = query.Value(0).AsInt();
        row.AlarmTasks = ColumnTextToList(query.Value(1).AsString());
        row.PlaySound = query.Value(2).AsString();
        row.SoundFile = query.Value(3).AsString();
        row.Categories = ColumnTextToList(query.Value(4).AsString());
        row.Description = query.Value(5).AsBlob();
        if (!query.Value(6).IsNull()) row.Priority = query.Value(6).AsInt();
        return row;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void showEditor(TAppointmentsFrm* editor)
{
    editor->RegisterOpenWindow();
    editor->show();
    editor->raise();
    editor->activateWindow();
    g_lastShown = editor;
}

// An editor left out of the list is not found by a later OpenEntryEditor, which would then open a
// second one.
void joinOpenEditors(TAppointmentsFrm* editor)
{
    if (TOpenEditors* editors = OpenEditorsList()) editors->Add(editor);
}

} // namespace

TEntryEditorService& EntryEditors()
{
    static TEntryEditorService service;
    return service;
}

TAppointmentsFrm* TEntryEditorService::LastShown() const { return g_lastShown.data(); }

void TEntryEditorService::NewEntryForDate(TDateTime date)
{
    auto* editor = new TAppointmentsFrm;
    joinOpenEditors(editor);
    editor->LoadingEntry = true;
    editor->allDayCheck->setChecked(true);
    editor->setDateKinds(true);
    const TDateTime day = date.DateOnly();
    // Start and end hold the same day because the editor shows the last day of an all-day entry,
    // not the day after it.
    editor->startDateTimeBox->SetValue(day);
    editor->endDateTimeBox->SetValue(day);
    editor->LastStart = day;
    editor->LastEnd = day;
    editor->subjectEdit->clear();
    editor->FEventID.clear();
    editor->FSeriesID.clear();
    editor->FOccurrenceIndex = 0;
    editor->LoadRecurrenceValues(nullptr);
    editor->reminderCheck->setChecked(false);
    editor->percentCompleteSpin->setValue(0);
    editor->priorityCombo->setCurrentIndex(2);
    editor->AlarmAction = 0;
    editor->PlaySound = QStringLiteral("N");
    editor->SoundFile.clear();
    editor->FIsNewEntry = true;
    editor->LoadingEntry = false;
    showEditor(editor);
}

void TEntryEditorService::OpenEntryEditor(TSchedulerEvent& event)
{
    // Cleared first so that after a cancelled question or a missing pattern LastShown gives null,
    // not the editor from an earlier call.
    g_lastShown = nullptr;
    bool onlyOccurrence = false;
    if (event.IsRecurring()) {
        // Three outcomes: true for the occurrence, false for the series, empty for cancel.
        // OccurrenceQuestion, when set, replaces the dialog.
        std::optional<bool> answer;
        if (OccurrenceQuestion) {
            answer = OccurrenceQuestion(event);
        } else {
            switch (AskOccurrenceOrSeries(event, false, questionOwner())) {
            case TOccurrenceChoice::Occurrence: answer = true; break;
            case TOccurrenceChoice::Series: answer = false; break;
            case TOccurrenceChoice::Cancel: break;
            }
        }
        if (!answer) return;
        onlyOccurrence = *answer;
    }

    // The event whose values fill the editor. For a whole series that is the pattern, reached
    // through Pattern() when the event is one of its occurrences; for a single occurrence or a
    // plain entry it stays the event itself.
    TSchedulerEvent* source = &event;
    if (event.IsRecurring() && !onlyOccurrence)
        source = event.EventType() == TEventType::Pattern ? &event : event.Pattern();
    if (!source) return;
    const TSchedulerEvent* pattern = event.EventType() == TEventType::Pattern ? &event : event.Pattern();

    // An open editor of the same entry comes forward instead.
    if (TOpenEditors* editors = OpenEditorsList()) {
        for (IOpenEntryEditor* open : editors->Editors()) {
            if (open->EventID().isEmpty()) continue;
            // A filled SeriesID marks the editor of a single occurrence. A series editor and an
            // occurrence editor can therefore be open together even with equal EventIDs, and the
            // index keeps occurrences 3 and 4 of one series in separate editors.
            bool same = false;
            if (event.IsRecurring() && !onlyOccurrence)
                same = open->EventID() == source->ResourceID() && open->SeriesID().isEmpty();
            else if (event.IsRecurring())
                same = open->EventID() == event.ResourceID() && !open->SeriesID().isEmpty() &&
                       open->OccurrenceIndex() == event.RecurrenceIndex();
            else
                same = open->EventID() == event.ResourceID() && open->SeriesID().isEmpty();
            if (same) {
                open->BringToFront();
                g_lastShown = dynamic_cast<TAppointmentsFrm*>(open);
                return;
            }
        }
    }

    auto* editor = new TAppointmentsFrm;
    editor->LoadingEntry = true;
    if (onlyOccurrence) {
        editor->FEventID = event.ResourceID();
        editor->FSeriesID = pattern ? pattern->ResourceID() : QString();
        editor->FOccurrenceIndex = event.RecurrenceIndex();
        // An occurrence that is not yet a ChangedOccurrence counts as a new entry although
        // FEventID is filled; a changed one is edited as an existing entry.
        editor->FIsNewEntry = event.EventType() != TEventType::ChangedOccurrence;
        editor->recurrenceCombo->setEnabled(false);
        editor->customizeButton->setEnabled(false);
    } else {
        editor->FEventID = source->ResourceID();
        editor->FSeriesID.clear();
        editor->FOccurrenceIndex = 0;
        editor->FIsNewEntry = false;
    }

    editor->subjectEdit->setText(source->Caption());
    editor->allDayCheck->setChecked(source->AllDay());
    editor->setDateKinds(source->AllDay());
    const TDateTime start = source->Start();
    // The finish of an all-day event is exclusive, while the editor shows the last day: 3 May to 5
    // May appears as 3 May to 4 May.
    const TDateTime end = source->AllDay() ? source->Finish().AddDays(-1) : source->Finish();
    editor->startDateTimeBox->SetValue(start);
    editor->endDateTimeBox->SetValue(end);
    editor->LastStart = start;
    editor->LastEnd = end;

    editor->LoadRecurrenceValues(source);
    if (editor->IsRecurring) {
        editor->recurrenceCombo->setCurrentIndex(
            TAppointmentsFrm::RecurrenceIndexOfCode(editor->RecurrenceValues.Repeat));
        // The dates of a series change through Customize.
        if (!onlyOccurrence) {
            const bool plain = editor->recurrenceCombo->currentIndex() == 0;
            editor->startDateTimeBox->setEnabled(plain);
            editor->endDateTimeBox->setEnabled(plain);
            editor->allDayCheck->setEnabled(plain);
        }
    }
    editor->reminderCheck->setChecked(source->Reminder());
    const QVariant priority = source->CustomField(TCustomField::Priority);
    // A null value selects index 2, as in a new entry; others are held to 0 to 5, so 9 becomes 5.
    editor->priorityCombo->setCurrentIndex(priority.isNull() ? 2 : std::clamp(priority.toInt(), 0, 5));
    editor->completedCheck->setChecked(source->CustomField(TCustomField::Completion).toInt() == 100);

    if (const std::optional<TEditorRow> row = readEditorRow(source->ResourceID())) {
        editor->AlarmAction = row->AlarmAction;
        editor->AlarmTasks = row->AlarmTasks;
        editor->PlaySound = row->PlaySound;
        editor->SoundFile = row->SoundFile;
        editor->Categories = row->Categories;
        // The storage may not carry the priority; the row does, and the
        // save writes back what is shown.
        if (row->Priority) editor->priorityCombo->setCurrentIndex(std::clamp(*row->Priority, 0, 5));
        if (!row->Description.isEmpty()) editor->LoadNote(row->Description);
    } else {
        editor->AlarmAction = 0;
        editor->PlaySound = QStringLiteral("N");
        editor->Categories.clear();
    }

    joinOpenEditors(editor);
    // Comes after the fields are filled, so that filling them cannot leave Apply enabled on an
    // unedited entry.
    editor->setApplyEnabled(false);
    editor->LoadingEntry = false;
    showEditor(editor);
}
