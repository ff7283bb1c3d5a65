#pragma once
// A real full disk for tests: a tmpfs of a few hundred kilobytes mounted on a
// folder of its own, which Fill() packs to the last block so that the next
// write needing room fails with ENOSPC, as on a disk that filled up. Mounting
// needs root (CI runs as root); where the kernel refuses, Mounted() is false
// and the test says why it cannot run. Everything is undone at the end: the
// filler removed, the file system unmounted and the folder removed.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class ScopedSmallDisk
{
public:
    explicit ScopedSmallDisk(qint64 bytes)
    {
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            != 0) {
            m_why = QStringLiteral("mount -t tmpfs refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~ScopedSmallDisk()
    {
        if (!m_mounted) return;
        Free();
        // Lazily, should a file still be open: the folder goes either way.
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    QString WhyNotMounted() const { return m_why; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& relative) const { return m_dir.path() + u'/' + relative; }

    // Takes every free block with a hidden filler file; true once a write
    // failed with ENOSPC.
    bool Fill()
    {
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                              0600);
        if (fd < 0) return false;
        static const QByteArray block(4096, '\0');
        bool full = false;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                full = errno == ENOSPC;
                break;
            }
            if (n < block.size()) continue; // the last part of a block: the next write fails
        }
        // Smaller pieces for what a partial page may still hold.
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), 1);
            if (n != 1) break;
        }
        ::close(fd);
        return full;
    }
    // Gives the room back.
    void Free() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_dir.path() + QStringLiteral("/.filler"); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace testsupport
