#pragma once
// The one exception type of the database layer. Callers tell the failures of
// an open apart by the Jet error number the file format's users know:
// 3045 (file in use), 3031 (wrong or missing password), 3024 (file not found).
// Messages name files and SQL, never a password or a bound value.
#include <QString>
#include <stdexcept>

class DatabaseError : public std::runtime_error
{
public:
    static constexpr int NoJetError = 0;
    static constexpr int FileNotFound = 3024;
    static constexpr int WrongPassword = 3031;
    static constexpr int FileInUse = 3045;

    explicit DatabaseError(const QString& message, int jetCode = NoJetError, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_jetCode(jetCode), m_sqliteCode(sqliteCode)
    {
    }

    int JetCode() const { return m_jetCode; }
    // The help context an exception box reports: 5000000 plus the Jet error.
    int HelpContext() const { return m_jetCode != NoJetError ? 5'000'000 + m_jetCode : 0; }
    // The SQLite result code (extended when SQLite gave one), 0 when SQLite was not involved.
    int SqliteCode() const { return m_sqliteCode; }
    QString Message() const { return m_message; }

private:
    QString m_message;
    int m_jetCode;
    int m_sqliteCode;
};
