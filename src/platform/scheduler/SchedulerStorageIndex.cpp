#include "platform/scheduler/SchedulerStorageIndex.h"

#include "platform/scheduler/RecurrencePlan.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

struct Extent {
    int64_t Start, End; // End kNoEnd: never ends
};

// Where a pattern's occurrences lie; none when it has none. The end may lie
// later than the last occurrence's finish, never earlier.
std::optional<Extent> patternExtent(const TSchedulerEvent& pattern, Qt::DayOfWeek weekStart)
{
    const TRecurrenceInfo info = pattern.RecurrenceInfo();
    const TRecurrencePlan plan(info, pattern.Start(), pattern.Finish(), weekStart);
    const auto first = plan.AtIndex(0);
    if (!first) return std::nullopt; // not valid, or it ends before its first occurrence
    // Occurrences start on the pattern's day or later, at its time of day.
    const int64_t start = std::min(pattern.Start().ms(), plan.StartOf(*first).ms());
    switch (info.End()) {
    case TRecurrenceEnd::ByCount:
        // None at that index: the count reaches past the last day occurrences
        // are computed for, so the pattern ends with that limit.
        if (const auto last = plan.AtIndex(int64_t(info.Count) - 1)) return Extent{start, plan.FinishOf(*last).ms()};
        return Extent{start, kNoEnd};
    case TRecurrenceEnd::ByDate: {
        // The last occurrence starts on the end day at the latest.
        const int64_t lastDay = std::clamp<int64_t>(info.Finish.DayIndex(), -(TRecurrencePlan::kDayLimit + 1),
                                                    TRecurrencePlan::kDayLimit);
        return Extent{start, lastDay * TDateTime::MsPerDay + pattern.Start().TimeOfDayMs() + plan.DurationMs()};
    }
    case TRecurrenceEnd::Never: break;
    }
    return Extent{start, kNoEnd};
}

// Sorts by start. A radix sort: the first query after any edit sorts the
// whole storage again, and comparison sorts cost several times as much on a
// hundred thousand entries. Digits that every span shares are skipped, so
// dates of a few decades take four passes.
template <class Item> void sortByStart(std::vector<Item>& items)
{
    if (items.size() < 1024) {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Start < b.Start; });
        return;
    }
    constexpr int kBits = 11, kDigits = (64 + kBits - 1) / kBits;
    constexpr size_t kBuckets = size_t(1) << kBits;
    auto key = [](const Item& item) { return uint64_t(item.Start) ^ (uint64_t(1) << 63); }; // signed order
    std::vector<size_t> counts(kDigits * kBuckets, 0);
    for (const Item& item : items)
        for (int d = 0; d < kDigits; ++d) ++counts[d * kBuckets + ((key(item) >> (d * kBits)) & (kBuckets - 1))];
    std::vector<Item> scratch(items.size());
    for (int d = 0; d < kDigits; ++d) {
        size_t* count = &counts[d * kBuckets];
        if (std::find(count, count + kBuckets, items.size()) != count + kBuckets) continue; // one digit for all
        size_t next = 0;
        for (size_t b = 0; b < kBuckets; ++b) next += std::exchange(count[b], next);
        for (const Item& item : items) scratch[count[(key(item) >> (d * kBits)) & (kBuckets - 1)]++] = item;
        items.swap(scratch);
    }
}

} // namespace

void TSchedulerRangeIndex::Rebuild(std::span<const std::unique_ptr<TSchedulerEvent>> events, Qt::DayOfWeek weekStart)
{
    m_bounded.clear();
    m_unbounded.clear();
    for (size_t place = 0; place < events.size(); ++place) {
        const TSchedulerEvent& event = *events[place];
        Span span;
        span.Place = uint32_t(place);
        switch (event.EventType()) {
        case TEventType::None:
        case TEventType::ChangedOccurrence: // listed only while its pattern lives: the query checks
            span.Start = event.Start().ms();
            span.End = std::max(event.Start(), event.Finish()).ms();
            break;
        case TEventType::Pattern: {
            const auto extent = patternExtent(event, weekStart);
            if (!extent) continue;
            span.Start = extent->Start;
            span.End = extent->End;
            break;
        }
        default: continue; // deleted occurrences list nothing
        }
        (span.End == kNoEnd ? m_unbounded : m_bounded).push_back(span);
    }
    sortByStart(m_bounded);
    layOut(0, m_bounded.size());
    m_stale = false;
}

// The middle of [begin, end) is the root of that part; returns its latest end.
int64_t TSchedulerRangeIndex::layOut(size_t begin, size_t end)
{
    if (begin >= end) return std::numeric_limits<int64_t>::min();
    const size_t middle = begin + (end - begin) / 2;
    Span& root = m_bounded[middle];
    root.LatestEnd = std::max({root.End, layOut(begin, middle), layOut(middle + 1, end)});
    return root.LatestEnd;
}

void TSchedulerRangeIndex::find(size_t begin, size_t end, int64_t start, int64_t finish,
                                std::vector<uint32_t>& places) const
{
    while (begin < end) {
        const size_t middle = begin + (end - begin) / 2;
        const Span& root = m_bounded[middle];
        if (root.LatestEnd < start) return; // everything here ends before the range
        find(begin, middle, start, finish, places);
        if (root.Start > finish) return; // so does everything after it start after the range
        if (root.End >= start) places.push_back(root.Place);
        begin = middle + 1;
    }
}

void TSchedulerRangeIndex::Find(TDateTime start, TDateTime finish, std::vector<uint32_t>& places) const
{
    places.clear();
    find(0, m_bounded.size(), start.ms(), finish.ms(), places);
    std::sort(places.begin(), places.end());
    // Those without end are in storage order already: merged in, not sorted again.
    const size_t found = places.size();
    for (const Span& span : m_unbounded)
        if (span.Start <= finish.ms()) places.push_back(span.Place);
    std::inplace_merge(places.begin(), places.begin() + ptrdiff_t(found), places.end());
}
