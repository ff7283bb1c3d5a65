#pragma once
// Fixed-size memory blocks for the storage's many small objects of one size
// (its events and their value blocks). The blocks are carved in order from
// slabs of 2 MiB that ask the kernel for huge pages: where it grants them,
// loading 100,000 entries faults in a few dozen pages instead of some ten
// thousand, and events made one after another lie next to each other. A
// freed block is kept for the next allocation; the program's pools never
// give their slabs back, since a storage is filled again at about its old
// size. Thread-safe.
#include "platform/core/HugePages.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

class TBlockPool
{
public:
    // blockSize is rounded up to a multiple of alignment (a power of two, at
    // most 4096).
    TBlockPool(std::size_t blockSize, std::size_t alignment);
    // Gives the slabs back; no block may be in use any more.
    ~TBlockPool();
    TBlockPool(const TBlockPool&) = delete;
    TBlockPool& operator=(const TBlockPool&) = delete;

    std::size_t BlockSize() const { return m_blockSize; }
    // A block of BlockSize() bytes; throws std::bad_alloc when no slab can be had.
    void* Allocate();
    // Takes back a block this pool gave.
    void Free(void* block) noexcept;

    static constexpr std::size_t SlabSize = HugePageSize;

private:
    struct FreeBlock { FreeBlock* next; };

    std::mutex m_mutex;
    std::size_t m_blockSize;
    FreeBlock* m_free = nullptr;
    char* m_next = nullptr; // the current slab's untouched part
    char* m_end = nullptr;
    std::vector<void*> m_slabs;
};

// The pool for blocks of Size bytes aligned to Align, made on first use and
// never destroyed (blocks may be freed by static destructors at exit).
template <std::size_t Size, std::size_t Align>
TBlockPool& BlockPoolFor()
{
    static TBlockPool* pool = new TBlockPool(Size, Align);
    return *pool;
}

inline constexpr bool UseBlockPools = !AddressSanitizerBuild;

// An allocator for std::allocate_shared: single objects from the pool of
// their size, arrays from the ordinary heap.
template <class T>
struct TPooledAllocator
{
    using value_type = T;
    TPooledAllocator() = default;
    template <class U>
    TPooledAllocator(const TPooledAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (UseBlockPools && n == 1) return static_cast<T*>(BlockPoolFor<sizeof(T), alignof(T)>().Allocate());
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (UseBlockPools && n == 1) return BlockPoolFor<sizeof(T), alignof(T)>().Free(p);
        ::operator delete(p, std::align_val_t(alignof(T)));
    }
    template <class U>
    bool operator==(const TPooledAllocator<U>&) const noexcept { return true; }
};
