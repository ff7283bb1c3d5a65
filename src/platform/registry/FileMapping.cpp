#include "platform/registry/FileMapping.h"

#include "platform/core/HugePages.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mappings the SIGBUS handler knows, in a fixed table it can read
// without locks. `start` is set last and cleared first: a slot is in use
// while it is not 0.
struct Slot
{
    std::atomic<quintptr> start{0}, end{0};
    std::atomic<bool> lost{false};
};
constexpr int kSlots = 32;
Slot g_slots[kSlots];
std::mutex g_slotsMutex;
struct sigaction g_previous;
quintptr g_pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<quintptr>(info->si_addr);
    for (Slot& slot : g_slots) {
        const quintptr start = slot.start.load();
        const quintptr end = slot.end.load();
        if (start == 0 || at < start || at >= end) continue;
        // Past the file's end from this page on: NULs in its place, and
        // the faulting read is done again on them.
        const quintptr page = at & ~(g_pageSize - 1);
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0)
            != MAP_FAILED) {
            slot.lost.store(true);
            return;
        }
    }
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // As without this handler: a fault that is done again ends the process;
    // a signal sent by another process is sent again.
    ::signal(SIGBUS, SIG_DFL);
    if (info->si_code <= 0) ::raise(signal);
}

bool installHandler()
{
    g_pageSize = quintptr(::sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &g_previous) == 0;
}

// Maps the file at an address on a huge-page boundary: the file's pages may
// be huge ones in the page cache (a file written in large blocks), which are
// then mapped whole, one entry each instead of 512. On a machine where the
// first touch of every mapped 4 KiB page costs a fault in the host, reading a
// large file is then several times faster. The pages are mapped at once, one
// call instead of a fault for every few of them as they are read.
void* mapAligned(int fd, size_t size)
{
    constexpr size_t huge = HugePageSize;
    void* const room = ::mmap(nullptr, size + huge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<quintptr>(room);
    const quintptr aligned = (start + huge - 1) & ~quintptr(huge - 1);
    const size_t length = (size + size_t(g_pageSize) - 1) & ~size_t(g_pageSize - 1);
    void* const data = ::mmap(reinterpret_cast<void*>(aligned), size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
    if (aligned > start) ::munmap(room, aligned - start);
    if (start + size + huge > aligned + length)
        ::munmap(reinterpret_cast<void*>(aligned + length), start + size + huge - (aligned + length));
    if (data == MAP_FAILED) {
        ::munmap(reinterpret_cast<void*>(aligned), length);
        return nullptr;
    }
    ::madvise(data, size, MADV_HUGEPAGE);
    ::madvise(data, size, MADV_POPULATE_READ); // advice only: a read faults in what this did not
    return data;
}

qint64 mtimeNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

} // namespace

std::shared_ptr<FileMapping> FileMapping::Map(int fd, qint64 size)
{
    static const bool handled = installHandler();
    struct stat st;
    if (!handled || size <= 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < size) return nullptr;
    std::shared_ptr<FileMapping> mapping(new FileMapping);
    mapping->m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (mapping->m_fd < 0) return nullptr;
    mapping->m_device = st.st_dev;
    mapping->m_inode = st.st_ino;
    mapping->m_size = st.st_size;
    mapping->m_mtimeNs = mtimeNs(st);
    void* const data = mapAligned(fd, size_t(size));
    if (!data) return nullptr;
    mapping->m_length = size_t(size);
    mapping->m_bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
    {
        std::lock_guard lock(g_slotsMutex);
        for (int i = 0; i < kSlots && mapping->m_slot < 0; ++i) {
            if (g_slots[i].start.load() != 0) continue;
            g_slots[i].lost.store(false);
            g_slots[i].end.store(reinterpret_cast<quintptr>(data) + ((size_t(size) + g_pageSize - 1) & ~(g_pageSize - 1)));
            g_slots[i].start.store(reinterpret_cast<quintptr>(data));
            mapping->m_slot = i;
        }
    }
    if (mapping->m_slot < 0) return nullptr; // unmapped by the destructor
    return mapping;
}

FileMapping::~FileMapping()
{
    if (m_slot >= 0) {
        std::lock_guard lock(g_slotsMutex);
        g_slots[m_slot].start.store(0);
        g_slots[m_slot].end.store(0);
    }
    if (m_length > 0) ::munmap(const_cast<char*>(m_bytes.constData()), m_length);
    if (m_fd >= 0) ::close(m_fd);
}

qint64 FileMapping::OffsetOf(QByteArrayView bytes) const
{
    const auto begin = reinterpret_cast<quintptr>(m_bytes.constData());
    const auto at = reinterpret_cast<quintptr>(bytes.data());
    if (at < begin || at + quintptr(bytes.size()) > begin + quintptr(m_bytes.size())) return -1;
    return qint64(at - begin);
}

qint64 FileMapping::ReadAt(qint64 offset, char* into, qint64 size) const
{
    for (;;) {
        const ssize_t n = ::pread(m_fd, into, size_t(size), off_t(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool FileMapping::Lost() const
{
    return g_slots[m_slot].lost.load();
}

bool FileMapping::Changed() const
{
    struct stat st;
    return Lost() || ::fstat(m_fd, &st) != 0 || st.st_size != m_size || mtimeNs(st) != m_mtimeNs;
}
