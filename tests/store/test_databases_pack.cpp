// Compaction of database files and of the print-template database.
#include "DatabasesTestSupport.h"

#include "platform/core/ProgramFolder.h"
#include "support/ShippedLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace storetest;
using Action = PasswordPrompts::Action;

// Text for a pack that was tried and failed. Refusals such as a missing or busy file have texts of
// their own.
const QString CannotPackText = "Error. Cannot pack database.";

class PackDatabaseTest : public DatabasesTest
{
protected:
    // A main database with free space: rows with notes, half of them (those
    // with pictures among them) deleted.
    void MakeMainWithFreeSpace()
    {
        MakeCalendarFile(home.calendar(), 400);
        Database db = Database::Open(home.calendar());
        // Removes the odd IDs, so with IDs running from 1 to 400, 200 rows stay. The connection is
        // local and is gone before a test opens the file itself.
        db.Exec("DELETE FROM Calendar WHERE ID % 2 = 1");
    }
};

TEST_F(PackDatabaseTest, TheOpenMainDatabaseKeepsEveryRowLosesFreeSpaceAndStaysHeld)
{
    MakeMainWithFreeSpace();
    // Read by path while nothing holds the file. After the pack the rows are read through the main
    // connection, which keeps other openers out.
    const QList<Row> before = ReadRows(home.calendar());
    const qint64 sizeBefore = QFileInfo(home.calendar()).size();
    ASSERT_TRUE(OpenMain());
    // OpenMain itself causes this one reload. It is the baseline for the check after the pack,
    // where a second reload would make the count 2.
    ASSERT_EQ(reloads, 1);

    EXPECT_TRUE(dm->PackDatabase(home.calendar()));

    EXPECT_TRUE(boxes.Shown().isEmpty());
    // The bound is strict: a file of 800 KB must end below 400 KB, so a pack that only trims a few
    // pages fails here.
    EXPECT_LT(QFileInfo(home.calendar()).size(), sizeBefore / 2);
    ASSERT_TRUE(dm->ADOConnection1().IsOpen());
    EXPECT_EQ(ReadRows(dm->ADOConnection1()), before);
    EXPECT_EQ(dm->ADOConnection1().IntegrityCheck(), "ok");
    EXPECT_EQ(reloads, 1) << "the file keeps its rows: the entries are not reloaded";
    // The hold must be back after the pack, not just an open connection: a second process still
    // gets this error.
    EXPECT_EQ(TryOpenFromOtherProcess(home.calendar()), "error 3045");
    // Hidden entries count, so a leftover dot file is noticed too. Without NoDotAndDotDot the
    // folder would never look empty.
    EXPECT_TRUE(QDir(home.path("TmpFiles")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The open main database (whose compacted copy cannot be written because
// TmpFiles is unusable), or a closed file whose pages are damaged.
class PackFailureTest : public PackDatabaseTest, public ::testing::WithParamInterface<bool> {};

// Runs once per parameter value. Both set-ups share the checks on bytes and message; the hold and
// the reload count matter only for the main database.
TEST_P(PackFailureTest, LeavesTheFileAsItWasAndReopensTheMainDatabase)
{
    const bool main = GetParam();
    MakeMainWithFreeSpace();
    QString path = home.calendar();
    if (main) {
        ASSERT_TRUE(OpenMain());
        // The folder has to go first, since a file cannot be written under the name of an existing
        // folder. With a plain file there, nothing can be created inside TmpFiles.
        QDir(home.path("TmpFiles")).removeRecursively();
        ASSERT_TRUE(testsupport::writeFile(home.path("TmpFiles"), "not a folder"));
    } else {
        path = home.path("damaged.mrv");
        // The damage goes into a copy that no connection has open, and path now points at it.
        ASSERT_TRUE(QFile::copy(home.calendar(), path));
        DamagePagesAfterFirst(path);
    }
    // Taken after the set-up, so in the damaged case the damaged bytes are the baseline: a failed
    // pack must leave even those unchanged.
    const QByteArray bytes = testsupport::readFile(path);

    EXPECT_FALSE(dm->PackDatabase(path));

    EXPECT_EQ(testsupport::readFile(path), bytes);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, CannotPackText);
    EXPECT_EQ(boxes.Shown()[0].caption, "Morvanta");
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
    // The expected state is the parameter itself: open again for the main database, and still
    // closed in the other case, where OpenMain was never called.
    EXPECT_EQ(dm->ADOConnection1().IsOpen(), main);
    if (main) {
        EXPECT_EQ(TryOpenFromOtherProcess(path), "error 3045");
        EXPECT_EQ(reloads, 1);
    }
    // Looks for work files directly in the home folder; entryList does not descend into
    // subfolders. The test's own damaged.mrv matches neither pattern.
    const QStringList left = QDir(home.home()).entryList({"*compact*", "tmp.mrv"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// Bool() supplies false and true, and the lambda turns each into a readable test name.
INSTANTIATE_TEST_SUITE_P(Databases, PackFailureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OpenMainDatabase" : "DamagedOtherFile";
                         });

TEST_F(PackDatabaseTest, RefusesMissingBusyAndEmptyPathsWithTheirMessages)
{
    const QString other = home.path("other.mrv");
    MakeCalendarFile(other, 20);
    const QByteArray bytes = testsupport::readFile(other);
    // The hold lasts to the end of the test, so the last call below finds the file busy.
    OtherProcessHold hold(other);
    ASSERT_TRUE(hold.Ready());

    // An empty path is refused silently. That is why four calls give three boxes, and box 0
    // belongs to the missing file.
    EXPECT_FALSE(dm->PackDatabase(QString()));
    EXPECT_FALSE(dm->PackDatabase(home.path("missing.mrv")));
    // An existing folder is not a database file and gets the same answer as a missing one.
    EXPECT_FALSE(dm->PackDatabase(home.path("Templates")));
    EXPECT_FALSE(dm->PackDatabase(other));

    ASSERT_EQ(boxes.Shown().size(), 3);
    EXPECT_EQ(boxes.Shown()[0].text, "Database not found.");
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Warning);
    EXPECT_EQ(boxes.Shown()[1].text, "Database not found.");
    EXPECT_EQ(boxes.Shown()[2].text, "Cannot pack database because it is opened by another user.");
    EXPECT_EQ(boxes.Shown()[2].icon, TMsgIcon::Error);
    EXPECT_EQ(testsupport::readFile(other), bytes);
    EXPECT_FALSE(dm->ADOConnectionPack().IsOpen());
}

TEST_F(PackDatabaseTest, TheMainDatabaseUnderAnotherSpellingCountsAsAnotherFile)
{
    ASSERT_TRUE(OpenMain());
    // Leads to the main file by a detour, so the path text differs from the one it was opened
    // under. The pack then treats it as a foreign file and runs into the main connection's own
    // hold.
    const QString sameFile = home.path("TmpFiles/../calendar.mrv");

    EXPECT_FALSE(dm->PackDatabase(sameFile));

    EXPECT_EQ(Texts(boxes), QStringList{"Cannot pack database because it is opened by another user."});
    EXPECT_TRUE(dm->ADOConnection1().IsOpen());
}

TEST_F(PackDatabaseTest, AProtectedFileIsCompactedWithThePasswordTheUserFinallyTypes)
{
    struct Case
    {
        const char* name;
        // One answer per prompt, in order. An answer with emptyOkFirst presses OK on an empty box
        // first, and the same prompt stays open for the real text.
        QList<PasswordPrompts::Answer> answers;
        bool packed;
        // Message boxes expected from this case alone, in order.
        QStringList boxes;
    };
    // In "wrong twice, then right", three answers meet three prompts, the two refusals give two
    // boxes, and the pack succeeds. In "wrong, then Escape", the text typed before Escape is not
    // tried, so only the first guess gives a box.
    const Case cases[] = {
        {"right at once", {{"s3cret pass"}}, true, {}},
        {"wrong twice, then right",
         {{"guess"}, {"other guess", Action::Enter}, {"s3cret pass"}},
         true,
         {IncorrectText, IncorrectText}},
        {"empty OK first, then right", {{"s3cret pass", Action::Ok, true}}, true, {"Password box cannot be empty."}},
        {"cancelled", {{"", Action::Cancel}}, false, {}},
        {"wrong, then Escape", {{"guess"}, {"typed", Action::Escape}}, false, {IncorrectText}},
        {"closed", {{"typed", Action::CloseBox}}, false, {}},
    };
    const QString path = home.path("Export/sibling.vmd");
    QDir().mkpath(home.path("Export"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh file, because an earlier one may already have been compacted.
        QFile::remove(path);
        MakeCalendarFile(path, 300, "s3cret pass");
        {
            // The inner scope ends this connection before the pack. Deleting the IDs above 50
            // leaves free space to reclaim.
            Database db = Database::Open(path, {.password = "s3cret pass"});
            db.Exec("DELETE FROM Calendar WHERE ID > 50");
        }
        const QList<Row> before = ReadRows(path, "s3cret pass");
        const QByteArray bytes = testsupport::readFile(path);
        // The boxes pile up over all cases. After the second case two are recorded, so the third
        // compares only from index 2 on.
        const qsizetype shownBefore = boxes.Shown().size();
        PasswordPrompts prompts(c.answers);

        EXPECT_EQ(dm->PackDatabase(path), c.packed);

        EXPECT_EQ(prompts.Unexpected(), 0);
        EXPECT_EQ(prompts.Pending(), 0);
        // Must stop the test on a mismatch, because the loop below indexes the answers by prompt
        // number.
        ASSERT_EQ(prompts.SeenPrompts().size(), c.answers.size());
        for (qsizetype i = 0; i < prompts.SeenPrompts().size(); ++i) {
            const PasswordPrompts::Seen& seen = prompts.SeenPrompts()[i];
            // Each refused password makes the next prompt say so.
            EXPECT_EQ(seen.passwordWrong, i > 0) << "prompt " << i;
            // A refused password is not left in the edit for the next prompt.
            EXPECT_TRUE(seen.editWasEmpty) << "prompt " << i;
            EXPECT_TRUE(seen.modalActive) << "prompt " << i;
            if (c.answers[i].emptyOkFirst) {
                EXPECT_TRUE(seen.stayedOpenOnEmpty);
            }
        }
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(Texts(boxes).mid(shownBefore), c.boxes);
        EXPECT_FALSE(dm->ADOConnectionPack().IsOpen());
        if (!c.packed) {
            EXPECT_EQ(testsupport::readFile(path), bytes);
            // The remaining checks concern a compacted file; an abandoned pack only has to leave
            // the bytes alone.
            continue;
        }
        EXPECT_LT(QFileInfo(path).size(), bytes.size());
        EXPECT_EQ(ReadRows(path, "s3cret pass"), before);
        // Still protected, with the same password.
        try {
            // Has to throw. If it returns, the next line records the failure.
            Database::Open(path);
            ADD_FAILURE() << "opened without the password";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.JetCode(), DatabaseError::WrongPassword);
        }
    }
}

class TemplatesTest : public DatabasesTest
{
protected:
    QString templates() const { return home.path("Templates/PrintTemplates.prt"); }
    // Lists names only, hidden ones included. Comparing two listings shows whether a compaction
    // left a file behind.
    QStringList templateFolder() const
    {
        return QDir(home.path("Templates")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Rows with parts, half of them deleted again, as a print session leaves it.
    void UseTemplates()
    {
        // Writes through the module's own connection, so OpenTemplates must have succeeded before.
        Database& db = dm->ADOConnectionTemplates();
        Query insert = db.Prepare("INSERT INTO PrintTemplates (TemplateName, Header, Details) VALUES (?1, ?2, ?3)");
        for (int i = 0; i < 60; ++i) insert.Bind(1, QString("Template %1").arg(i)).Bind(2, NoteFor(i)).Bind(3, NoteFor(i + 1)).Exec();
        // Of the 60 rows just added, IDs 1 to 10 stay, which is the count the compaction test
        // expects.
        db.Exec("DELETE FROM PrintTemplates WHERE ID > 10");
    }
    QList<QString> TemplateNames()
    {
        // Opens the file a second time, so the module's connection, which holds it, must be closed
        // first.
        Database db = Database::Open(templates(), {.readOnly = true});
        QList<QString> names;
        Query q = db.Prepare("SELECT TemplateName FROM PrintTemplates ORDER BY ID");
        while (q.Next()) names << q.Value(0).AsString();
        return names;
    }
};

TEST_F(TemplatesTest, OpenThenCompactKeepsTheRowsAndLeavesNoWorkFile)
{
    // Listed before the stale work file is planted, so the equal listing at the end also proves
    // that file was removed.
    const QStringList folder = templateFolder();
    ASSERT_TRUE(dm->OpenTemplates());
    ASSERT_TRUE(dm->ADOConnectionTemplates().IsOpen());
    EXPECT_EQ(TryOpenFromOtherProcess(templates()), "error 3045");
    UseTemplates();
    const qint64 used = QFileInfo(templates()).size();
    // A work file a crashed session left behind.
    ASSERT_TRUE(testsupport::writeFile(home.path("Templates/PrintTemplates.tmp"), "stale"));

    dm->CompactTemplates();

    // Unlike packing the main database, compacting the templates ends with the connection closed.
    EXPECT_FALSE(dm->ADOConnectionTemplates().IsOpen());
    EXPECT_LT(QFileInfo(templates()).size(), used);
    EXPECT_EQ(TemplateNames().size(), 10);
    EXPECT_EQ(templateFolder(), folder);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(TemplatesTest, CompactWithoutOpenDoesNothing)
{
    const QByteArray bytes = testsupport::readFile(templates());
    // No OpenTemplates came before, and the closed connection makes this call leave the file
    // alone.
    dm->CompactTemplates();
    EXPECT_EQ(testsupport::readFile(templates()), bytes);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(TemplatesTest, AFailedCompactionLeavesTheTemplatesAsTheyWere)
{
    ASSERT_TRUE(dm->OpenTemplates());
    UseTemplates();
    // Closed directly rather than through CompactTemplates, so the file keeps its filled pages and
    // can be damaged from outside.
    dm->ADOConnectionTemplates().Close();
    DamagePagesAfterFirst(templates());
    ASSERT_TRUE(dm->OpenTemplates()) << "the schema page is intact";
    // Taken after the reopening, so only changes made by the compaction itself can break the
    // comparison.
    const QByteArray bytes = testsupport::readFile(templates());
    const QStringList folder = templateFolder();

    dm->CompactTemplates();

    EXPECT_EQ(testsupport::readFile(templates()), bytes);
    EXPECT_EQ(templateFolder(), folder);
    EXPECT_TRUE(boxes.Shown().isEmpty()) << "a failed template compaction is not reported";
}

// With Russian chosen, a template file without its table is told in Russian.
TEST_F(TemplatesTest, ATemplateFileWithoutItsTableIsToldInTheChosenLanguage)
{
    QFile::remove(templates());
    // The temporary connection ends with this statement, so nothing has the file open when
    // OpenTemplates runs.
    Database::Create(templates()).Exec("CREATE TABLE Other (ID INTEGER PRIMARY KEY)");
    // Must be in force before OpenTemplates builds its message, and lasts until the end of the
    // test.
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    EXPECT_FALSE(dm->OpenTemplates());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "Таблица \"PrintTemplates\" отсутствует в \"" + templates() + "\".");
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
}

TEST_F(TemplatesTest, AMissingTemplateFileGoesToTheExceptionBox)
{
    QFile::remove(templates());
    EXPECT_FALSE(dm->OpenTemplates());
    EXPECT_FALSE(dm->ADOConnectionTemplates().IsOpen());
    ASSERT_EQ(boxes.Shown().size(), 1);
    // Only the icon is checked here; the wording of the box is left open.
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
}

} // namespace
