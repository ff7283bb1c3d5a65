#pragma once
// Rows an import has just appended to table Calendar, as they were written.
#include "platform/core/HugePages.h"
#include "platform/core/TDateTime.h"

#include <QString>
#include <cstdint>
#include <vector>

// Single entries (master rows without recurrence, exception or reminder)
// that were just appended to table Calendar, with the values written: after
// a large import the loader takes them from here instead of reading and
// converting every one of them again.
struct TAppendedEntry
{
    int64_t ID = 0;
    QString Title; // as stored
    TDateTime Start, Finish;
    bool AllDay = false;
    bool Completed = false; // Completion 100
    bool HasNote = false;   // Description not NULL
};
// In ascending ID order, the IDs following each other without a gap.
using TAppendedEntries = std::vector<TAppendedEntry, THugePageAllocator<TAppendedEntry>>;
