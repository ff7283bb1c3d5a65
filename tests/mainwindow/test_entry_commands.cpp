// The entry commands of the main window over a real calendar file: New,
// Edit, Delete (with its confirmation and the occurrence question), Mark as
// Completed and Show Completed, checked in the storage, the file and the grid.
#include "entries/DeleteConfirmationForm.h"
#include "entries/GoToDateForm.h"
#include "entries/RecurrenceSelectionForm.h"
#include "desktop/DesktopMonth.h"
#include "mainwindow/EntryOperationsTestSupport.h"
#include "options/OptionSettings.h"
#include "platform/registry/Registry.h"
#include "app/settings/RegistryFunctions.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

TEST_F(EntryOperationsTest, NewAndEditReachTheEditorService)
{
    OpenOn(QDate(2024, 5, 15));
    main->newAction->trigger();
    ASSERT_EQ(editors.newEntries.size(), 1);
    EXPECT_EQ(editors.newEntries.first(), TDateTime::FromDate(2024, 5, 15));

    // Every selected row gets its own editor, top down; an occurrence by its index.
    Select({"Run", "Lunch"});
    main->editAction->trigger();
    EXPECT_EQ(editors.opened, QStringList({QString("%1/2").arg(IdOf("Run")), QString("%1/0").arg(IdOf("Lunch"))}));

    // Edit without a selection is New, even while New is disabled.
    main->recordsGrid->clearSelection();
    main->newAction->setEnabled(false);
    main->EntryOperations().Edit();
    EXPECT_EQ(editors.newEntries.size(), 2);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(EntryOperationsTest, CommandsFollowTheSelection)
{
    OpenOn(QDate(2024, 5, 15));
    Select({"Dentist"});
    EXPECT_TRUE(main->deleteAction->isEnabled());
    EXPECT_TRUE(main->markCompletedAction->isEnabled());
    main->recordsGrid->clearSelection();
    for (QAction* a : {main->editAction, main->deleteAction, main->cutAction,
                       main->copyAction, main->markCompletedAction})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(main->newAction->isEnabled());
}

TEST_F(EntryOperationsTest, DeleteTakesEachKindOfRowOutOfStorageFileAndGrid)
{
    struct Case
    {
        const char* name;
        QString row;                      // as Select takes it
        std::optional<bool> answer;       // the occurrence question's answer
        QStringList titlesAfter;          // the grid of 15 May
        QString check;                    // SQL condition that must hold afterwards
    };
    const QList<Case> cases = {
        {"single entry", "Dentist", {}, {"Run", "Lunch", "Done already", "Note 15"},
         "NOT EXISTS (SELECT 1 FROM Calendar WHERE Title = 'Dentist')"},
        {"one occurrence", "Run", true, {"Dentist", "Lunch", "Done already", "Note 15"},
         "EXISTS (SELECT 1 FROM Calendar WHERE Type = '3' AND RecurrenceIndex = 2)"},
        {"the series with its exception rows", "Run", false, {"Dentist", "Lunch", "Done already", "Note 15"},
         "NOT EXISTS (SELECT 1 FROM Calendar WHERE Title IN ('Run', 'Late run') OR OwnerID <> 0)"},
        {"cancelled question", "Run", std::nullopt, {"Run", "Dentist", "Lunch", "Done already", "Note 15"},
         "(SELECT count(*) FROM Calendar WHERE OwnerID <> 0) = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        ASSERT_TRUE(FreshCalendar());
        editors.answers = {c.answer};
        OpenOn(QDate(2024, 5, 15));
        Select({c.row});
        main->deleteAction->trigger();
        EXPECT_EQ(Titles(), c.titlesAfter);
        EXPECT_EQ(Count(c.check), Count()) << "condition does not hold";
        // The storage says the same as the file after a reload.
        DatabasesDM->ReloadCalendarEntries();
        EXPECT_EQ(Titles(), c.titlesAfter);
        EXPECT_TRUE(boxes.Shown().isEmpty());
    }
}

TEST_F(EntryOperationsTest, DeleteWorksFromTheLastSelectedRowToTheFirst)
{
    OpenOn(QDate(2024, 5, 13));
    main->dateNavigator->SelectRange(QDate(2024, 5, 13), QDate(2024, 5, 17));
    Select({"Run#0", "Run#2", "Run#4"});
    editors.answers = {true, true, true};
    main->deleteAction->trigger();
    EXPECT_EQ(editors.asked, QStringList({"Run/4/1", "Run/2/1", "Run/0/1"}));
    EXPECT_EQ(Count("Type = '3'"), 4); // the one of the fixture and three new ones
    EXPECT_FALSE(Titles().contains("Run"));
    EXPECT_TRUE(Titles().contains("Late run"));
    // The first row is selected afterwards.
    EXPECT_EQ(main->recordsGrid->SelectedRowCount(), 1);
}

TEST_F(EntryOperationsTest, DeleteOfAnOccurrenceAsksTheOccurrenceOrSeriesQuestion)
{
    AddFixture();
    Open(); // the window's own question, not the fake
    main->dateNavigator->SetDate(QDate(2024, 5, 15));
    Select({"Run"});
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<TRecurrenceSelectionFrm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_TRUE(dialog->DeleteMode);
        dialog->seriesRadio->setChecked(true); // the series
        dialog->okButton->click();
    });
    main->deleteAction->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(Count("Title IN ('Run', 'Late run') OR OwnerID <> 0"), 0);
    EXPECT_FALSE(Titles().contains("Run"));
}

