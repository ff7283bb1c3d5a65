#pragma once
// Hands the memory that start-up used and freed back to the system, once,
// before the program settles into its event loop.
void TrimWorkingSet();

// While one lives, memory freed at the top of the heap stays with the process
// instead of going back to the system at every free. Work that makes and
// frees the same buffers over and over (the cabinet writer's compressor takes
// a state of some 270 KB for every 32 KB block and frees it again) then costs
// no system calls, whatever the process did before. When the last one ends,
// the freed memory is handed back at once and the heap trims as before.
class THeapKeptScope
{
public:
    THeapKeptScope();
    ~THeapKeptScope();
    THeapKeptScope(const THeapKeptScope&) = delete;
    THeapKeptScope& operator=(const THeapKeptScope&) = delete;
};
