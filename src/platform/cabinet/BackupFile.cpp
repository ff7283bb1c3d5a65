#include "platform/cabinet/BackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

CabinetStatus CreateBackupFile(const QString& folder, const QString& databaseFileName, const QDate& date,
                               QString* path)
{
    if (!date.isValid()) return CabinetStatus::Failed(QStringLiteral("Cannot name the backup file: invalid date"));
    for (int number = 0; number < MaxCandidates; ++number) {
        const QString candidate = BackupFileCandidate(folder, databaseFileName, date, number);
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            if (path) *path = candidate;
            return {};
        }
        if (errno != EEXIST)
            return CabinetStatus::Failed(QStringLiteral("Cannot create the backup file \"%1\": %2")
                                             .arg(candidate, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return CabinetStatus::Failed(QStringLiteral("Cannot create a backup file in \"%1\": every name is taken").arg(folder));
}

CabinetStatus WriteBackupCabinet(const QString& databasePath, const QString& folder, const QDate& date,
                                 QString* backupPath)
{
    if (databasePath.isEmpty()) return CabinetStatus::Failed(QStringLiteral("No database file was given"));
    if (!QFileInfo(databasePath).isFile())
        return CabinetStatus::Failed(QStringLiteral("The database file \"%1\" does not exist").arg(databasePath));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return CabinetStatus::Failed(QStringLiteral("The backup folder \"%1\" does not exist").arg(folder));

    QString target;
    if (CabinetStatus claimed = CreateBackupFile(folder, databasePath, date, &target); !claimed) return claimed;
    const CabinetStatus written = WriteSingleFileCabinet(target, databasePath, ItemNameForPath(databasePath));
    if (!written) {
        QFile::remove(target); // still the empty file claimed above
        return written;
    }
    if (backupPath) *backupPath = target;
    return {};
}

} // namespace Cabinet
