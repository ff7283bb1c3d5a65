/*
 * Makes the files that the backup and restore tests work on: calendars with numbered rows,
 * databases of the wrong shape, and cabinets from the program or from gcab. The row number decides
 * title, dates and the seed of the note, and ReadRows returns rows in a fixed order so that two
 * states of a calendar can be compared as lists. ProgramFixture opens such a calendar in the
 * database module and frees the module when the test ends.
 */
#include "RestoreTestSupport.h"

#include "platform/cabinet/BackupFile.h"
#include "platform/core/TDateTime.h"
#include "store/schema/CalendarSchema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

namespace restoretest {

QByteArray NoteFor(int number)
{
    // The unsigned product wraps around, which is harmless for a seed; number 0 gives seed 7.
    QRandomGenerator random(static_cast<quint32>(number) * 2654435761u + 7);
    QByteArray note = "MNOTE\x01";
    // bounded(200) yields 0 to 199, so a note has 10 to 209 words, with a line break after every
    // ninth.
    const int words = 10 + static_cast<int>(random.bounded(200));
    for (int i = 0; i < words; ++i) note += QByteArray::number(random.generate()) + (i % 9 == 8 ? "\n" : " ");
    if (number % 3 == 0) { // a picture: every byte value, hardly compressible
        QByteArray picture(1024 + static_cast<int>(random.bounded(16 * 1024)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        // The length is given because the literal holds a zero byte, at which a plain conversion
        // would stop.
        note += QByteArray("\x89PNG\0\r\n", 7) + picture;
    }
    return note;
}

void MakeCalendarFile(const QString& path, int rows, int firstNumber)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database db = Database::Create(path);
    for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
        db.Exec(statement);
    db.SetUserVersion(CalendarSchema::CalendarFileVersion);
    Transaction transaction(db);
    Query insert = db.Prepare("INSERT INTO Calendar (Title, B_Date, End_Date, Description) VALUES (?1, ?2, ?3, ?4)");
    for (int n = firstNumber; n < firstNumber + rows; ++n) {
        // The day never passes 28, so it exists in every month. Number 30, for example, gives 1 +
        // 6 and 1 + 2, which is 3 July.
        const TDateTime start = TDateTime::FromDate(2024, 1 + n % 12, 1 + n % 28);
        insert.Bind(1, QStringLiteral("Entry %1").arg(n)).Bind(2, start).Bind(3, start).Bind(4, NoteFor(n)).Exec();
    }
    // All rows are inserted in one transaction, so they become lasting together here.
    transaction.Commit();
}

void MakeShortCalendarFile(const QString& path)
{
    QFile::remove(path);
    Database db = Database::Create(path);
    db.Exec("CREATE TABLE Calendar (ID INTEGER PRIMARY KEY, Title TEXT, B_Date TEXT, End_Date TEXT)");
    db.Exec("INSERT INTO Calendar (Title) VALUES ('short')");
}

void MakeOtherDatabaseFile(const QString& path)
{
    QFile::remove(path);
    Database db = Database::Create(path);
    db.Exec("CREATE TABLE Contacts (ID INTEGER PRIMARY KEY, Name TEXT)");
    db.Exec("INSERT INTO Contacts (Name) VALUES ('Anna')");
}

QList<StoredRow> ReadRows(Database& db)
{
    QList<StoredRow> rows;
    Query q = db.Prepare("SELECT ID, Title, Description FROM Calendar ORDER BY ID");
    while (q.Next()) rows.append({q.Value(0).AsInt64(), q.Value(1).AsString(), q.Value(2).AsBlob()});
    return rows;
}

QList<StoredRow> ReadRows(const QString& path)
{
    Database db = Database::Open(path, {.exclusive = true, .readOnly = true});
    return ReadRows(db);
}

// The date is fixed, so the cabinet's name does not depend on the day the tests run. A failure is
// recorded but does not stop the caller.
QString MakeBackup(const QString& databasePath, const QString& folder)
{
    QDir().mkpath(folder);
    QString written;
    const Cabinet::CabinetStatus status =
        Cabinet::WriteBackupCabinet(databasePath, folder, QDate(2024, 3, 5), &written);
    if (!status) ADD_FAILURE() << status.error.toStdString();
    return written;
}

QString MakeCabinetWithGcab(const QString& cabinet, const QString& workFolder, const QStringList& files)
{
    QProcess gcab;
    gcab.setWorkingDirectory(workFolder);
    // gcab runs inside workFolder, so the names in `files` are relative to it. If gcab cannot be
    // started, waitForFinished returns false and the branch below reports that too.
    gcab.start("gcab", QStringList{"-c", "-z", cabinet} + files);
    if (!gcab.waitForFinished(60000) || gcab.exitStatus() != QProcess::NormalExit || gcab.exitCode() != 0) {
        ADD_FAILURE() << "gcab failed: " << gcab.readAllStandardError().toStdString();
        return {};
    }
    return cabinet;
}

// Returns false and leaves the file untouched if the lengths differ or `from` is not there exactly
// once. Equal lengths keep every other byte at its offset.
bool ReplaceInFile(const QString& path, const QByteArray& from, const QByteArray& to)
{
    if (from.size() != to.size()) return false;
    QByteArray bytes = testsupport::readFile(path);
    const qsizetype at = bytes.indexOf(from);
    // The second search starts one byte further on, so overlapping finds count as well: "aa" in
    // "aaa" is found at 0 and 1 and refused.
    if (at < 0 || bytes.indexOf(from, at + 1) >= 0) return false;
    bytes.replace(at, from.size(), to);
    return testsupport::writeFile(path, bytes);
}

// Hidden and system entries are listed so that a leftover work file shows up, and the sorting lets
// tests compare with a fixed list.
QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

ProgramFixture::ProgramFixture()
{
    QDir().mkpath(tmpFiles());
    MakeCalendarFile(calendar(), 20);
    dm = CreateDatabasesDM();
    // Hooked up before the database is opened, so a reload caused by the opening is counted too.
    dm->OnReloadEntries = [this] { ++reloads; };
    dm->OpenDatabase(calendar());
    if (!dm->ADOConnection1().IsOpen()) ADD_FAILURE() << "the calendar did not open";
}

// The module's callback captures this fixture, so the module must go before the members do.
ProgramFixture::~ProgramFixture() { FreeDatabasesDM(); }

QStringList ProgramFixture::Texts() const
{
    QStringList texts;
    for (const MessageAnswerer::Record& box : boxes.Shown()) texts << box.text;
    return texts;
}

} // namespace restoretest
