#pragma once
// One calendar entry of the scheduler storage: a single entry, a recurring
// entry (a pattern), a deleted or changed occurrence of a pattern (an
// exception, stored), or an occurrence generated from a pattern by a range
// query (never stored).
//
// Values change through the setters. On an event that is in a storage every
// change is an edit: either inside BeginEditing/EndEditing, which the storage
// reports once as a modification when the bracket closes, or, outside a
// bracket, each setter on its own. The storage's modified handler may refuse
// the change; the event then gets its values from before the edit back.
#include "platform/scheduler/RecurrenceInfo.h"
#include "platform/scheduler/ValueArena.h"

#include <QString>
#include <QVariant>
#include <Qt>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class TSchedulerStorage;

enum class TEventType : int {
    None = 0,              // a single entry
    Pattern = 1,           // a recurring entry
    Occurrence = 2,        // generated from a pattern, never stored
    DeletedOccurrence = 3, // hides the pattern's occurrence at its RecurrenceIndex
    ChangedOccurrence = 4, // replaces that occurrence with its own values
};

// The storage's custom fields, in their declared order.
enum class TCustomField : int { HasAttachment, Priority, Completion, Category, HasDescription };
constexpr int kCustomFieldCount = 5;
QString CustomFieldName(TCustomField field);
std::optional<TCustomField> CustomFieldByName(const QString& name);
using TCustomFieldArray = std::array<QVariant, kCustomFieldCount>;
// A set of custom field values that many events can share (a load gives
// most of its events one of a few sets); null means every field is null.
using TSharedCustomFields = std::shared_ptr<const TCustomFieldArray>;

// Everything about an event except its identity.
struct TEventValues {
    TEventType EventType = TEventType::None;
    QString Caption;
    TDateTime Start;
    TDateTime Finish; // an all-day event ends at the midnight after its last day
    bool AllDay = false;
    int State = 0;
    QString ResourceID; // the database row's ID as decimal text; empty: no row
    std::array<QVariant, kCustomFieldCount> CustomFields; // null until set
    bool Reminder = false;
    TDateTime ReminderDate;
    int ReminderMinutesBeforeStart = 15;
    // Unset until first assigned: reads as TRecurrenceInfo::DefaultFor(Start).
    std::optional<TRecurrenceInfo> Recurrence;
    // Occurrences and exceptions: the storage ID of their pattern, and the
    // 0-based index of the pattern's raw occurrence they stand for.
    int64_t PatternID = 0;
    int RecurrenceIndex = 0;

    bool operator==(const TEventValues&) const = default;
};

class TSchedulerEvent
{
    // What an occurrence has of its own; everything else it shares with its
    // pattern (copy on write), so generating one costs almost nothing.
    struct Core {
        TEventType EventType = TEventType::None;
        TDateTime Start, Finish;
        int64_t PatternID = 0;
        int RecurrenceIndex = 0;
        bool operator==(const Core&) const = default;
    };
    // The custom fields and the recurrence are held apart and shared: most
    // events have a custom field set in common with many others and no
    // recurrence, so each event's own block stays small.
    struct Details {
        // A caption set as UTF-8 bytes waits in PendingCaption (Caption is
        // null meanwhile) and is decoded at the first Caption(): a load keeps
        // its titles side by side in the storage's value blocks, and start-up
        // shows only a few of them. The same one-thread rule as ResourceID.
        mutable QString Caption;
        mutable TArenaText PendingCaption;
        bool AllDay = false;
        int State = 0;
        // A row ID set as a number gets its text at the first ResourceID():
        // a load would otherwise make a string per entry that start-up never
        // reads. A storage is used from one thread, so the const fill is safe.
        mutable QString ResourceID;
        int64_t ResourceRowID = 0; // above 0: ResourceID is its decimal text
        TSharedCustomFields CustomFields;
        bool Reminder = false;
        TDateTime ReminderDate;
        int ReminderMinutesBeforeStart = 15;
        std::shared_ptr<const TRecurrenceInfo> Recurrence; // null: not set yet
        const QString& resourceText() const;
        const QString& captionText() const
        {
            if (PendingCaption) decodeCaption();
            return Caption;
        }
        void decodeCaption() const;
        bool operator==(const Details& o) const;
    };
    struct Snapshot {
        Core core;
        std::shared_ptr<const Details> details;
        bool operator==(const Snapshot& o) const
        {
            return core == o.core && (details == o.details || *details == *o.details);
        }
    };
    struct Key { explicit Key() = default; }; // only the storage and its lists make bound events

public:
    TSchedulerEvent(); // a free-standing event (ID 0, in no storage)
    TSchedulerEvent(Key, TSchedulerStorage* storage, int64_t id, const Snapshot& values);
    ~TSchedulerEvent();
    TSchedulerEvent(const TSchedulerEvent&) = delete;
    TSchedulerEvent& operator=(const TSchedulerEvent&) = delete;
    // Single events come from a block pool (BlockPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* event, std::size_t size) noexcept;

