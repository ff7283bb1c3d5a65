#pragma once
// The backup file: a cabinet named after the database and the day.
//   <folder>/<database name less its last four characters><yyyy-mm-dd>.mrv.copy
// and when that is taken "(1)", "(2)" ... before ".mrv.copy":
//   calendar.mrv on 5 March 2024 -> calendar2024-03-05.mrv.copy,
//   the next one that day        -> calendar2024-03-05(1).mrv.copy.
#include "platform/cabinet/Cabinet.h"

#include <QDate>
#include <QString>

namespace Cabinet {

// The path of candidate `number` (0 is the plain name). `databaseFileName`
// may carry folders; only its file name counts, and a name of four characters
// or fewer contributes nothing. Empty for an invalid date.
QString BackupFileCandidate(const QString& folder, const QString& databaseFileName, const QDate& date, int number);

// The first candidate whose name nothing (file, folder, link) holds yet. It
// only looks: CreateBackupFile is what claims a name.
QString BackupFileName(const QString& folder, const QString& databaseFileName, const QDate& date);

// Claims the first free candidate by creating it empty and exclusively
// (O_CREAT | O_EXCL): a name that is taken meanwhile, by another process
// too, is skipped and never opened, and a link there is never followed.
// *path receives the created file.
CabinetStatus CreateBackupFile(const QString& folder, const QString& databaseFileName, const QDate& date,
                               QString* path);

// Writes the backup of `databasePath` into `folder` for `date`: claims the
// name with CreateBackupFile, then writes the cabinet (the database under
// ItemNameForPath) to a temporary file that is renamed over the claimed empty
// one. Nothing is written for an empty path, a missing database or a missing
// folder; when writing fails the claimed file is removed again.
// *backupPath receives the backup file on success.
CabinetStatus WriteBackupCabinet(const QString& databasePath, const QString& folder, const QDate& date,
                                 QString* backupPath = nullptr);

} // namespace Cabinet
