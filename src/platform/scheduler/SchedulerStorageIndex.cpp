#include "platform/scheduler/SchedulerStorageIndex.h"

#include "platform/core/CivilCalendar.h"
#include "platform/scheduler/RecurrencePlan.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace {

constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

struct Extent {
    int64_t Start, End; // End kNoEnd: never ends
};

// Where a pattern's occurrences lie; none when it has none. The end may lie
// later than the last occurrence's finish, never earlier.
std::optional<Extent> patternExtent(const TSchedulerEvent& pattern, const TRecurrenceInfo& info,
                                    const TRecurrencePlan& plan)
{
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
template <class Items> void sortByStart(Items& items)
{
    using Item = typename Items::value_type;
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
    Items scratch(items.size());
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

bool TSchedulerRangeIndex::Cycle::operator<(const Cycle& o) const
{
    return std::tie(Months, Period, Residue, DurationClass) < std::tie(o.Months, o.Period, o.Residue, o.DurationClass);
}

void TSchedulerRangeIndex::Rebuild(std::span<const std::unique_ptr<TSchedulerEvent>> events, Qt::DayOfWeek weekStart)
{
    m_bounded.clear();
    // Nearly every event has a span: grown step by step, a million of them
    // were copied over and over.
    m_bounded.reserve(events.size());
    m_cycles.clear();
    std::map<Cycle, size_t> cycleAt; // by its key: where in m_cycles
    auto addNeverEnding = [&](const TRecurrencePlan& plan, int64_t start, uint32_t place) {
        const TRecurrencePlan::TCycle shape = plan.Cycle();
        Cycle key;
        key.Months = shape.Months;
        key.Period = shape.Period;
        // Occurrences up to a day long, two days, four... go together.
        key.DurationClass = std::bit_width(uint64_t(civil::CeilDiv(plan.DurationMs(), TDateTime::MsPerDay)));
        for (int r = 0; r < shape.Count; ++r) {
            key.Residue = shape.Residues[size_t(r)];
            const auto [at, added] = cycleAt.try_emplace(key, m_cycles.size());
            if (added) m_cycles.push_back(key);
            Cycle& cycle = m_cycles[at->second];
            cycle.LongestMs = std::max(cycle.LongestMs, plan.DurationMs());
            cycle.Starts.emplace_back(start, place);
        }
    };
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
            const TRecurrenceInfo info = event.RecurrenceInfo();
            const TRecurrencePlan plan(info, event.Start(), event.Finish(), weekStart);
            const auto extent = patternExtent(event, info, plan);
            if (!extent) continue;
            if (extent->End == kNoEnd) {
                addNeverEnding(plan, extent->Start, span.Place);
                continue;
            }
            span.Start = extent->Start;
            span.End = extent->End;
            break;
        }
        default: continue; // deleted occurrences list nothing
        }
        m_bounded.push_back(span);
    }
    for (Cycle& cycle : m_cycles) std::sort(cycle.Starts.begin(), cycle.Starts.end());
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

bool TSchedulerRangeIndex::canReach(const Cycle& cycle, int64_t start, int64_t finish)
{
    constexpr int64_t Day = TDateTime::MsPerDay;
    // Beyond the days occurrences are computed for, every range looks alike.
    constexpr int64_t Far = (TRecurrencePlan::kDayLimit + 2) * Day;
    start = std::clamp(start, -Far, Far);
    finish = std::clamp(finish, -Far, Far);
    // An occurrence on day d starts at d * Day plus a time of day below a
    // day, and reaches the range when it starts by its finish and lasts
    // until its start.
    const int64_t firstDay = civil::CeilDiv(start - cycle.LongestMs - (Day - 1), Day);
    const int64_t lastDay = civil::FloorDiv(finish, Day);
    if (firstDay > lastDay) return false;
    int64_t low = firstDay, high = lastDay;
    if (cycle.Months) {
        const auto first = civil::FromDayIndex(firstDay), last = civil::FromDayIndex(lastDay);
        low = civil::MonthIndex(first.year, first.month);
        high = civil::MonthIndex(last.year, last.month);
    }
    // Some day (or month) from low to high has the cycle's residue.
    return high - low + 1 >= cycle.Period || civil::FloorMod(cycle.Residue - low, cycle.Period) <= high - low;
}

void TSchedulerRangeIndex::Find(TDateTime start, TDateTime finish, std::vector<uint32_t>& places) const
{
    places.clear();
    find(0, m_bounded.size(), start.ms(), finish.ms(), places);
    std::sort(places.begin(), places.end());

    // Never-ending patterns, of the cycles that can reach the range those
    // that have started by its end. A pattern with several days a week is in
    // several cycles.
    m_found.clear();
    for (const Cycle& cycle : m_cycles) {
        if (!canReach(cycle, start.ms(), finish.ms())) continue;
        const auto end = std::upper_bound(cycle.Starts.begin(), cycle.Starts.end(), finish.ms(),
                                          [](int64_t moment, const auto& s) { return moment < s.first; });
        for (auto it = cycle.Starts.begin(); it != end; ++it) m_found.push_back(it->second);
    }
    if (m_found.empty()) return;
    std::sort(m_found.begin(), m_found.end());
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    const size_t found = places.size();
    places.insert(places.end(), m_found.begin(), m_found.end());
    std::inplace_merge(places.begin(), places.begin() + ptrdiff_t(found), places.end());
}
