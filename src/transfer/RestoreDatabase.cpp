#include "transfer/RestoreDatabase.h"

#include "platform/cabinet/Cabinet.h"
#include "platform/database/Database.h"
#include "store/schema/CalendarSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace restore {

namespace {

const QString ExtractedName = QStringLiteral("restore.mrv");
const QString CalendarTable = QStringLiteral("Calendar");

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Flushes a file or a folder (its entries: the renames) to disk. Failures are
// not fatal: the renames themselves are what a kill must not split.
void sync(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// rename(2): atomic within one file system, and it replaces a file at `to`.
bool renameFile(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        sync(QFileInfo(to).absolutePath(), true);
        return true;
    }
    if (error) *error = QStringLiteral("Cannot rename \"%1\" to \"%2\": %3").arg(from, to, systemError());
    return false;
}

} // namespace

bool IsBackupFileName(const QString& path)
{
    return QFileInfo(path).fileName().endsWith(QStringLiteral(".mrv.copy"), Qt::CaseSensitive);
}

bool IsDatabaseItemName(const QString& fileName) { return fileName.endsWith(QStringLiteral(".mrv"), Qt::CaseSensitive); }

bool HasDatabaseExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && fileName.mid(dot) == QStringLiteral(".mrv");
}

QString KeptDatabasePath(const QString& databasePath) { return databasePath + QStringLiteral(".bak"); }

void RemoveJournalFiles(const QString& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString journal = path + QLatin1String(suffix);
        if (exists(journal)) QFile::remove(journal);
    }
}

TDatabaseRestore::TDatabaseRestore(const QString& databasePath, const QString& scratchFolder)
    : m_databasePath(QFileInfo(databasePath).absoluteFilePath()), m_scratchFolder(scratchFolder)
{
}

QString TDatabaseRestore::ExtractedPath() const { return QDir(m_scratchFolder).filePath(ExtractedName); }

void TDatabaseRestore::step(TRestoreStep reached) const
{
    if (OnStep) OnStep(reached);
}

TRestoreStatus TDatabaseRestore::CheckBackup(const QString& backupPath, QStringList* itemNames) const
{
    if (itemNames) itemNames->clear();
    const Cabinet::CabinetListing listing = Cabinet::ListItems(backupPath);
    if (!listing.status) return TRestoreStatus::Failed(TRestoreFault::CabinetError, listing.status.error);
    for (const Cabinet::CabinetItem& item : listing.items)
        if (itemNames) itemNames->append(Cabinet::ItemFileName(item.name));
    if (listing.items.size() != 1)
        return TRestoreStatus::Failed(TRestoreFault::NotABackup,
                                      QStringLiteral("The backup holds %1 items instead of one.").arg(listing.items.size()));
    // The writer stores the database under its path less the root; a name
    // that could lead out of a folder was not written by it.
    const QString name = listing.items.front().name;
    if (!Cabinet::IsSafeItemName(name, Cabinet::ItemNameRule::RelativePath))
        return TRestoreStatus::Failed(TRestoreFault::NotABackup, QStringLiteral("The item name is not allowed."));
    if (!IsDatabaseItemName(Cabinet::ItemFileName(name)))
        return TRestoreStatus::Failed(TRestoreFault::NotABackup, QStringLiteral("The item is not a database file."));
    return {};
}

TRestoreStatus TDatabaseRestore::Extract(const QString& backupPath)
{
    const QString target = ExtractedPath();
    if (!QDir().mkpath(m_scratchFolder))
        return TRestoreStatus::Failed(TRestoreFault::CabinetError,
                                      QStringLiteral("Cannot create the folder \"%1\".").arg(m_scratchFolder));
    // A journal left by an earlier run would be rolled into the new file.
    if (exists(target)) QFile::remove(target);
    RemoveJournalFiles(target);
    const Cabinet::CabinetStatus extracted =
        Cabinet::ExtractSingleItem(backupPath, target, Cabinet::ItemNameRule::RelativePath);
    if (!extracted) return TRestoreStatus::Failed(TRestoreFault::CabinetError, extracted.error);
    sync(target, false);
    step(TRestoreStep::Extracted);
    return {};
}

