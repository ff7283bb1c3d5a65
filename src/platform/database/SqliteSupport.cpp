#include "platform/database/SqliteSupport.h"

#include "platform/database/DatabaseTexts.h"

#include <algorithm>
#include <cerrno>

namespace dbdetail {

DatabaseError SqliteError(sqlite3* db, int rc, const QString& context, const QString& statement)
{
    const int primary = rc & 0xff;
    int jet = DatabaseError::NoJetError;
    QString reason;
    // The operating system's error only means something for SQLite's own
    // file operations; it is kept for the others to tell a full disk.
    const int systemError =
        db && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) ? sqlite3_system_errno(db)
                                                                                                 : 0;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        jet = DatabaseError::FileInUse;
        reason = DatabaseTexts::Text(DatabaseTexts::InUse);
        break;
    case SQLITE_NOTADB:
        reason = DatabaseTexts::Text(DatabaseTexts::NotADatabase);
        break;
    case SQLITE_CORRUPT:
        reason = DatabaseTexts::Text(DatabaseTexts::Damaged);
        break;
    case SQLITE_FULL:
        reason = DatabaseTexts::Text(DatabaseTexts::DiskFull);
        break;
    default:
        if (systemError == ENOSPC || systemError == EDQUOT) {
            reason = DatabaseTexts::Text(DatabaseTexts::DiskFull);
            break;
        }
        // A file operation that failed says so in the system's words.
        if (systemError != 0) {
            reason = TPlatformMessage::SystemError(systemError).Text();
            break;
        }
        // The connection's message names tables, columns and SQL, never bound values.
        reason = QString::fromUtf8(db && (sqlite3_extended_errcode(db) == rc || sqlite3_errcode(db) == rc) ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        break;
    }
    return DatabaseError(context + QStringLiteral(": ") + reason, jet, rc, systemError, statement);
}

void ThrowSqlite(sqlite3* db, int rc, const QString& context, const QString& statement)
{
    throw SqliteError(db, rc, context, statement);
}

QString StatementContext(sqlite3* db, const TPlatformTextRow& row)
{
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return DatabaseTexts::Text(row, {file ? QString::fromUtf8(file) : QString()});
}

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
    const QString context = StatementContext(db, DatabaseTexts::CannotPrepare);
    if (rc != SQLITE_OK) ThrowSqlite(db, rc, context, sql);
    auto statement = std::make_shared<Statement>();
    statement->stmt = stmt;
    statement->sql = sql;
    if (!stmt) throw DatabaseError(context + QStringLiteral(": there is no statement"), 0, SQLITE_MISUSE, 0, sql);
    // A second statement would be silently ignored by SQLite; refuse it instead.
    const char* end = utf8.constData() + utf8.size();
    if (std::any_of(tail, end, [](char c) { return c != ';' && c != ' ' && c != '\t' && c != '\n' && c != '\r'; }))
        throw DatabaseError(context + QStringLiteral(": only one statement can be prepared"), 0, SQLITE_MISUSE, 0, sql);

    std::erase_if(statements, [](const std::weak_ptr<Statement>& w) { return w.expired(); });
    statements.push_back(statement);
    return statement;
}

} // namespace dbdetail
