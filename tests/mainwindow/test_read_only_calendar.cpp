// A calendar held read-only, because it is damaged (an index, or pages of its
// table) or because its file cannot be written: the title says so, the
// commands that write are disabled, and a write that gets through anyway is
// refused with the reason.
#include "EntryOperationsTestSupport.h"

#include "app/language/LocalizationFunctions.h"
#include "mainwindow/GridEdits.h"
#include "mainwindow/RecordsGrid.h"
#include "mainwindow/RecordsGridModel.h"
#include "platform/cabinet/BackupFile.h"
#include "platform/cabinet/Cabinet.h"
#include "platform/core/IniFile.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "support/DamagedPages.h"
#include "transfer/ExportWriter.h"
#include "transfer/RestoreForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <algorithm>

namespace {

using namespace mainwindowtest;

// The page of the index on OwnerID gets a type no b-tree page has: the file
// fails SQLite's quick check, its table is intact.
void DamageOwnerIndex(const QString& path)
{
    damagedpages::WriteAtPage(path, damagedpages::RootPage(path, "Calendar_OwnerID"), QByteArray(1, '\x7f'));
}

class ReadOnlyCalendarTest : public EntryOperationsTest
{
protected:
    // Past the indexes, which may be what is damaged.
    qint64 Rows()
    {
        Query q = db().Prepare("SELECT count(*) FROM Calendar NOT INDEXED");
        return q.Next() ? q.Int64At(0) : -1;
    }
    ~ReadOnlyCalendarTest() override
    {
        SetLanguageFile(nullptr);
        QFile(calendarPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
};

TEST_F(ReadOnlyCalendarTest, TitleCommandsAndRefusalSayWhy)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> prepare;
        QString refusal;
    };
    const Case cases[] = {
        {"damaged", DamageOwnerIndex,
         "The calendar database is damaged and has been opened read-only, so this change cannot be saved. Export "
         "the entries with File > Export or restore a backup with File > Restore."},
        {"file not writable",
         [](const QString& path) { ASSERT_TRUE(QFile(path).setPermissions(QFile::ReadOwner | QFile::ReadGroup)); },
         "The calendar database is read-only (the file or its folder cannot be written), so this change cannot be "
         "saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        ASSERT_TRUE(FreshCalendar());
        AddFixture();
        c.prepare(calendarPath());
        const QByteArray before = testsupport::readFile(calendarPath());
        Open();
        SetEntryEditorService(&editors);
        main->dateNavigator->SetDate(QDate(2024, 5, 15));
        ASSERT_TRUE(db().IsReadOnly());
        const qsizetype atOpen = boxes.Shown().size();

        EXPECT_EQ(main->windowTitle(), "Morvanta (read-only)");
        EXPECT_FALSE(main->newAction->isEnabled());
        EXPECT_FALSE(main->importAction->isEnabled());
        EXPECT_TRUE(main->exportAction->isEnabled());
        EXPECT_TRUE(main->backupAction->isEnabled());
        EXPECT_TRUE(main->restoreAction->isEnabled());

        // A selected entry can be opened and copied, not changed.
        Select({"Dentist"});
        EXPECT_TRUE(main->editAction->isEnabled());
        EXPECT_TRUE(main->copyAction->isEnabled());
        for (QAction* a : {main->deleteAction, main->cutAction, main->markCompletedAction, main->pasteAction})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        main->copyAction->trigger();
        EXPECT_FALSE(main->pasteAction->isEnabled()) << "even with entries copied";
        EXPECT_EQ(boxes.Shown().size(), atOpen);

        // A write that comes by another way (a key, the day popup): refused with the reason.
        const qint64 rows = Rows();
        for (const auto& run : std::vector<std::function<void()>>{
                 [&] { main->EntryOperations().Delete(false); }, [&] { main->EntryOperations().MarkCompleted(); },
                 [&] { main->EntryOperations().Cut(); }, [&] { main->EntryOperations().Paste(); },
                 [&] { main->EntryOperations().New(); }}) {
            const qsizetype shown = boxes.Shown().size();
            Select({"Dentist"});
            run();
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_EQ(boxes.Shown().last().text, c.refusal);
            EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Warning);
        }
        {
            // No cell editor opens (F2 on a row, the new-item row).
            TRecordsGrid& grid = *main->recordsGrid;
            const int dentist = grid.Model().RowOfRecord(grid.ShownRecords().value(int(Titles().indexOf("Dentist"))));
            ASSERT_GT(dentist, 0);
            for (const int row : {dentist, int(TRecordsGridModel::NewItemRow)}) {
                const qsizetype shown = boxes.Shown().size();
                EXPECT_FALSE(main->EntryOperations().GridEdits().OpenEditor(row, TRecordsGridModel::TitleColumn));
                ASSERT_EQ(boxes.Shown().size(), shown + 1);
                EXPECT_EQ(boxes.Shown().last().text, c.refusal);
            }
        }
        {
            // A write that reaches the file (an editor's save, a delete) fails there and says the same.
            std::unique_ptr<TSchedulerEvent> event = EntryStorage().CreateEvent();
            event->SetResourceID(QString::number(IdOf("Dentist")));
            const qsizetype shown = boxes.Shown().size();
            EXPECT_FALSE(DeleteEntryRecord(*event));
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_EQ(boxes.Shown().last().text, c.refusal);
        }
        EXPECT_TRUE(editors.newEntries.isEmpty());
        EXPECT_EQ(Rows(), rows);
        EXPECT_TRUE(Titles().contains("Dentist"));

        // The mark in the language of the interface.
        SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
            testsupport::readFile(QStringLiteral(MORVANTA_SOURCE_ROOT "/resources/Language/Russian.mrln")))));
        main->ApplyCalendarAccess();
        EXPECT_EQ(main->windowTitle(), QString::fromUtf8("Morvanta (только чтение)"));
        SetLanguageFile(nullptr);

        Close();
        QFile(calendarPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(testsupport::readFile(calendarPath()), before) << "nothing was written into it";
    }
    // An intact, writable calendar has no mark and every command.
    Open();
    EXPECT_EQ(main->windowTitle(), "Morvanta");
    EXPECT_TRUE(main->newAction->isEnabled());
    EXPECT_TRUE(main->importAction->isEnabled());
}

