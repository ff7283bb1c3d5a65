#pragma once
// A connection to one SQLite database file, the thin layer the calendar's
// storage code works through. Files are opened by plain path (never a URI) and
// never created by opening; Create makes a new file.
//
// The calendar file is held exclusively: an advisory flock plus SQLite's
// exclusive locking mode with its write lock taken at open, so a second
// opener, in this process or another, fails with 3045. Rollback journal and
// full sync keep the file intact across a crash.
#include "platform/database/DatabaseError.h"
#include "platform/database/Query.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace dbdetail { struct Connection; }

struct DatabaseOptions
{
    bool exclusive = true; // false: shared with other shared openers
    bool readOnly = false;
    QString password = {}; // checked when the file is protected
    int busyTimeoutMs = 1000; // how long to wait for a lock held by a non-cooperating process
};

class Database
{
public:
    using Options = DatabaseOptions;

    static constexpr int DefaultPasswordIterations = 100'000;

    Database(); // closed
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file. Throws DatabaseError: 3024 missing file, 3045 in
    // use, 3031 missing or wrong password, 0 for a file that is not a database
    // (an empty file included) or is damaged.
    static Database Open(const QString& path, const Options& options = {});
    // Creates a new empty database file (fails when the path exists) and
    // returns it open with the given options.
    static Database Create(const QString& path, const Options& options = {});
    // A new empty database that lives in memory only (its Path is empty).
    static Database OpenInMemory();

    bool IsOpen() const { return m_connection != nullptr; }
    QString Path() const; // absolute
    bool IsReadOnly() const;
    void Close(); // finalizes every Query of this connection and releases the file
    // From now on every change is refused (SQLITE_READONLY) and IsReadOnly
    // is true: for a database in memory once it has been filled.
    void ForbidChanges();
    // Bytes of the database file as they are on disk, past SQLite and its
    // cache: up to `size` from `offset`, fewer at the file's end. Empty for
    // a database in memory.
    QByteArray ReadFileBytes(qint64 offset, qint64 size) const;
    qint64 FileSize() const; // -1 for a database in memory

    // Schema statements and other SQL without parameters (several may be
    // separated by ";").
    void Exec(const QString& sql);
    Query Prepare(const QString& sql);

    // One transaction at a time; Rollback without a transaction does nothing.
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    int64_t LastInsertId() const;
    int Changes() const;

    // Table names are bound, never spliced; comparison is case-insensitive.
    bool TableExists(const QString& table);
    QStringList TableColumns(const QString& table); // empty for a missing table

    int UserVersion();
    void SetUserVersion(int version);
    // "ok" for an intact file, otherwise SQLite's findings one per line.
    QString IntegrityCheck();
    // The same with PRAGMA quick_check: every page and record, without
    // comparing the indexes with their tables; fast enough for every open.
    QString QuickCheck();

    // The access check. SetPassword stores a salted verifier (never the
    // password); an empty password removes the protection.
    bool HasPassword();
    void SetPassword(const QString& newPassword, int iterations = DefaultPasswordIterations);

private:
    explicit Database(std::unique_ptr<dbdetail::Connection> connection);
    static Database openFile(const QString& absolutePath, const Options& options, bool created);
    dbdetail::Connection& connection() const; // throws when closed

    std::unique_ptr<dbdetail::Connection> m_connection;
};

// A table or column name as SQL text, in double quotes (a quote in it doubled):
// names read from a file go into statements only this way.
QString QuotedSqlName(const QString& name);

// Rolls back on destruction unless committed; begins at construction.
class Transaction
{
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.BeginTransaction(); }
    ~Transaction()
    {
        if (!m_done) {
            try { m_db.Rollback(); } catch (...) {} // the error that unwound us matters more
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit()
    {
        m_db.Commit();
        m_done = true;
    }
    void Rollback()
    {
        m_done = true;
        m_db.Rollback();
    }

private:
    Database& m_db;
    bool m_done = false;
};
