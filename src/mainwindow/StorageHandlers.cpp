#include "mainwindow/StorageHandlers.h"

#include "desktop/DesktopMonth.h"
#include "desktop/EntryWallpaperRefresh.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/CalendarRows.h"
#include "store/EntryGridUpdates.h"
#include "store/EntryStore.h"

#include <QTimer>
#include <optional>

namespace {

// The columns of an existing row that an event copied from it takes over;
// none when the row is gone.
std::optional<TEventFields> fieldsOfRow(Database& db, int64_t id)
{
    Query query = db.Prepare(QStringLiteral(
        "SELECT Priority, Completion, Alarm_Action, Alarm_Tasks, Play_Sound, Sound_File, Description "
        "FROM Calendar WHERE ID = ?1"));
    query.Bind(1, id);
    if (!query.Next()) return std::nullopt;
    TEventFields fields;
    fields.WriteExtras = true;
    fields.HasAttachment = QStringLiteral("N");
    fields.Attachments = QStringList();
    fields.Priority = query.Value(0).AsInt();
    fields.Completion = query.Value(1).AsInt();
    fields.AlarmAction = query.Value(2).AsInt();
    fields.AlarmTasks = ColumnTextToList(query.Value(3).AsString());
    fields.PlaySound = query.Value(4).AsString();
    fields.SoundFile = query.Value(5).AsString();
    fields.Categories = QStringList();
    const QByteArray note = query.Value(6).AsBlob();
    if (!note.isEmpty()) fields.Description = note;
    return fields;
}

// The values of an entry that enters the storage without a row to copy.
TEventFields defaultFields()
{
    TEventFields fields;
    fields.WriteExtras = true;
    fields.HasAttachment = QStringLiteral("N");
    fields.Attachments = QStringList();
    fields.Priority = 2;
    fields.Completion = 0;
    fields.AlarmAction = 0;
    fields.PlaySound = QStringLiteral("Y");
    fields.SoundFile = QString();
    return fields;
}

} // namespace

TStorageHandlers::TStorageHandlers(TSchedulerStorage& storage, TOpenEditors& editors, DatabaseAccess database,
                                   QObject* parent)
    : QObject(parent), m_storage(storage), m_editors(editors), m_database(std::move(database))
{
    if (!m_database) m_database = []() -> Database& { return EntryDatabase(); };
    m_storage.SetOnEventInserted([this](TSchedulerStorage& s, TSchedulerEvent& e, bool& handled) {
        handleInsertedEvent(s, e, handled);
    });
    m_storage.SetOnEventModified([this](TSchedulerStorage& s, TSchedulerEvent& e, bool& handled) {
        handleModifiedEvent(s, e, handled);
    });
    m_storage.SetOnEventDeleted([this](TSchedulerStorage& s, TSchedulerEvent& e, bool& handled) {
        handleDeletedEvent(s, e, handled);
    });
}

TStorageHandlers::~TStorageHandlers()
{
    m_storage.SetOnEventInserted({});
    m_storage.SetOnEventModified({});
    m_storage.SetOnEventDeleted({});
}

void TStorageHandlers::handleInsertedEvent(TSchedulerStorage&, TSchedulerEvent&, bool&)
{
    if (!StorageUpdating()) m_entryInserted = true;
}

IOpenEntryEditor* TStorageHandlers::editorOf(const TSchedulerEvent& event) const
{
    const bool hasSeries = event.Pattern() != nullptr;
    const bool deletedOccurrence = event.EventType() == TEventType::DeletedOccurrence;
    IOpenEntryEditor* match = nullptr; // the last one that matches
    for (IOpenEntryEditor* editor : m_editors.Editors()) {
        const QString eventID = editor->EventID();
        if (eventID.isEmpty() || eventID != event.ResourceID()) continue;
        if (editor->SeriesID().isEmpty()) {
            if (!hasSeries) match = editor;
        } else if (editor->OccurrenceIndex() == event.RecurrenceIndex() && (hasSeries || deletedOccurrence)) {
            match = editor;
        }
    }
    return match;
}

void TStorageHandlers::handleModifiedEvent(TSchedulerStorage&, TSchedulerEvent& event, bool& handled)
{
    if (StorageUpdating()) return;

    IOpenEntryEditor* editor = editorOf(event);
    if (editor && editor->DatesFollowRecurrence() && event.EventType() != TEventType::Pattern) {
        // That editor is turning the entry into a recurring one: its own
        // save decides the entry's dates.
        editor->BringToFront();
        m_entryInserted = false;
        handled = true;
        return;
    }

    // The program's changes of the event below must not come back here.
    std::optional<TStorageUpdatingGuard> quiet(std::in_place);
    if (event.Caption().isEmpty()) {
        const TSchedulerEvent* pattern = event.Pattern();
        event.SetCaption(event.EventType() == TEventType::ChangedOccurrence && pattern ? pattern->Caption()
                                                                                       : EntryUntitledText());
    }
    const bool deletedOccurrence = event.EventType() == TEventType::DeletedOccurrence;

    bool saved = false;
    try {
        Database& db = m_database();
        TEventFields fields; // extras not written
        if (m_entryInserted && !deletedOccurrence) {
            if (!event.ResourceID().isEmpty()) {
                // A copy of an existing entry takes over the columns of its row.
                const std::optional<int64_t> id = calendarrows::RowIdOf(event.ResourceID());
                std::optional<TEventFields> copied = id ? fieldsOfRow(db, *id) : std::nullopt;
                if (!copied) {
                    calendarrows::ShowRecordDeleted();
                    m_entryInserted = false;
                    handled = true;
                    return;
                }
                fields = std::move(*copied);
            } else {
                fields = defaultFields();
            }
            event.SetCustomField(TCustomField::HasAttachment, fields.HasAttachment);
            event.SetCustomField(TCustomField::Priority, fields.Priority);
            event.SetCustomField(TCustomField::Completion, fields.Completion);
        }
        saved = SaveEntry(db, event, m_entryInserted, deletedOccurrence, fields);
    } catch (const std::exception& e) {
        // No database to write to (the module is gone, or reading the copied
        // row failed): as any other refused write.
        calendarrows::ShowCannotSave(&e);
        saved = false;
    }
    quiet.reset();

    if (saved && deletedOccurrence) {
        UpdateGridsAfterEntryChange(m_entryInserted, event, false);
        UpdateGridsAfterEntryChange(m_entryInserted, event, true);
        // The occurrence is hidden now; the desktop drew it when it was in
        // the six weeks shown.
        if (DesktopShowsTime(event.Start(), event.Finish())) scheduleWallpaperRebuild();
    }
    if (saved && editor) {
        if (deletedOccurrence) {
            editor->CloseWithoutSaving();
        } else {
            editor->ShowSubject(event.Caption());
            if (event.EventType() != TEventType::Pattern)
                editor->TakeDates(event.Start(), event.AllDay() ? event.Finish().AddDays(-1) : event.Finish());
            editor->ShowReminder(event.Reminder());
            if (editor->IsNewEntry()) editor->BecomeStored(event.ResourceID());
        }
    }
    m_entryInserted = false;
    handled = !saved;
}

void TStorageHandlers::handleDeletedEvent(TSchedulerStorage&, TSchedulerEvent& event, bool& handled)
{
    if (StorageUpdating()) return;

    bool deleted = false;
    try {
        deleted = DeleteEntryRecord(m_database(), event);
    } catch (const std::exception& e) {
        calendarrows::ShowCannotDelete(&e);
    }
    if (!deleted) {
        handled = true; // the storage keeps the event
        return;
    }
    handled = false;

    // Collected first: an editor leaves the list as it closes.
    const QString& id = event.ResourceID();
    std::vector<IOpenEntryEditor*> closing;
    for (IOpenEntryEditor* editor : m_editors.Editors()) {
        const QString eventID = editor->EventID();
        if (eventID.isEmpty()) continue;
        bool of = false;
        switch (event.EventType()) {
        case TEventType::Pattern:
            of = eventID == id || editor->SeriesID() == id;
            break;
        case TEventType::None:
            of = eventID == id;
            break;
        default:
            of = eventID == id && editor->OccurrenceIndex() == event.RecurrenceIndex();
            break;
        }
        if (of) closing.push_back(editor);
    }
    for (IOpenEntryEditor* editor : closing)
        if (m_editors.Contains(editor)) editor->CloseWithoutSaving();

    RemoveEntryGridRows(event, false);
    RemoveEntryGridRows(event, true);
    if (EntryShownOnDesktop(event)) scheduleWallpaperRebuild();
}

void TStorageHandlers::scheduleWallpaperRebuild()
{
    if (m_wallpaperRebuildPending) return;
    m_wallpaperRebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_wallpaperRebuildPending = false;
        DesktopCalendar().RebuildWallpaper();
    });
}
