#pragma once
// The in-memory storage of every calendar entry: single entries, patterns and
// their exceptions, in the order they were posted. Range queries expand the
// patterns into occurrences.
//
// Notifications. Inserted, modified and deleted are sent at once, also inside
// an update bracket, because the handler's answer decides the change: a
// handler that sets `handled` refuses it.
//  - Post of a new event: inserted, then modified (the handler of the second
//    sees the event as new). Refusing either takes the event out again; Post
//    then hands it back to the caller.
//  - Closing an edit of a stored event that changed it: modified. Refusing
//    puts the values from before the edit back.
//  - Deleting: deleted, sent while the event is still stored. Refusing keeps it.
// The update bracket (BeginUpdate/EndUpdate, nestable) gathers the Changed
// notification, which views use to refresh, into one call at the end of the
// outermost bracket.
//
// Handlers may read and edit the storage, but must not destroy the event they
// are told about other than through Delete.
#include "platform/core/HugePages.h"
#include "platform/core/SystemLocale.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/scheduler/SchedulerEventList.h"
#include "platform/scheduler/SchedulerStorageIndex.h"

#include <QHash>
#include <QLocale>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class TSchedulerStorage
{
public:
    using EventNotification = std::function<void(TSchedulerStorage& storage, TSchedulerEvent& event, bool& handled)>;
    // True: the event is listed. Applies to single entries and changed
    // occurrences; occurrences generated from a pattern are always listed.
    using EventFilter = std::function<bool(const TSchedulerEvent& event)>;

    explicit TSchedulerStorage(Qt::DayOfWeek firstDayOfWeek = SystemLocale().firstDayOfWeek());
    ~TSchedulerStorage();
    TSchedulerStorage(const TSchedulerStorage&) = delete;
    TSchedulerStorage& operator=(const TSchedulerStorage&) = delete;

    // The first day of the weeks that weekly patterns count.
    Qt::DayOfWeek FirstDayOfWeek() const { return m_firstDayOfWeek; }
    void SetFirstDayOfWeek(Qt::DayOfWeek day);

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }
    // Tells the views to refresh (deferred inside an update bracket).
    void FullRefresh() { changed(); }

    // A new event of this storage, not yet in its list.
    std::unique_ptr<TSchedulerEvent> CreateEvent();
    // Puts a new event into the list (an open edit bracket of it is closed).
    // On success the storage owns it, `event` is empty and the stored event is
    // returned. When a handler refused it, or the event cannot be stored (a
    // generated occurrence, another storage's event, already stored), the
    // result is null and `event` still holds it. A free-standing event is
    // adopted and gets an ID of this storage.
    TSchedulerEvent* Post(std::unique_ptr<TSchedulerEvent>& event);

    // Deletes as the user's Delete does. A generated occurrence gets a deleted
    // exception at its index; a changed occurrence becomes a deleted one; any
    // other stored event leaves the storage, a pattern together with its
    // exceptions (one deleted notification, for the pattern). False when a
    // handler refused or there was nothing to do.
    bool Delete(TSchedulerEvent& event);
    // Removes every deleted and changed occurrence of the pattern, each with
    // its own deleted notification. False when any of them stayed.
    bool DeleteExceptions(const TSchedulerEvent& pattern);
    // Empties the storage without notifications (IDs are never reused).
    // Inside an update bracket the removed events' memory is kept for the
    // events CreateEvent makes until the outermost bracket closes: a reload
    // then does not free and allocate every entry again.
    void RemoveAll();
    // Makes room for about this many events, so a load does not grow its
    // containers step by step.
    void Reserve(int count);

    int Count() const { return int(m_events.size()); }
    // The stored events in storage order (the order of posting). Do not add
    // or remove events while walking it.
    std::span<const std::unique_ptr<TSchedulerEvent>> Events() const { return m_events; }
    TSchedulerEvent* FindByID(int64_t id) const;
    // The first stored event in storage order whose ResourceID is exactly
    // `resourceID`; none for an empty text.
    TSchedulerEvent* FindByResourceID(const QString& resourceID) const;

    // A new, not yet posted exception of `type` (deleted or changed
    // occurrence) for the occurrence of a stored pattern that starts exactly
    // at `occurrenceStart`: a copy of the pattern's values with that
    // occurrence's start, finish and index. None for another type, an event
    // that is not a stored pattern, or when no occurrence without an
    // exception starts at that moment.
    std::unique_ptr<TSchedulerEvent> CreateException(const TSchedulerEvent& pattern, TDateTime occurrenceStart,
                                                     TEventType type);
    // The same for the raw occurrence with that index (none past the end).
    std::unique_ptr<TSchedulerEvent> CreateOccurrenceException(const TSchedulerEvent& pattern, int recurrenceIndex,
                                                               TEventType type);
    // The stored deleted and changed occurrences of a pattern, in storage order.
    std::vector<TSchedulerEvent*> Exceptions(const TSchedulerEvent& pattern) const;
    bool HasExceptions(const TSchedulerEvent& pattern) const;

    // Fills `list` (appending) with the events that touch [start, finish] in
    // storage order: single entries and changed occurrences of live patterns
    // that the filter accepts, and each pattern's occurrences without an
    // exception, in time order at the pattern's place. Deleted occurrences
    // are never listed. An event touches the range when its start is not
    // after `finish` and its finish (its start, when earlier) is not before
    // `start`. Only the stored events whose span can reach the range are
    // looked at (patterns that never end always are); the first query after
    // a change first rebuilds that index.
    void GetEvents(TSchedulerEventList& list, TDateTime start, TDateTime finish, bool applyFilter = true) const;
    // The same list, by looking at every stored event instead of the index:
    // for a single query over a wide range (an export), which looks at most
    // events anyway and, the first time after a change, would otherwise pay
    // for building the index as well.
    void GetEventsWithoutIndex(TSchedulerEventList& list, TDateTime start, TDateTime finish,
                               bool applyFilter = true) const;
    // Appends the first `maxCount` of those events by start, events starting
    // at the same moment in the order GetEvents lists them: exactly the head
    // of GetEvents' list after a stable sort by start. It costs the number of
    // stored events GetEvents looks at and `maxCount`, however many
    // occurrences touch the range.
    void GetFirstEvents(TSchedulerEventList& list, TDateTime start, TDateTime finish, int maxCount,
                        bool applyFilter = true) const;
    void SetFilter(EventFilter filter) { m_filter = std::move(filter); }

    void SetOnEventInserted(EventNotification handler) { m_onInserted = std::move(handler); }
    void SetOnEventModified(EventNotification handler) { m_onModified = std::move(handler); }
    void SetOnEventDeleted(EventNotification handler) { m_onDeleted = std::move(handler); }
    // Views told of every change (once for a whole update bracket): the
    // returned number takes the listener off again.
    int AddChangeListener(std::function<void()> listener);
    void RemoveChangeListener(int id);

