#include "platform/database/Database.h"

#include "platform/database/DatabaseTexts.h"
#include "platform/database/Password.h"
#include "platform/database/SqliteSupport.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using dbdetail::Connection;

namespace {

QString openContext(const QString& path) { return DatabaseTexts::Text(DatabaseTexts::CannotOpen, {path}); }

// Runs one statement during open, reporting failures as failures to open.
void runOpenStep(sqlite3* db, const char* sql, const QString& path)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) dbdetail::ThrowSqlite(db, rc, openContext(path));
}

} // namespace

Database::Database(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}
Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

Connection& Database::connection() const
{
    if (!m_connection) throw DatabaseError(QStringLiteral("The database is not open."), 0, SQLITE_MISUSE);
    return *m_connection;
}

Database Database::Open(const QString& path, const Options& options)
{
    if (path.isEmpty())
        throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::NoFileNamed), DatabaseError::FileNotFound);
    return openFile(QFileInfo(path).absoluteFilePath(), options, false);
}

Database Database::Create(const QString& path, const Options& options)
{
    if (path.isEmpty()) throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::NoFileNamed));
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // O_EXCL: never take over a file that exists, even one appearing meanwhile.
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        throw DatabaseError(
            DatabaseTexts::Text(DatabaseTexts::CannotCreate, {absolute, TPlatformMessage::SystemError(err)}));
    }
    ::close(fd); // a brand-new file: no lock of this process lives on it yet
    Options writable = options;
    writable.readOnly = false;
    try {
        Database db = openFile(absolute, writable, true);
        db.SetUserVersion(0); // writes the header, so the file is a database from now on
        if (!options.password.isEmpty()) db.SetPassword(options.password);
        return db;
    } catch (...) {
        QFile::remove(absolute);
        throw;
    }
}

Database Database::OpenInMemory()
{
    auto conn = std::make_unique<Connection>();
    const int rc = sqlite3_open_v2(":memory:", &conn->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) dbdetail::ThrowSqlite(conn->db, rc, QStringLiteral("Cannot create a database in memory"));
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return Database(std::move(conn));
}

Database Database::openFile(const QString& path, const Options& options, bool created)
{
    // Nothing here reads SQLite's memory statistics, and keeping them takes a
    // global lock on every allocation SQLite makes. Only possible before
    // SQLite's first use; a later call is refused and changes nothing.
    static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    (void)configured;
    auto conn = std::make_unique<Connection>();
    conn->path = path;
    conn->readOnly = options.readOnly;
    conn->lock = FileLock::Acquire(path, options.exclusive ? FileLock::Mode::Exclusive : FileLock::Mode::Shared);
    // SQLite would take an empty file for a new database; opening never creates one.
    if (!created && conn->lock.FileSize() == 0)
        throw DatabaseError(openContext(path) + QStringLiteral(": ") + DatabaseTexts::Text(DatabaseTexts::NotADatabase),
                            0, SQLITE_NOTADB);

    // A connection is used by one thread at a time, so SQLite need not lock
    // it on every call (each column read would otherwise take a mutex).
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_EXRESCODE |
                      SQLITE_OPEN_NOMUTEX;
    // An absolute path starts with "/", so it is never read as a URI.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &conn->db, flags, nullptr);
    if (rc != SQLITE_OK) dbdetail::ThrowSqlite(conn->db, rc, openContext(path));
    sqlite3* db = conn->db;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // Files may come from anywhere: no schema tricks, no functions run from the schema.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    if (options.exclusive) runOpenStep(db, "PRAGMA locking_mode=EXCLUSIVE", path);
    // The first read takes SQLite's lock (and rolls back what a crash left);
    // an exclusive writable open also takes the write lock and, in exclusive
    // locking mode, keeps it until close.
    const bool takeWriteLock = options.exclusive && !options.readOnly;
    runOpenStep(db, takeWriteLock ? "BEGIN EXCLUSIVE" : "BEGIN", path);
    runOpenStep(db, "SELECT count(*) FROM sqlite_master", path);
    runOpenStep(db, "COMMIT", path);
    if (!options.readOnly) runOpenStep(db, "PRAGMA journal_mode=DELETE", path);
    runOpenStep(db, "PRAGMA synchronous=FULL", path);

    Database database(std::move(conn));
    if (auto verifier = dbpassword::ReadVerifier(database); verifier && !dbpassword::Matches(*verifier, options.password))
        throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::WrongPassword, {path}),
                            DatabaseError::WrongPassword);
    return database;
}

QString Database::Path() const { return m_connection ? m_connection->path : QString(); }
bool Database::IsReadOnly() const { return m_connection && m_connection->readOnly; }
void Database::Close() { m_connection.reset(); }

void Database::ForbidChanges()
{
    Exec(QStringLiteral("PRAGMA query_only = ON"));
    connection().readOnly = true;
}

QByteArray Database::ReadFileBytes(qint64 offset, qint64 size) const { return connection().lock.ReadAt(offset, size); }
qint64 Database::FileSize() const { return connection().lock.FileSize(); }

void Database::Exec(const QString& sql)
{
    sqlite3* db = connection().db;
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) dbdetail::ThrowSqlite(db, rc, dbdetail::StatementContext(db, DatabaseTexts::CannotRun), sql);
}

Query Database::Prepare(const QString& sql) { return Query(connection().Prepare(sql)); }

void Database::BeginTransaction()
{
    Connection& c = connection();
    if (InTransaction()) throw DatabaseError(QStringLiteral("A transaction is already active."), 0, SQLITE_MISUSE);
    Exec(c.readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::Commit()
{
    if (!InTransaction()) throw DatabaseError(QStringLiteral("There is no transaction to commit."), 0, SQLITE_MISUSE);
    Exec(QStringLiteral("COMMIT"));
}

void Database::Rollback()
{
    if (InTransaction()) Exec(QStringLiteral("ROLLBACK"));
}

bool Database::InTransaction() const { return sqlite3_get_autocommit(connection().db) == 0; }
int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(connection().db); }
int Database::Changes() const { return sqlite3_changes(connection().db); }

bool Database::TableExists(const QString& table)
{
    Query q = Prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    q.Bind(1, table);
    return q.Next();
}

QStringList Database::TableColumns(const QString& table)
{
    Query q = Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    q.Bind(1, table);
    QStringList columns;
    while (q.Next()) columns << q.Value(0).AsString();
    return columns;
}

int Database::UserVersion()
{
    Query q = Prepare(QStringLiteral("PRAGMA user_version"));
    return q.Next() ? q.Value(0).AsInt() : 0;
}

void Database::SetUserVersion(int version) { Exec(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

namespace {

// The findings of a check pragma, one per line ("ok" alone for none).
QString checkFindings(Database& db, const QString& pragma)
{
    Query q = db.Prepare(pragma);
    QStringList lines;
    while (q.Next()) lines << q.Value(0).AsString();
    return lines.join('\n');
}

} // namespace

QString Database::IntegrityCheck() { return checkFindings(*this, QStringLiteral("PRAGMA integrity_check")); }

QString Database::QuickCheck() { return checkFindings(*this, QStringLiteral("PRAGMA quick_check")); }

bool Database::HasPassword() { return dbpassword::ReadVerifier(*this).has_value(); }

void Database::SetPassword(const QString& newPassword, int iterations)
{
    if (newPassword.isEmpty())
        dbpassword::WriteVerifier(*this, std::nullopt);
    else
        dbpassword::WriteVerifier(*this, dbpassword::MakeVerifier(newPassword, iterations));
}

QString QuotedSqlName(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }
