// Range queries and exceptions of the scheduler storage.
#include "platform/scheduler/RecurrencePlan.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <algorithm>

namespace {

bool touches(TDateTime start, TDateTime finish, TDateTime rangeStart, TDateTime rangeFinish)
{
    return start <= rangeFinish && std::max(start, finish) >= rangeStart;
}

TRecurrencePlan planOf(const TSchedulerEvent& pattern, Qt::DayOfWeek weekStart)
{
    return TRecurrencePlan(pattern.RecurrenceInfo(), pattern.Start(), pattern.Finish(), weekStart);
}

} // namespace

std::vector<TSchedulerEvent*> TSchedulerStorage::Exceptions(const TSchedulerEvent& pattern) const
{
    if (pattern.m_storage != this) return {};
    const auto it = m_exceptions.find(pattern.ID());
    return it == m_exceptions.end() ? std::vector<TSchedulerEvent*>() : it->second;
}

bool TSchedulerStorage::HasExceptions(const TSchedulerEvent& pattern) const
{
    return pattern.m_storage == this && m_exceptions.count(pattern.ID()) > 0;
}

std::unique_ptr<TSchedulerEvent> TSchedulerStorage::CreateException(const TSchedulerEvent& pattern,
                                                                    TDateTime occurrenceStart, TEventType type)
{
    if (type != TEventType::DeletedOccurrence && type != TEventType::ChangedOccurrence) return nullptr;
    if (pattern.EventType() != TEventType::Pattern || !isStored(pattern.ID(), &pattern)) return nullptr;
    const TRecurrencePlan plan = planOf(pattern, m_firstDayOfWeek);
    const auto occurrence = plan.StartingAt(occurrenceStart);
    if (!occurrence) return nullptr;
    for (const TSchedulerEvent* exception : Exceptions(pattern))
        if (exception->RecurrenceIndex() == occurrence->Index) return nullptr;

    TSchedulerEvent::Snapshot values = pattern.snapshot();
    values.core = {type, plan.StartOf(*occurrence), plan.FinishOf(*occurrence), pattern.ID(), int(occurrence->Index)};
    return std::make_unique<TSchedulerEvent>(TSchedulerEvent::Key(), this, m_nextID++, values);
}

std::unique_ptr<TSchedulerEvent> TSchedulerStorage::CreateOccurrenceException(const TSchedulerEvent& pattern,
                                                                              int recurrenceIndex, TEventType type)
{
    const TRecurrencePlan plan = planOf(pattern, m_firstDayOfWeek);
    const auto occurrence = plan.AtIndex(recurrenceIndex);
    return occurrence ? CreateException(pattern, plan.StartOf(*occurrence), type) : nullptr;
}

void TSchedulerStorage::GetEvents(TSchedulerEventList& list, TDateTime start, TDateTime finish, bool applyFilter) const
{
    if (start > finish) return;
    auto accepted = [&](const TSchedulerEvent& e) { return !applyFilter || !m_filter || m_filter(e); };
    for (const auto& owned : m_events) {
        TSchedulerEvent* event = owned.get();
        switch (event->EventType()) {
        case TEventType::Pattern: expandPattern(list, *event, start, finish); break;
        case TEventType::ChangedOccurrence:
            if (!event->Pattern()) break; // its pattern is no longer recurring
            [[fallthrough]];
        case TEventType::None:
            if (touches(event->Start(), event->Finish(), start, finish) && accepted(*event)) list.addStored(event);
            break;
        default: break; // deleted occurrences only hide
        }
    }
}

void TSchedulerStorage::expandPattern(TSchedulerEventList& list, const TSchedulerEvent& pattern, TDateTime start,
                                      TDateTime finish) const
{
    const TRecurrencePlan plan = planOf(pattern, m_firstDayOfWeek);
    auto occurrence = plan.FirstEndingAtOrAfter(start);
    if (!occurrence || plan.StartOf(*occurrence) > finish) return;

    std::vector<int> taken; // indexes that an exception stands for
    if (const auto it = m_exceptions.find(pattern.ID()); it != m_exceptions.end()) {
        for (const TSchedulerEvent* exception : it->second) taken.push_back(exception->RecurrenceIndex());
        std::sort(taken.begin(), taken.end());
    }
    for (; occurrence; occurrence = plan.Next(*occurrence)) {
        const TDateTime occurrenceStart = plan.StartOf(*occurrence);
        if (occurrenceStart > finish) break;
        if (std::binary_search(taken.begin(), taken.end(), int(occurrence->Index))) continue;
        list.addOccurrence(const_cast<TSchedulerStorage*>(this), pattern, occurrenceStart, plan.FinishOf(*occurrence),
                           int(occurrence->Index));
    }
}
