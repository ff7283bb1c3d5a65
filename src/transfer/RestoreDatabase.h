#pragma once
// Putting the calendar database of a backup file in place of the open one.
// Widget-free, so the restore dialog, the tests and a helper process that is
// killed between the steps all run the same code.
//
// The backup's one item is extracted to a fixed name in the scratch folder
// (its stored name is data, never a path here) and checked before anything
// is replaced. The swap is two renames inside the database's folder, and the
// old file is kept as "<database>.bak" until the new one has opened:
//   calendar.mrv          -> calendar.mrv.bak
//   TmpFiles/restore.mrv  -> calendar.mrv
// A crash between the renames leaves calendar.mrv.bak without calendar.mrv;
// the next start puts it back (RecoverInterruptedRestore). After the second
// rename the new file stands, and the next start removes the kept one. So the
// program always starts with either the old or the new database, never with
// none, and nothing of a killed restore stays behind.
#include "platform/cabinet/Cabinet.h"
#include "platform/core/PlatformText.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace restore {

enum class TRestoreFault {
    None,
    NotABackup,    // a name, the number of items, or a database that is not a calendar
    CabinetError,  // the cabinet cannot be read or its item not extracted (damaged, foreign)
    DatabaseError, // the extracted database does not open or fails its check
    ReplaceFailed, // a rename failed; the old database is back in place
    OpenFailed,    // the new database did not open; the old one is back in place
};

struct TRestoreStatus
{
    TRestoreFault fault = TRestoreFault::None;
    TPlatformMessage error; // the detail, worded when shown; empty when it worked
    // For a refused cabinet, why (an item name leading out of its folder, an
    // item larger than its data, a truncated file, ...).
    Cabinet::CabinetFault cabinet = Cabinet::CabinetFault::None;
    // After a restore over a damaged database: where the old file was kept.
    QString keptDamaged;

    explicit operator bool() const { return fault == TRestoreFault::None; }
    static TRestoreStatus Failed(TRestoreFault fault, const TPlatformMessage& error,
                                 Cabinet::CabinetFault cabinet = Cabinet::CabinetFault::None)
    {
        return {fault, error, cabinet, {}};
    }
};

// The points a restore passes, reported through TDatabaseRestore::OnStep as
// each is reached.
enum class TRestoreStep {
    Extracted,      // the item is in the scratch folder, the database untouched
    OldFileKept,    // the old file is "<database>.bak", no file at the database's path
    NewFileInPlace, // the extracted file is at the database's path
    NewFileOpened,  // the program's database is the new file; the kept one is gone
};

// What a restore needs of the program's open calendar database.
class IRestoreTarget
{
public:
    virtual ~IRestoreTarget() = default;
    // Closes the program's connection to the database file.
    virtual void CloseDatabase() = 0;
    // Opens the file at the database's path as the program's database and
    // loads it; true when open. Tells the user itself why it failed.
    virtual bool OpenDatabase() = 0;
};

// The name of a backup file ends exactly (letter case counts) in ".mrv.copy".
bool IsBackupFileName(const QString& path);
// A database item's file name ends exactly in ".mrv".
bool IsDatabaseItemName(const QString& fileName);
// The extension from the last "." is exactly ".mrv".
bool HasDatabaseExtension(const QString& fileName);
// Where the old file is kept while the new one is put in place.
QString KeptDatabasePath(const QString& databasePath);
// Where a damaged old file stays after the new one has opened:
// "<database>.damaged", or "<database>.damaged(1)", "(2)" ... when taken.
QString DamagedDatabasePath(const QString& databasePath);
// The kept old file once the new one stands: removed when it passes the
// check of every opening, else (damaged) renamed to DamagedDatabasePath, so
// that a restore never destroys what may still be saved from it. The new
// name, or empty when the file was removed or could not be renamed.
QString RetireKeptFile(const QString& databasePath);

class TDatabaseRestore
{
public:
    TDatabaseRestore(const QString& databasePath, const QString& scratchFolder);

    QString DatabasePath() const { return m_databasePath; }
    // The fixed name the item is extracted to: "restore.mrv" in the scratch folder.
    QString ExtractedPath() const;

    // Lists the backup's items. *itemNames receives their file names (without
    // folders) in the cabinet's order, also when the backup is refused.
    // Refused as NotABackup unless there is exactly one item, whose stored
    // name cannot lead out of a folder and whose file name ends in ".mrv".
    TRestoreStatus CheckBackup(const QString& backupPath, QStringList* itemNames = nullptr) const;
    // Extracts the one item to ExtractedPath (this user's alone), replacing
    // what a former run left there (and its journal files), and flushes it
    // to disk.
    TRestoreStatus Extract(const QString& backupPath);
    // The extracted file opens exclusively, passes SQLite's quick check and
    // holds table Calendar with every column of the program's own
    // (DatabaseError for the first two, NotABackup for the table).
    TRestoreStatus CheckExtracted() const;
    // Closes the target, swaps the extracted file in (with the old file's
    // mode, so a private calendar stays private) and opens it; a damaged old
    // file is kept (RetireKeptFile, the status's keptDamaged). On any failure
    // the old file is put back and opened again (ReplaceFailed, OpenFailed),
    // and the extracted file stays at ExtractedPath.
    TRestoreStatus Replace(IRestoreTarget& target);

    // Called at each point of TRestoreStep as it is reached.
    std::function<void(TRestoreStep)> OnStep;

private:
    void step(TRestoreStep reached) const;
    // Puts the kept file back at the database's path; false when it could not.
    bool putOldFileBack(TPlatformMessage* error) const;

    QString m_databasePath;
    QString m_scratchFolder;
};

// Removes the journal files SQLite would take for the file at `path`
// ("-journal", "-wal", "-shm"): left beside a file that replaced another, a
// journal of the other would be rolled into it at the next open.
void RemoveJournalFiles(const QString& path);

// At start, before the calendar database opens, what a killed restore left:
// - "<database>.bak" and no database (stopped between its renames): the kept
//   file is put back;
// - both (stopped after the new file took its place): the new file stays when
//   it opens and passes the check (the kept one is retired as after a
//   restore: RetireKeptFile), else the kept one is put back over it;
// - in `scratchFolder` (when given), the extracted work file, its journals
//   and the extractor's private folders are removed.
// True when the kept file was put back.
bool RecoverInterruptedRestore(const QString& databasePath, const QString& scratchFolder = {});

} // namespace restore
