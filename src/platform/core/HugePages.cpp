#include "platform/core/HugePages.h"

#include <cstdint>
#include <mutex>
#include <vector>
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

struct KeptPiece
{
    char* data;
    std::size_t size; // whole huge pages
};

// The kept memory: few pieces (one for each large array freed), so a plain
// list does.
struct KeptMemory
{
    std::mutex mutex;
    std::vector<KeptPiece> pieces;
    std::size_t total = 0;
};

KeptMemory& kept()
{
    static KeptMemory* memory = new KeptMemory; // never destroyed: arrays may be freed at exit
    return *memory;
}

} // namespace

void KeepHugeMemory(void* data, std::size_t size) noexcept
{
    if (!data) return;
    KeptMemory& memory = kept();
    {
        std::lock_guard lock(memory.mutex);
        if (memory.total + size <= KeptHugeMemoryLimit) {
            try {
                memory.pieces.push_back({static_cast<char*>(data), size});
                memory.total += size;
                return;
            } catch (...) {
            }
        }
    }
    munmap(data, size);
}

void* TakeKeptHugeMemory(std::size_t bytes) noexcept
{
    if (bytes == 0 || bytes % HugePageSize != 0) return nullptr;
    KeptMemory& memory = kept();
    std::lock_guard lock(memory.mutex);
    // The smallest piece that holds it; a larger one keeps what is left over.
    KeptPiece* best = nullptr;
    for (KeptPiece& piece : memory.pieces)
        if (piece.size >= bytes && (!best || piece.size < best->size)) best = &piece;
    if (!best) return nullptr;
    char* data = best->data;
    if (best->size == bytes) {
        *best = memory.pieces.back();
        memory.pieces.pop_back();
    } else {
        best->data += bytes;
        best->size -= bytes;
    }
    memory.total -= bytes;
    return data;
}

void ReleaseKeptHugeMemory() noexcept
{
    KeptMemory& memory = kept();
    std::lock_guard lock(memory.mutex);
    for (const KeptPiece& piece : memory.pieces) munmap(piece.data, piece.size);
    memory.pieces.clear();
    memory.total = 0;
}

std::size_t KeptHugeMemory() noexcept
{
    KeptMemory& memory = kept();
    std::lock_guard lock(memory.mutex);
    return memory.total;
}

void* AllocateHugeArray(std::size_t bytes, std::size_t alignment)
{
    if (!hugeArray(bytes)) return ::operator new(bytes, std::align_val_t(alignment));
    const std::size_t size = hugeMappingSize(bytes);
    if (void* array = TakeKeptHugeMemory(size)) return array;
    void* array = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (array == MAP_FAILED) throw std::bad_alloc();
    (void)madvise(array, size, MADV_HUGEPAGE); // only advice
    return array;
}

void FreeHugeArray(void* array, std::size_t bytes, std::size_t alignment) noexcept
{
    if (!array) return;
    if (!hugeArray(bytes)) return ::operator delete(array, std::align_val_t(alignment));
    KeepHugeMemory(array, hugeMappingSize(bytes));
}
