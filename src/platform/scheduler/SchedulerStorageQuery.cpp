// Range queries and exceptions of the scheduler storage.
#include "platform/scheduler/RecurrencePlan.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <algorithm>
#include <tuple>

namespace {

bool touches(TDateTime start, TDateTime finish, TDateTime rangeStart, TDateTime rangeFinish)
{
    // Both ends count: an event finishing at 10:00 touches a range starting at 10:00. A finish
    // before the start is lifted to the start, so an event from 10:00 to 9:00 acts as a point at
    // 10:00.
    return start <= rangeFinish && std::max(start, finish) >= rangeStart;
}

TRecurrencePlan planOf(const TSchedulerEvent& pattern, Qt::DayOfWeek weekStart)
{
    // The week start must be the one the range index was rebuilt with, or the index could leave
    // out a pattern that has occurrences in the range.
    return TRecurrencePlan(pattern.RecurrenceInfo(), pattern.Start(), pattern.Finish(), weekStart);
}

} // namespace

std::vector<TSchedulerEvent*> TSchedulerStorage::Exceptions(const TSchedulerEvent& pattern) const
{
    // IDs are handed out per storage, so a pattern from another storage could share its number
    // with an unrelated one here.
    if (pattern.m_storage != this) return {};
    const auto it = m_exceptions.find(pattern.ID());
    return it == m_exceptions.end() ? std::vector<TSchedulerEvent*>() : it->second;
}

bool TSchedulerStorage::HasExceptions(const TSchedulerEvent& pattern) const
{
    // A key counts even with an empty list, so this holds only while a pattern without exceptions
    // has no key in the map.
    return pattern.m_storage == this && m_exceptions.count(pattern.ID()) > 0;
}

// Returns a new event owned by the caller; it is entered neither in m_events nor in m_exceptions
// here, so until it is stored the queries still list the generated occurrence. Each refusal comes
// before the ID is taken, so a refused request uses none up.
std::unique_ptr<TSchedulerEvent> TSchedulerStorage::CreateException(const TSchedulerEvent& pattern,
                                                                    TDateTime occurrenceStart, TEventType type)
{
    if (type != TEventType::DeletedOccurrence && type != TEventType::ChangedOccurrence) return nullptr;
    if (pattern.EventType() != TEventType::Pattern || !isStored(pattern.ID(), &pattern)) return nullptr;
    const TRecurrencePlan plan = planOf(pattern, m_firstDayOfWeek);
    const auto occurrence = plan.StartingAt(occurrenceStart);
    if (!occurrence) return nullptr;
    // An index may have one exception at most, whether deleted or changed.
    for (const TSchedulerEvent* exception : Exceptions(pattern))
        if (exception->RecurrenceIndex() == occurrence->Index) return nullptr;

    // The exception starts as a copy of the pattern's values; only the core is replaced, with the
    // occurrence's own times, the pattern's ID and the index that ties it to its place in the
    // series.
    TSchedulerEvent::Snapshot values = pattern.snapshot();
    values.core = {type, plan.StartOf(*occurrence), plan.FinishOf(*occurrence), pattern.ID(), int(occurrence->Index)};
    return std::make_unique<TSchedulerEvent>(TSchedulerEvent::Key(), this, m_nextID++, values);
}

std::unique_ptr<TSchedulerEvent> TSchedulerStorage::CreateOccurrenceException(const TSchedulerEvent& pattern,
                                                                              int recurrenceIndex, TEventType type)
{
    const TRecurrencePlan plan = planOf(pattern, m_firstDayOfWeek);
    const auto occurrence = plan.AtIndex(recurrenceIndex);
    // The index is turned into a start time, which CreateException looks up again, so its checks
    // on type, storage and existing exceptions apply here too.
    return occurrence ? CreateException(pattern, plan.StartOf(*occurrence), type) : nullptr;
}

