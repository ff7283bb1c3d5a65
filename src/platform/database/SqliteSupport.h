#pragma once
// Internal to the database layer: the shared state of an open connection and
// of its prepared statements, and the mapping of SQLite errors.
#include "platform/database/DatabaseError.h"
#include "platform/database/DatabaseTexts.h"
#include "platform/database/FileLock.h"

#include <QString>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace dbdetail {

// Builds the error for an SQLite result code, using the connection's message
// when there is one. Busy and locked map to "file in use" (3045); a full disk
// (SQLITE_FULL, or an I/O error with ENOSPC) is told as one. The statement's
// SQL goes with the error apart from its message.
DatabaseError SqliteError(sqlite3* db, int rc, const QString& context, const QString& statement = QString());
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const QString& context, const QString& statement = QString());
// The context of a failed statement: the file it ran on, never its SQL.
// `row`: DatabaseTexts::CannotPrepare or CannotRun.
QString StatementContext(sqlite3* db, const TPlatformTextRow& row);

// A prepared statement. The connection finalizes it when it closes first, so
// a Query that outlives its Database fails cleanly instead of holding the file.
struct Statement
{
    sqlite3_stmt* stmt = nullptr;
    QString sql;
    ~Statement()
    {
        if (stmt) sqlite3_finalize(stmt);
    }
};

struct Connection
{
    sqlite3* db = nullptr;
    FileLock lock; // released only after the destructor has closed db
    QString path;
    bool readOnly = false;
    std::vector<std::weak_ptr<Statement>> statements;

    ~Connection();
    std::shared_ptr<Statement> Prepare(const QString& sql);
};

} // namespace dbdetail
