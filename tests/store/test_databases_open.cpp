// Opening the calendar database and testing database files.
#include "DatabasesTestSupport.h"

#include "store/schema/CalendarSchema.h"
#include "support/ShippedLanguage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <memory>

namespace {

using namespace storetest;

// Tests how the main calendar file is opened and how a candidate file is checked. OpenDatabase
// shows what it can: a sound file opens for writing, an unwritable or damaged one opens read-only
// with one warning, and a missing, protected or held one does not open. TestDatabase is stricter:
// it answers yes or no and leaves its own connection closed. prepare builds the file for a case,
// and the checks then look at the connection, the reload count, the boxes shown and, in places, at
// what a second process can do with the file. The counts run on across cases, so loops compare
// differences.
const QString OpenInUseText =
    "Database is already opened by another user. Only one user can access the local database at a time.";

enum class Prepared { Plain, HeldByOtherProgram, Missing, Protected, NotADatabase, WithoutCalendarTable };

// Prepares the file at `path` as the case says; the returned hold keeps
// another program on it.
std::unique_ptr<OtherProcessHold> prepare(Prepared kind, const QString& path)
{
    // Starts from no file at all, so nothing of the case before can show through; for Missing this
    // is already the whole preparation.
    QFile::remove(path);
    switch (kind) {
    case Prepared::Plain: MakeCalendarFile(path, 5); break;
    case Prepared::HeldByOtherProgram: {
        MakeCalendarFile(path, 5);
        auto hold = std::make_unique<OtherProcessHold>(path);
        EXPECT_TRUE(hold->Ready());
        // The caller has to keep the returned object for as long as the file shall stay held. The
        // other kinds return null.
        return hold;
    }
    case Prepared::Missing: break;
    case Prepared::Protected: MakeCalendarFile(path, 5, "secret"); break;
    case Prepared::NotADatabase: testsupport::writeFile(path, "This is a letter, not a calendar.\n"); break;
    case Prepared::WithoutCalendarTable: {
        // A valid database that merely lacks the expected table. db goes out of scope at the end
        // of this case, before the module tries the file.
        Database db = Database::Create(path);
        db.Exec("CREATE TABLE Other (ID INTEGER PRIMARY KEY)");
        break;
    }
    }
    return nullptr;
}

class OpenDatabaseTest : public DatabasesTest {};

// A damaged file counts as opened: the connection is open, the entries are reloaded and
// DatabasePath is set, just as for a sound one. What tells it apart is CalendarDamaged, the
// read-only connection and the warning. The held, missing and protected files leave the connection
// closed and cause no reload.
TEST_F(OpenDatabaseTest, OpensOrReportsEachKindOfFile)
{
    struct Case
    {
        const char* name;
        Prepared kind;
        bool opens;
        bool damaged;      // opened read-only as damaged: the box names the file and the way out
        QString box;       // exact text of the module's own box; empty: the exception box
        TMsgIcon icon;
    };
    const Case cases[] = {
        {"plain calendar", Prepared::Plain, true, false, {}, TMsgIcon::None},
        {"held by another program", Prepared::HeldByOtherProgram, false, false, OpenInUseText, TMsgIcon::Warning},
        {"missing file", Prepared::Missing, false, false, {}, TMsgIcon::Error},
        {"password protected", Prepared::Protected, false, false, {}, TMsgIcon::Error},
        {"not a database", Prepared::NotADatabase, true, true, {}, TMsgIcon::Warning},
        {"no Calendar table", Prepared::WithoutCalendarTable, true, true, {}, TMsgIcon::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left this file open, and prepare is about to remove and rebuild
        // it.
        dm->ADOConnection1().Close();
        // Bound to a name so that the second program keeps the file until the end of the round; as
        // a temporary it would be destroyed at once.
        const auto hold = prepare(c.kind, home.calendar());
        const qsizetype shownBefore = boxes.Shown().size();
        const int reloadsBefore = reloads;

        dm->OpenDatabase(home.calendar());

        EXPECT_EQ(dm->ADOConnection1().IsOpen(), c.opens);
        // A damaged file has to trigger the reload too, or its readable entries would not appear.
        EXPECT_EQ(reloads - reloadsBefore, c.opens ? 1 : 0);
        EXPECT_EQ(dm->CalendarDamaged(), c.damaged);
        const QList<MessageAnswerer::Record> shown = boxes.Shown().mid(shownBefore);
        if (c.opens && !c.damaged) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(dm->DatabasePath, home.calendar());
            continue;
        }
        // Exactly one box: a damaged file is also read-only, but that must not bring up a second
        // message.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Morvanta");
        EXPECT_EQ(shown[0].icon, c.icon);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(shown[0].text, c.box);
        }
        if (c.damaged) {
            EXPECT_TRUE(dm->ADOConnection1().IsReadOnly());
            EXPECT_EQ(dm->DatabasePath, home.calendar());
            EXPECT_TRUE(shown[0].text.startsWith("The calendar database " + QDir::toNativeSeparators(home.calendar())))
                << shown[0].text.toStdString();
            EXPECT_TRUE(shown[0].text.contains("restore a backup with File > Restore")) << shown[0].text.toStdString();
        }
        if (c.kind == Prepared::WithoutCalendarTable) {
            // The search is case-sensitive, so the lower-case word in "The calendar database" does
            // not satisfy it; the message has to name the table.
            EXPECT_TRUE(shown[0].text.contains("Calendar"));
        }
    }
}