TRestoreStatus TDatabaseRestore::CheckExtracted() const
{
    const QString path = ExtractedPath();
    try {
        Database db = Database::Open(path);
        QStringList findings;
        Query check = db.Prepare(QStringLiteral("PRAGMA quick_check"));
        while (check.Next()) findings << check.Value(0).AsString();
        if (findings != QStringList{QStringLiteral("ok")})
            return TRestoreStatus::Failed(
                TRestoreFault::DatabaseError,
                QStringLiteral("The database in the backup is damaged: %1").arg(findings.join(QStringLiteral("; "))));
        if (!db.TableExists(CalendarTable))
            return TRestoreStatus::Failed(TRestoreFault::NotABackup,
                                          QStringLiteral("The database in the backup has no table \"Calendar\"."));
        QStringList columns = db.TableColumns(CalendarTable);
        for (QString& column : columns) column = column.toCaseFolded();
        for (const QString& column : CalendarSchema::CalendarColumns())
            if (!columns.contains(column.toCaseFolded()))
                return TRestoreStatus::Failed(
                    TRestoreFault::NotABackup,
                    QStringLiteral("The table \"Calendar\" in the backup has no column \"%1\".").arg(column));
    } catch (const std::exception& e) {
        return TRestoreStatus::Failed(TRestoreFault::DatabaseError, QString::fromUtf8(e.what()));
    }
    return {};
}

bool TDatabaseRestore::putOldFileBack(QString* error) const
{
    const QString kept = KeptDatabasePath(m_databasePath);
    if (!exists(kept)) return true; // there was no old file
    RemoveJournalFiles(m_databasePath);
    return renameFile(kept, m_databasePath, error);
}

TRestoreStatus TDatabaseRestore::Replace(IRestoreTarget& target)
{
    const QString extracted = ExtractedPath();
    const QString kept = KeptDatabasePath(m_databasePath);
    if (!QFileInfo(extracted).isFile())
        return TRestoreStatus::Failed(TRestoreFault::ReplaceFailed,
                                      QStringLiteral("The extracted database \"%1\" is missing.").arg(extracted));

    target.CloseDatabase();
    QString error;
    // An old kept file of an earlier restore gives way: rename replaces it.
    if (exists(m_databasePath) && !renameFile(m_databasePath, kept, &error)) {
        target.OpenDatabase();
        return TRestoreStatus::Failed(TRestoreFault::ReplaceFailed, error);
    }
    step(TRestoreStep::OldFileKept);

    // The old file was closed cleanly, so a journal under its name is stale.
    RemoveJournalFiles(m_databasePath);
    if (!renameFile(extracted, m_databasePath, &error)) {
        QString back;
        if (!putOldFileBack(&back)) error += QStringLiteral("\n") + back;
        target.OpenDatabase();
        return TRestoreStatus::Failed(TRestoreFault::ReplaceFailed, error);
    }
    step(TRestoreStep::NewFileInPlace);

    if (target.OpenDatabase()) {
        if (exists(kept)) QFile::remove(kept);
        step(TRestoreStep::NewFileOpened);
        return {};
    }

    // The new file did not open: it goes back to the scratch folder and the
    // old one returns.
    target.CloseDatabase();
    error = QStringLiteral("The restored database \"%1\" did not open.").arg(m_databasePath);
    QString back;
    if (!renameFile(m_databasePath, extracted, &back)) error += QStringLiteral("\n") + back;
    // Also when the new file could not be moved away: the rename replaces it.
    if (!putOldFileBack(&back)) error += QStringLiteral("\n") + back;
    target.OpenDatabase();
    return TRestoreStatus::Failed(TRestoreFault::OpenFailed, error);
}

bool RecoverInterruptedRestore(const QString& databasePath)
{
    const QString kept = KeptDatabasePath(databasePath);
    if (exists(databasePath) || !QFileInfo(kept).isFile()) return false;
    RemoveJournalFiles(databasePath);
    return renameFile(kept, databasePath, nullptr);
}

} // namespace restore
