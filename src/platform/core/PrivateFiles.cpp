/*
 * Creates folders level by level with an exact mode, and reads or sets permission bits through
 * stat and chmod. MakeOwnFolder builds on MakeFolder, then takes group and other access away from
 * a folder that was already there.
 */
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace PrivateFiles {

namespace {

// mkdir(2) takes the umask off the mode; the chmod after it makes it exact.
bool makeOne(const QByteArray& path)
{
    // A folder that another process made meanwhile counts as success, and its mode is left alone.
    if (::mkdir(path.constData(), FolderMode) != 0) return errno == EEXIST;
    return ::chmod(path.constData(), FolderMode) == 0;
}

} // namespace

bool MakeFolder(const QString& folder)
{
    if (folder.isEmpty()) return false;
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir()) return true;
    // From the top down, so every missing level is made by this code.
    qsizetype at = clean.indexOf(u'/', 1);
    // For "/a/b" the levels are "/a", then "/a/b"; a negative `at` marks the last.
    while (true) {
        const QString level = at < 0 ? clean : clean.left(at);
        if (!QFileInfo(level).isDir() && !makeOne(QFile::encodeName(level))) return false;
        if (at < 0) break;
        at = clean.indexOf(u'/', at + 1);
    }
    return QFileInfo(clean).isDir();
}

bool MakeOwnFolder(const QString& folder)
{
    if (!MakeFolder(folder)) return false;
    const std::optional<unsigned> mode = ModeOf(folder);
    // Owner bits stay as they are: 0755 becomes 0700, 0550 becomes 0500.
    if (mode && (*mode & 077) != 0) SetMode(folder, *mode & ~077u);
    return true;
}

std::optional<unsigned> ModeOf(const QString& path)
{
    struct stat info{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    // Drops the file type bits: 0100600 gives 0600.
    return unsigned(info.st_mode & 07777);
}

bool SetMode(const QString& path, unsigned mode)
{
    return !path.isEmpty() && ::chmod(QFile::encodeName(path).constData(), mode_t(mode & 07777)) == 0;
}

bool SetMode(int fd, unsigned mode) { return fd >= 0 && ::fchmod(fd, mode_t(mode & 07777)) == 0; }

} // namespace PrivateFiles
