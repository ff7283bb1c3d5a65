// Every way of writing the calendar, run with the program folder on a disk
// that has filled up: the user hears that the disk is full (never that
// another user holds the database, never the SQL that failed), the program
// runs on, and the calendar passes SQLite's integrity check with every entry
// saved before; once there is room again the calendar takes new entries.
#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/MessageBox.h"
#include "store/EntryClipboard.h"
#include "store/EntryCommands.h"
#include "store/EntryStoreContext.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "transfer/BackupForm.h"
#include "transfer/ExportForm.h"
#include "transfer/ImportForm.h"
#include "InProcessProgram.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using programtest::noLongLivedObjectLeft;

const QStringList SavedBefore = {"Dentist", "Lunch", "Review"};

TDateTime at(int day, int hour) { return TDateTime::FromDateTime(2024, 5, day, hour, 0); }

// The storage event of the entry stored with this title.
TSchedulerEvent* entryTitled(const QString& title)
{
    Query query = EntryDatabase().Prepare(QStringLiteral("SELECT ID FROM Calendar WHERE Title = ?1"));
    query.Bind(1, title);
    if (!query.Next()) return nullptr;
    return MainFrm->schedulerStorage.FindByResourceID(QString::number(query.Value(0).AsInt64()));
}

QStringList storedTitles()
{
    QStringList titles;
    Query query = EntryDatabase().Prepare(QStringLiteral("SELECT Title FROM Calendar ORDER BY ID"));
    while (query.Next()) titles << query.Value(0).AsString();
    return titles;
}

class FullCalendarDisk;

struct CalendarWrite
{
    const char* name;
    std::function<void(FullCalendarDisk&)> prepare; // while there is room
    std::function<void(FullCalendarDisk&)> run;     // the command, on the full disk
    QList<TText> told;                              // the boxes it shows, in order
};

void PrintTo(const CalendarWrite& write, std::ostream* os) { *os << write.name; }

class FullCalendarDisk : public ::testing::TestWithParam<CalendarWrite>
{
public:
    void TearDown() override
    {
        import.reset();
        ShutDownProgram();
        SetModalActive(false);
        EXPECT_TRUE(noLongLivedObjectLeft());
    }

    QString programFolder() const { return disk.FilePath(QStringLiteral("Morvanta")); }
    QString onDisk(const QString& relative) const { return programFolder() + u'/' + relative; }

