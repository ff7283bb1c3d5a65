#include "platform/scheduler/SchedulerStorage.h"

#include <algorithm>

namespace {

bool isException(TEventType type)
{
    return type == TEventType::DeletedOccurrence || type == TEventType::ChangedOccurrence;
}

// Keeps a lookup bucket in storage order.
void insertOrdered(auto& bucket, TSchedulerEvent* event, auto order)
{
    const auto at = std::upper_bound(bucket.begin(), bucket.end(), event,
                                     [&](const TSchedulerEvent* a, const TSchedulerEvent* b) { return order(a) < order(b); });
    bucket.insert(at, event);
}

// Where an ID is or would go in the ID-sorted table; a new ID usually goes
// last, and the event just posted is the one looked up most.
auto byIDPlace(auto& byID, int64_t id)
{
    if (!byID.empty() && byID.back().first <= id) return byID.back().first == id ? byID.end() - 1 : byID.end();
    return std::lower_bound(byID.begin(), byID.end(), id, [](const auto& e, int64_t v) { return e.first < v; });
}

void eraseFrom(auto& bucket, TSchedulerEvent* event)
{
    bucket.erase(std::remove(bucket.begin(), bucket.end(), event), bucket.end());
}

} // namespace

TSchedulerStorage::TSchedulerStorage(Qt::DayOfWeek firstDayOfWeek) : m_firstDayOfWeek(firstDayOfWeek) {}

TSchedulerStorage::~TSchedulerStorage() = default;

void TSchedulerStorage::SetFirstDayOfWeek(Qt::DayOfWeek day)
{
    if (day == m_firstDayOfWeek) return;
    m_firstDayOfWeek = day;
    rangeIndexStale(); // weekly patterns count their weeks from it
    changed();
}

void TSchedulerStorage::BeginUpdate() { ++m_updateDepth; }

void TSchedulerStorage::EndUpdate()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0) return;
    m_spares.clear();
    if (m_changePending) {
        m_changePending = false;
        tellChangeListeners();
    }
}

void TSchedulerStorage::changed()
{
    if (m_updateDepth > 0) {
        m_changePending = true;
        return;
    }
    tellChangeListeners();
}

void TSchedulerStorage::tellChangeListeners()
{
    // A copy: a listener may take itself (or another) off.
    const auto listeners = m_changeListeners;
    for (const auto& listener : listeners) listener.second();
}

