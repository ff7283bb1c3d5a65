#include "platform/core/ProgramFolder.h"

#include "platform/core/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ProgramFolder {

QString Path()
{
    const QString home = qEnvironmentVariable("MORVANTA_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(QDir(home).absolutePath());
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data)) data = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(data + "/Morvanta");
}

QString FilePath(const QString& relative) { return Path() + "/" + relative; }

QString TmpFolder() { return FilePath("TmpFiles"); }

QString MakeTmpFolder()
{
    const QString folder = TmpFolder();
    return PrivateFiles::MakeOwnFolder(folder) ? folder : QString();
}

QString ShareDir()
{
    const QString share = qEnvironmentVariable("MORVANTA_SHARE");
    if (!share.isEmpty()) return QDir::cleanPath(share);
    // <prefix>/bin/morvanta -> <prefix>/share/morvanta (the build tree has the same layout).
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/morvanta");
}

QString SystemDictionaryDir()
{
    const QString dir = qEnvironmentVariable("MORVANTA_HUNSPELL_DIR");
    return dir.isEmpty() ? QStringLiteral("/usr/share/hunspell") : dir;
}

QStringList SeededDictionaries() { return {"en_US", "ru_RU"}; }

namespace {

bool copyTree(const QString& from, const QString& to, QString* error)
{
    QDir source(from);
    if (!source.exists()) {
        if (error) *error = QStringLiteral("The program data folder %1 is missing.").arg(from);
        return false;
    }
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue; // shipped data has no links; never follow one
        const QString target = to + "/" + source.relativeFilePath(path);
        if (info.isDir()) {
            if (!QDir().mkpath(target)) {
                if (error) *error = QStringLiteral("Cannot create the folder %1.").arg(target);
                return false;
            }
        } else {
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFile::copy(path, target)) {
                if (error) *error = QStringLiteral("Cannot copy %1 to %2.").arg(path, target);
                return false;
            }
            // Shipped files may be read-only; the user's copies must be writable.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
        }
    }
    return true;
}

// A process id from a staging folder's name "<folder name>.new-<pid>"; 0 when
// the name is not one.
pid_t stagingPid(const QString& name, const QString& prefix)
{
    if (!name.startsWith(prefix)) return 0;
    const QStringView digits = QStringView(name).mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 9) return 0;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return 0;
    return pid_t(digits.toInt());
}

// A first start that was killed while it filled its staging folder leaves it
// behind; nothing else ever removes it. A folder of a process that still runs
// may be a first start at work and is left alone.
void removeAbandonedStaging(const QString& target)
{
    const QFileInfo targetInfo(target);
    const QString prefix = targetInfo.fileName() + ".new-";
    const QDir parent = targetInfo.absoluteDir();
    const QStringList names =
        parent.entryList({prefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const pid_t pid = stagingPid(name, prefix);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue; // alive (or not ours to ask about)
        QDir(parent.filePath(name)).removeRecursively();
    }
}

void copyDictionaries(const QString& to)
{
    const QString system = SystemDictionaryDir();
    QDir().mkpath(to + "/Dictionaries");
    for (const QString& name : SeededDictionaries()) {
        for (const char* ext : {".aff", ".dic"}) {
            const QString source = QFileInfo(system + "/" + name + ext).canonicalFilePath();
            const QString target = to + "/Dictionaries/" + name + ext;
            if (source.isEmpty() || QFile::exists(target)) continue;
            if (QFile::copy(source, target))
                QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }
}

} // namespace

SeedResult EnsureExists(QString* error)
{
    const QString target = Path();
    removeAbandonedStaging(target);
    if (QFileInfo::exists(target)) return SeedResult::AlreadyThere;

    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath())) {
        if (error) *error = QStringLiteral("Cannot create the folder %1.").arg(targetInfo.absolutePath());
        return SeedResult::Failed;
    }
    const QString staging = target + ".new-" + QString::number(QCoreApplication::applicationPid());
    QDir(staging).removeRecursively();
    // The folder holds the user's calendar: it is theirs alone, as is the
    // calendar itself.
    if (!PrivateFiles::MakeFolder(staging) || !copyTree(ShareDir(), staging, error)) {
        if (error && error->isEmpty()) *error = QStringLiteral("Cannot create the folder %1.").arg(staging);
        QDir(staging).removeRecursively();
        return SeedResult::Failed;
    }
    copyDictionaries(staging);
    PrivateFiles::SetMode(staging + "/calendar.mrv", PrivateFiles::FileMode);
    PrivateFiles::MakeFolder(staging + "/TmpFiles");
    if (!QDir().rename(staging, target)) {
        QDir(staging).removeRecursively();
        // Another start may have created it meanwhile; that folder is as good as ours.
        if (QFileInfo(target).isDir()) return SeedResult::AlreadyThere;
        if (error) *error = QStringLiteral("Cannot create the folder %1.").arg(target);
        return SeedResult::Failed;
    }
    return SeedResult::Seeded;
}

} // namespace ProgramFolder
