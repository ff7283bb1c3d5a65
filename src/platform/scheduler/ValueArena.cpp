#include "platform/scheduler/ValueArena.h"

#include "platform/scheduler/BlockPool.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// A block of BlockSize bytes, which only takes memory for the pages written
// (or whole huge pages); in address sanitizer builds an ordinary heap block,
// so that reading a text after its block was freed is caught.
std::shared_ptr<char> newBlock(bool hugePages)
{
    if (!UseBlockPools) return std::shared_ptr<char>(new char[TValueArena::BlockSize], std::default_delete<char[]>());
    void* block = mmap(nullptr, TValueArena::BlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    if (hugePages) (void)madvise(block, TValueArena::BlockSize, MADV_HUGEPAGE); // only advice
    try {
        return std::shared_ptr<char>(static_cast<char*>(block),
                                     [](char* b) { munmap(b, TValueArena::BlockSize); });
    } catch (...) {
        munmap(block, TValueArena::BlockSize);
        throw;
    }
}

} // namespace

char* TValueArena::place(std::size_t size, std::size_t alignment)
{
    // Blocks start on a page (or the heap's largest alignment), so aligning
    // the offset aligns the address.
    std::size_t at = (m_used + alignment - 1) / alignment * alignment;
    if (!m_block || at > BlockSize || BlockSize - at < size) {
        m_block = newBlock(m_hugePages);
        at = 0;
    }
    m_used = at + size;
    return m_block.get() + at;
}

TArenaText TValueArena::Keep(QByteArrayView text)
{
    const std::size_t size = std::size_t(text.size());
    if (size > MaxValueSize) return {};
    char* at = place(size, 1);
    if (size) std::memcpy(at, text.data(), size);
    return {std::shared_ptr<const char>(m_block, at), size};
}