private:
    friend class TSchedulerEvent;
    enum class EditOutcome { Kept, Refused, Gone };

    EditOutcome eventModified(TSchedulerEvent& event, const TSchedulerEvent::Snapshot& before);
    bool notify(const EventNotification& handler, TSchedulerEvent& event, bool& alive);
    void tellChangeListeners();
    bool isStored(int64_t id, const TSchedulerEvent* event) const;
    std::unique_ptr<TSchedulerEvent> detach(TSchedulerEvent* event);
    void removeWithExceptions(TSchedulerEvent* event);
    void index(TSchedulerEvent* event);
    void unindex(TSchedulerEvent* event);
    void buildResourceIndex() const;
    void changed();
    void expandPattern(TSchedulerEventList& list, const TSchedulerEvent& pattern, TDateTime start,
                       TDateTime finish) const;
    std::vector<int> takenIndexes(const TSchedulerEvent& pattern) const;
    TArenaText keepText(QByteArrayView text) { return m_values.Keep(text); }
    std::shared_ptr<const TRecurrenceInfo> keepRecurrence(const TRecurrenceInfo& info)
    {
        return m_values.KeepValue(info);
    }
    // Every change that can move an event's span or place calls it.
    void rangeIndexStale() { m_rangeIndex.MarkStale(); }
    // The places, ascending, of the stored events that can list something in [start, finish].
    std::vector<uint32_t> candidates(TDateTime start, TDateTime finish) const;
    // Appends what the stored event lists in the range (GetEvents' decision
    // about one candidate).
    void listEvent(TSchedulerEventList& list, TSchedulerEvent& event, TDateTime start, TDateTime finish,
                   bool applyFilter) const;

    Qt::DayOfWeek m_firstDayOfWeek;
    // Both lists in huge pages once they are large (HugePages.h).
    std::vector<std::unique_ptr<TSchedulerEvent>, THugePageAllocator<std::unique_ptr<TSchedulerEvent>>> m_events;
    // Sorted by ID. IDs are handed out in increasing order and events are
    // mostly posted in the order they were made, so a load appends to it.
    std::vector<std::pair<int64_t, TSchedulerEvent*>, THugePageAllocator<std::pair<int64_t, TSchedulerEvent*>>> m_byID;
    // A resource ID is nearly always one event's: its bucket holds it in place.
    // Built by the first lookup after the storage was emptied, so that a load
    // of the whole calendar does not pay for it up front (each insert into a
    // table this size is a cache miss); kept up to date from then on.
    mutable QHash<QString, QVarLengthArray<TSchedulerEvent*, 1>> m_byResourceID; // each in storage order
    mutable bool m_resourceIndexBuilt = false;
    std::unordered_map<int64_t, std::vector<TSchedulerEvent*>> m_exceptions; // by pattern ID, storage order
    std::vector<std::unique_ptr<TSchedulerEvent>> m_spares; // see RemoveAll
    // The undecoded captions (SetCaptionUtf8) and the recurrences of its events.
    TValueArena m_values;
    // Rebuilt by the first query after a change: a query writes to it, so two
    // threads must not query at once (the storage belongs to the GUI thread).
    mutable TSchedulerRangeIndex m_rangeIndex;
    int64_t m_nextID = 1;
    int64_t m_nextPostOrder = 1;
    int m_updateDepth = 0;
    bool m_changePending = false;
    EventFilter m_filter;
    EventNotification m_onInserted, m_onModified, m_onDeleted;
    std::vector<std::pair<int, std::function<void()>>> m_changeListeners;
    int m_nextListener = 1;
};

// RAII update bracket.
class TSchedulerUpdateScope
{
public:
    explicit TSchedulerUpdateScope(TSchedulerStorage& storage) : m_storage(storage) { m_storage.BeginUpdate(); }
    ~TSchedulerUpdateScope() { m_storage.EndUpdate(); }
    TSchedulerUpdateScope(const TSchedulerUpdateScope&) = delete;
    TSchedulerUpdateScope& operator=(const TSchedulerUpdateScope&) = delete;

private:
    TSchedulerStorage& m_storage;
};