std::vector<uint32_t> TSchedulerStorage::candidates(TDateTime start, TDateTime finish) const
{
    // This changes the index inside a const query, and Find uses a shared scratch buffer, so
    // queries on one storage must not run at the same time. The places returned are positions in
    // m_events and hold only until that changes.
    if (m_rangeIndex.IsStale()) m_rangeIndex.Rebuild(m_events, m_firstDayOfWeek);
    std::vector<uint32_t> places;
    m_rangeIndex.Find(start, finish, places);
    return places;
}

// Both queries decide about each candidate exactly as a walk over every
// stored event would; the index only leaves out events that list nothing.
void TSchedulerStorage::GetEvents(TSchedulerEventList& list, TDateTime start, TDateTime finish, bool applyFilter) const
{
    if (start > finish) return;
    for (const uint32_t place : candidates(start, finish)) listEvent(list, *m_events[place], start, finish, applyFilter);
}

void TSchedulerStorage::GetEventsWithoutIndex(TSchedulerEventList& list, TDateTime start, TDateTime finish,
                                              bool applyFilter) const
{
    if (start > finish) return;
    for (const std::unique_ptr<TSchedulerEvent>& event : m_events) listEvent(list, *event, start, finish, applyFilter);
}

void TSchedulerStorage::listEvent(TSchedulerEventList& list, TSchedulerEvent& event, TDateTime start, TDateTime finish,
                                  bool applyFilter) const
{
    // An event adds itself at most once, a pattern adds its generated occurrences.
    switch (event.EventType()) {
    case TEventType::Pattern: expandPattern(list, event, start, finish); break;
    case TEventType::ChangedOccurrence:
        if (!event.Pattern()) break; // its pattern is no longer recurring
        [[fallthrough]];
    case TEventType::None:
        if (touches(event.Start(), event.Finish(), start, finish) && (!applyFilter || !m_filter || m_filter(event)))
            list.addStored(&event);
        break;
    default: break; // deleted occurrences only hide
    }
}

void TSchedulerStorage::expandPattern(TSchedulerEventList& list, const TSchedulerEvent& pattern, TDateTime start,
                                      TDateTime finish) const
{
    const TRecurrencePlan plan = planOf(pattern, m_firstDayOfWeek);
    // Searching by end rather than start keeps an occurrence already running when the range
    // begins: for a nightly 23:00 to 01:00 entry and a range from 00:30, the first one started the
    // evening before.
    auto occurrence = plan.FirstEndingAtOrAfter(start);
    if (!occurrence || plan.StartOf(*occurrence) > finish) return;

    const std::vector<int> taken = takenIndexes(pattern);
    for (; occurrence; occurrence = plan.Next(*occurrence)) {
        const TDateTime occurrenceStart = plan.StartOf(*occurrence);
        if (occurrenceStart > finish) break;
        // Skipped, not ended: with index 1 taken, 0 and 2 are still listed. A changed occurrence
        // is listed through its own stored event, at its new time.
        if (std::binary_search(taken.begin(), taken.end(), int(occurrence->Index))) continue;
        list.addOccurrence(const_cast<TSchedulerStorage*>(this), pattern, occurrenceStart, plan.FinishOf(*occurrence),
                           int(occurrence->Index));
    }
}

std::vector<int> TSchedulerStorage::takenIndexes(const TSchedulerEvent& pattern) const
{
    std::vector<int> taken; // indexes that an exception stands for, sorted
    if (const auto it = m_exceptions.find(pattern.ID()); it != m_exceptions.end()) {
        for (const TSchedulerEvent* exception : it->second) taken.push_back(exception->RecurrenceIndex());
        // The callers use binary_search, which needs ascending order.
        std::sort(taken.begin(), taken.end());
    }
    return taken;
}