int TSchedulerStorage::AddChangeListener(std::function<void()> listener)
{
    m_changeListeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void TSchedulerStorage::RemoveChangeListener(int id)
{
    std::erase_if(m_changeListeners, [id](const auto& listener) { return listener.first == id; });
}

std::unique_ptr<TSchedulerEvent> TSchedulerStorage::CreateEvent()
{
    std::unique_ptr<TSchedulerEvent> event;
    if (!m_spares.empty()) {
        event = std::move(m_spares.back());
        m_spares.pop_back();
    } else {
        event = std::make_unique<TSchedulerEvent>();
    }
    event->m_storage = this;
    event->m_id = m_nextID++;
    return event;
}

TSchedulerEvent* TSchedulerStorage::FindByID(int64_t id) const
{
    const auto it = byIDPlace(m_byID, id);
    return it != m_byID.end() && it->first == id ? it->second : nullptr;
}

TSchedulerEvent* TSchedulerStorage::FindByResourceID(const QString& resourceID) const
{
    if (resourceID.isEmpty()) return nullptr;
    if (!m_resourceIndexBuilt) buildResourceIndex();
    const auto it = m_byResourceID.constFind(resourceID);
    return it == m_byResourceID.cend() || it->empty() ? nullptr : it->front();
}

bool TSchedulerStorage::isStored(int64_t id, const TSchedulerEvent* event) const { return FindByID(id) == event; }

// Calls a handler; `alive` tells whether the event is still stored afterwards.
bool TSchedulerStorage::notify(const EventNotification& handler, TSchedulerEvent& event, bool& alive)
{
    bool handled = false;
    const int64_t id = event.m_id;
    if (handler) handler(*this, event, handled);
    alive = isStored(id, &event);
    return handled;
}

void TSchedulerStorage::index(TSchedulerEvent* event)
{
    auto order = [](const TSchedulerEvent* e) { return e->m_postOrder; };
    if (m_resourceIndexBuilt) {
        event->m_indexedResourceID = event->ResourceID();
        if (!event->ResourceID().isEmpty()) insertOrdered(m_byResourceID[event->ResourceID()], event, order);
    }
    event->m_indexedPatternID = isException(event->EventType()) ? event->PatternID() : 0;
    if (event->m_indexedPatternID != 0) insertOrdered(m_exceptions[event->m_indexedPatternID], event, order);
}

void TSchedulerStorage::buildResourceIndex() const
{
    m_byResourceID.clear();
    m_byResourceID.reserve(qsizetype(m_events.size()));
    // The events are kept in the order they were posted, so appending keeps
    // each bucket in storage order.
    for (const auto& event : m_events) {
        event->m_indexedResourceID = event->ResourceID();
        if (!event->ResourceID().isEmpty()) m_byResourceID[event->ResourceID()].push_back(event.get());
    }
    m_resourceIndexBuilt = true;
}

void TSchedulerStorage::unindex(TSchedulerEvent* event)
{
    if (!event->m_indexedResourceID.isEmpty()) {
        const auto it = m_byResourceID.find(event->m_indexedResourceID);
        if (it != m_byResourceID.end()) {
            eraseFrom(*it, event);
            if (it->empty()) m_byResourceID.erase(it);
        }
    }
    if (event->m_indexedPatternID != 0) {
        const auto it = m_exceptions.find(event->m_indexedPatternID);
        if (it != m_exceptions.end()) {
            eraseFrom(it->second, event);
            if (it->second.empty()) m_exceptions.erase(it);
        }
    }
    event->m_indexedResourceID.clear();
    event->m_indexedPatternID = 0;
}

TSchedulerEvent* TSchedulerStorage::Post(std::unique_ptr<TSchedulerEvent>& event)
{
    if (!event || event->m_posted || event->EventType() == TEventType::Occurrence) return nullptr;
    if (event->m_storage && event->m_storage != this) return nullptr;
    if (!event->m_storage) {
        event->m_storage = this;
        event->m_id = m_nextID++;
    }
    if (event->IsEditing()) { // closing the bracket of a new event reports nothing
        event->m_editDepth = 0;
        event->m_beforeEdit.reset();
    }
    TSchedulerEvent* raw = event.get();
    raw->m_posted = true;
    raw->m_postOrder = m_nextPostOrder++;
    m_byID.insert(byIDPlace(m_byID, raw->m_id), {raw->m_id, raw});
    m_events.push_back(std::move(event));
    index(raw);
    rangeIndexStale();

    for (const EventNotification* handler : {&m_onInserted, &m_onModified}) {
        bool alive = true;
        const bool refused = notify(*handler, *raw, alive);
        if (!alive) return nullptr; // a handler deleted it
        if (refused) {
            event = detach(raw);
            return nullptr;
        }
    }
    changed();
    return raw;
}

TSchedulerStorage::EditOutcome TSchedulerStorage::eventModified(TSchedulerEvent& event,
                                                                const TSchedulerEvent::Snapshot& before)
{
    unindex(&event);
    index(&event);
    rangeIndexStale();
    bool alive = true;
    const bool refused = notify(m_onModified, event, alive);
    if (!alive) return EditOutcome::Gone;
    if (refused) {
        event.restore(before);
        unindex(&event);
        index(&event);
        rangeIndexStale(); // the handler may have queried the refused values
        return EditOutcome::Refused;
    }
    changed();
    return EditOutcome::Kept;
}

std::unique_ptr<TSchedulerEvent> TSchedulerStorage::detach(TSchedulerEvent* event)
{
    unindex(event);
    if (const auto at = byIDPlace(m_byID, event->m_id); at != m_byID.end() && at->second == event) m_byID.erase(at);
    const auto it = std::find_if(m_events.begin(), m_events.end(), [&](const auto& e) { return e.get() == event; });
    std::unique_ptr<TSchedulerEvent> owned = std::move(*it);
    m_events.erase(it);
    rangeIndexStale();
    owned->m_posted = false;
    return owned;
}

// An event leaves together with the exceptions that refer to it, so none is
// ever left without its pattern.
void TSchedulerStorage::removeWithExceptions(TSchedulerEvent* event)
{
    const auto it = m_exceptions.find(event->m_id);
    if (it != m_exceptions.end()) {
        const std::vector<TSchedulerEvent*> exceptions = it->second;
        for (TSchedulerEvent* exception : exceptions) detach(exception);
    }
    detach(event);
}

bool TSchedulerStorage::Delete(TSchedulerEvent& event)
{
    switch (event.EventType()) {
    case TEventType::Occurrence: {
        if (event.m_storage != this) return false;
        TSchedulerEvent* pattern = event.Pattern();
        if (!pattern) return false;
        auto exception = CreateOccurrenceException(*pattern, event.RecurrenceIndex(), TEventType::DeletedOccurrence);
        return exception && Post(exception);
    }
    case TEventType::ChangedOccurrence:
        if (!isStored(event.m_id, &event)) return false;
        event.BeginEditing();
        event.m_core.EventType = TEventType::DeletedOccurrence;
        return event.EndEditing();
    default: {
        if (!isStored(event.m_id, &event)) return false;
        bool alive = true;
        const bool refused = notify(m_onDeleted, event, alive);
        if (!alive) return true; // the handler already removed it
        if (refused) return false;
        removeWithExceptions(&event);
        changed();
        return true;
    }
    }
}

bool TSchedulerStorage::DeleteExceptions(const TSchedulerEvent& pattern)
{
    // By ID: a handler may remove other exceptions meanwhile.
    std::vector<int64_t> ids;
    for (const TSchedulerEvent* exception : Exceptions(pattern)) ids.push_back(exception->m_id);
    bool all = true;
    for (int64_t id : ids) {
        TSchedulerEvent* exception = FindByID(id);
        if (!exception) continue;
        bool alive = true;
        const bool refused = notify(m_onDeleted, *exception, alive);
        if (!alive) continue;
        if (refused) {
            all = false;
            continue;
        }
        removeWithExceptions(exception);
        changed();
    }
    return all;
}

void TSchedulerStorage::Reserve(int count)
{
    if (count <= 0) return;
    m_events.reserve(size_t(count));
    m_byID.reserve(size_t(count));
    m_values.Expect(size_t(count));
    if (m_resourceIndexBuilt) m_byResourceID.reserve(count);
}

void TSchedulerStorage::RemoveAll()
{
    m_byID.clear();
    m_byResourceID.clear();
    m_resourceIndexBuilt = false;
    m_exceptions.clear();
    if (m_updateDepth > 0) {
        m_spares.reserve(m_spares.size() + m_events.size());
        // Taken from the back, so the spares go out in storage order.
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            (*it)->resetForReuse();
            m_spares.push_back(std::move(*it));
        }
    } else {
        for (auto& event : m_events) event->m_posted = false;
    }
    m_events.clear();
    m_values.Release(); // a block whose values are all gone is freed
    rangeIndexStale();
    changed();
}
