#include "platform/database/SqliteSupport.h"

#include <algorithm>

namespace dbdetail {

DatabaseError SqliteError(sqlite3* db, int rc, const QString& context)
{
    const int primary = rc & 0xff;
    int jet = DatabaseError::NoJetError;
    QString reason;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        jet = DatabaseError::FileInUse;
        reason = QStringLiteral("the file is in use by another user");
        break;
    case SQLITE_NOTADB:
        reason = QStringLiteral("the file is not a database");
        break;
    case SQLITE_CORRUPT:
        reason = QStringLiteral("the database file is damaged");
        break;
    default:
        // The connection's message names tables, columns and SQL, never bound values.
        reason = QString::fromUtf8(db && (sqlite3_extended_errcode(db) == rc || sqlite3_errcode(db) == rc) ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        break;
    }
    return DatabaseError(context + QStringLiteral(": ") + reason, jet, rc);
}

void ThrowSqlite(sqlite3* db, int rc, const QString& context) { throw SqliteError(db, rc, context); }

Connection::~Connection()
{
    for (const auto& weak : statements) {
        if (auto statement = weak.lock()) {
            sqlite3_finalize(statement->stmt);
            statement->stmt = nullptr;
        }
    }
    sqlite3_close_v2(db); // rolls back an open transaction; nullptr is harmless
    db = nullptr;
    // lock is released by its own destructor, now that SQLite has let go of the file.
}

std::shared_ptr<Statement> Connection::Prepare(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), 0, &stmt, &tail);
    const QString context = QStringLiteral("Cannot prepare \"%1\"").arg(sql);
    if (rc != SQLITE_OK) ThrowSqlite(db, rc, context);
    auto statement = std::make_shared<Statement>();
    statement->stmt = stmt;
    statement->sql = sql;
    if (!stmt) throw DatabaseError(context + QStringLiteral(": there is no statement"), 0, SQLITE_MISUSE);
    // A second statement would be silently ignored by SQLite; refuse it instead.
    const char* end = utf8.constData() + utf8.size();
    if (std::any_of(tail, end, [](char c) { return c != ';' && c != ' ' && c != '\t' && c != '\n' && c != '\r'; }))
        throw DatabaseError(context + QStringLiteral(": only one statement can be prepared"), 0, SQLITE_MISUSE);

    std::erase_if(statements, [](const std::weak_ptr<Statement>& w) { return w.expired(); });
    statements.push_back(statement);
    return statement;
}

} // namespace dbdetail