// The titles of column Title of a CSV file, as Python's csv module reads it.
QStringList CsvTitles(const QString& path)
{
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    rows = list(csv.reader(f))\n"
                             "column = rows[0].index('Title')\n"
                             "print(json.dumps([row[column] for row in rows[1:]]))\n",
                             path});
    EXPECT_TRUE(python.waitForFinished(60'000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QStringList titles;
    for (const QJsonValue title : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        titles << title.toString();
    return titles;
}

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// A damaged page of table Calendar itself (not an index): the program opens
// read-only with the entries that can still be read, exports exactly those,
// backs the file up as it is and restores over it, keeping it beside.
TEST_F(ReadOnlyCalendarTest, DamagedTablePagesOpenReadOnlyWithTheEntriesThatCanBeRead)
{
    constexpr int Entries = 50;
    const QString pristine = home.path("source/calendar.mrv");
    {
        // Rows of some 400 bytes, so that the table spans several leaves
        // under one interior page.
        Database db = Database::Open(calendarPath());
        for (int i = 1; i <= Entries; ++i)
            insert(db, {{"Title", QStringLiteral("Entry %1").arg(i)},
                        {"B_Date", Db(2024, 5, (i - 1) % 28 + 1, 9)},
                        {"End_Date", Db(2024, 5, (i - 1) % 28 + 1, 10)},
                        {"Category", QString(400, u'c')}});
    }
    for (const char* folder : {"source", "Backups", "Export", "Templates"}) ASSERT_TRUE(QDir().mkpath(home.path(folder)));
    // The exports' templates, as the first start copies them.
    for (const char* name : {"Templates/export.tdb", "Templates/bases.tdb"})
        ASSERT_TRUE(QFile::copy(testsupport::shareDir() + u'/' + QLatin1String(name), home.path(name)));
    ASSERT_TRUE(QFile::copy(calendarPath(), pristine));
    QString backup;
    ASSERT_TRUE(Cabinet::WriteBackupCabinet(pristine, home.path("Backups"), QDate(2024, 3, 5), &backup));
    QStringList all;
    for (int i = 1; i <= Entries; ++i) all << QStringLiteral("Entry %1").arg(i);
    const QList<qint64> leaves = damagedpages::TablePages(pristine, "Calendar", "leaf");
    const QList<qint64> interior = damagedpages::TablePages(pristine, "Calendar", "internal");
    ASSERT_GE(leaves.size(), 4);
    ASSERT_EQ(interior.size(), 1);

    struct Case
    {
        const char* name;
        qint64 page;
        bool everyRowReadable; // the interior page holds no entries: they are all on intact leaves
    };
    const Case cases[] = {
        {"first leaf", leaves.first(), false},
        {"middle leaf", leaves[leaves.size() / 2], false},
        {"last leaf", leaves.last(), false},
        {"interior page", interior.first(), true},
    };
    const QString kept = calendarPath() + ".damaged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        QFile::remove(calendarPath());
        QFile::remove(kept);
        ASSERT_TRUE(QFile::copy(pristine, calendarPath()));
        QFile(calendarPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        damagedpages::Overwrite(calendarPath(), c.page);
        const QByteArray damaged = testsupport::readFile(calendarPath());
        const QStringList readable =
            c.everyRowReadable ? all
                               : damagedpages::ShellRowsById(calendarPath(), "SELECT Title FROM Calendar", Entries);
        if (!c.everyRowReadable) ASSERT_LT(readable.size(), all.size()) << "the damage costs entries";
        ASSERT_GT(readable.size(), 0);

        // Open, read-only, saying which file and what to do.
        const qsizetype before = boxes.Shown().size();
        Open();
        ASSERT_TRUE(DatabasesDM->ADOConnection1().IsOpen()) << "the program goes on";
        EXPECT_TRUE(DatabasesDM->CalendarDamaged());
        EXPECT_EQ(main->windowTitle(), "Morvanta (read-only)");
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        const QString told = boxes.Shown().last().text;
        EXPECT_TRUE(told.startsWith("The calendar database " + QDir::toNativeSeparators(calendarPath()) +
                                    " is damaged ("))
            << told.toStdString();
        EXPECT_TRUE(told.endsWith("), and some entries in it cannot be read. It has been opened read-only and shows "
                                  "the entries that can still be read: export them with File > Export or restore a "
                                  "backup with File > Restore. Changes cannot be saved."))
            << told.toStdString();
        EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Warning);

        // Every entry that can still be read is shown.
        auto stored = [] {
            QStringList titles;
            for (const auto& event : EntryStorage().Events()) titles << event->Caption();
            return Sorted(titles);
        };
        EXPECT_EQ(stored(), Sorted(readable));
        EXPECT_TRUE(main->exportAction->isEnabled());
        EXPECT_FALSE(main->newAction->isEnabled());

        // Both exports hold exactly those entries (the export module lives
        // while the Export dialog is up).
        CreateDatabasesEx();
        const auto freeModule = qScopeGuard([] { FreeDatabasesEx(); });
        const QString savedDatabase = home.path("Export/saved.mrv");
        QFile::remove(savedDatabase);
        ASSERT_TRUE(ExportToDatabase(TExportFormat::OwnDatabase, savedDatabase, nullptr));
        QStringList exported;
        for (const QJsonValue row : sqlitecli::query(savedDatabase, "SELECT Title FROM Calendar"))
            exported << row.toObject().value("Title").toString();
        EXPECT_EQ(Sorted(exported), Sorted(readable));
        const QString savedCsv = home.path("Export/saved.csv");
        ASSERT_TRUE(DatabasesEx->OpenExportTemplate());
        TTextExportRequest request;
        request.Format = TExportFormat::Csv;
        request.Target = savedCsv;
        request.StartDay = TDateTime::FromDateTime(2024, 5, 1, 0, 0);
        request.EndDay = TDateTime::FromDateTime(2024, 5, 31, 0, 0);
        request.CodePage = "UTF-8";
        ExportToTextOrXml(request);
        DatabasesEx->CloseExportTemplate();
        EXPECT_EQ(Sorted(CsvTitles(savedCsv)), Sorted(readable));

        // The backup holds the damaged file as it is; the calendar stays open as it was.
        const QString backups = home.path("Backups-damaged");
        QDir(backups).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(backups));
        ASSERT_TRUE(DatabasesDM->BackupDatabase(calendarPath(), backups));
        const QStringList cabinets = QDir(backups).entryList({"*.mrv.copy"}, QDir::Files);
        ASSERT_EQ(cabinets.size(), 1);
        const QString extracted = home.path("extracted.mrv");
        QFile::remove(extracted);
        ASSERT_TRUE(Cabinet::ExtractSingleItem(QDir(backups).filePath(cabinets.first()), extracted,
                                               Cabinet::ItemNameRule::RelativePath));
        EXPECT_EQ(testsupport::readFile(extracted), damaged);
        EXPECT_TRUE(DatabasesDM->CalendarDamaged());
        EXPECT_EQ(main->windowTitle(), "Morvanta (read-only)");
        EXPECT_EQ(stored(), Sorted(readable));
        EXPECT_EQ(testsupport::readFile(calendarPath()), damaged) << "nothing was written into it";

        // A restore puts the backup in place and keeps the damaged file beside it.
        const qsizetype beforeRestore = boxes.Shown().size();
        {
            auto* restore = new TRestoreFrm();
            restore->show();
            restore->pathEdit->setText(backup);
            restore->runTask();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(boxes.Shown().size(), beforeRestore + 1);
        EXPECT_EQ(boxes.Shown().last().text, "Operation completed successfully.\n\nThe damaged calendar database "
                                             "has been kept as " + QDir::toNativeSeparators(kept) + ".");
        EXPECT_EQ(testsupport::readFile(kept), damaged);
        EXPECT_FALSE(DatabasesDM->CalendarDamaged());
        EXPECT_EQ(main->windowTitle(), "Morvanta");
        EXPECT_EQ(EntryStorage().Events().size(), size_t(Entries));
    }
}

} // namespace