TEST_F(OpenDatabaseTest, TheOpenFileIsHeldExclusivelyUntilAnotherIsOpened)
{
    MakeCalendarFile(home.calendar(), 3);
    const QString other = home.path("other.mrv");
    MakeCalendarFile(other, 2);

    dm->OpenDatabase(home.calendar());
    ASSERT_TRUE(dm->ADOConnection1().IsOpen());
    EXPECT_EQ(TryOpenFromOtherProcess(home.calendar()), "error 3045");

    // Opening the same path again reloads every entry.
    dm->OpenDatabase(home.calendar());
    EXPECT_TRUE(dm->ADOConnection1().IsOpen());
    // One reload for each of the two opens: the module must not skip a path because it is open
    // already.
    EXPECT_EQ(reloads, 2);

    // Opening another file lets go of the first one.
    dm->OpenDatabase(other);
    EXPECT_TRUE(dm->ADOConnection1().IsOpen());
    EXPECT_EQ(dm->DatabasePath, other);
    EXPECT_EQ(TryOpenFromOtherProcess(home.calendar()), "opened");
    EXPECT_EQ(TryOpenFromOtherProcess(other), "error 3045");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// The earlier database is not kept as a fallback. After the failure nothing is open, and the first
// file is free for other programs.
TEST_F(OpenDatabaseTest, AFailedOpenLeavesTheEarlierDatabaseClosed)
{
    ASSERT_TRUE(OpenMain());
    const QString missing = home.path("missing.mrv");

    dm->OpenDatabase(missing);

    EXPECT_FALSE(dm->ADOConnection1().IsOpen());
    EXPECT_EQ(TryOpenFromOtherProcess(home.calendar()), "opened");
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
}

TEST_F(OpenDatabaseTest, MessagesComeFromTheLanguageFile)
{
    // The entry replaces the built-in text, and the pair #n#r in it reaches the box as carriage
    // return and line feed.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Messages]\nDatabase message10=Die Datenbank ist schon offen.#n#rNur ein Benutzer.\n", "UTF-8")));
    MakeCalendarFile(home.calendar(), 1);
    OtherProcessHold hold(home.calendar());
    ASSERT_TRUE(hold.Ready());

    dm->OpenDatabase(home.calendar());
    // The language file was set outside the fixture's own objects, so it is taken away here;
    // otherwise later tests in the same process could get the German text.
    SetLanguageFile(nullptr);

    EXPECT_EQ(Texts(boxes), QStringList{"Die Datenbank ist schon offen.\r\nNur ein Benutzer."});
}

// With Russian chosen, what is wrong with a calendar file is Russian too, the
// damage SQLite finds and a file another program holds.
TEST_F(OpenDatabaseTest, WhatIsWrongWithTheFileIsToldInTheChosenLanguage)
{
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    // This kind involves no second program, so the pointer is null; the call is made for the file
    // it writes.
    const auto notADatabase = prepare(Prepared::NotADatabase, home.calendar());
    dm->OpenDatabase(home.calendar());
    ASSERT_EQ(boxes.Shown().size(), 1);
    // The reason in parentheses has to be translated along with the sentence around it, not passed
    // through in English.
    EXPECT_TRUE(boxes.Shown()[0].text.startsWith("База данных календаря " + QDir::toNativeSeparators(home.calendar()) +
                                                 " повреждена, и её нельзя прочитать (файл не является базой данных)."))
        << boxes.Shown()[0].text.toStdString();

    const QString held = home.path("TmpFiles/calendar.mrv");
    const auto hold = prepare(Prepared::HeldByOtherProgram, held);
    // TestDatabase reports a held file with an error box that names the path, where OpenDatabase
    // shows a warning with a text of its own and no path.
    EXPECT_FALSE(dm->TestDatabase(held));
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Shown()[1].text, "Файл базы данных \"" + held + "\" используется другим пользователем.");
    EXPECT_EQ(boxes.Shown()[1].icon, TMsgIcon::Error);
}

