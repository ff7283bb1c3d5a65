// A calendar opened read-only because it is damaged can be saved whole: the
// database exports read its entries, the backup holds its file byte for byte,
// and a restore keeps it beside the restored calendar.
#include "ExportTestSupport.h"
#include "RestoreTestSupport.h"

#include "platform/cabinet/Cabinet.h"
#include "platform/core/TDateTime.h"
#include "store/Databases.h"
#include "transfer/BackupForm.h"
#include "transfer/RestoreForm.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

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

} // namespace
