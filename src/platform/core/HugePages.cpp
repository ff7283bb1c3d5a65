#include "platform/core/HugePages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

void AdviseHugePages(void* data, std::size_t size)
{
    constexpr std::uintptr_t Page = HugePageSize;
    if (size < 2 * Page) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + Page - 1) & ~(Page - 1);
    const std::uintptr_t last = (begin + size) & ~(Page - 1);
    if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

namespace {

// Whole huge pages, so that the kernel places the mapping on a huge-page
// boundary and can back all of it with huge pages.
std::size_t hugeMappingSize(std::size_t bytes) { return (bytes + HugePageSize - 1) / HugePageSize * HugePageSize; }
bool hugeArray(std::size_t bytes) { return !AddressSanitizerBuild && bytes >= HugeArrayMinSize; }

} // namespace

void* AllocateHugeArray(std::size_t bytes, std::size_t alignment)
{
    if (!hugeArray(bytes)) return ::operator new(bytes, std::align_val_t(alignment));
    const std::size_t size = hugeMappingSize(bytes);
    void* array = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (array == MAP_FAILED) throw std::bad_alloc();
    (void)madvise(array, size, MADV_HUGEPAGE); // only advice
    return array;
}

void FreeHugeArray(void* array, std::size_t bytes, std::size_t alignment) noexcept
{
    if (!array) return;
    if (!hugeArray(bytes)) return ::operator delete(array, std::align_val_t(alignment));
    munmap(array, hugeMappingSize(bytes));
}