// Answers the delete confirmation once it is up: optionally checks "Don't
// show this message again", then presses OK or Cancel.
void answerConfirmation(bool ok, bool dontAskAgain, bool* seen)
{
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<TDeleteConfirmationFrm*>(QApplication::activeModalWidget());
        if (!dialog) dialog = DeleteConfirmationFrm;
        if (!dialog) return;
        *seen = true;
        EXPECT_TRUE(dialog->dontAskAgainCheck->isVisible());
        dialog->dontAskAgainCheck->setChecked(dontAskAgain);
        (ok ? dialog->okButton : dialog->cancelButton)->click();
    });
}

TEST_F(EntryOperationsTest, DeleteConfirmationCancelsOrSwitchesItselfOff)
{
    OpenOn(QDate(2024, 5, 15));
    options->Values.DeleteConfirmation = true;
    Select({"Dentist"});

    bool seen = false;
    answerConfirmation(false, false, &seen);
    main->deleteAction->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Titles().contains("Dentist"));
    EXPECT_FALSE(ModalActive());

    // Checked and cancelled: nothing deleted, the question is off anyway.
    seen = false;
    answerConfirmation(false, true, &seen);
    main->deleteAction->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Titles().contains("Dentist"));
    EXPECT_FALSE(options->Values.DeleteConfirmation);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ProductSubKey("Options")));
        EXPECT_EQ(reg.TryReadBool("DeleteConfirmation"), false);
    }
    // Now it deletes at once.
    main->deleteAction->trigger();
    EXPECT_FALSE(Titles().contains("Dentist"));
    EXPECT_EQ(DeleteConfirmationFrm, nullptr);
}

TEST_F(EntryOperationsTest, CutNeitherConfirmsNorAsks)
{
    OpenOn(QDate(2024, 5, 15));
    options->Values.DeleteConfirmation = true;
    Select({"Run", "Dentist"});
    main->cutAction->trigger();
    EXPECT_TRUE(editors.asked.isEmpty());
    EXPECT_EQ(Titles(), QStringList({"Lunch", "Done already", "Note 15"}));
    EXPECT_EQ(Count("Type = '3' AND RecurrenceIndex = 2"), 1); // only that occurrence
    EXPECT_EQ(Count("Title = 'Run' AND OwnerID = 0"), 1);
    EXPECT_TRUE(main->pasteAction->isEnabled());
}

