// The export template and other database files picked for export or import.
#include "DatabasesTestSupport.h"

#include "store/ExportImportDatabases.h"
#include "support/ShippedLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

using namespace storetest;
using Action = PasswordPrompts::Action;

// Tests the second database module, which opens the export template and files picked for import or
// export on connections apart from the main calendar's. OpenExternalDatabase reports a protected
// file as an error, while OpenExternalDatabaseWithPassword asks until the password is right or the
// user cancels. The fixture creates the module and frees it again, and scripted helpers answer the
// message boxes and password prompts and record what was shown. The record of boxes grows during a
// test, so looped cases note its size first and then look at the new entries.
const QString InUseText = "Database is already opened by another user.";

class ExternalTest : public DatabasesTest
{
protected:
    ExternalTest() { ex = CreateDatabasesEx(); }
    // A derived destructor runs before the base fixture is destroyed, so the module lets go of its
    // files while the fixture's own members still exist.
    ~ExternalTest() override { FreeDatabasesEx(); }

    TDatabasesEx* ex = nullptr;
};

// Runs four kinds of file through both openers, eight rounds on one path that is rebuilt each
// time. For files without a password the two have to behave alike, down to the text of the box.
TEST_F(ExternalTest, BothOpenersTellFilesApart)
{
    enum class Kind { Plain, Missing, HeldByOtherProgram, NotADatabase };
    struct Case
    {
        const char* name;
        Kind kind;
        bool opens;
        QString box; // exact text; empty with an icon: the exception box
        TMsgIcon icon;
    };
    const Case cases[] = {
        {"plain file", Kind::Plain, true, {}, TMsgIcon::None},
        {"missing file", Kind::Missing, false, "Database not found.", TMsgIcon::Warning},
        {"held by another program", Kind::HeldByOtherProgram, false, InUseText, TMsgIcon::Warning},
        {"not a database", Kind::NotADatabase, false, {}, TMsgIcon::Error},
    };
    const QString path = home.path("Import/source.mrv");
    QDir().mkpath(home.path("Import"));
    for (const bool withPassword : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withPassword ? ", sibling opener" : ", own opener"));
            QFile::remove(path);
            // Lives for one round: it is destroyed at the end of the loop body, before the next
            // round removes the file and prepares it anew.
            std::unique_ptr<OtherProcessHold> hold;
            if (c.kind == Kind::Plain || c.kind == Kind::HeldByOtherProgram) MakeCalendarFile(path, 7);
            if (c.kind == Kind::NotADatabase) testsupport::writeFile(path, "Subject,Start\n\"a\",\"b\"\n");
            if (c.kind == Kind::HeldByOtherProgram) {
                hold = std::make_unique<OtherProcessHold>(path);
                // The helper program reports that it is ready after its own exclusive open has
                // worked. Going on earlier would let the module get the file first, and the case
                // would fail at random.
                ASSERT_TRUE(hold->Ready());
            }
            const qsizetype shownBefore = boxes.Shown().size();
            // No answers are scripted, because neither opener may ask for the password of a file
            // that has none.
            PasswordPrompts prompts({});

            const bool opened =
                withPassword ? ex->OpenExternalDatabaseWithPassword(path) : ex->OpenExternalDatabase(path);

            EXPECT_EQ(opened, c.opens);
            EXPECT_EQ(ex->ADOConnectionVMD().IsOpen(), c.opens);
            EXPECT_TRUE(prompts.SeenPrompts().isEmpty());
            // The records of earlier rounds are still in the list: with two boxes shown before,
            // mid(2) leaves those of this round.
            const QList<MessageAnswerer::Record> shown = boxes.Shown().mid(shownBefore);
            if (c.opens) {
                EXPECT_TRUE(shown.isEmpty());
                EXPECT_EQ(ReadRows(ex->ADOConnectionVMD()).size(), 7);
                EXPECT_EQ(TryOpenFromOtherProcess(path), "error 3045");
                ex->CloseExternalDatabase();
                EXPECT_FALSE(ex->ADOConnectionVMD().IsOpen());
                EXPECT_EQ(TryOpenFromOtherProcess(path), "opened");
                continue;
            }
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].icon, c.icon);
            EXPECT_EQ(shown[0].caption, "Morvanta");
            if (!c.box.isEmpty()) {
                EXPECT_EQ(shown[0].text, c.box);
            }
        }
    }
}

