#pragma once
// A large settings file read through a read-only mapping of it instead of a
// copy: its pages are already in memory (the page cache), while a copy needs
// as much new memory, whose first touch is what reading a large file costs
// most on a virtual machine.
//
// The file is another process's to change meanwhile:
// - cut short, the part of the mapping past its new end would raise SIGBUS.
//   A handler of the process turns such a fault within a mapping into NUL
//   bytes read there instead (the mapping is then Lost()); any other SIGBUS
//   goes on to the handler before it, or ends the process as it would have.
// - written in place, the mapping shows the new bytes. Changed() tells both,
//   so a reader checks it after reading what it keeps, and a writer after
//   writing a copy of the mapped bytes.
#include "platform/registry/RegFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// The file can also be read as a TextSource: looking once through bytes of it
// costs less read from the file than through the mapping (see RegFile.h).
class FileMapping : public RegFile::TextSource
{
public:
    // Maps the first `size` bytes of the regular file open at fd (which stays
    // the caller's: the mapping keeps a duplicate). Null when it cannot be
    // mapped or no more mappings can be watched.
    static std::shared_ptr<FileMapping> Map(int fd, qint64 size);
    ~FileMapping() override;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // The bytes, as an array that does not own them: a part kept of it keeps
    // this mapping alive with it.
    const QByteArray& Bytes() const { return m_bytes; }
    // The mapped file, open for reading.
    int Handle() const { return m_fd; }
    quint64 Device() const { return m_device; }
    quint64 Inode() const { return m_inode; }
    // Where bytes lie in the file, or -1 when they are not all in the mapping.
    qint64 OffsetOf(QByteArrayView bytes) const override;
    // Reads from the file itself (what the mapping shows there, while the file
    // is not cut short).
    qint64 ReadAt(qint64 offset, char* into, qint64 size) const override;
    // Bytes past the file's end were read (they read as NULs since).
    bool Lost() const;
    // Lost, or the file's size or modification time differs from when it was
    // mapped. (Its change time is not looked at: it moves when the file is
    // only renamed over.)
    bool Changed() const;

private:
    FileMapping() = default;

    QByteArray m_bytes;
    int m_fd = -1;
    int m_slot = -1;
    size_t m_length = 0;
    quint64 m_device = 0, m_inode = 0;
    qint64 m_size = 0, m_mtimeNs = 0;
};
