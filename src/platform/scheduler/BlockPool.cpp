#include "platform/scheduler/BlockPool.h"

#include <new>
#include <sys/mman.h>

TBlockPool::TBlockPool(std::size_t blockSize, std::size_t alignment)
{
    // A free block holds the link to the next one.
    const std::size_t size = blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize;
    const std::size_t align = alignment < alignof(FreeBlock) ? alignof(FreeBlock) : alignment;
    m_blockSize = (size + align - 1) / align * align;
}

TBlockPool::~TBlockPool()
{
    for (void* slab : m_slabs) munmap(slab, SlabSize);
}

void* TBlockPool::Allocate()
{
    std::lock_guard lock(m_mutex);
    if (FreeBlock* block = m_free) {
        m_free = block->next;
        return block;
    }
    if (std::size_t(m_end - m_next) < m_blockSize) {
        // Memory a large array gave back first: its pages are already backed.
        void* slab = TakeKeptHugeMemory(SlabSize);
        if (!slab) {
            slab = mmap(nullptr, SlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (slab == MAP_FAILED) throw std::bad_alloc();
        }
        try {
            m_slabs.push_back(slab);
        } catch (...) {
            munmap(slab, SlabSize);
            throw;
        }
        // Only advice: without huge pages the slab is paged in as usual.
        (void)madvise(slab, SlabSize, MADV_HUGEPAGE);
        m_next = static_cast<char*>(slab); // page-aligned, so every block is aligned
        m_end = m_next + SlabSize;
    }
    void* block = m_next;
    m_next += m_blockSize;
    return block;
}

void TBlockPool::Free(void* block) noexcept
{
    if (!block) return;
    std::lock_guard lock(m_mutex);
    m_free = new (block) FreeBlock{m_free};
}
