#pragma once
// The backup file: a cabinet named after the database and the day.
//   <folder>/<database name less its last four characters><yyyy-mm-dd>.mrv.copy
// and when that is taken "(1)", "(2)" ... before ".mrv.copy":
//   calendar.mrv on 5 March 2024 -> calendar2024-03-05.mrv.copy,
//   the next one that day        -> calendar2024-03-05(1).mrv.copy.
// The cabinet is written whole under a hidden work name in the same folder
// and only then given its name, so a backup name never stands for an empty
// or partial file.
// It carries the SHA-256 of its own bytes (CabinetSeal.h), so that reading
// it back refuses any byte that changed since.
#include "platform/cabinet/Cabinet.h"

#include <QDate>
#include <QString>

namespace Cabinet {

// The path of candidate `number` (0 is the plain name). `databaseFileName`
// may carry folders; only its file name counts, and a name of four characters
// or fewer contributes nothing. Empty for an invalid date.
QString BackupFileCandidate(const QString& folder, const QString& databaseFileName, const QDate& date, int number);

// The first candidate whose name nothing (file, folder, link) holds yet. It
// only looks: PlaceBackupFile is what takes a name.
QString BackupFileName(const QString& folder, const QString& databaseFileName, const QDate& date);

// Gives the finished file `written` (in `folder`) the first free candidate
// name. A name is taken atomically and never from anything that holds it
// (file, folder, dangling link), by another process too: a hard link where
// the file system has them, else a rename that refuses to replace. `written`
// is gone afterwards. *path receives the backup file.
CabinetStatus PlaceBackupFile(const QString& written, const QString& folder, const QString& databaseFileName,
                              const QDate& date, QString* path);

// The hidden name a backup is written under in `folder` before it gets its
// own: ".<plain backup name>.<process>-<random>.tmp".
QString BackupWorkFileName(const QString& folder, const QString& databaseFileName, const QDate& date);
// Whether a path has that form (the test before anything is removed).
bool IsBackupWorkFile(const QString& path);

// Writes the backup of `databasePath` into `folder` for `date`: the cabinet
// (the database under ItemNameForPath) goes to a work file, gets the
// database's mode and is then placed with PlaceBackupFile. Nothing is written
// for an empty path, a missing database or a missing folder; when writing
// fails the work file is removed. While the work file exists its path is kept
// in the file `workRecord` when one is given, so that a start after a crash
// can remove it (RemoveAbandonedBackupWork). *backupPath receives the backup
// file on success.
CabinetStatus WriteBackupCabinet(const QString& databasePath, const QString& folder, const QDate& date,
                                 QString* backupPath = nullptr, const QString& workRecord = {});

// After a crash: removes the work file named in `workRecord` (only a file of
// the work-file form) and the record itself. True when a work file was removed.
bool RemoveAbandonedBackupWork(const QString& workRecord);

} // namespace Cabinet