TEST_F(OpenDatabaseTest, AFileThatCannotBeChangedOpensReadOnlyAndSaysSoOnce)
{
    // Permission bits, not this user's access, are what a root run can see:
    // the module treats a file or folder without any write bit as read-only
    // for every user, so these cases run as root too.
    const QFile::Permissions writableFile = QFile::ReadOwner | QFile::WriteOwner;
    // The execute bit on a folder is what lets the files in it be reached by name. Without it the
    // open would fail altogether instead of falling back to reading.
    const QFile::Permissions writableFolder = writableFile | QFile::ExeOwner;
    struct Case
    {
        const char* name;
        QFile::Permissions file;
        QFile::Permissions folder;
        bool readOnly;
    };
    // In the third case the file itself stays writable. SQLite normally keeps its journal beside
    // the database, so a folder that takes no new files stands in the way of saving just as a
    // read-only file does.
    const Case cases[] = {
        {"writable", writableFile, writableFolder, false},
        {"file without write permission", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, writableFolder,
         true},
        {"folder without write permission", writableFile, QFile::ReadOwner | QFile::ExeOwner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1().Close();
        MakeCalendarFile(home.calendar(), 5);
        const qsizetype shownBefore = boxes.Shown().size();
        const int reloadsBefore = reloads;
        {
            // Put back even when a check below fails, so the folder can be removed.
            struct Permissions
            {
                QString file, folder;
                // The inner block ends before the next round begins, so MakeCalendarFile finds
                // both the file and the folder writable again.
                ~Permissions()
                {
                    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
                }
            } restore{home.calendar(), home.home()};
            ASSERT_TRUE(QFile::setPermissions(home.calendar(), c.file));
            ASSERT_TRUE(QFile::setPermissions(home.home(), c.folder));

            dm->OpenDatabase(home.calendar());

            ASSERT_TRUE(dm->ADOConnection1().IsOpen()) << "it still opens, and the entries load";
            EXPECT_EQ(reloads - reloadsBefore, 1);
            EXPECT_EQ(dm->ADOConnection1().IsReadOnly(), c.readOnly);
            const QList<MessageAnswerer::Record> shown = boxes.Shown().mid(shownBefore);
            if (c.readOnly) {
                ASSERT_EQ(shown.size(), 1);
                EXPECT_EQ(shown[0].text, "The calendar database is read-only. Changes cannot be saved.");
                EXPECT_EQ(shown[0].icon, TMsgIcon::Warning);
                // The connection itself refuses the write, so the protection does not depend on
                // the user interface. The writable case runs the same statement, which shows that
                // the statement is not what fails.
                EXPECT_THROW(dm->ADOConnection1().Exec("UPDATE Calendar SET Title = 'changed'"), DatabaseError);
            } else {
                EXPECT_TRUE(shown.isEmpty());
                EXPECT_NO_THROW(dm->ADOConnection1().Exec("UPDATE Calendar SET Title = 'changed'"));
            }
            dm->ADOConnection1().Close();
        }
    }
}

TEST_F(OpenDatabaseTest, AMissingColumnOrADamagedIndexIsSaidOnceAndTheFileStaysAsItWas)
{
    // Hashing the whole file makes even a single changed byte visible, wherever it lies.
    const auto sha256 = [](const QString& path) {
        return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256);
    };
    const QString shown = QDir::toNativeSeparators(home.calendar());

    {
        SCOPED_TRACE("a column missing");
        dm->ADOConnection1().Close();
        MakeCalendarFile(home.calendar(), 5);
        {
            // The inner block ends the life of db before the hash is taken and before the module
            // opens the file, which needs it to itself.
            Database db = Database::Open(home.calendar());
            db.Exec("ALTER TABLE Calendar DROP COLUMN B_Date");
        }
        const QByteArray before = sha256(home.calendar());
        const qsizetype shownBefore = boxes.Shown().size();
        const int reloadsBefore = reloads;

        dm->OpenDatabase(home.calendar());

        // Opened read-only all the same: the other columns of its rows are read.
        ASSERT_TRUE(dm->ADOConnection1().IsOpen());
        EXPECT_TRUE(dm->ADOConnection1().IsReadOnly());
        EXPECT_TRUE(dm->CalendarDamaged());
        EXPECT_EQ(reloads - reloadsBefore, 1) << "the entries load";
        // Rows are not dropped for the sake of one absent column: all five come back through
        // CalendarEntries.
        EXPECT_EQ(ReadRows(dm->CalendarEntries()).size(), 5);
        EXPECT_THROW(dm->CalendarEntries().Exec("UPDATE Calendar SET Title = 'changed'"), DatabaseError);
        const QList<MessageAnswerer::Record> told = boxes.Shown().mid(shownBefore);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].text, "The calendar database " + shown +
                                    " is damaged: its table Calendar lacks these columns: B_Date. It has been opened "
                                    "read-only and shows the entries that could be read from it: export them with "
                                    "File > Export or restore a backup with File > Restore. Changes cannot be saved.");
        EXPECT_EQ(told[0].icon, TMsgIcon::Warning);
        // Closed before the second hash, so anything that closing might write is part of the
        // comparison.
        dm->ADOConnection1().Close();
        EXPECT_EQ(sha256(home.calendar()), before);
    }
    {
        SCOPED_TRACE("a damaged index");
        dm->ADOConnection1().Close();
        MakeCalendarFile(home.calendar(), 40);
        qint64 rootPage = 0, pageSize = 0;
        {
            Database db = Database::Open(home.calendar());
            db.Exec("CREATE INDEX Calendar_Title ON Calendar (Title)");
            Query root = db.Prepare("SELECT rootpage FROM sqlite_master WHERE name = 'Calendar_Title'");
            // Stops the test if the index is not found: a root page of 0 would give a negative
            // offset in the seek below.
            ASSERT_TRUE(root.Next());
            rootPage = root.Int64At(0);
            Query size = db.Prepare("PRAGMA page_size");
            ASSERT_TRUE(size.Next());
            pageSize = size.Int64At(0);
        }
        {
            // The index's page gets a type no b-tree page has; the table is intact.
            QFile file(home.calendar());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1. With pages of 4096 bytes and the index on page 5, the
            // offset is (5 - 1) * 4096 = 16384, the first byte of that page, which holds the page
            // type.
            ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
            // One byte is replaced in place, so the file keeps its size and the other pages keep
            // their content.
            ASSERT_EQ(file.write(QByteArray(1, '\x7f')), 1);
        }
        const QByteArray before = sha256(home.calendar());
        const qsizetype shownBefore = boxes.Shown().size();
        const int reloadsBefore = reloads;

        dm->OpenDatabase(home.calendar());

        ASSERT_TRUE(dm->ADOConnection1().IsOpen()) << "it can still be looked at";
        EXPECT_TRUE(dm->ADOConnection1().IsReadOnly());
        EXPECT_TRUE(dm->CalendarDamaged());
        EXPECT_EQ(reloads - reloadsBefore, 1) << "the entries load";
        // Reading the rows does not need the broken index, so all 40 have to be there.
        EXPECT_EQ(ReadRows(dm->ADOConnection1()).size(), 40);
        const QList<MessageAnswerer::Record> told = boxes.Shown().mid(shownBefore);
        ASSERT_EQ(told.size(), 1) << "one message, not also the read-only one";
        // The text is compared from both ends; the reason in parentheses, which describes the
        // damage found, is left open.
        EXPECT_TRUE(told[0].text.startsWith("The calendar database " + shown + " is damaged (")) << told[0].text.toStdString();
        EXPECT_TRUE(told[0].text.endsWith("It has been opened read-only: you can look at the entries, export them with "
                                          "File > Export or restore a backup with File > Restore, but changes cannot "
                                          "be saved."))
            << told[0].text.toStdString();
        EXPECT_EQ(told[0].icon, TMsgIcon::Warning);
        EXPECT_THROW(dm->ADOConnection1().Exec("UPDATE Calendar SET Title = 'changed'"), DatabaseError);
        dm->ADOConnection1().Close();
        EXPECT_EQ(sha256(home.calendar()), before) << "nothing was written into it";

        // The intact file opens for writing again.
        MakeCalendarFile(home.calendar(), 3);
        // The read-only and damaged states belong to the file opened last, so a sound file has to
        // clear both.
        dm->OpenDatabase(home.calendar());
        EXPECT_FALSE(dm->ADOConnection1().IsReadOnly());
        EXPECT_FALSE(dm->CalendarDamaged());
    }
}