    // The storage identifier: unique among the events a storage made. A
    // generated occurrence carries its pattern's.
    int64_t ID() const { return m_id; }
    TSchedulerStorage* Storage() const { return m_storage; }
    bool IsPosted() const { return m_posted; } // held in the storage's list

    TEventValues Values() const;
    void SetValues(const TEventValues& values);

    TEventType EventType() const { return m_core.EventType; }
    void SetEventType(TEventType type);
    bool IsRecurring() const { return m_core.EventType != TEventType::None; }

    const QString& Caption() const { return m_details->captionText(); }
    // The caption into `text`, reusing its buffer where it can. A caption
    // still waiting as UTF-8 is decoded for this reading only and keeps
    // waiting: a reading of every entry (an export) would otherwise keep a
    // decoded text for each.
    void ReadCaption(QString& text) const;
    void SetCaption(const QString& caption);
    // The caption as QString::fromUtf8 decodes these bytes (a null view: a
    // null caption). An event of a storage keeps the bytes in the storage's
    // value blocks and decodes them when the caption is first read.
    void SetCaptionUtf8(QByteArrayView utf8);
    TDateTime Start() const { return m_core.Start; }
    void SetStart(TDateTime start);
    TDateTime Finish() const { return m_core.Finish; }
    void SetFinish(TDateTime finish);
    bool AllDay() const { return m_details->AllDay; }
    // Switching it on moves the start to its midnight and the finish to the
    // midnight of its own date, or to the day after the start when that date
    // is not after the start.
    void SetAllDay(bool allDay);
    int State() const { return m_details->State; }
    void SetState(int state);
    const QString& ResourceID() const { return m_details->resourceText(); }
    void SetResourceID(const QString& id);
    // The same for a database row's ID (its decimal text), kept as a number
    // until the text is asked for.
    void SetResourceRowID(int64_t rowId);
    // That row ID, without making its text (which a first reading of
    // ResourceID makes and keeps for every event); none when the resource
    // was set as text.
    std::optional<int64_t> ResourceRowID() const
    {
        if (m_details->ResourceRowID > 0) return m_details->ResourceRowID;
        return std::nullopt;
    }

    const QVariant& CustomField(TCustomField field) const;
    void SetCustomField(TCustomField field, const QVariant& value);
    // All five at once, shared with whoever else holds the set.
    void SetCustomFields(TSharedCustomFields fields);

    bool Reminder() const { return m_details->Reminder; }
    void SetReminder(bool on);
    TDateTime ReminderDate() const { return m_details->ReminderDate; }
    void SetReminderDate(TDateTime date);
    int ReminderMinutesBeforeStart() const { return m_details->ReminderMinutesBeforeStart; }
    void SetReminderMinutesBeforeStart(int minutes);

    TRecurrenceInfo RecurrenceInfo() const;
    void SetRecurrenceInfo(const TRecurrenceInfo& info);

    int64_t PatternID() const { return m_core.PatternID; }
    int RecurrenceIndex() const { return m_core.RecurrenceIndex; }
    void SetRecurrenceIndex(int index);
    // The stored pattern of an occurrence or exception; none otherwise.
    TSchedulerEvent* Pattern() const;

    // The first day of the week that counts the weeks of a weekly pattern:
    // the storage's, or the locale's for a free-standing event.
    Qt::DayOfWeek WeekStart() const;

    // Edit bracket (nestable). EndEditing of the outermost bracket reports the
    // change of a stored event; it returns false when the storage refused it
    // (the values are then those from before BeginEditing again). Cancel puts
    // those values back at once and closes the bracket.
    void BeginEditing();
    bool EndEditing();
    void Cancel();
    bool IsEditing() const { return m_editDepth > 0; }

private:
    friend class TSchedulerStorage;
    friend class TSchedulerEventList;

    Snapshot snapshot() const { return {m_core, m_details}; }
    void restore(const Snapshot& s);
    // Back to a new event's values (no ID, not posted, no edit open), keeping
    // the allocation of its own values block when nothing else shares it.
    void resetForReuse();
    Details& details(); // unshared, for writing
    template <class Change> void change(Change&& apply);

    TSchedulerStorage* m_storage = nullptr;
    int64_t m_id = 0;
    int64_t m_postOrder = 0; // position in the storage's order
    Core m_core;
    std::shared_ptr<const Details> m_details;
    std::unique_ptr<Snapshot> m_beforeEdit;
    bool m_posted = false;
    int m_editDepth = 0;
    // What the storage's lookup tables hold for this event.
    QString m_indexedResourceID;
    int64_t m_indexedPatternID = 0;
};
