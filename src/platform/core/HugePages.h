#pragma once
// Large buffers about to be written for the first time: advice for the
// kernel, and an allocator for large arrays in whole huge pages.
#include <cstddef>

// Address sanitizer builds keep every object in the sanitizer's own heap, so
// that a use after free is still caught: neither huge-page arrays nor the
// program's own pools are used there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizerBuild = true;
#else
inline constexpr bool AddressSanitizerBuild = false;
#endif
#else
inline constexpr bool AddressSanitizerBuild = false;
#endif

inline constexpr std::size_t HugePageSize = std::size_t(2) << 20;

// Asks the kernel to back the whole 2 MiB stretches of [data, data + size)
// with huge pages. On some machines the first touch of every 4 KiB page is
// costly, and a buffer of tens of megabytes has thousands of them. Only
// advice: memory the kernel cannot back so is paged in as usual; a buffer
// smaller than two huge pages is left alone.
void AdviseHugePages(void* data, std::size_t size);

// Memory for a large array (the storage's lists of every event, the fields of
// a file read for import) in whole huge pages where the kernel grants them:
// filling 100,000 entries then touches one or two pages instead of hundreds,
// each of which costs a fault (and in a virtual machine a second one in the
// host). Below HugeArrayMinSize, and in address-sanitizer builds (which must
// see every allocation), the ordinary heap is used.
inline constexpr std::size_t HugeArrayMinSize = std::size_t(512) << 10;
void* AllocateHugeArray(std::size_t bytes, std::size_t alignment);
void FreeHugeArray(void* array, std::size_t bytes, std::size_t alignment) noexcept;

// A large array freed is kept (up to KeptHugeMemoryLimit in all) for the next
// large array or pool slab instead of going back to the system: its pages are
// already backed, and where the first touch of a page is costly, refilling
// the entry storage after an import then reuses the memory that held the
// imported file. The kept memory is not cleared.
inline constexpr std::size_t KeptHugeMemoryLimit = std::size_t(64) << 20;
// Keeps a mapping of `bytes` (a whole number of huge pages) that is no longer
// used, or unmaps it when the bound would be passed.
void KeepHugeMemory(void* data, std::size_t bytes) noexcept;
// `bytes` (a whole number of huge pages) of kept memory, or null when none
// is kept in one piece that large.
void* TakeKeptHugeMemory(std::size_t bytes) noexcept;
// Gives everything kept back to the system.
void ReleaseKeptHugeMemory() noexcept;
// How much is kept.
std::size_t KeptHugeMemory() noexcept;

template <class T>
struct THugePageAllocator
{
    using value_type = T;
    THugePageAllocator() = default;
    template <class U>
    THugePageAllocator(const THugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(AllocateHugeArray(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeHugeArray(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const THugePageAllocator<U>&) const noexcept { return true; }
};