class TestDatabaseTest : public DatabasesTest {};

// A file that is no database gets no read-only opening here, as it does from OpenDatabase, but
// false and an error box: a candidate has to be fully usable to pass. In the loop the refused
// files bring up one box apiece, and the plain one brings up none.
TEST_F(TestDatabaseTest, TrueOnlyForAFileThatOpensExclusivelyWithoutPassword)
{
    struct Case
    {
        const char* name;
        Prepared kind;
        bool result;
        QString box; // exact text; empty with an icon: the exception box
        TMsgIcon icon;
    };
    const Case cases[] = {
        {"plain calendar", Prepared::Plain, true, {}, TMsgIcon::None},
        {"held by another program", Prepared::HeldByOtherProgram, false, {}, TMsgIcon::Error},
        {"missing file", Prepared::Missing, false, "Database not found.", TMsgIcon::Warning},
        {"password protected", Prepared::Protected, false, {}, TMsgIcon::Error},
        {"not a database", Prepared::NotADatabase, false, {}, TMsgIcon::Error},
    };
    // Lies in the scratch folder, so the main calendar file takes no part in these cases.
    const QString path = home.path("TmpFiles/calendar.mrv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hold = prepare(c.kind, path);
        const qsizetype shownBefore = boxes.Shown().size();

        EXPECT_EQ(dm->TestDatabase(path), c.result);

        // Has to hold after a refusal as well as after a success, or the connection would keep the
        // candidate file locked.
        EXPECT_FALSE(dm->ADOConnectionPack().IsOpen());
        const QList<MessageAnswerer::Record> shown = boxes.Shown().mid(shownBefore);
        if (c.icon == TMsgIcon::None) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(TryOpenFromOtherProcess(path), "opened") << "the test connection let go of the file";
            continue;
        }
        // Guards the access to shown[0] below, which would be out of range if no box had come up.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].icon, c.icon);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(shown[0].text, c.box);
        }
    }

    const qsizetype shownBefore = boxes.Shown().size();
    EXPECT_FALSE(dm->TestDatabase(QString()));
    EXPECT_EQ(boxes.Shown().size(), shownBefore) << "an empty path is refused silently";
}

TEST_F(TestDatabaseTest, TheOpenMainDatabaseDoesNotPass)
{
    ASSERT_TRUE(OpenMain());
    // The file itself is sound, but the main connection already holds it exclusively, and being
    // the same program does not help. The attempt must not disturb that connection, which is why
    // it is checked last.
    EXPECT_FALSE(dm->TestDatabase(home.calendar()));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
    EXPECT_TRUE(dm->ADOConnection1().IsOpen());
}

} // namespace
