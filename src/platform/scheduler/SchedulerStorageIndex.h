#pragma once
// Which stored events can list anything in a time range, so that a range
// query looks at those only instead of walking the whole storage.
//
// Each event is held by its place in storage order and the span that whatever
// it lists lies in: a single entry or changed occurrence its own [start,
// finish]; a pattern from its first occurrence's start to its last
// occurrence's finish, or without end when it never ends. Deleted
// occurrences list nothing and are left out. The spans are sorted by start
// and laid out as an implicit balanced tree (each middle element knows the
// latest end below it), so a lookup costs the depth of the tree plus what it
// finds. Patterns without end are kept apart: they would make every end
// maximum the largest and the tree useless. They are grouped by where their
// occurrences can start (the days or months of one residue class modulo the
// pattern's period) and by the length of their occurrences, so that a lookup
// weighs each group once and looks only at the patterns of the groups that
// can reach the range, and of those only at the ones that started by then.
//
// The index is a snapshot: the storage marks it stale on every change that
// can move a span or a place and rebuilds it at the next query, so a load
// that posts many events builds it once.
#include "platform/core/HugePages.h"
#include "platform/core/TDateTime.h"

#include <Qt>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TSchedulerEvent;

class TSchedulerRangeIndex
{
public:
    bool IsStale() const { return m_stale; }
    void MarkStale() { m_stale = true; }
    void Rebuild(std::span<const std::unique_ptr<TSchedulerEvent>> events, Qt::DayOfWeek weekStart);
    // Replaces `places` with the places, ascending, of the events whose span
    // touches [start, finish]: a start not after `finish` and an end not
    // before `start`.
    void Find(TDateTime start, TDateTime finish, std::vector<uint32_t>& places) const;

private:
    struct Span {
        int64_t Start = 0, End = 0;
        int64_t LatestEnd = 0; // of the subtree this element is the middle of
        uint32_t Place = 0;
    };
    // Never-ending patterns whose occurrences start only on the days (or in
    // the months) d with d mod Period = Residue and last at most LongestMs.
    struct Cycle {
        bool Months = false;
        int64_t Period = 1, Residue = 0;
        int DurationClass = 0;
        int64_t LongestMs = 0;
        std::vector<std::pair<int64_t, uint32_t>> Starts; // (span start, place), by start
        bool operator<(const Cycle& o) const;
    };
    int64_t layOut(size_t begin, size_t end);
    void find(size_t begin, size_t end, int64_t start, int64_t finish, std::vector<uint32_t>& places) const;
    static bool canReach(const Cycle& cycle, int64_t start, int64_t finish);

    // By start, as a tree. In huge pages, as is the sort's scratch: the
    // first query after a load of 100,000 entries fills megabytes of both.
    std::vector<Span, THugePageAllocator<Span>> m_bounded;
    std::vector<Cycle> m_cycles;
    mutable std::vector<uint32_t> m_found; // scratch of Find
    bool m_stale = true;
};
