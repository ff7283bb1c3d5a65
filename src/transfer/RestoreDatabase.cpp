#include "transfer/RestoreDatabase.h"

#include "app/language/RowTexts.h"

#include "platform/cabinet/Cabinet.h"
#include "platform/core/PrivateFiles.h"
#include "platform/database/Database.h"
#include "store/CalendarFileCheck.h"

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

TPlatformMessage systemError() { return TPlatformMessage::SystemError(errno); }

// Why the cabinet of a backup could not be read, in the user's words: its
// English detail is for the log. `items` is the number of items when known.
TPlatformMessage cabinetReason(const Cabinet::CabinetStatus& status, const QString& scratchFolder, qsizetype items = -1)
{
    using Cabinet::CabinetFault;
    switch (status.fault) {
    case CabinetFault::Unreadable:
        return status.systemError != 0
                   ? TPlatformMessage(RowTexts::BackupNotOpenedError,
                                      {TPlatformMessage::SystemError(status.systemError)})
                   : TPlatformMessage(RowTexts::BackupNotOpened);
    case CabinetFault::NotACabinet: return RowTexts::BackupNotCabinet;
    case CabinetFault::Truncated: return RowTexts::BackupCut;
    case CabinetFault::UnsafeItemName: return RowTexts::BackupItemName;
    case CabinetFault::ItemCount:
        if (items >= 0) return TPlatformMessage(RowTexts::BackupItemCount, {QString::number(items)});
        return RowTexts::BackupNotCabinet;
    case CabinetFault::NoSpace:
        return TPlatformMessage(RowTexts::BackupNoRoom, {QDir::toNativeSeparators(scratchFolder)});
    case CabinetFault::WriteFailed:
        return TPlatformMessage(RowTexts::BackupNotExtracted,
                                {QDir::toNativeSeparators(scratchFolder),
                                 TPlatformMessage::SystemError(status.systemError != 0 ? status.systemError : EIO)});
    default: return RowTexts::BackupDamaged;
    }
}

TPlatformMessage cabinetError(const QString& backupPath, const Cabinet::CabinetStatus& status,
                              const QString& scratchFolder, qsizetype items = -1)
{
    return TPlatformMessage(RowTexts::BackupNotRead,
                            {QDir::toNativeSeparators(backupPath), cabinetReason(status, scratchFolder, items)});
}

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
bool renameFile(const QString& from, const QString& to, TPlatformMessage* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        sync(QFileInfo(to).absolutePath(), true);
        return true;
    }
    if (error)
        *error = TPlatformMessage(RowTexts::RestoreRename,
                                  {QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), systemError()});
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

QString DamagedDatabasePath(const QString& databasePath)
{
    const QString plain = databasePath + QStringLiteral(".damaged");
    QString path = plain;
    for (int number = 1; exists(path); ++number) path = plain + QStringLiteral("(%1)").arg(number);
    return path;
}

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
    if (!listing.status) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(listing.status.error));
        return TRestoreStatus::Failed(TRestoreFault::CabinetError,
                                      cabinetError(backupPath, listing.status, m_scratchFolder), listing.status.fault);
    }
    for (const Cabinet::CabinetItem& item : listing.items)
        if (itemNames) itemNames->append(Cabinet::ItemFileName(item.name));
    if (listing.items.size() != 1)
        return TRestoreStatus::Failed(
            TRestoreFault::NotABackup,
            cabinetError(backupPath, Cabinet::CabinetStatus::Failed({}, Cabinet::CabinetFault::ItemCount),
                         m_scratchFolder, listing.items.size()),
            Cabinet::CabinetFault::ItemCount);
    // The writer stores the database under its path less the root; a name
    // that could lead out of a folder was not written by it.
    const QString name = listing.items.front().name;
    if (!Cabinet::IsSafeItemName(name, Cabinet::ItemNameRule::RelativePath))
        return TRestoreStatus::Failed(
            TRestoreFault::NotABackup,
            cabinetError(backupPath, Cabinet::CabinetStatus::Failed({}, Cabinet::CabinetFault::UnsafeItemName),
                         m_scratchFolder),
            Cabinet::CabinetFault::UnsafeItemName);
    if (!IsDatabaseItemName(Cabinet::ItemFileName(name)))
        return TRestoreStatus::Failed(
            TRestoreFault::NotABackup,
            cabinetError(backupPath, Cabinet::CabinetStatus::Failed({}, Cabinet::CabinetFault::NotACabinet),
                         m_scratchFolder));
    return {};
}

TRestoreStatus TDatabaseRestore::Extract(const QString& backupPath)
{
    const QString target = ExtractedPath();
    if (!PrivateFiles::MakeOwnFolder(m_scratchFolder))
        return TRestoreStatus::Failed(TRestoreFault::CabinetError,
                                      TPlatformMessage(RowTexts::RestoreFolderNotMade,
                                                       {QDir::toNativeSeparators(m_scratchFolder)}));
    // A journal left by an earlier run would be rolled into the new file.
    if (exists(target)) QFile::remove(target);
    RemoveJournalFiles(target);
    const Cabinet::CabinetStatus extracted =
        Cabinet::ExtractSingleItem(backupPath, target, Cabinet::ItemNameRule::RelativePath);
    if (!extracted) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(extracted.error));
        return TRestoreStatus::Failed(TRestoreFault::CabinetError, cabinetError(backupPath, extracted, m_scratchFolder),
                                      extracted.fault);
    }
    sync(target, false);
    step(TRestoreStep::Extracted);
    return {};
}

