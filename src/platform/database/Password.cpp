/*
 * Derives a PBKDF2 key from a password and a random salt, keeps both with the iteration count in a
 * table of the database, and checks a later password by repeating the derivation with the stored
 * salt and count. MakeVerifier builds the record in memory and WriteVerifier puts it in the file;
 * ReadVerifier loads it and Matches tests a password against it. A missing table, a usable record
 * and a damaged one stay three separate outcomes.
 */
#include "platform/database/Password.h"

#include "platform/database/Database.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace dbpassword {

namespace {

constexpr int SaltSize = 16;
constexpr int KeySize = 32;
// Bounds on what a file may ask for: a hostile count must not hang the open.
constexpr int MaxIterations = 10'000'000;

QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, KeySize);
}

[[noreturn]] void throwDamaged()
{
    throw DatabaseError(QStringLiteral("The password record of the database file is damaged."), 0, SQLITE_CORRUPT);
}

} // namespace

Verifier MakeVerifier(const QString& password, int iterations)
{
    // The same upper and lower limits apply in ReadVerifier, so a record made here is not refused
    // there for its count.
    if (iterations < 1 || iterations > MaxIterations)
        throw DatabaseError(QStringLiteral("The password iteration count %1 is out of range.").arg(iterations));
    Verifier v;
    v.salt.resize(SaltSize);
    QRandomGenerator::system()->generate(v.salt.begin(), v.salt.end());
    v.iterations = iterations;
    v.key = deriveKey(password, v.salt, iterations);
    return v;
}

bool Matches(const Verifier& verifier, const QString& password)
{
    if (password.isEmpty()) return false;
    const QByteArray key = deriveKey(password, verifier.salt, verifier.iterations);
    if (key.size() != verifier.key.size()) return false;
    // Collects the differing bits of all bytes, so the loop's length does not depend on where the
    // first mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(key[i] ^ verifier.key[i]);
    return diff == 0;
}

std::optional<Verifier> ReadVerifier(Database& db)
{
    if (!db.TableExists(QString::fromLatin1(AccessTable))) return std::nullopt;
    // A table that exists at all means protection: tampering must not open the file.
    Query q;
    try {
        q = db.Prepare(QStringLiteral("SELECT Salt, Iterations, Verifier FROM MorvantaAccess"));
        if (!q.Next()) throwDamaged();
    } catch (const DatabaseError& e) {
        // A busy or locked file says nothing about the record, so that error passes through and
        // the caller can retry. Other database errors, including the one thrown for a table
        // without rows, are reported as damage.
        if (e.JetCode() == DatabaseError::FileInUse) throw;
        throwDamaged();
    }
    Verifier v;
    v.salt = q.Value(0).AsBlob();
    // Read as 64 bits so an oversized count fails the range check below. Narrowed to int first,
    // 4294967297 would become 1 and pass.
    const int64_t iterations = q.Value(1).AsInt64();
    v.key = q.Value(2).AsBlob();
    if (v.salt.size() < 8 || v.salt.size() > 1024 || v.key.size() != KeySize || iterations < 1
        || iterations > MaxIterations)
        throwDamaged();
    v.iterations = int(iterations);
    return v;
}

void WriteVerifier(Database& db, const std::optional<Verifier>& verifier)
{
    std::optional<Transaction> own;
    // Drop, create and insert belong in one transaction: stopping after the drop would leave no
    // table, which ReadVerifier reports as an unprotected file.
    if (!db.InTransaction()) own.emplace(db);
    db.Exec(QStringLiteral("DROP TABLE IF EXISTS MorvantaAccess"));
    if (verifier) {
        db.Exec(QStringLiteral(
            "CREATE TABLE MorvantaAccess (Salt BLOB NOT NULL, Iterations INTEGER NOT NULL, Verifier BLOB NOT NULL)"));
        Query q = db.Prepare(QStringLiteral("INSERT INTO MorvantaAccess (Salt, Iterations, Verifier) VALUES (?, ?, ?)"));
        q.Bind(1, verifier->salt).Bind(2, verifier->iterations).Bind(3, verifier->key).Exec();
    }
    if (own) own->Commit();
}

} // namespace dbpassword
