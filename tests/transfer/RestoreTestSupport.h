#pragma once
// Shared pieces of the backup and restore tests: calendar files with rows and
// note blobs, backup cabinets as the backup writes them and odd cabinets made
// by gcab, and a program folder with the database module open on its
// calendar.
#include "platform/database/Database.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace restoretest {

// Notes of mixed content and size, some with bytes of every value.
QByteArray NoteFor(int number);
// A new calendar file of the program's own shape with `rows` rows numbered
// from `firstNumber` (titles "Entry <n>", notes NoteFor(n)).
void MakeCalendarFile(const QString& path, int rows, int firstNumber = 0);
// A file with table `Calendar` holding only some of its columns.
void MakeShortCalendarFile(const QString& path);
// A database file without table Calendar.
void MakeOtherDatabaseFile(const QString& path);

struct StoredRow
{
    qint64 id = 0;
    QString title;
    QByteArray note;
    bool operator==(const StoredRow&) const = default;
};
QList<StoredRow> ReadRows(Database& db);
QList<StoredRow> ReadRows(const QString& path);

// The backup cabinet of a file as the backup writes it, in `folder`.
QString MakeBackup(const QString& databasePath, const QString& folder);
// A cabinet made by gcab from files of `workFolder` (stored under the given
// relative names); empty on failure.
QString MakeCabinetWithGcab(const QString& cabinet, const QString& workFolder, const QStringList& files);
// Replaces the only occurrence of `from` by `to` (same length) in a file.
bool ReplaceInFile(const QString& path, const QByteArray& from, const QByteArray& to);

// Every name in a folder, hidden ones included.
QStringList FolderEntries(const QString& folder);

// A program folder whose calendar.mrv (rows 0..19) is open in the database
// module, with reloads counted and every message box and file dialog answered.
class ProgramFixture : public ::testing::Test
{
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    QString calendar() const { return home.path("calendar.mrv"); }
    QString tmpFiles() const { return home.path("TmpFiles"); }
    QStringList Texts() const;

    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    FileDialogAnswerer dialogs;
    TDatabasesDM* dm = nullptr;
    int reloads = 0;
};

} // namespace restoretest