TRestoreStatus TDatabaseRestore::CheckExtracted() const
{
    const QString path = ExtractedPath();
    try {
        Database db = Database::Open(path);
        // The same check as every opening of the calendar.
        const calendarcheck::TFileCheck check = calendarcheck::CheckCalendarFile(db);
        if (!check.Intact())
            return TRestoreStatus::Failed(TRestoreFault::DatabaseError,
                                          TPlatformMessage(RowTexts::BackupDatabaseDamaged, {check.damage}));
        if (!check.hasTable)
            return TRestoreStatus::Failed(TRestoreFault::NotABackup,
                                          RowTexts::BackupNoCalendarTable);
        if (!check.missingColumns.isEmpty())
            return TRestoreStatus::Failed(TRestoreFault::NotABackup,
                                          TPlatformMessage(RowTexts::BackupNoColumn, {check.missingColumns.front()}));
    } catch (const std::exception& e) {
        return TRestoreStatus::Failed(TRestoreFault::DatabaseError,
                                      TPlatformMessage(RowTexts::BackupDatabaseUnreadable,
                                                       {QString::fromUtf8(e.what())}));
    }
    return {};
}

bool TDatabaseRestore::putOldFileBack(TPlatformMessage* error) const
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
                                      TPlatformMessage(RowTexts::RestoredFileMissing,
                                                       {QDir::toNativeSeparators(extracted)}));

    // The new file takes the old one's mode: a private calendar stays private.
    const std::optional<unsigned> oldMode = PrivateFiles::ModeOf(m_databasePath);
    if (!PrivateFiles::SetMode(extracted, oldMode ? *oldMode : PrivateFiles::FileMode))
        return TRestoreStatus::Failed(TRestoreFault::ReplaceFailed,
                                      TPlatformMessage(RowTexts::RestoredFileMode,
                                                       {QDir::toNativeSeparators(extracted), systemError()}));

    target.CloseDatabase();
    TPlatformMessage error;
    // An old kept file of an earlier restore gives way: rename replaces it.
    if (exists(m_databasePath) && !renameFile(m_databasePath, kept, &error)) {
        target.OpenDatabase();
        return TRestoreStatus::Failed(TRestoreFault::ReplaceFailed, error);
    }
    step(TRestoreStep::OldFileKept);

    // The old file was closed cleanly, so a journal under its name is stale.
    RemoveJournalFiles(m_databasePath);
    if (!renameFile(extracted, m_databasePath, &error)) {
        TPlatformMessage back;
        if (!putOldFileBack(&back)) error = TPlatformMessage::Joined({error, back}, QStringLiteral("\n"));
        target.OpenDatabase();
        return TRestoreStatus::Failed(TRestoreFault::ReplaceFailed, error);
    }
    step(TRestoreStep::NewFileInPlace);

    if (target.OpenDatabase()) {
        TRestoreStatus done;
        done.keptDamaged = RetireKeptFile(m_databasePath);
        step(TRestoreStep::NewFileOpened);
        return done;
    }

    // The new file did not open: it goes back to the scratch folder and the
    // old one returns.
    target.CloseDatabase();
    QList<TPlatformMessage> errors{
        TPlatformMessage(RowTexts::RestoredFileNotOpened, {QDir::toNativeSeparators(m_databasePath)})};
    TPlatformMessage back;
    if (!renameFile(m_databasePath, extracted, &back)) errors << back;
    // Also when the new file could not be moved away: the rename replaces it.
    if (!putOldFileBack(&back)) errors << back;
    error = TPlatformMessage::Joined(errors, QStringLiteral("\n"));
    target.OpenDatabase();
    return TRestoreStatus::Failed(TRestoreFault::OpenFailed, error);
}

namespace {

// The restored file took its place and is one the program can use.
bool usableCalendar(const QString& path)
{
    try {
        Database db = Database::Open(path, {.exclusive = true, .readOnly = true});
        const calendarcheck::TFileCheck check = calendarcheck::CheckCalendarFile(db);
        return check.Usable() && check.Intact();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString RetireKeptFile(const QString& databasePath)
{
    const QString kept = KeptDatabasePath(databasePath);
    if (!exists(kept)) return {};
    // The old file was closed cleanly; a journal beside it is stale.
    RemoveJournalFiles(kept);
    if (!QFileInfo(kept).isFile() || usableCalendar(kept)) {
        QFile::remove(kept);
        return {};
    }
    const QString damaged = DamagedDatabasePath(databasePath);
    return renameFile(kept, damaged, nullptr) ? damaged : QString();
}

namespace {

// The extracted file and what extracting it may have left in the folder.
void removeWorkFiles(const QString& scratchFolder)
{
    const QString extracted = QDir(scratchFolder).filePath(ExtractedName);
    if (exists(extracted)) QFile::remove(extracted);
    RemoveJournalFiles(extracted);
    // The extractor's private folders: "." + the name + "." + six characters.
    const QString prefix = QStringLiteral(".") + ExtractedName + QStringLiteral(".");
    QDir folder(scratchFolder);
    for (const QFileInfo& entry : folder.entryInfoList({prefix + QStringLiteral("??????")},
                                                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!entry.isSymLink()) QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

bool RecoverInterruptedRestore(const QString& databasePath, const QString& scratchFolder)
{
    if (!scratchFolder.isEmpty()) removeWorkFiles(scratchFolder);
    const QString kept = KeptDatabasePath(databasePath);
    if (!QFileInfo(kept).isFile()) return false;
    if (exists(databasePath)) {
        // The new file stood in place when the restore stopped.
        if (usableCalendar(databasePath)) {
            RetireKeptFile(databasePath);
            return false;
        }
    }
    RemoveJournalFiles(databasePath);
    return renameFile(kept, databasePath, nullptr);
}

} // namespace restore
