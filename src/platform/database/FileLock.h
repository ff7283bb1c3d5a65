#pragma once
// An advisory flock() on a database file, held for the life of a connection so
// that two programs (or two connections of one program) never share the
// calendar file: exclusive holds keep every other opener out, shared holds
// keep exclusive openers out.
//
// POSIX record locks, which SQLite uses, belong to the process and vanish when
// ANY descriptor of the file is closed in that process. So a process keeps one
// descriptor per file (shared by its holders) and refuses a conflicting
// in-process request before opening a second descriptor, which would otherwise
// drop the locks of the connection already open.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

class FileLock
{
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Throws DatabaseError: 3024 when the file is missing, 3045 when the lock
    // conflicts with another holder, 0 for anything else (not a regular file,
    // no permission).
    static FileLock Acquire(const QString& path, Mode mode);

    bool IsHeld() const { return m_held; }
    // Size of the locked file now, from its descriptor.
    qint64 FileSize() const;
    // Up to `size` bytes of the locked file from `offset`, through the held
    // descriptor (a descriptor of its own, once closed, would drop SQLite's
    // record locks on the file); fewer at the file's end, empty on failure.
    QByteArray ReadAt(qint64 offset, qint64 size) const;
    void Release();

private:
    bool m_held = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