// Gives the first maxCount entries of GetEvents' list sorted by start, while holding no more than
// maxCount candidates at a time.
void TSchedulerStorage::GetFirstEvents(TSchedulerEventList& list, TDateTime start, TDateTime finish, int maxCount,
                                       bool applyFilter) const
{
    if (start > finish || maxCount <= 0) return;
    // A candidate sorts by start, then by the stored event's place in the
    // storage, then by the occurrence's index: the order of a stable sort of
    // GetEvents' list by start (a pattern lists its occurrences in time order
    // at its own place).
    struct Candidate {
        TDateTime Start, Finish;
        size_t Place;
        // Stored events use 0; since each has a place of its own, no two candidates compare equal
        // and the unstable heap sort still gives one fixed order.
        int64_t Index;
        TSchedulerEvent* Event; // the stored event, or the pattern of a generated occurrence
        bool Generated;
        bool operator<(const Candidate& o) const
        {
            return std::tie(Start, Place, Index) < std::tie(o.Start, o.Place, o.Index);
        }
    };
    // The best candidates so far, the worst of them on top.
    std::vector<Candidate> best;
    const size_t limit = size_t(maxCount);
    // Tells whether the candidate was kept. With a limit of 2 and 9:00 and 11:00 held, 10:00
    // replaces 11:00, and 12:00 is then refused. The limit is at least 1, so a full heap has a
    // front.
    auto offer = [&](const Candidate& candidate) {
        if (best.size() < limit) {
            best.push_back(candidate);
            std::push_heap(best.begin(), best.end());
            return true;
        }
        if (!(candidate < best.front())) return false;
        // pop_heap moves the worst candidate to the back, where it is overwritten before push_heap
        // restores the heap.
        std::pop_heap(best.begin(), best.end());
        best.back() = candidate;
        std::push_heap(best.begin(), best.end());
        return true;
    };
    auto accepted = [&](const TSchedulerEvent& e) { return !applyFilter || !m_filter || m_filter(e); };

    // Places ascend but starts do not, so a refused candidate never ends this loop: a later place
    // may start earlier.
    for (const size_t place : candidates(start, finish)) {
        TSchedulerEvent* event = m_events[place].get();
        switch (event->EventType()) {
        case TEventType::Pattern: {
            const TRecurrencePlan plan = planOf(*event, m_firstDayOfWeek);
            auto occurrence = plan.FirstEndingAtOrAfter(start);
            if (!occurrence || plan.StartOf(*occurrence) > finish) break;
            // Each later occurrence starts later: once one is not among the
            // best, none of the rest is.
            const Candidate first{plan.StartOf(*occurrence), {}, place, occurrence->Index, event, true};
            // Tested before the exceptions are gathered, to spare that work. It holds even if this
            // first occurrence is taken, as the others start later still. Its finish is left blank
            // because the order ignores it.
            if (best.size() == limit && !(first < best.front())) break;
            const std::vector<int> taken = takenIndexes(*event);
            for (; occurrence; occurrence = plan.Next(*occurrence)) {
                const TDateTime occurrenceStart = plan.StartOf(*occurrence);
                if (occurrenceStart > finish) break;
                if (std::binary_search(taken.begin(), taken.end(), int(occurrence->Index))) continue;
                // This break leaves only the loop over occurrences; the next stored event is still
                // examined.
                if (!offer({occurrenceStart, plan.FinishOf(*occurrence), place, occurrence->Index, event, true})) break;
            }
            break;
        }
        case TEventType::ChangedOccurrence:
            if (!event->Pattern()) break; // its pattern is no longer recurring
            [[fallthrough]];
        case TEventType::None:
            if (touches(event->Start(), event->Finish(), start, finish) && accepted(*event))
                offer({event->Start(), event->Finish(), place, 0, event, false});
            break;
        default: break; // deleted occurrences only hide
        }
    }

    // Turns the heap into ascending order, so the list receives the earliest entry first.
    std::sort_heap(best.begin(), best.end());
    for (const Candidate& c : best) {
        if (c.Generated)
            list.addOccurrence(const_cast<TSchedulerStorage*>(this), *c.Event, c.Start, c.Finish, int(c.Index));
        else
            list.addStored(c.Event);
    }
}
