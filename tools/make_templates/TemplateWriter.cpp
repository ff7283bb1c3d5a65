/*
 * Creates SQLite files from schema statements, each assembled under a temporary name and then
 * renamed to its final one. WriteShippedDatabases goes through a fixed list and calls
 * WriteDatabaseFile for each entry, which has build() fill the temporary file in a single
 * transaction. Errors travel upward as a false return with a text in *error, and WriteDatabaseFile
 * adds the path to it. The database must be closed before the rename, which build() ensures on
 * success.
 */
#include "TemplateWriter.h"

#include "PrintTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

using CalendarSchema::FileKind;

namespace {

// Closes the connection on every path out of WriteDatabaseFile.
struct Connection
{
    // Null until opened and again after build() has closed it; sqlite3_close() does nothing with a
    // null handle.
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    // SQLite allocates this text, so it is copied into *error and then freed; the connection's own
    // message stands in when none was set.
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// The shipped report templates, bound into PrintTemplates.
bool insertPrintTemplates(sqlite3* db, QString* error)
{
    sqlite3_stmt* raw = nullptr;
    const char* sql =
        "INSERT INTO PrintTemplates (ID, TemplateName, OwnerID, Header, Details, Footer) VALUES (?1, ?2, 0, ?3, ?4, ?5)";
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // Finalizes the statement on every return, and so before build() commits and closes:
    // sqlite3_close() refuses a connection that still has statements.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    for (const TShippedPrintTemplate& t : ShippedPrintTemplates()) {
        // A stepped statement must be reset before it takes new bindings; on the first pass this
        // has no effect.
        sqlite3_reset(raw);
        const QByteArray name = t.TemplateName.toUtf8();
        sqlite3_bind_int(raw, 1, t.ID);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as name dies at the end of each pass while
        // the statement lives on.
        sqlite3_bind_text(raw, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const QByteArray* parts[3] = {&t.Header, &t.Details, &t.Footer};
        // Parameters 3, 4 and 5 are Header, Details and Footer, matching the order in parts.
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_blob(raw, 3 + i, parts[i]->constData(), int(parts[i]->size()), SQLITE_TRANSIENT);
        if (sqlite3_step(raw) != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

bool build(const QString& path, FileKind kind, QString* error)
{
    Connection c;
    const QByteArray name = QFile::encodeName(path);
    // A failed open can still hand back a connection, which holds the message and is closed by c.
    if (sqlite3_open_v2(name.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(c.db ? sqlite3_errmsg(c.db) : "out of memory");
        return false;
    }
    // Has to come before BEGIN, since the journal mode cannot change inside a transaction.
    if (!exec(c.db, QStringLiteral("PRAGMA journal_mode=DELETE"), error)) return false;
    if (!exec(c.db, QStringLiteral("BEGIN"), error)) return false;
    for (const QString& statement : CalendarSchema::CreateStatements(kind))
        if (!exec(c.db, statement, error)) return false;
    if (kind == FileKind::PrintTemplates && !insertPrintTemplates(c.db, error)) return false;
    if (!exec(c.db, QStringLiteral("PRAGMA user_version=%1").arg(CalendarSchema::UserVersion(kind)), error)) return false;
    if (!exec(c.db, QStringLiteral("COMMIT"), error)) return false;
    // Closed by hand so that a failure is reported, which the destructor could not do. On failure
    // db stays set and the destructor tries again.
    if (sqlite3_close(c.db) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(c.db));
        return false;
    }
    c.db = nullptr;
    return true;
}

} // namespace

bool WriteDatabaseFile(const QString& path, FileKind kind, QString* error)
{
    // Same folder as the target, which keeps the rename within one file system.
    const QString temporary = path + QStringLiteral(".part");
    QString reason;
    // A file left by an earlier, interrupted run would otherwise be reopened.
    if (QFileInfo::exists(temporary) && !QFile::remove(temporary)) {
        reason = QStringLiteral("cannot remove the old temporary file");
    } else if (build(temporary, kind, &reason)) {
        // rename(2) replaces an existing file in one step; QFile::rename would not.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0)
            return true;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    // Reached by every failure, including a failed rename; removing a file that does not exist
    // merely returns false.
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool WriteShippedDatabases(const QString& folder, QString* error)
{
    const QDir dir(folder);
    // Creates folder itself too, along with any missing parents.
    if (!dir.mkpath(QStringLiteral("Templates"))) {
        *error = QStringLiteral("cannot create the folder %1").arg(dir.filePath(QStringLiteral("Templates")));
        return false;
    }
    const struct
    {
        const char* name;
        FileKind kind;
    } files[] = {
        {"calendar.mrv", FileKind::Calendar},
        {"Templates/PrintTemplates.prt", FileKind::PrintTemplates},
        {"Templates/export.tdb", FileKind::Export},
        {"Templates/bases.tdb", FileKind::Calendar},
        {"Templates/pm_bases.tdb", FileKind::Calendar},
    };
    // Stops at the first failure and keeps what is done: if the third file fails, the first two
    // are already in place.
    for (const auto& file : files)
        if (!WriteDatabaseFile(dir.filePath(QLatin1String(file.name)), file.kind, error)) return false;
    return true;
}
