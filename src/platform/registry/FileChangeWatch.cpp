#include "platform/registry/FileChangeWatch.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// File systems whose changes may come from elsewhere, unseen by inotify.
bool IsLocalFileSystem(const QString& folder)
{
    struct statfs fs;
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0) return false;
    constexpr unsigned long kNotLocal[] = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x65735546, // FUSE
        0x00C36400, // Ceph
        0x5346414F, // AFS
        0x01021997, // 9P
        0x73757245, // Coda
        0x564C,     // NCP
        0x47504653, // GPFS
        0x0BD00BD0, // Lustre
    };
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    for (const unsigned long other : kNotLocal)
        if (type == other) return false;
    return true;
}

} // namespace

FileChangeWatch::FileChangeWatch(const QString& path)
{
    const QFileInfo info(path);
    m_name = info.fileName();
    const QString folder = info.absolutePath();
    if (!IsLocalFileSystem(folder)) return;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return;
    constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                  | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kChanges | IN_ONLYDIR) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileChangeWatch::~FileChangeWatch()
{
    if (m_fd >= 0) ::close(m_fd);
}

FileChangeWatch::Seen FileChangeWatch::Drain()
{
    Seen seen;
    if (m_fd < 0) {
        seen.other = true;
        return seen;
    }
    const QByteArray name = QFile::encodeName(m_name);
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (errno != EAGAIN) seen.other = true;
            return seen;
        }
        if (n == 0) return seen;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // The folder itself moved or went, or events were lost.
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                seen.other = true;
                continue;
            }
            if (event->len == 0 || std::strcmp(event->name, name.constData()) != 0) continue;
            if (event->mask & (IN_MOVED_TO | IN_CREATE)) ++seen.replacements;
            else seen.other = true;
        }
    }
}

void FileChangeWatch::ReplacedByUs()
{
    // Our own save shows as one file put in the name's place (a rename, or a
    // link of a new file where there was none); anything more is somebody
    // else, and nothing at all means the watch sees nothing here.
    const Seen seen = Drain();
    m_touched = seen.other || seen.replacements != 1;
}

bool FileChangeWatch::Untouched()
{
    if (m_touched) return false;
    const Seen seen = Drain();
    m_touched = seen.other || seen.replacements > 0;
    return !m_touched;
}
