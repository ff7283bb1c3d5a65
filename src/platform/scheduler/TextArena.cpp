#include "platform/scheduler/TextArena.h"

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
    if (!UseBlockPools) return std::shared_ptr<char>(new char[TTextArena::BlockSize], std::default_delete<char[]>());
    void* block = mmap(nullptr, TTextArena::BlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    if (hugePages) (void)madvise(block, TTextArena::BlockSize, MADV_HUGEPAGE); // only advice
    try {
        return std::shared_ptr<char>(static_cast<char*>(block),
                                     [](char* b) { munmap(b, TTextArena::BlockSize); });
    } catch (...) {
        munmap(block, TTextArena::BlockSize);
        throw;
    }
}

} // namespace

TArenaText TTextArena::Keep(QByteArrayView text)
{
    const std::size_t size = std::size_t(text.size());
    if (size > MaxTextSize) return {};
    if (!m_block || BlockSize - m_used < size) {
        m_block = newBlock(m_hugePages);
        m_used = 0;
    }
    char* at = m_block.get() + m_used;
    if (size) std::memcpy(at, text.data(), size);
    m_used += size;
    return {std::shared_ptr<const char>(m_block, at), size};
}
