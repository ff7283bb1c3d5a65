#include "platform/cabinet/BackupFile.h"

#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Cabinet {

namespace {

// Far more than a day's backups; only stops a loop over a broken folder.
constexpr int MaxCandidates = 100000;

bool nameTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink(); // a dangling link holds its name too
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: the name is taken already
    ::close(fd);
}

// Takes `to` for the file `from` unless something holds it: 0, or the errno.
int takeName(const QByteArray& from, const QByteArray& to)
{
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    const int linkError = errno;
    if (linkError == EEXIST) return EEXIST;
    // File systems without hard links (FAT on a memory stick): a rename that
    // does not replace.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    const int renameError = errno;
    if (renameError != EINVAL && renameError != ENOSYS) return renameError;
    // Not even that: look, then rename. Only this program writes backups here.
    struct stat info{};
    if (::lstat(to.constData(), &info) == 0) return EEXIST;
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// The record of a work file: its path, written and flushed before the file is made.
bool writeRecord(const QString& record, const QString& workFile)
{
    QFile file(record);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    PrivateFiles::SetMode(int(file.handle()), PrivateFiles::FileMode);
    const QByteArray bytes = QFile::encodeName(workFile);
    const bool ok = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    return ok;
}

} // namespace

QString BackupFileCandidate(const QString& folder, const QString& databaseFileName, const QDate& date, int number)
{
    if (!date.isValid()) return {};
    const QString name = QFileInfo(databaseFileName).fileName();
    QString file = name.left(qMax<qsizetype>(0, name.size() - 4)) + date.toString(u"yyyy-MM-dd");
    if (number > 0) file += QStringLiteral("(%1)").arg(number);
    file += QStringLiteral(".mrv.copy");
    return QDir(folder).filePath(file);
}

QString BackupFileName(const QString& folder, const QString& databaseFileName, const QDate& date)
{
    for (int number = 0; number < MaxCandidates; ++number) {
        const QString path = BackupFileCandidate(folder, databaseFileName, date, number);
        if (path.isEmpty() || !nameTaken(path)) return path;
    }
    return {};
}

CabinetStatus PlaceBackupFile(const QString& written, const QString& folder, const QString& databaseFileName,
                              const QDate& date, QString* path)
{
    if (!date.isValid())
        return CabinetStatus::Failed(QStringLiteral("Cannot name the backup file: invalid date"),
                                     CabinetFault::WriteFailed);
    const QByteArray from = QFile::encodeName(written);
    for (int number = 0; number < MaxCandidates; ++number) {
        const QString candidate = BackupFileCandidate(folder, databaseFileName, date, number);
        const int error = takeName(from, QFile::encodeName(candidate));
        if (error == EEXIST) continue;
        if (error != 0)
            return CabinetStatus::Failed(
                QStringLiteral("Cannot create the backup file \"%1\": %2").arg(candidate, systemError(error)),
                CabinetFault::WriteFailed);
        syncFolder(folder);
        if (path) *path = candidate;
        return {};
    }
    return CabinetStatus::Failed(QStringLiteral("Cannot create a backup file in \"%1\": every name is taken").arg(folder),
                                 CabinetFault::WriteFailed);
}

QString BackupWorkFileName(const QString& folder, const QString& databaseFileName, const QDate& date)
{
    const QString plain = QFileInfo(BackupFileCandidate(folder, databaseFileName, date, 0)).fileName();
    return QDir(folder).filePath(QStringLiteral(".%1.%2-%3.tmp")
                                     .arg(plain)
                                     .arg(::getpid())
                                     .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
}

bool IsBackupWorkFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(u'.') && name.endsWith(QStringLiteral(".tmp")) && name.contains(QStringLiteral(".mrv.copy."));
}

CabinetStatus WriteBackupCabinet(const QString& databasePath, const QString& folder, const QDate& date,
                                 QString* backupPath, const QString& workRecord)
{
    if (databasePath.isEmpty())
        return CabinetStatus::Failed(QStringLiteral("No database file was given"), CabinetFault::WriteFailed);
    if (!QFileInfo(databasePath).isFile())
        return CabinetStatus::Failed(QStringLiteral("The database file \"%1\" does not exist").arg(databasePath),
                                     CabinetFault::WriteFailed);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return CabinetStatus::Failed(QStringLiteral("The backup folder \"%1\" does not exist").arg(folder),
                                     CabinetFault::WriteFailed);
    if (!date.isValid())
        return CabinetStatus::Failed(QStringLiteral("Cannot name the backup file: invalid date"),
                                     CabinetFault::WriteFailed);

    const QString work = BackupWorkFileName(folder, databasePath, date);
    if (!workRecord.isEmpty() && !writeRecord(workRecord, work))
        return CabinetStatus::Failed(QStringLiteral("Cannot write \"%1\"").arg(workRecord), CabinetFault::WriteFailed);
    CabinetStatus status = WriteSingleFileCabinetNew(work, databasePath, ItemNameForPath(databasePath));
    if (status) {
        // The backup is as private as the calendar it holds.
        const std::optional<unsigned> mode = PrivateFiles::ModeOf(databasePath);
        if (!PrivateFiles::SetMode(work, mode ? *mode : PrivateFiles::FileMode))
            status = CabinetStatus::Failed(
                QStringLiteral("Cannot set the permissions of \"%1\": %2").arg(work, systemError(errno)),
                CabinetFault::WriteFailed);
    }
    if (status) status = PlaceBackupFile(work, folder, databasePath, date, backupPath);
    if (!status) QFile::remove(work);
    if (!workRecord.isEmpty()) QFile::remove(workRecord);
    return status;
}

bool RemoveAbandonedBackupWork(const QString& workRecord)
{
    QFile record(workRecord);
    if (!record.open(QIODevice::ReadOnly)) return false;
    const QString work = QFile::decodeName(record.read(4096));
    record.close();
    bool removed = false;
    if (IsBackupWorkFile(work) && QFileInfo(work).isFile() && !QFileInfo(work).isSymLink())
        removed = QFile::remove(work);
    QFile::remove(workRecord);
    return removed;
}

} // namespace Cabinet
