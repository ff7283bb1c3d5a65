// A calendar opened read-only because it is damaged can be saved whole: the
// database exports read its entries, the backup holds its file byte for byte,
// and a restore keeps it beside the restored calendar.
#include "ExportTestSupport.h"
#include "RestoreTestSupport.h"

#include "platform/cabinet/Cabinet.h"
#include "platform/core/TDateTime.h"
#include "store/Databases.h"
#include "store/EntryStore.h"
#include "transfer/BackupForm.h"
#include "transfer/RestoreForm.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <functional>

namespace {

using namespace exporttest;

QByteArray Sha256(const QString& path)
{
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256).toHex();
}

QStringList TitlesOf(const QString& path)
{
    Database db = Database::Open(path, {.exclusive = true, .readOnly = true});
    Query q = db.Prepare(QStringLiteral("SELECT OwnerID, Title FROM Calendar ORDER BY ID"));
    QStringList titles;
    while (q.Next()) titles << (q.Int64At(0) == 0 ? QString() : QStringLiteral("  ")) + q.StringAt(1);
    return titles;
}

class DamagedCalendarTest : public ExportTest
{
protected:
    // Entries, one of them recurring with two changed occurrences; then the
    // root page of the index on OwnerID (what the exports would look rows up
    // by) gets a page type no b-tree page has, and the calendar is opened
    // again, as at the next start.
    void SetUp() override
    {
        const qint64 weekly = Insert({{"Title", QStringLiteral("Weekly")},
                                      {"B_Date", Db(2024, 5, 1, 10)},
                                      {"End_Date", Db(2024, 5, 1, 11)},
                                      {"Repeat", QStringLiteral("2")},
                                      {"Count_Val", qint64(1)},
                                      {"Week_Days", QStringLiteral("0001000")},
                                      {"HasException", QStringLiteral("Y")}});
        for (int i = 1; i <= 30; ++i)
            Insert({{"Title", QStringLiteral("Entry %1").arg(i)}, {"B_Date", Db(2024, 5, 2, 9)},
                    {"End_Date", Db(2024, 5, 2, 10)}, {"Description", QByteArray("note ") + QByteArray::number(i)}});
        for (const char* title : {"Moved A", "Moved B"})
            Insert({{"OwnerID", weekly}, {"Type", QStringLiteral("4")}, {"Title", QString::fromLatin1(title)},
                    {"B_Date", Db(2024, 5, 8, 12)}, {"End_Date", Db(2024, 5, 8, 13)}});
        expected = QStringList{"Weekly", "  Moved A", "  Moved B"};
        for (int i = 1; i <= 30; ++i) expected << QStringLiteral("Entry %1").arg(i);

        qint64 rootPage = 0, pageSize = 0;
        {
            Query root = db().Prepare("SELECT rootpage FROM sqlite_master WHERE name = 'Calendar_OwnerID'");
            ASSERT_TRUE(root.Next());
            rootPage = root.Int64At(0);
            Query size = db().Prepare("PRAGMA page_size");
            ASSERT_TRUE(size.Next());
            pageSize = size.Int64At(0);
        }
        DatabasesDM->ADOConnection1().Close();
        {
            QFile file(calendarPath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
            ASSERT_EQ(file.write(QByteArray(1, '\x7f')), 1);
        }
        damagedSha = Sha256(calendarPath());
        DatabasesDM->OpenDatabase(calendarPath());
        ASSERT_TRUE(DatabasesDM->CalendarDamaged());
        ASSERT_TRUE(DatabasesDM->ADOConnection1().IsReadOnly());
        ASSERT_EQ(Messages().size(), 1) << "the damage is told at opening";
    }

    QStringList expected; // as the export writes them: each master, then its occurrences
    QByteArray damagedSha;
};

TEST_F(DamagedCalendarTest, BothDatabaseExportsSaveEveryEntry)
{
    for (const TExportFormat format : {TExportFormat::OwnDatabase, TExportFormat::SiblingDatabase}) {
        SCOPED_TRACE(int(format));
        const QString target = home.path(format == TExportFormat::OwnDatabase ? "Export/saved.mrv" : "Export/saved.vmd");
        RecordingProgress progress;
        ASSERT_TRUE(ExportToDatabase(format, target, &progress));
        EXPECT_EQ(progress.max, 33);
        EXPECT_EQ(TitlesOf(target), expected) << "each master followed by its changed occurrences";
    }
    EXPECT_EQ(Sha256(calendarPath()), damagedSha) << "nothing was written into it";
    EXPECT_TRUE(DatabasesDM->CalendarDamaged());
}

TEST_F(DamagedCalendarTest, TheBackupHoldsTheDamagedFileByteForByte)
{
    ScopedClock clock(TDateTime::FromDateTime(2024, 3, 5, 12, 0));
    QDir().mkpath(home.path("Backups"));
    {
        auto* backup = new TBackupFrm();
        backup->show();
        backup->pathEdit->setText(home.path("Backups"));
        backup->runTask();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Messages().mid(1), QStringList{"Operation completed successfully."});
    const QString cabinet = home.path("Backups/calendar2024-03-05.mrv.copy");
    ASSERT_TRUE(QFileInfo(cabinet).isFile());
    const Cabinet::CabinetStatus extracted =
        Cabinet::ExtractSingleItem(cabinet, home.path("extracted.mrv"), Cabinet::ItemNameRule::RelativePath);
    ASSERT_TRUE(extracted) << extracted.error.toStdString();
    EXPECT_EQ(Sha256(home.path("extracted.mrv")), damagedSha);
    // The calendar is open again, still read-only and unchanged.
    ASSERT_TRUE(DatabasesDM->ADOConnection1().IsOpen());
    EXPECT_TRUE(DatabasesDM->ADOConnection1().IsReadOnly());
    EXPECT_TRUE(DatabasesDM->CalendarDamaged());
    EXPECT_EQ(Sha256(calendarPath()), damagedSha);
}

TEST_F(DamagedCalendarTest, ARestoreKeepsTheDamagedFileBesideTheCalendar)
{
    restoretest::MakeCalendarFile(home.path("source/calendar.mrv"), 5);
    const QString backup = restoretest::MakeBackup(home.path("source/calendar.mrv"), home.path("Backups"));
    // One kept from an earlier restore is not replaced.
    ASSERT_TRUE(testsupport::writeFile(calendarPath() + ".damaged", "an earlier damaged calendar"));
    {
        auto* restore = new TRestoreFrm();
        restore->show();
        restore->pathEdit->setText(backup);
        restore->runTask();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString kept = calendarPath() + ".damaged(1)";
    EXPECT_EQ(Messages().mid(1), QStringList{"Operation completed successfully.\n\nThe damaged calendar database has "
                                             "been kept as " + QDir::toNativeSeparators(kept) + "."});
    EXPECT_EQ(Sha256(kept), damagedSha);
    EXPECT_EQ(testsupport::readFile(calendarPath() + ".damaged"), "an earlier damaged calendar");
    EXPECT_FALSE(QFileInfo::exists(calendarPath() + ".bak"));
    // The restored calendar is intact and can be written again.
    ASSERT_TRUE(DatabasesDM->ADOConnection1().IsOpen());
    EXPECT_FALSE(DatabasesDM->CalendarDamaged());
    EXPECT_FALSE(DatabasesDM->ADOConnection1().IsReadOnly());
    EXPECT_EQ(restoretest::ReadRows(DatabasesDM->ADOConnection1()).size(), 5);
}

// Damage that SQLite reads past, made on the bytes of a calendar the store
// wrote: the schema row's text no longer lists End_Date, or a row's End_Date
// is garbled. Every row is shown and exported, each value from its place in
// the records, and the box says which rows are shown damaged.
class DamagedRowsTest : public ExportTest
{
protected:
    // Three entries with their own end times; the file is closed, `damage`
    // done to its bytes and the calendar opened again, as at the next start,
    // and its entries loaded as the main window loads them.
    void OpenDamaged(const std::function<void(QByteArray&)>& damage)
    {
        for (int i = 1; i <= 3; ++i)
            ids << Insert({{"Title", QStringLiteral("Entry %1").arg(i)}, {"B_Date", Db(2024, 5, 2 + i, 9)},
                           {"End_Date", Db(2024, 5, 2 + i, 10 + i)}, {"All_Day", QStringLiteral("N")},
                           {"Completion", qint64(i == 2 ? 100 : 0)}});
        DatabasesDM->ADOConnection1().Close();
        QByteArray bytes = testsupport::readFile(calendarPath());
        damage(bytes);
        ASSERT_TRUE(testsupport::writeFile(calendarPath(), bytes));
        damagedSha = Sha256(calendarPath());
        DatabasesDM->OpenDatabase(calendarPath());
        ASSERT_TRUE(DatabasesDM->ADOConnection1().IsOpen());
        LoadEntriesIntoStorage(); // tells what the load met, as at start
    }

    // Title, start and finish of each loaded entry, by row ID.
    QStringList Shown() const
    {
        QStringList shown;
        for (const qint64 id : ids) {
            const TSchedulerEvent* event = storage.FindByResourceID(QString::number(id));
            shown << (event ? QStringLiteral("%1 %2 %3 %4")
                                  .arg(event->Caption(), event->Start().ToDbText(), event->Finish().ToDbText())
                                  .arg(event->CustomField(TCustomField::Completion).toInt())
                            : QStringLiteral("missing"));
        }
        return shown;
    }

    // What the database export writes: title, start and end of each row.
    QStringList Exported()
    {
        const QString target = home.path("Export/saved.mrv");
        QFile::remove(target);
        EXPECT_TRUE(ExportToDatabase(TExportFormat::OwnDatabase, target, nullptr));
        Database db = Database::Open(target, {.exclusive = true, .readOnly = true});
        Query q = db.Prepare(QStringLiteral("SELECT Title, B_Date, End_Date, Completion FROM Calendar ORDER BY ID"));
        QStringList rows;
        while (q.Next()) rows << q.StringAt(0) + u' ' + q.StringAt(1) + u' ' + q.StringAt(2) + u' ' + q.StringAt(3);
        return rows;
    }

    // The CSV the export writes for May 2024: title, begin and end of each line.
    QStringList ExportedCsv()
    {
        const QString target = home.path("Export/may.csv");
        ExportText(TExportFormat::Csv, target, At(2024, 5, 1), At(2024, 5, 31));
        QStringList lines = QString::fromLatin1(testsupport::readFile(target)).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        QStringList rows;
        for (const QString& line : lines.mid(1)) rows << line.section(u',', 0, 2).remove(u'"');
        return rows;
    }

    // Title, start, end and completion of the three entries as shown or
    // exported, the second one ending at `secondEnd`.
    static QStringList Entries(const QString& secondEnd)
    {
        return {"Entry 1 2024-05-03 09:00:00.000 2024-05-03 11:00:00.000 0",
                "Entry 2 2024-05-04 09:00:00.000 " + secondEnd + " 100",
                "Entry 3 2024-05-05 09:00:00.000 2024-05-05 13:00:00.000 0"};
    }

    // The same as the CSV writes title, begin and end.
    static QStringList CsvEntries(const QString& secondEnd)
    {
        return {"Entry 1,5/3/2024 9:00:00 AM,5/3/2024 11:00:00 AM", "Entry 2,5/4/2024 9:00:00 AM," + secondEnd,
                "Entry 3,5/5/2024 9:00:00 AM,5/5/2024 1:00:00 PM"};
    }

    QList<qint64> ids;
    QByteArray damagedSha;
};

TEST_F(DamagedRowsTest, ASchemaRowThatNoLongerListsAColumnIsReadByPlace)
{
    // The statement's text is edited in place, as damage leaves it: the
    // break after B_Date opens a comment that ends where End_Date's
    // definition did, so the table SQLite reads has no End_Date and every
    // later column one place before its field in the records.
    OpenDamaged([](QByteArray& b) {
        const qsizetype from = b.indexOf("',\n  End_Date TEXT");
        ASSERT_GT(from, 0);
        const qsizetype to = b.indexOf("0',\n", from + 4);
        ASSERT_GT(to, 0);
        b.replace(from + 1, 2, "/*");
        b.replace(to, 2, "*/"); // "...00:00:00.00*/,"
    });

    EXPECT_TRUE(DatabasesDM->CalendarDamaged());
    EXPECT_TRUE(DatabasesDM->ADOConnection1().IsReadOnly());
    EXPECT_EQ(Messages(), QStringList{"The calendar database " + QDir::toNativeSeparators(calendarPath()) +
                                      " is damaged: its table Calendar lacks these columns: End_Date. It has been "
                                      "opened read-only and shows the entries that could be read from it: export "
                                      "them with File > Export or restore a backup with File > Restore. Changes "
                                      "cannot be saved."});
    EXPECT_EQ(Shown(), Entries("2024-05-04 12:00:00.000"));
    EXPECT_EQ(Exported(), Entries("2024-05-04 12:00:00.000"));
    EXPECT_EQ(ExportedCsv(), CsvEntries("5/4/2024 12:00:00 PM"));
    EXPECT_EQ(Sha256(calendarPath()), damagedSha) << "nothing was written into it";
}

TEST_F(DamagedRowsTest, ARowWithAGarbledFieldIsShownWithTheFieldsThatCanBeRead)
{
    // The second entry's End_Date bytes are garbled in its record; SQLite
    // reads the row by its ID with its title and start intact.
    OpenDamaged([](QByteArray& b) {
        const qsizetype at = b.indexOf("2024-05-04 12:00:00.000");
        ASSERT_GT(at, 0);
        b.replace(at, 23, "2o24-0#-04 1?:00%00.0Z0");
    });

    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0],
              "Some entries in the calendar database have damaged fields. They are shown with the fields that could "
              "be read: a damaged date takes the entry's other date, and other damaged fields are left empty. Row "
              "IDs: " + QString::number(ids[1]));
    EXPECT_EQ(Shown(), Entries("2024-05-04 09:00:00.000")) << "the garbled end takes the start";
    // The database export leaves the garbled date empty (the zero date, the
    // program's "no date"); the CSV writes the entry as shown.
    EXPECT_EQ(Exported(), Entries("1899-12-30 00:00:00.000"));
    EXPECT_EQ(ExportedCsv(), CsvEntries("5/4/2024 9:00:00 AM"));
}

} // namespace
