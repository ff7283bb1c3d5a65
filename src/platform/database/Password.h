#pragma once
// The database password as an access check: the file keeps a salted
// PBKDF2-HMAC-SHA256 verifier in a table of its own ("MorvantaAccess", one
// row), never the password. The iteration count is stored with the salt so
// it can be raised later without breaking older files.
#include <QByteArray>
#include <QString>
#include <optional>

class Database;

namespace dbpassword {

inline constexpr const char* AccessTable = "MorvantaAccess";

struct Verifier
{
    QByteArray salt;
    int iterations = 0;
    QByteArray key;
};

Verifier MakeVerifier(const QString& password, int iterations);
// Constant-time comparison of the derived key; an empty password never matches.
[[nodiscard]] bool Matches(const Verifier& verifier, const QString& password);

// nullopt when the file is not protected. Throws DatabaseError when the
// stored record is damaged (so a damaged record never opens the file).
std::optional<Verifier> ReadVerifier(Database& db);
// Replaces the record; nullopt removes the protection. Runs inside the
// caller's transaction when one is active.
void WriteVerifier(Database& db, const std::optional<Verifier>& verifier);

} // namespace dbpassword
