#pragma once
// Builds the shipped database files from the schemas in store/schema.
#include "store/schema/CalendarSchema.h"

#include <QString>
#include <QStringList>

// Writes one empty database file of the given kind at path: its tables,
// PRAGMA user_version, rollback journal mode. The file is assembled under a
// temporary name beside path and renamed over it at the end; on failure the
// temporary file is removed, whatever was at path stays, and *error says why.
bool WriteDatabaseFile(const QString& path, CalendarSchema::FileKind kind, QString* error);

// Writes all five shipped files into folder (created when missing).
bool WriteShippedDatabases(const QString& folder, QString* error);
