#pragma once
// The main window over the fixture calendar with its entry commands: a fake
// wallpaper backend, an options window, an entry editor service that records
// what it was asked, and helpers that select grid rows and read table
// Calendar through the program's own connection.
#include "desktop/WallpaperTestSupport.h"
#include "mainwindow/EntryOperations.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "options/OptionsForm.h"
#include "app/frame/ModalActive.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/scheduler/SchedulerEventList.h"
#include "platform/ui/DateNavigator.h"
#include "store/EntryCommands.h"
#include "store/OpenEntryEditors.h"

#include <QItemSelectionModel>
#include <optional>

namespace mainwindowtest {

class FakeEditorService : public IEntryEditorService
{
public:
    void NewEntryForDate(TDateTime date) override { newEntries << date; }
    void OpenEntryEditor(TSchedulerEvent& event) override
    {
        opened << QStringLiteral("%1/%2").arg(event.ResourceID()).arg(event.RecurrenceIndex());
    }
    // The occurrence question, answered from the queue (only this
    // occurrence when it is empty).
    std::optional<bool> AskOnlyOccurrence(const TSchedulerEvent& event, bool deleteMode)
    {
        asked << QStringLiteral("%1/%2/%3").arg(event.Caption()).arg(event.RecurrenceIndex()).arg(deleteMode);
        if (answers.isEmpty()) return true;
        return answers.takeFirst();
    }
    QList<TDateTime> newEntries;
    QStringList opened;
    QStringList asked; // caption/index/deleteMode
    QList<std::optional<bool>> answers;
};

class EntryOperationsTest : public MainWindowTest
{
protected:
    EntryOperationsTest()
    {
        SetDesktopWallpaperBackend(std::make_unique<wallpapertest::FakeWallpaperBackend>());
        options = std::make_unique<TOptionsFrm>();
        options->Values.DeleteConfirmation = false;
        SetEntryEditorService(&editors);
    }
    ~EntryOperationsTest() override
    {
        Close();
        SetEntryEditorService(nullptr);
        options.reset();
        SetDesktopWallpaperBackend(nullptr);
        SetModalActive(false);
    }

    Database& db() { return DatabasesDM->ADOConnection1(); }

    // Opens the window on the fixture with the day shown; the occurrence
    // question is answered by the fake.
    void OpenOn(QDate day)
    {
        AddFixture();
        Open();
        // The main window registers the real editor windows; these tests
        // record what would have opened instead.
        SetEntryEditorService(&editors);
        SetOccurrenceQuestion([this](const TSchedulerEvent& event, bool deleteMode) {
            return editors.AskOnlyOccurrence(event, deleteMode);
        });
        main->dateNavigator->SetDate(day);
    }

    // Selects the grid rows with these titles (each title's first row unless
    // it names an occurrence as "Title#index").
    void Select(const QStringList& titles)
    {
        TRecordsGrid& grid = *main->recordsGrid;
        grid.clearSelection();
        for (const QString& wanted : titles) {
            const QString title = wanted.section('#', 0, 0);
            const int index = wanted.contains('#') ? wanted.section('#', 1).toInt() : -1;
            bool found = false;
            for (int record = 0; record < grid.RecordCount() && !found; ++record) {
                const TEntryGridRow row = grid.Record(record);
                if (row.Title != title || (index >= 0 && row.RecurrenceIndex != index)) continue;
                grid.selectionModel()->select(grid.Model().index(grid.Model().RowOfRecord(record), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
                found = true;
            }
            ASSERT_TRUE(found) << wanted.toStdString();
        }
    }

    // A column of the rows with this title (first match), or of the row ID.
    QStringList Column(const QString& column, const QString& where, const QVariant& value)
    {
        Query q = db().Prepare(QStringLiteral("SELECT %1 FROM Calendar WHERE %2 = ?1 ORDER BY ID").arg(column, where));
        if (value.typeId() == QMetaType::QString)
            q.Bind(1, value.toString());
        else
            q.Bind(1, qint64(value.toLongLong()));
        QStringList values;
        while (q.Next()) values << (q.Value(0).IsNull() ? QStringLiteral("<null>") : q.Value(0).AsString());
        return values;
    }
    qint64 Count(const QString& where = QStringLiteral("1"))
    {
        Query q = db().Prepare(QStringLiteral("SELECT count(*) FROM Calendar WHERE ") + where);
        return q.Next() ? q.Value(0).AsInt64() : -1;
    }
    qint64 IdOf(const QString& title)
    {
        const QStringList ids = Column("ID", "Title", title);
        return ids.isEmpty() ? 0 : ids.first().toLongLong();
    }

    std::unique_ptr<TOptionsFrm> options;
    FakeEditorService editors;
};

} // namespace mainwindowtest
