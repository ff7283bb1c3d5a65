/*
 * Writes a compacted copy of a database under a hidden work name, verifies it, then renames it to
 * its final name. CompactFile makes the paths absolute and adds context to errors, while compact
 * does the steps in order: open the source exclusively, VACUUM INTO the work file, check, set the
 * mode, sync, lock, rename, sync the folder. The source connection stays open until the new file
 * is in place, so the source cannot change after it was copied. WorkFile objects own the temporary
 * names and remove them on an exception.
 */
#include "platform/database/Compaction.h"

#include "platform/database/Database.h"
#include "platform/database/DatabaseTexts.h"
#include "platform/database/FileLock.h"
#include "platform/core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& what, int err)
{
    // The errno travels in the error too, so with ENOSPC, for example, DiskFull() answers true.
    throw DatabaseError(QStringLiteral("%1: %2").arg(what, SystemErrorText(err)), DatabaseError::NoJetError, 0, err);
}

// A QFile operation that failed: its errno (still set, nothing ran since) is
// kept, so a full disk is told as one.
[[noreturn]] void failFile(const QString& what, const QFile& file)
{
    // Read before anything else here can overwrite it.
    const int err = errno;
    throw DatabaseError(QStringLiteral("%1: %2").arg(what, file.errorString()), DatabaseError::NoJetError, 0, err);
}

// A file created here for the copy; removed again unless Keep() was called.
class WorkFile
{
public:
    WorkFile(const QString& folder, const QString& baseName)
    {
        // Only a name collision is worth another try; any other errno ends the loop at once.
        for (int attempt = 0; attempt < 20; ++attempt) {
            // The suffix is a random number in hex: for "a.db" and the number 31 the name is
            // ".a.db.compact-1f".
            m_path = QStringLiteral("%1/.%2.compact-%3")
                         .arg(folder, baseName, QString::number(QRandomGenerator::system()->generate64(), 16));
            // For this user alone while it is a work file; it takes the
            // source's mode just before it takes the target's name.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                  PrivateFiles::FileMode);
            // The empty file just reserves the name. VACUUM INTO accepts an existing target as
            // long as it is empty.
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            const int err = errno;
            if (err != EEXIST) fail(QStringLiteral("Cannot create a work file in \"%1\"").arg(folder), err);
        }
        fail(QStringLiteral("Cannot create a work file in \"%1\"").arg(folder), EEXIST);
    }
    ~WorkFile()
    {
        // Runs during unwinding as well, so each throw after construction cleans up. Once renamed,
        // the file must be marked with Keep().
        if (!m_kept) QFile::remove(m_path);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    const QString& Path() const { return m_path; }
    void Keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// Forces a file, or a folder's entries, to disk. A read-only descriptor is enough for fsync, and
// O_DIRECTORY makes the open fail if the path is not a folder.
void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        fail(QStringLiteral("Cannot open \"%1\"").arg(path), err);
    }
    const int rc = ::fsync(fd);
    // Saved before close, which may change errno.
    const int err = errno;
    ::close(fd);
    if (rc != 0) fail(QStringLiteral("Cannot write \"%1\" to disk").arg(path), err);
}

// Overwrites the target with the source's bytes in pieces of up to 1 MiB, so a 2.5 MiB file takes
// three rounds and memory use stays flat. The data is not yet on disk afterwards; the caller runs
// syncPath.
void copyContents(const QString& from, const QString& to)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly)) failFile(QStringLiteral("Cannot read \"%1\"").arg(from), in);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) failFile(QStringLiteral("Cannot write \"%1\"").arg(to), out);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone is no failure: it writes zero bytes and the loop tests for the end
        // again.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            failFile(QStringLiteral("Cannot read \"%1\"").arg(from), in);
        if (out.write(chunk) != chunk.size()) failFile(QStringLiteral("Cannot write \"%1\"").arg(to), out);
    }
    // Pushes out QFile's own buffer here, where a late write error can still be reported.
    if (!out.flush()) failFile(QStringLiteral("Cannot write \"%1\"").arg(to), out);
}

