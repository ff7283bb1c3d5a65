#pragma once
// Compaction of whole database files. The compacted copy is written with
// VACUUM INTO to a temporary file, checked (it opens, with the password when
// the file has one, and passes the integrity check), flushed to disk and only
// then renamed over the target, so the original is never lost: on any failure
// it is left exactly as it was and the temporary file is removed.
//
// The source is opened exclusively for the whole operation, so a file in use
// fails with 3045 and a protected file without the right password with 3031.
// The password record is copied with the rest of the file.
#include <QString>

// Writes a compacted copy of sourcePath to targetPath, which must not exist
// (or be the source itself). The temporary file goes into scratchFolder when
// one is given, else beside the target. Throws DatabaseError.
void CompactFile(const QString& sourcePath, const QString& targetPath, const QString& password = {},
                 const QString& scratchFolder = {});

// Compacts a file in place.
void CompactInPlace(const QString& path, const QString& password = {}, const QString& scratchFolder = {});