    // Steps 1 to 3 of the import wizard for a text file of titles and starts,
    // then its Import button.
    void importText(const QString& path)
    {
        import = std::make_unique<TImportFrm>();
        TImportFrm& w = *import;
        w.formatCombo->setCurrentIndex(0);
        w.fileEdit->setText(path);
        w.forwardButton->click();
        ASSERT_EQ(w.Step(), 2);
        w.forwardButton->click();
        ASSERT_EQ(w.Step(), 3);
        for (const auto& [source, destination] : {std::pair{"Title", 0}, std::pair{"Start", 1}}) {
            const QList<QListWidgetItem*> found = w.sourceFieldsList->findItems(source, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << source;
            w.sourceFieldsList->setCurrentItem(found.front());
            w.destinationFieldsList->setCurrentRow(destination);
            w.mapButton->click();
        }
        w.forwardButton->click();
    }

    void exportTo(int format, const QString& path)
    {
        TExportFrm dialog;
        dialog.show();
        dialog.formatCombo->setCurrentIndex(format);
        dialog.fileEdit->setText(path);
        dialog.acceptExport();
    }

    testsupport::ScopedTestHome home;
    programtest::ScopedRuntimeDir runtime;
    QTemporaryDir outside; // files the commands read, on a disk with room
    testsupport::ScopedSmallDisk disk{64 * 1024 * 1024};
    MessageAnswerer answers;
    std::unique_ptr<TImportFrm> import;
};

const CalendarWrite Writes[] = {
    {"NewEntryRow", {},
     [](FullCalendarDisk&) { EXPECT_FALSE(SaveGridCellEdit("New", at(16, 9), at(16, 10), 0)); },
     {TText::CannotSaveEntryDiskFull}},
    {"EditorSaveOfANewEntry", {},
     [](FullCalendarDisk&) {
         std::unique_ptr<TSchedulerEvent> event = MainFrm->schedulerStorage.CreateEvent();
         event->SetCaption(QStringLiteral("From the editor"));
         event->SetStart(at(17, 9));
         event->SetFinish(at(17, 10));
         EXPECT_EQ(MainFrm->schedulerStorage.Post(event), nullptr);
     },
     {TText::CannotSaveEntryDiskFull}},
    {"GridEditOfATitle", {},
     [](FullCalendarDisk&) {
         TEntryEditValues values;
         values.TitleChanged = true;
         values.Title = QStringLiteral("Renamed");
         EXPECT_FALSE(UpdateEntryRecord(*entryTitled("Lunch"), values));
     },
     {TText::CannotSaveEntryDiskFull}},
    {"MarkCompleted", {}, [](FullCalendarDisk&) { EXPECT_FALSE(ToggleEntryCompleted(*entryTitled("Lunch"))); },
     {TText::CannotSaveEntryDiskFull}},
    {"Paste", [](FullCalendarDisk&) { ASSERT_TRUE(CopyEntriesToClipboard(*entryTitled("Dentist"))); },
     [](FullCalendarDisk&) { EXPECT_EQ(PasteEntriesFromClipboard(at(20, 0)), 0); },
     {TText::CannotSaveEntryDiskFull}},
    {"DragToAnotherDay", {}, [](FullCalendarDisk&) { EXPECT_FALSE(MoveEntryToDate(*entryTitled("Review"), at(21, 0))); },
     {TText::CannotSaveEntryDiskFull}},
    {"CopyDragToAnotherDay", {},
     [](FullCalendarDisk&) { EXPECT_FALSE(CopyEntryToDate(*entryTitled("Review"), at(22, 0))); },
     {TText::CannotSaveEntryDiskFull}},
    {"Delete", {}, [](FullCalendarDisk&) { EXPECT_FALSE(DeleteEntry(*entryTitled("Dentist"), false)); },
     {TText::CannotDeleteEntryDiskFull}},
    {"ImportTextFile",
     [](FullCalendarDisk& t) {
         ASSERT_TRUE(testsupport::writeFile(t.outside.filePath("in.csv"),
                                            "Title,Start\r\nImported,2 May 2024 09:00:00\r\n"));
     },
     [](FullCalendarDisk& t) { t.importText(t.outside.filePath("in.csv")); }, {TText::DatabaseDiskFull}},
    // The backup compacts the calendar first; that already finds no room.
    {"Backup", [](FullCalendarDisk& t) { ASSERT_TRUE(QDir().mkpath(t.onDisk("Backups"))); },
     [](FullCalendarDisk& t) {
         auto* form = new TBackupFrm();
         form->show();
         form->pathEdit->setText(t.onDisk("Backups"));
         form->runTask();
         delete BackupFrm;
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
     },
     {TText::CannotPackDiskFull, TText::CannotCreateBackupCopy}},
    {"ExportToDatabase", [](FullCalendarDisk& t) { ASSERT_TRUE(QDir().mkpath(t.onDisk("Export"))); },
     [](FullCalendarDisk& t) { t.exportTo(2, t.onDisk("Export/out.mrv")); }, {TText::DatabaseDiskFull}},
    // Closing the print dialog compacts its templates.
    {"PrintTemplatesCompaction", [](FullCalendarDisk&) { ASSERT_TRUE(DatabasesDM->OpenTemplates()); },
     [](FullCalendarDisk&) { DatabasesDM->CompactTemplates(); }, {TText::CannotPackDiskFull}},
};

TEST_P(FullCalendarDisk, SaysTheDiskIsFullAndKeepsTheCalendar)
{
    const CalendarWrite& write = GetParam();
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk to fill: " << qPrintable(disk.WhyNotMounted());
    qputenv("MORVANTA_HOME", programFolder().toUtf8());
    // The entries go in before the start: the program's exclusive connection
    // keeps its journal file once it has written, and a later write that fits
    // into it needs no room on the disk. Filled now, the disk has none for
    // the first write's journal.
    ASSERT_NE(ProgramFolder::EnsureExists(), ProgramFolder::SeedResult::Failed);
    const QString calendar = onDisk(QStringLiteral("calendar.mrv"));
    {
        Database db = Database::Open(calendar);
        Query insert =
            db.Prepare(QStringLiteral("INSERT INTO Calendar (Title, B_Date, End_Date) VALUES (?1, ?2, ?3)"));
        for (int i = 0; i < SavedBefore.size(); ++i)
            insert.Bind(1, SavedBefore[i]).Bind(2, at(15, 9 + i)).Bind(3, at(15, 10 + i)).Exec();
    }
    QFile::remove(calendar + QStringLiteral("-journal")); // only its zeroed header is left
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_FALSE(QFileInfo::exists(calendar + QStringLiteral("-journal")));
    if (write.prepare) write.prepare(*this);
    if (HasFatalFailure()) return;
    const QString templates = onDisk(QStringLiteral("Templates/PrintTemplates.prt"));
    const QByteArray templatesBefore = testsupport::readFile(templates);
    ASSERT_EQ(programtest::shownTexts(answers), QStringList());

    ASSERT_TRUE(disk.Fill());
    EXPECT_NO_THROW(write.run(*this));
    QCoreApplication::processEvents();

    QStringList expected;
    for (TText text : write.told) expected << MessageText(text, calendar);
    const QStringList shown = programtest::shownTexts(answers);
    EXPECT_EQ(shown, expected);
    for (const QString& text : shown)
        for (const char* sql : {"INSERT", "UPDATE", "SELECT", "DELETE", "VACUUM", "BEGIN", "COMMIT"})
            EXPECT_FALSE(text.contains(QLatin1String(sql))) << qPrintable(text);

    // Alive, with the calendar open, whole and holding what was saved before.
    ASSERT_TRUE(MainFrm && DatabasesDM);
    ASSERT_TRUE(DatabasesDM->ADOConnection1().IsOpen());
    EXPECT_FALSE(DatabasesDM->ADOConnection1().InTransaction());
    EXPECT_EQ(EntryDatabase().IntegrityCheck(), "ok");
    EXPECT_EQ(storedTitles(), SavedBefore);
    EXPECT_EQ(testsupport::readFile(templates), templatesBefore);

    // With room again the same calendar takes a new entry, without a word.
    disk.Free();
    EXPECT_TRUE(SaveGridCellEdit("After", at(23, 9), at(23, 10), 0));
    EXPECT_EQ(programtest::shownTexts(answers), shown);
    EXPECT_EQ(storedTitles(), SavedBefore + QStringList{"After"});
    EXPECT_EQ(EntryDatabase().IntegrityCheck(), "ok");
}

INSTANTIATE_TEST_SUITE_P(EachWrite, FullCalendarDisk, ::testing::ValuesIn(Writes),
                         [](const ::testing::TestParamInfo<CalendarWrite>& info) { return info.param.name; });

} // namespace
