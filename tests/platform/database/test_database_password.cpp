// The password access check: right, wrong, missing, changed and removed
// passwords, tampered records, and no trace of the password in the file.
#include "DatabaseTestSupport.h"

#include "support/TestEnv.h"

using namespace dbtest;

namespace {

// Sets passwords on sample databases, closes them and checks which later opens get in. The
// protection is a record in the table MorvantaAccess inside the database, made of an iteration
// count, a salt and a verifier, which the tests read and alter with plain SQL. Opens are exclusive
// by default, so every database is closed, by a scope or as a temporary, before the same path is
// opened again.
constexpr int FewIterations = 1000; // the check is the same; only slower with more

// One history of passwords and one attempt to open. An empty given password is the same as giving
// none.
struct PasswordCase
{
    const char* name;
    QStringList passwordsSet; // applied in order; "" removes the protection
    QString given;
    bool opens;
};

// A password given for an unprotected file is ignored, not refused. Comparison is exact: case and
// a trailing blank count, and after a change only the newest password opens.
const PasswordCase passwordCases[] = {
    {"NoneSetNoneGiven", {}, "", true},
    {"NoneSetOneGiven", {}, "anything", true},
    {"SetNoneGiven", {"Secret1"}, "", false},
    {"SetWrongGiven", {"Secret1"}, "Secret2", false},
    {"SetRightGiven", {"Secret1"}, "Secret1", true},
    {"CaseMatters", {"Secret1"}, "secret1", false},
    {"TrailingBlankMatters", {"Secret1"}, "Secret1 ", false},
    {"Unicode", {QString::fromUtf8("Pässwörd ✓ пароль")}, QString::fromUtf8("Pässwörd ✓ пароль"), true},
    {"QuotesAndSemicolons", {"a\";b'=c"}, "a\";b'=c", true},
    {"RemovedNoneGiven", {"Secret1", ""}, "", true},
    {"ChangedOldGiven", {"Secret1", "Other2"}, "Secret1", false},
    {"ChangedNewGiven", {"Secret1", "Other2"}, "Other2", true},
};

class DatabasePassword : public DatabaseFolderTest, public ::testing::WithParamInterface<PasswordCase>
{
};

TEST_P(DatabasePassword, OpenChecksThePassword)
{
    const PasswordCase& c = GetParam();
    const QString path = MakeSample("calendar.mrv", 2);
    {
        Database db = Database::Open(path);
        for (const QString& p : c.passwordsSet) db.SetPassword(p, FewIterations);
        // Only the last entry decides: {"Secret1", ""} leaves the file unprotected, {"Secret1",
        // "Other2"} leaves it protected, and an empty list never protected it.
        EXPECT_EQ(db.HasPassword(), !c.passwordsSet.isEmpty() && !c.passwordsSet.last().isEmpty());
    }
    try {
        Database db = Database::Open(path, {.password = c.given});
        EXPECT_TRUE(c.opens);
        EXPECT_EQ(Names(db).size(), 2);
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(c.opens) << e.what();
        EXPECT_EQ(e.JetCode(), DatabaseError::WrongPassword);
        EXPECT_EQ(e.HelpContext(), 5003031);
        // Every string contains the empty one, so the check for a leaked password makes sense only
        // when one was given.
        if (!c.given.isEmpty()) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(c.given));
        }
    }
    // Shared mode must check the password just as the exclusive open above does; that handle is
    // already closed here.
    EXPECT_EQ(JetCodeOfOpen(path, {.exclusive = false, .password = c.given}), c.opens ? 0 : DatabaseError::WrongPassword);
}

