#include "platform/scheduler/SchedulerEventList.h"

void TSchedulerEventList::Clear()
{
    m_items.clear();
    m_generated.clear();
}

void TSchedulerEventList::addOccurrence(TSchedulerStorage* storage, const TSchedulerEvent& pattern, TDateTime start,
                                        TDateTime finish, int index)
{
    const TSchedulerEvent::Snapshot values{{TEventType::Occurrence, start, finish, pattern.ID(), index},
                                           pattern.m_details};
    m_items.push_back(&m_generated.emplace_back(TSchedulerEvent::Key(), storage, pattern.ID(), values));
}
