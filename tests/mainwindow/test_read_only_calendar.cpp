// A calendar held read-only, because it is damaged or because its file cannot
// be written: the title says so, the commands that write are disabled, and a
// write that gets through anyway is refused with the reason.
#include "EntryOperationsTestSupport.h"

#include "app/language/LocalizationFunctions.h"
#include "mainwindow/GridEdits.h"
#include "mainwindow/RecordsGrid.h"
#include "mainwindow/RecordsGridModel.h"
#include "platform/core/IniFile.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QFile>
#include <QFileInfo>

namespace {

using namespace mainwindowtest;

// The page of the index on OwnerID gets a type no b-tree page has: the file
// fails SQLite's quick check, its table is intact.
void DamageOwnerIndex(const QString& path)
{
    qint64 rootPage = 0, pageSize = 0;
    {
        Database db = Database::Open(path);
        Query root = db.Prepare("SELECT rootpage FROM sqlite_master WHERE name = 'Calendar_OwnerID'");
        ASSERT_TRUE(root.Next());
        rootPage = root.Int64At(0);
        Query size = db.Prepare("PRAGMA page_size");
        ASSERT_TRUE(size.Next());
        pageSize = size.Int64At(0);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(1, '\x7f')), 1);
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
         "the entries or restore a backup."},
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

} // namespace
