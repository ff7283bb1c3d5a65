/*
 * Locks database files between processes with flock and within this process through a registry
 * keyed by device and inode. Acquire joins an existing entry when both sides are shared, or opens
 * the file and takes a new lock; FileSize and ReadAt work through the registered descriptor, and
 * the last Release closes it. Sharing one descriptor matters because closing any descriptor of a
 * file drops the POSIX record locks the process has on it, and SQLite relies on those. One mutex
 * guards the registry.
 */
#include "platform/database/FileLock.h"

#include "platform/database/DatabaseError.h"
#include "platform/database/DatabaseTexts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One locked file, shared by the FileLock objects that refer to it.
struct HeldFile
{
    // Carries the flock and serves the reads.
    int fd = -1;
    FileLock::Mode mode = FileLock::Mode::Shared;
    // Number of FileLock objects counting on this entry; the descriptors close when it reaches
    // zero.
    int holders = 0;
    // Descriptors opened by a lost race with a rename; closing them early
    // would drop this process's record locks, so they live as long as fd.
    std::vector<int> extraFds;
};

using FileKey = std::pair<dev_t, ino_t>;

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Callers must hold registryMutex() while they use the map or an entry in it.
std::map<FileKey, HeldFile>& registry()
{
    static std::map<FileKey, HeldFile> files;
    return files;
}

[[noreturn]] void throwInUse(const QString& path)
{
    throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::InUseByPath, {path}), DatabaseError::FileInUse);
}

} // namespace

FileLock::~FileLock() { Release(); }

// The claim moves without touching the holder count; the source is left unheld, so its destructor
// releases nothing.
FileLock::FileLock(FileLock&& other) noexcept
    : m_held(std::exchange(other.m_held, false)), m_device(other.m_device), m_inode(other.m_inode)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        // The old lock is given up only now, after the right-hand side has been acquired.
        Release();
        m_held = std::exchange(other.m_held, false);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

// Never waits: a conflict throws 3045 at once. Shared joins shared, and every pairing with an
// exclusive lock is refused.
FileLock FileLock::Acquire(const QString& path, Mode mode)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    // The file is looked up before it is opened, since opening and closing a file already held
    // here would cost SQLite its record locks.
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::NotFound, {path}),
                                DatabaseError::FileNotFound);
        throw DatabaseError(
            DatabaseTexts::Text(DatabaseTexts::CannotOpenBecause, {path, TPlatformMessage::SystemError(err)}));
    }
    if (!S_ISREG(st.st_mode))
        throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::NotADatabaseFile, {path}));

    // Held until return, so two threads cannot both miss the same file in the registry and then
    // both open it.
    std::lock_guard guard(registryMutex());
    auto& files = registry();
    // A second shared holder raises the count from 1 to 2; a refusal leaves the entry as it was.
    auto joinHeld = [&](HeldFile& held) {
        if (mode == Mode::Exclusive || held.mode == Mode::Exclusive) return false;
        ++held.holders;
        return true;
    };
    FileLock lock;
    if (auto it = files.find({st.st_dev, st.st_ino}); it != files.end()) {
        if (!joinHeld(it->second)) throwInUse(path);
        lock.m_held = true;
        lock.m_device = st.st_dev;
        lock.m_inode = st.st_ino;
        return lock;
    }

    int fd;
    // Reading rights suffice for flock. O_CLOEXEC keeps the descriptor, and with it the lock, from
    // passing to a program started later.
    do fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::NotFound, {path}),
                                DatabaseError::FileNotFound);
        throw DatabaseError(
            DatabaseTexts::Text(DatabaseTexts::CannotOpenBecause, {path, TPlatformMessage::SystemError(err)}));
    }
    // The key comes from the opened file, as the path may have changed hands since stat.
    struct stat opened{};
    ::fstat(fd, &opened);
    const FileKey key{opened.st_dev, opened.st_ino};
    if (auto it = files.find(key); it != files.end()) {
        // The path was replaced between stat and open by a file this process holds.
        it->second.extraFds.push_back(fd);
        // The descriptor was stored first, so it stays open even when this throws.
        if (!joinHeld(it->second)) throwInUse(path);
        lock.m_held = true;
        lock.m_device = key.first;
        lock.m_inode = key.second;
        return lock;
    }
    int rc;
    // LOCK_NB turns a conflict into EWOULDBLOCK instead of a wait; only an interrupting signal
    // repeats the call.
    do rc = ::flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) throwInUse(path);
        throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::CannotLock, {path, TPlatformMessage::SystemError(err)}));
    }
    // The new entry starts with this one holder.
    files[key] = HeldFile{fd, mode, 1, {}};
    lock.m_held = true;
    lock.m_device = key.first;
    lock.m_inode = key.second;
    return lock;
}

qint64 FileLock::FileSize() const
{
    if (!m_held) return -1;
    std::lock_guard guard(registryMutex());
    auto it = registry().find({m_device, m_inode});
    struct stat st{};
    // Asks the descriptor, not the path, so the answer concerns the locked file even after a
    // rename.
    if (it == registry().end() || ::fstat(it->second.fd, &st) != 0) return -1;
    return st.st_size;
}

QByteArray FileLock::ReadAt(qint64 offset, qint64 size) const
{
    if (!m_held || offset < 0 || size <= 0) return {};
    std::lock_guard guard(registryMutex());
    auto it = registry().find({m_device, m_inode});
    if (it == registry().end()) return {};
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    // One pread may return less than asked. For 100 bytes at offset 950 of a 1000-byte file, the
    // first gives 50, the next 0, and the result is cut to 50.
    while (done < size) {
        const ssize_t n = ::pread(it->second.fd, bytes.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // An error discards what was read so far, so the caller gets no partial result.
        if (n < 0) return {};
        if (n == 0) break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

void FileLock::Release()
{
    if (!m_held) return;
    // Cleared first, which makes a repeated call do nothing.
    m_held = false;
    std::lock_guard guard(registryMutex());
    auto& files = registry();
    auto it = files.find({m_device, m_inode});
    if (it == files.end()) return;
    if (--it->second.holders > 0) return;
    // With no holder left, the spare descriptors can go too.
    for (int fd : it->second.extraFds) ::close(fd);
    ::close(it->second.fd); // also drops the flock
    // A stale entry would make a later file that reuses the inode number look held.
    files.erase(it);
}