TEST_F(EntryOperationsTest, MarkAsCompletedTogglesEachRowByItsStoredValue)
{
    OpenOn(QDate(2024, 5, 15));
    Select({"Dentist", "Done already", "Run"});
    main->markCompletedAction->trigger();

    EXPECT_EQ(Column("Completion", "Title", "Dentist"), QStringList({"100"}));
    EXPECT_EQ(Column("Remind_Check", "Title", "Dentist"), QStringList({"N"}));
    EXPECT_EQ(Column("Completion", "Title", "Done already"), QStringList({"0"}));
    // The occurrence became a changed occurrence; the series is untouched.
    const qint64 run = IdOf("Run");
    EXPECT_EQ(Column("Completion", "ID", run), QStringList({"0"}));
    Query exception = db().Prepare(
        "SELECT Type, Completion, B_Date FROM Calendar WHERE OwnerID = ?1 AND RecurrenceIndex = 2");
    exception.Bind(1, run);
    ASSERT_TRUE(exception.Next());
    EXPECT_EQ(exception.Value(0).AsString(), "4");
    EXPECT_EQ(exception.Value(1).AsInt(), 100);
    EXPECT_EQ(exception.Value(2).AsString(), Db(2024, 5, 15, 7));

    // The grid shows it, and hides it with the completed entries.
    for (int record : main->recordsGrid->ShownRecords()) {
        const TEntryGridRow row = main->recordsGrid->Record(record);
        if (row.Title == "Dentist" || row.Title == "Run") {
            EXPECT_EQ(row.Completion, 100) << row.Title.toStdString();
        }
        if (row.Title == "Done already") {
            EXPECT_EQ(row.Completion, 0);
        }
    }
    main->showCompletedAction->trigger();
    EXPECT_EQ(Titles(), QStringList({"Lunch", "Done already", "Note 15"}));

    // A completed entry toggled again comes back once shown.
    main->showCompletedAction->trigger();
    Select({"Dentist"});
    main->markCompletedAction->trigger();
    EXPECT_EQ(Column("Completion", "Title", "Dentist"), QStringList({"0"}));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(EntryOperationsTest, RowDeletedBehindTheGridIsToldAndNothingChanges)
{
    OpenOn(QDate(2024, 5, 15));
    const qint64 dentist = IdOf("Dentist");
    db().Exec(QStringLiteral("DELETE FROM Calendar WHERE ID = %1").arg(dentist));
    Select({"Dentist"});
    main->markCompletedAction->trigger(); // the stored row decides: gone, nothing
    EXPECT_TRUE(boxes.Shown().isEmpty());

    TEntryEditValues title;
    title.TitleChanged = true;
    title.Title = "Renamed";
    TSchedulerEventList list;
    TSchedulerEvent* event = FindMainGridEvent({QString::number(dentist), false, 0}, list);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(UpdateEntryRecord(*event, title));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().text, "This record has been deleted by another user.");
    EXPECT_EQ(event->Caption(), "Dentist");
    EXPECT_EQ(Count("Title = 'Renamed'"), 0);
}

TEST_F(EntryOperationsTest, GoToDateMovesTheNavigatorAndGridOrTheDesktopMonth)
{
    OpenOn(QDate(2024, 5, 15));
    DesktopCalendar().Shown.ShowDate(QDate(2024, 5, 15));
    struct Case
    {
        int target;
        QDate date;
    };
    for (const Case& c : {Case{0, QDate(2024, 6, 3)}, Case{1, QDate(2024, 8, 20)}}) {
        SCOPED_TRACE(c.target);
        QTimer::singleShot(0, [c] {
            auto* dialog = qobject_cast<TGoToDateFrm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->Date(), TDateTime::FromDate(2024, 5, 15)); // today
            dialog->dateBox->SetDate(TDateTime::FromQDate(c.date));
            dialog->okButton->click();
        });
        main->ShowGoToDateDialog(c.target);
    }
    // Target 0: the navigator and the grid; target 1 left them alone.
    EXPECT_EQ(main->dateNavigator->FirstDate(), QDate(2024, 6, 3));
    EXPECT_EQ(Titles(), QStringList({"Next month"}));
    EXPECT_EQ(DesktopCalendar().Shown.Month, 8);
    EXPECT_FALSE(ModalActive());
}

} // namespace