// Expects absolute source and target paths. Any exception before the rename leaves the source
// under its name and drops the work files.
void compact(const QString& source, const QString& target, const QString& password, const QString& scratchFolder)
{
    // Canonical paths see through symbolic links. They are empty for missing files, so two missing
    // paths would compare equal; the existence test rules that out.
    const bool inPlace = QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()
                         && QFileInfo::exists(source);
    // In place, the resolved path is used so that the rename replaces the real file and not a link
    // pointing to it.
    const QString destination = inPlace ? QFileInfo(source).canonicalFilePath() : target;
    if (!inPlace && QFileInfo::exists(target))
        throw DatabaseError(QStringLiteral("The file \"%1\" already exists.").arg(target));

    // A writable exclusive open takes SQLite's write lock and first rolls back what a crash left,
    // so the copy starts from a settled state.
    Database db = Database::Open(source, {.exclusive = true, .readOnly = false, .password = password});

    const QString targetFolder = QFileInfo(destination).absolutePath();
    // By default the copy is made in the target's folder, where the final rename normally stays
    // within one file system.
    const QString workFolder = scratchFolder.isEmpty() ? targetFolder : QFileInfo(scratchFolder).absoluteFilePath();
    const QString baseName = QFileInfo(destination).fileName();
    WorkFile copy(workFolder, baseName);

    // The path is bound as a value, so quotes in a file name need no escaping.
    Query vacuum = db.Prepare(QStringLiteral("VACUUM INTO ?1"));
    vacuum.Bind(1, copy.Path()).Exec();

    {
        // The password record came along with the copy, so the same password must open it. The
        // block closes this connection before the exclusive lock on the copy is requested below,
        // which would otherwise fail as in use.
        Database check = Database::Open(copy.Path(), {.exclusive = true, .readOnly = true, .password = password});
        const QString verdict = check.IntegrityCheck();
        // Findings come one per line and "ok" stands alone only for an intact file; 200 characters
        // keep the message short.
        if (verdict != QLatin1String("ok"))
            throw DatabaseError(QStringLiteral("The compacted copy failed its check: %1").arg(verdict.left(200)));
    }
    // The copy stands in for the source, so it gets the source's mode: a
    // private calendar stays private.
    const std::optional<unsigned> sourceMode = PrivateFiles::ModeOf(source);
    const unsigned mode = sourceMode ? *sourceMode : PrivateFiles::FileMode;
    if (!PrivateFiles::SetMode(copy.Path(), mode))
        fail(QStringLiteral("Cannot set the permissions of \"%1\"").arg(copy.Path()), errno);
    // Must precede the rename: otherwise a crash could leave the final name on a file whose
    // contents never reached the disk.
    syncPath(copy.Path(), false);

    // Keep our own openers off the new file from the moment it takes the name
    // until the source lets go of the old one.
    FileLock newFileLock = FileLock::Acquire(copy.Path(), FileLock::Mode::Exclusive);
    // SQLite would take a leftover journal beside the new file for an interrupted transaction and
    // try to roll it back.
    if (!inPlace) QFile::remove(destination + QStringLiteral("-journal")); // no database owns it: the target did not exist
    WorkFile* placed = &copy;
    // FileLock identifies a file by device and inode, so the lock taken on the work name still
    // holds under the new one.
    int rc = ::rename(QFile::encodeName(copy.Path()).constData(), QFile::encodeName(destination).constData());
    int err = rc != 0 ? errno : 0;
    std::optional<WorkFile> moved;
    if (err == EXDEV) {
        // A scratch folder on another file system: bring the copy over first,
        // the rename must stay atomic.
        moved.emplace(targetFolder, baseName);
        // The target folder gets its own work file, which goes through the same mode, sync and
        // lock steps. The scratch copy is never kept and goes away at the end.
        copyContents(copy.Path(), moved->Path());
        if (!PrivateFiles::SetMode(moved->Path(), mode))
            fail(QStringLiteral("Cannot set the permissions of \"%1\"").arg(moved->Path()), errno);
        syncPath(moved->Path(), false);
        newFileLock = FileLock::Acquire(moved->Path(), FileLock::Mode::Exclusive);
        placed = &*moved;
        // Overwrites the EXDEV result, so the test below judges whichever rename ran last.
        rc = ::rename(QFile::encodeName(moved->Path()).constData(), QFile::encodeName(destination).constData());
        err = rc != 0 ? errno : 0;
    }
    if (rc != 0) fail(QStringLiteral("Cannot replace \"%1\"").arg(destination), err);
    placed->Keep();
    // Makes the new directory entry itself survive a crash.
    syncPath(targetFolder, true);
    db.Close();
}

} // namespace

void CompactFile(const QString& sourcePath, const QString& targetPath, const QString& password,
                 const QString& scratchFolder)
{
    // Computed outside the try block because the handler names the file in its message.
    const QString source = QFileInfo(sourcePath).absoluteFilePath();
    try {
        if (sourcePath.isEmpty() || targetPath.isEmpty())
            throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::NoFileNamed), DatabaseError::FileNotFound);
        compact(source, QFileInfo(targetPath).absoluteFilePath(), password, scratchFolder);
    } catch (const DatabaseError& e) {
        // Only the message gains context. The codes are passed on unchanged, so callers can still
        // tell a file in use (3045) from a wrong password (3031) or a full disk.
        throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::CannotCompact, {source, e.Message()}),
                            e.JetCode(), e.SqliteCode(), e.SystemError(), e.Statement());
    }
}

void CompactInPlace(const QString& path, const QString& password, const QString& scratchFolder)
{
    // Equal paths are what makes compact choose its in-place branch.
    CompactFile(path, path, password, scratchFolder);
}
