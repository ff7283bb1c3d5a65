#pragma once
// Reads database files through the sqlite3 command-line tool, a reader that
// shares no code with the program, so a test sees the file as it really is.
#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace sqlitecli {

struct Result
{
    bool ran = false; // the tool started and finished
    int exitCode = -1;
    QString out, err;
};

// Runs sqlite3 with the given arguments (no ~/.sqliterc is read).
Result run(const QStringList& arguments);

// Runs one statement on file (read-only unless writable) and returns its rows
// as JSON objects; an empty array when it yields none. Adds a test failure and
// returns an empty array when the tool fails.
QJsonArray query(const QString& file, const QString& sql, bool writable = false);

// The single value of a one-row, one-column query.
QJsonValue scalar(const QString& file, const QString& sql);

} // namespace sqlitecli
