#include "platform/shell/MemoryTrim.h"

#include "platform/core/HugePages.h"

#include <malloc.h>

namespace {
// The C library's own threshold at start (128 KiB), put back after a scope.
constexpr int DefaultTrimThreshold = 128 * 1024;
constexpr int KeptTrimThreshold = 256 * 1024 * 1024;
int scopeDepth = 0; // the main thread's; scopes are not used elsewhere
} // namespace

void TrimWorkingSet()
{
    ReleaseKeptHugeMemory();
    ::malloc_trim(0);
}

THeapKeptScope::THeapKeptScope()
{
    if (scopeDepth++ == 0) ::mallopt(M_TRIM_THRESHOLD, KeptTrimThreshold);
}

THeapKeptScope::~THeapKeptScope()
{
    if (--scopeDepth == 0) {
        ::mallopt(M_TRIM_THRESHOLD, DefaultTrimThreshold);
        ::malloc_trim(0);
    }
}
