#pragma once
// Which files an export must never write over: the open calendar database and
// the template databases of the program folder. Compared by file identity
// (device and inode), so another spelling of the path, a symbolic link or a
// hard link to one of them is recognised too.
#include <QString>
#include <QStringList>

// True when both paths name one existing file (links followed).
bool IsSameFile(const QString& first, const QString& second);

// The files an export target must not be: the open calendar database (its
// path from the database module, else the program folder's calendar.mrv) and
// the shipped templates.
QStringList ProtectedExportFiles();

// True when target is one of ProtectedExportFiles().
bool IsProtectedExportTarget(const QString& target);
