/*
 * Checks an export path against a list of files gathered afresh on each call, so a change of the
 * open database's path counts at the next check.
 */
#include "transfer/ExportTarget.h"

#include "platform/core/ProgramFolder.h"
#include "store/Databases.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

bool IsSameFile(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty()) return false;
    // A target that does not exist yet matches nothing, so a new file name passes.
    if (!QFileInfo::exists(first) || !QFileInfo::exists(second)) return false;
    struct stat a{}, b{};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0) return false;
    if (::stat(QFile::encodeName(second).constData(), &b) != 0) return false;
    // Inode numbers are unique only within one device: inode 12 on two disks means two files.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QStringList ProtectedExportFiles()
{
    QStringList files;
    if (DatabasesDM && !DatabasesDM->DatabasePath.isEmpty()) files << DatabasesDM->DatabasePath;
    // Listed even when the database module gives another path; a missing file simply never matches
    // in IsSameFile.
    files << ProgramFolder::FilePath(QStringLiteral("calendar.mrv"))
          << ProgramFolder::FilePath(QStringLiteral("Templates/export.tdb"))
          << ProgramFolder::FilePath(QStringLiteral("Templates/bases.tdb"))
          << ProgramFolder::FilePath(QStringLiteral("Templates/pm_bases.tdb"))
          << ProgramFolder::FilePath(QStringLiteral("Templates/PrintTemplates.prt"));
    return files;
}

bool IsProtectedExportTarget(const QString& target)
{
    for (const QString& file : ProtectedExportFiles())
        if (IsSameFile(target, file)) return true;
    return false;
}
