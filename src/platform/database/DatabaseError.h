#pragma once
// The one exception type of the database layer. Callers tell the failures of
// an open apart by the Jet error number the file format's users know:
// 3045 (file in use), 3031 (wrong or missing password), 3024 (file not found).
// Messages name files, never SQL, a password or a bound value: they may reach
// the user. The statement that failed travels apart, for logs.
#include "platform/core/PlatformText.h"

#include <QString>
#include <cerrno>
#include <cstring>
#include <stdexcept>

class DatabaseError : public std::runtime_error
{
public:
    static constexpr int NoJetError = 0;
    static constexpr int FileNotFound = 3024;
    static constexpr int WrongPassword = 3031;
    static constexpr int FileInUse = 3045;

    explicit DatabaseError(const QString& message, int jetCode = NoJetError, int sqliteCode = 0, int systemError = 0,
                           const QString& statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement), m_jetCode(jetCode),
          m_sqliteCode(sqliteCode), m_systemError(systemError)
    {
    }

    int JetCode() const { return m_jetCode; }
    // The help context an exception box reports: 5000000 plus the Jet error.
    int HelpContext() const { return m_jetCode != NoJetError ? 5'000'000 + m_jetCode : 0; }
    // The SQLite result code (extended when SQLite gave one), 0 when SQLite was not involved.
    int SqliteCode() const { return m_sqliteCode; }
    // The errno of the file operation that failed, 0 when none is known.
    int SystemError() const { return m_systemError; }
    QString Message() const { return m_message; }
    // The SQL of the statement that failed; empty when none did.
    const QString& Statement() const { return m_statement; }

    // The write found no room: SQLite's "database or disk is full", or a file
    // operation that failed with ENOSPC (or the user's quota, EDQUOT).
    bool DiskFull() const
    {
        constexpr int SqliteFull = 13; // SQLITE_FULL, without SQLite's header here
        return (m_sqliteCode & 0xff) == SqliteFull || m_systemError == ENOSPC || m_systemError == EDQUOT;
    }

private:
    QString m_message;
    QString m_statement;
    int m_jetCode;
    int m_sqliteCode;
    int m_systemError;
};

// The system's text for an errno, for the messages of failed file operations.
// In the language chosen for the program.
inline QString SystemErrorText(int err) { return TPlatformMessage::SystemError(err).Text(); }

// Whether an error (of any kind) is a database write that found the disk full.
inline bool IsDiskFull(const std::exception& e)
{
    const auto* db = dynamic_cast<const DatabaseError*>(&e);
    return db && db->DiskFull();
}