// With Russian chosen, why a picked file does not open is Russian too: a file
// that is no database, a protected one.
TEST_F(ExternalTest, WhyAFileDoesNotOpenIsToldInTheChosenLanguage)
{
    const QString text = home.path("Import/text.mrv");
    testsupport::writeFile(text, "Subject,Start\n\"a\",\"b\"\n");
    const QString protectedFile = home.path("Import/protected.mrv");
    MakeCalendarFile(protectedFile, 3, "pw");
    // The chosen language lasts as long as this object, so the message boxes of other tests are
    // not affected.
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    const struct
    {
        QString path;
        QString text;
    } cases[] = {
        {text, "Не удаётся открыть файл базы данных \"" + text + "\": файл не является базой данных."},
        {protectedFile, "Пароль к файлу базы данных \"" + protectedFile + "\" не указан или неверен."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const qsizetype shown = boxes.Shown().size();
        PasswordPrompts prompts({});

        EXPECT_FALSE(ex->OpenExternalDatabase(c.path));

        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().last().text, c.text);
        EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Error);
    }
}

// The holder here is this same program, through the main connection, and the answer is the same as
// for a foreign one. The main connection has to survive both refusals.
TEST_F(ExternalTest, TheOpenCalendarDatabaseIsRefusedAsInUse)
{
    MakeCalendarFile(home.calendar(), 3);
    ASSERT_TRUE(OpenMain());

    EXPECT_FALSE(ex->OpenExternalDatabase(home.calendar()));
    EXPECT_FALSE(ex->OpenExternalDatabaseWithPassword(home.calendar()));

    EXPECT_EQ(Texts(boxes), (QStringList{InUseText, InUseText}));
    EXPECT_FALSE(ex->ADOConnectionVMD().IsOpen());
    EXPECT_TRUE(dm->ADOConnection1().IsOpen());
}

// The opener for the own format does not ask for a password: the open fails with one error box and
// no prompt.
TEST_F(ExternalTest, AProtectedFileOfTheOwnFormatGoesToTheExceptionBox)
{
    const QString path = home.path("protected.mrv");
    MakeCalendarFile(path, 3, "pw");
    PasswordPrompts prompts({});

    EXPECT_FALSE(ex->OpenExternalDatabase(path));

    EXPECT_TRUE(prompts.SeenPrompts().isEmpty());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
    EXPECT_FALSE(ex->ADOConnectionVMD().IsOpen());
}

