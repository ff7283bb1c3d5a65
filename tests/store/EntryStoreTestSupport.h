#pragma once
// Shared pieces of the entry store tests: a program folder with the shipped
// empty calendar.mrv open as the store's database, a storage handed to the
// store, rows written and read column by column, and fake windows.
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/MessageBox.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

namespace entrytest {

// A column value as a test writes it; monostate is NULL.
using Value = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using Row = std::vector<std::pair<QString, Value>>;

// Appends a row with exactly these columns (the others take their defaults).
qint64 InsertRow(Database& db, const Row& row);
// Every column of a row as text (NULL as "<null>", a blob as "blob:<hex>").
QMap<QString, QString> ReadRow(Database& db, qint64 id);
qint64 RowCount(Database& db);

// The stored form of a date.
QString Db(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0);
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0);

// A records grid that remembers its rows and what was done to it.
class FakeGrid : public IEntriesGrid
{
public:
    void BeginUpdate() override { ++begins; ++depth; }
    void EndUpdate() override { --depth; }
    void DeleteAllRecords() override
    {
        ++clears;
        rows.clear();
    }
    int AppendRecord() override
    {
        rows.push_back({});
        return int(rows.size()) - 1;
    }
    int RecordCount() const override { return int(rows.size()); }
    void SetRecord(int row, const TEntryGridRow& values) override { rows.at(size_t(row)) = values; }
    TEntryGridRow Record(int row) const override { return rows.at(size_t(row)); }
    void DeleteRecord(int row) override { rows.erase(rows.begin() + row); }
    void ClearSelection() override { selected = -1; }
    void SelectFirstRow() override
    {
        selected = 0;
        ++firstRowSelections;
    }
    int SelectedRowCount() const override { return selected >= 0 ? 1 : 0; }
    void UpdateGridBackground() override { ++backgrounds; }

    std::vector<TEntryGridRow> rows;
    int selected = -1;
    int begins = 0, depth = 0, clears = 0, firstRowSelections = 0, backgrounds = 0;
};

class FakeNavigator : public IDateSelection
{
public:
    QList<TDateTime> SelectedDays() const override { return days; }
    void Select(TDateTime first, int count)
    {
        days.clear();
        for (int i = 0; i < count; ++i) days << first.DateOnly().AddDays(i);
    }
    QList<TDateTime> days;
};

// A day popup showing one day; closing it takes it out of the views.
class FakeDayPopup : public IDayPopupWindow
{
public:
    TDateTime ShownDay() const override { return day; }
    void ClosePopup() override
    {
        ++closed;
        EntryViews().DayPopup = nullptr;
        EntryViews().DayPopupGrid = nullptr;
    }
    TDateTime day;
    int closed = 0;
};

class FakeCommands : public IEntryCommands
{
public:
    void SetRecordCommandsEnabled(bool enabled) override { recordCommands = enabled ? 1 : 0; }
    void SetPasteEnabled(bool enabled) override { paste = enabled ? 1 : 0; }
    int recordCommands = -1; // -1: never set
    int paste = -1;
};

// A program folder whose calendar.mrv (copied from the shipped one) is open
// exclusively, a storage the store works on, the main window's views, and
// every message box recorded. The store's program-wide state is reset.
class EntryStoreTest : public ::testing::Test
{
protected:
    EntryStoreTest();
    ~EntryStoreTest() override;

    QString calendarPath() const { return home.path("calendar.mrv"); }
    // Reopens the file (closed first), e.g. with other options.
    void Reopen(const Database::Options& options = {});
    // Loads the table into a fresh storage state.
    TEntryLoadResult Load() { return LoadEntriesIntoStorage(db, storage); }
    QStringList Messages() const;

    // Events of days first .. last as the grid would list them.
    std::vector<TSchedulerEvent*> EventsOfDays(TSchedulerEventList& list, TDateTime first, TDateTime last);

    testsupport::ScopedTestHome home;
    Database db;
    TSchedulerStorage storage{Qt::Monday};
    FakeGrid grid;
    FakeNavigator navigator;
    FakeCommands commands;
    MessageAnswerer boxes;
};

} // namespace entrytest