INSTANTIATE_TEST_SUITE_P(Cases, DatabasePassword, ::testing::ValuesIn(passwordCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DatabasePasswordFile : public DatabaseFolderTest
{
};

TEST_F(DatabasePasswordFile, PasswordLeavesNoTraceInTheFile)
{
    const QString first = QString::fromUtf8("FirstPässword-9931");
    const QString second = "SecondPassword-7741";
    const QString path = MakeSample("calendar.mrv", 5);
    {
        Database db = Database::Open(path);
        db.SetPassword(first); // the real iteration count, once
        // SQLite's length() counts bytes for a blob, so these are the stored sizes: 16 bytes of
        // salt and 32 of verifier.
        Query q = db.Prepare("SELECT Iterations, length(Salt), length(Verifier) FROM MorvantaAccess");
        ASSERT_TRUE(q.Next());
        EXPECT_GE(q.Value(0).AsInt(), 100'000);
        EXPECT_EQ(q.Value(1).AsInt(), 16);
        EXPECT_EQ(q.Value(2).AsInt(), 32);
    }
    // The temporary closes at the end of the statement, which lets the next line open the file
    // with the new password.
    Database::Open(path, {.password = first}).SetPassword(second, FewIterations);
    EXPECT_NO_THROW(Database::Open(path, {.password = second}));

    const QByteArray bytes = testsupport::readFile(path);
    // The replaced password is searched for as well, since old content can linger in unused parts
    // of a database file.
    for (const QString& p : {first, second}) {
        // The same text has different bytes in each encoding: "ä" takes two in UTF-8 and one in
        // Latin-1. The third form is the raw UTF-16 memory of the string, two bytes for each unit.
        for (const QByteArray& form : {p.toUtf8(), p.toLatin1(),
                                       QByteArray(reinterpret_cast<const char*>(p.utf16()), p.size() * 2)}) {
            EXPECT_FALSE(bytes.contains(form)) << p.toStdString();
        }
        EXPECT_FALSE(bytes.contains(p.left(8).toUtf8())) << "not even a prefix";
    }
}

TEST_F(DatabasePasswordFile, SaltMakesEqualPasswordsStoreDifferently)
{
    const QString a = MakeSample("a.mrv", 1), b = MakeSample("b.mrv", 1);
    QByteArray verifiers[2];
    int n = 0;
    for (const QString& path : {a, b}) {
        Database db = Database::Open(path);
        db.SetPassword("same", FewIterations);
        // Salt and verifier are joined so that one comparison covers the whole stored secret.
        Query q = db.Prepare("SELECT Salt || Verifier FROM MorvantaAccess");
        ASSERT_TRUE(q.Next());
        verifiers[n++] = q.Value(0).AsBlob();
    }
    EXPECT_NE(verifiers[0], verifiers[1]);
}

TEST_F(DatabasePasswordFile, ATamperedRecordNeverOpensTheFile)
{
    // The record is emptied, given iteration counts of zero, of two billion and of text, given
    // values of the wrong length, or made unreadable by a renamed column. An empty table must not
    // count as "no password set", or deleting the row would remove the protection.
    const char* tampering[] = {
        "DELETE FROM MorvantaAccess",
        "UPDATE MorvantaAccess SET Iterations = 0",
        "UPDATE MorvantaAccess SET Iterations = 2000000000",
        "UPDATE MorvantaAccess SET Verifier = x'00'",
        "UPDATE MorvantaAccess SET Salt = x'0011'",
        "UPDATE MorvantaAccess SET Iterations = 'many'",
        "ALTER TABLE MorvantaAccess RENAME COLUMN Verifier TO Other",
    };
    for (const char* sql : tampering) {
        // Hashing the statement gives each kind of tampering a file name of its own.
        const QString path = MakeSample(QStringLiteral("t%1.mrv").arg(qHash(QString(sql))), 1);
        {
            Database db = Database::Open(path);
            db.SetPassword("Secret1", FewIterations);
            db.Exec(sql);
        }
        // Even the right password must fail, because the record it would be checked against is no
        // longer valid.
        for (const QString& given : {QString(), QString("Secret1")}) {
            try {
                Database::Open(path, {.password = given});
                ADD_FAILURE() << "opened after: " << sql;
            } catch (const DatabaseError& e) {
                // The code may differ with the kind of tampering. FileInUse is ruled out because
                // it would mean that a hold, not the record, stopped the open.
                EXPECT_NE(e.JetCode(), DatabaseError::FileInUse) << sql;
            }
        }
    }
}

TEST_F(DatabasePasswordFile, CreateWithAPasswordProtectsTheNewFile)
{
    const QString path = Path("new.mrv");
    // The temporary closes at once, so the failure below comes from the missing password and not
    // from a file in use.
    Database::Create(path, {.password = "Start1"});
    EXPECT_THROW(Database::Open(path), DatabaseError);
    EXPECT_TRUE(Database::Open(path, {.password = "Start1"}).HasPassword());
}

} // namespace