TEST_F(ExternalTest, ASiblingFileAsksForItsPasswordUntilRightOrCancelled)
{
    struct Case
    {
        const char* name;
        QString password; // of the file; empty: not protected
        QList<PasswordPrompts::Answer> answers;
        bool opens;
        QStringList boxes;
    };
    // Mixes a non-ASCII letter, quotes, an ampersand, a semicolon and an equals sign, so a
    // password that is altered or cut short on its way to the database does not open the file.
    const QString secret = "Ünïcode & \"quotes\"; Mode=Share";
    // A wrong password brings up a box and then a new prompt, so "wrong, then right" has two
    // answers and one box. An empty OK brings up its box within the same prompt, so one answer is
    // enough there. Three blanks count as a password, not as an empty field.
    const Case cases[] = {
        {"no password", {}, {}, true, {}},
        {"right at once", secret, {{secret}}, true, {}},
        {"wrong, then right", secret, {{"wrong"}, {secret, Action::Enter}}, true, {IncorrectText}},
        {"blanks only", "   ", {{"   "}}, true, {}},
        {"empty OK, then right", secret, {{secret, Action::Ok, true}}, true, {"Password box cannot be empty."}},
        {"cancelled", secret, {{"", Action::Cancel}}, false, {}},
        {"wrong, then Escape", secret, {{"wrong"}, {"", Action::Escape}}, false, {IncorrectText}},
    };
    const QString path = home.path("Import/pellmarch.vmd");
    QDir().mkpath(home.path("Import"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before may have left the file open, and it is about to be replaced. In the
        // first round nothing is open, and the call has to be harmless then too.
        ex->CloseExternalDatabase();
        QFile::remove(path);
        MakeCalendarFile(path, 12, c.password);
        const QByteArray bytes = testsupport::readFile(path);
        const qsizetype shownBefore = boxes.Shown().size();
        PasswordPrompts prompts(c.answers);

        EXPECT_EQ(ex->OpenExternalDatabaseWithPassword(path), c.opens);

        EXPECT_EQ(ex->ADOConnectionVMD().IsOpen(), c.opens);
        // Together with Pending this says that the script was used up exactly: no prompt went
        // without an answer and no answer was left over.
        EXPECT_EQ(prompts.Unexpected(), 0);
        EXPECT_EQ(prompts.Pending(), 0);
        ASSERT_EQ(prompts.SeenPrompts().size(), c.answers.size());
        for (qsizetype i = 0; i < prompts.SeenPrompts().size(); ++i) {
            // The first prompt must not claim a wrong password, and a repeated one must: with two
            // prompts the flags are false, then true.
            EXPECT_EQ(prompts.SeenPrompts()[i].passwordWrong, i > 0) << "prompt " << i;
            EXPECT_TRUE(prompts.SeenPrompts()[i].editWasEmpty) << "prompt " << i;
        }
        EXPECT_EQ(Texts(boxes).mid(shownBefore), c.boxes);
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(PasswordFrm, nullptr);
        if (c.opens) {
            EXPECT_EQ(ReadRows(ex->ADOConnectionVMD()).size(), 12);
        }
        EXPECT_EQ(testsupport::readFile(path), bytes) << "opening does not change the file";
    }
}

TEST_F(ExternalTest, FreeingTheModuleReleasesItsFiles)
{
    const QString path = home.path("target.vmd");
    MakeCalendarFile(path, 1);
    ASSERT_TRUE(ex->OpenExternalDatabaseWithPassword(path));
    ASSERT_TRUE(ex->OpenExportTemplate());

    // Neither connection is closed beforehand, so freeing the module has to release both files by
    // itself.
    FreeDatabasesEx();

    EXPECT_EQ(DatabasesEx, nullptr);
    EXPECT_EQ(TryOpenFromOtherProcess(path), "opened");
    EXPECT_EQ(TryOpenFromOtherProcess(home.path("Templates/export.tdb")), "opened");
    // Gives the fixture's destructor a module to free again.
    ex = CreateDatabasesEx();
    EXPECT_EQ(ex, DatabasesEx);
}

TEST_F(ExternalTest, TheExportTemplateIsCompactedWhenClosed)
{
    const QString exportFile = home.path("Templates/export.tdb");
    // Taken before the template is opened, so the comparison after closing catches work files of
    // the compaction as well as the planted export.tmp.
    const QStringList folder = QDir(home.path("Templates")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_TRUE(ex->OpenExportTemplate());
    ASSERT_TRUE(ex->ADOConnectionExport().IsOpen());
    EXPECT_EQ(TryOpenFromOtherProcess(exportFile), "error 3045");
    {
        // The prepared statement lives in this block, so it is gone before the rows are deleted
        // and the file is compacted.
        Query insert = ex->ADOConnectionExport().Prepare("INSERT INTO CalendarExp (Title, Description) VALUES (?1, ?2)");
        for (int i = 0; i < 200; ++i) insert.Bind(1, QString("Entry %1").arg(i)).Bind(2, QString(NoteFor(i).toHex())).Exec();
    }
    ex->ADOConnectionExport().Exec("DELETE FROM CalendarExp");
    // Deleting rows normally leaves the freed pages in a SQLite file, so this size still reflects
    // the 200 entries, and the compacted file has to be smaller.
    const qint64 used = QFileInfo(exportFile).size();
    ASSERT_TRUE(testsupport::writeFile(home.path("Templates/export.tmp"), "stale"));

    ex->CloseExportTemplate();

    EXPECT_FALSE(ex->ADOConnectionExport().IsOpen());
    EXPECT_LT(QFileInfo(exportFile).size(), used);
    EXPECT_EQ(QDir(home.path("Templates")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), folder);
    // This open works because the template was let go, and it shows that the emptied table
    // outlives the compaction.
    Database reopened = Database::Open(exportFile);
    EXPECT_TRUE(reopened.TableExists("CalendarExp"));
    reopened.Close();

    // Closing again, without an open template, changes nothing.
    const QByteArray bytes = testsupport::readFile(exportFile);
    ex->CloseExportTemplate();
    EXPECT_EQ(testsupport::readFile(exportFile), bytes);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// A missing picked file gets a warning with its own text; a missing template is reported as an
// error instead.
TEST_F(ExternalTest, AMissingExportTemplateGoesToTheExceptionBox)
{
    QFile::remove(home.path("Templates/export.tdb"));
    EXPECT_FALSE(ex->OpenExportTemplate());
    EXPECT_FALSE(ex->ADOConnectionExport().IsOpen());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
}

} // namespace
