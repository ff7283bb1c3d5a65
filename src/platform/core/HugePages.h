#pragma once
// Advice for large buffers about to be written for the first time.
#include <cstddef>

// Asks the kernel to back the whole 2 MiB stretches of [data, data + size)
// with huge pages. On some machines the first touch of every 4 KiB page is
// costly, and a buffer of tens of megabytes has thousands of them. Only
// advice: memory the kernel cannot back so is paged in as usual; a buffer
// smaller than two huge pages is left alone.
void AdviseHugePages(void* data, std::size_t size);
