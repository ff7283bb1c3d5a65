#pragma once
// The result of a range query: the storage's own events that matched, and
// the occurrences generated from patterns, which the list owns. The stored
// events stay valid while they remain in the storage; the generated ones
// while the list lives and is not cleared, and keep the pattern's values as
// they were at the query.
#include "platform/scheduler/SchedulerEvent.h"

#include <deque>
#include <vector>

class TSchedulerEventList
{
public:
    TSchedulerEventList() = default;
    TSchedulerEventList(const TSchedulerEventList&) = delete;
    TSchedulerEventList& operator=(const TSchedulerEventList&) = delete;

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    TSchedulerEvent* operator[](int index) const { return m_items[size_t(index)]; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    void Clear();

private:
    friend class TSchedulerStorage;
    void addStored(TSchedulerEvent* event) { m_items.push_back(event); }
    void addOccurrence(TSchedulerStorage* storage, const TSchedulerEvent& pattern, TDateTime start, TDateTime finish,
                       int index);

    std::vector<TSchedulerEvent*> m_items;
    std::deque<TSchedulerEvent> m_generated; // never moves its elements
};
