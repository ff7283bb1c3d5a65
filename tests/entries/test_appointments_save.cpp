// Saving from the entry editor over a real calendar file: the four save
// paths, the exceptions question, a refused write, an entry deleted
// meanwhile, and OK with nothing changed.
#include "AppointmentsTestSupport.h"

#include "platform/scheduler/SchedulerStorage.h"
#include "richtext/NoteEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace editortest;

namespace {

const QString kDeleted = QStringLiteral("This record has been deleted by another user.");
const QString kExceptions =
    QStringLiteral("Any exceptions, associated with this recurring appointment will be lost. Is this OK?");

// Weekly on Wednesdays from 1 May 2024, 10:00 to 11:00, never ending.
Row weeklyRow(const char* hasException)
{
    return masterRow("Weekly", Db(2024, 5, 1, 10), Db(2024, 5, 1, 11),
                     {{"Repeat", QString("2")},
                      {"Per_Type", QString("0")},
                      {"Count_Val", qint64(1)},
                      {"Week_Days", QString("0001000")},
                      {"HasException", QString(hasException)}});
}

Row exceptionRow(qint64 owner, const char* type, int index, const QString& title, const QString& begin,
                 const QString& end)
{
    return {{"OwnerID", owner}, {"Type", QString(type)}, {"RecurrenceIndex", qint64(index)},
            {"Title", title},   {"B_Date", begin},       {"End_Date", end}};
}

qint64 maxId(Database& db)
{
    Query query = db.Prepare(QStringLiteral("SELECT max(ID) FROM Calendar"));
    return query.Next() ? query.Value(0).AsInt64() : 0;
}

// --- New entries ---------------------------------------------------------------

TEST_F(EditorTest, NewEntryWithNothingChangedIsStoredUntitledForTheDay)
{
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenNew(At(2024, 3, 5, 15, 20));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editors.Count(), 1);
    EXPECT_FALSE(editor->applyButton->isEnabled());
    EXPECT_TRUE(editor->acceptEntry());
    flush();
    EXPECT_FALSE(editor); // closed and gone
    EXPECT_EQ(editors.Count(), 0);

    const qint64 id = maxId(main());
    ASSERT_EQ(RowCount(main()), 1);
    EXPECT_EQ(col(main(), id, "Title"), "Untitled");
    EXPECT_EQ(col(main(), id, "B_Date"), Db(2024, 3, 5));
    EXPECT_EQ(col(main(), id, "End_Date"), Db(2024, 3, 6));
    EXPECT_EQ(col(main(), id, "All_Day"), "Y");
    EXPECT_EQ(col(main(), id, "Play_Sound"), "N");
    EXPECT_EQ(col(main(), id, "Priority"), "2");
    EXPECT_EQ(col(main(), id, "Description"), "<null>");
    // The storage, the grid and the desktop follow.
    ASSERT_EQ(storage.Count(), 1);
    EXPECT_EQ(storage.Events()[0]->ResourceID(), QString::number(id));
    ASSERT_EQ(grid.RecordCount(), 1);
    EXPECT_EQ(grid.rows[0].Title, "Untitled");
    EXPECT_EQ(grid.rows[0].End, At(2024, 3, 5));
    EXPECT_EQ(wallpaperRefreshes, 1);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(EditorTest, ApplyThenOkAppendsOneRowAndThenChangesIt)
{
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenNew(At(2024, 3, 5));
    editor->subjectEdit->setText("Dentist");
    editor->allDayCheck->setChecked(false); // 12:00 - 12:30
    editor->startDateTimeBox->SetValue(At(2024, 3, 5, 9));
    editor->endDateTimeBox->SetValue(At(2024, 3, 5, 10, 15));
    editor->completedCheck->setChecked(true);
    QTextCursor(editor->Note()).insertText("Bring the card");
    editor->applyChanges();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->applyButton->isEnabled());
    EXPECT_FALSE(editor->IsNewEntry());
    const qint64 id = maxId(main());
    EXPECT_EQ(editor->EventID(), QString::number(id));
    EXPECT_EQ(col(main(), id, "Title"), "Dentist");
    EXPECT_EQ(col(main(), id, "B_Date"), Db(2024, 3, 5, 9));
    EXPECT_EQ(col(main(), id, "End_Date"), Db(2024, 3, 5, 10, 15));
    EXPECT_EQ(col(main(), id, "All_Day"), "N");
    EXPECT_EQ(col(main(), id, "Completion"), "100");
    EXPECT_NE(col(main(), id, "Description"), "<null>");

    editor->subjectEdit->setText("Dentist, room 4");
    EXPECT_TRUE(editor->applyButton->isEnabled());
    EXPECT_TRUE(editor->acceptEntry());
    EXPECT_EQ(RowCount(main()), 1);
    EXPECT_EQ(col(main(), id, "Title"), "Dentist, room 4");
    EXPECT_EQ(storage.Count(), 1);
    ASSERT_EQ(grid.RecordCount(), 1);
    EXPECT_EQ(grid.rows[0].Title, "Dentist, room 4");
    EXPECT_EQ(grid.rows[0].Info, "Y");
}

// --- Existing entries: the row, the storage and the grid ---------------------------

TEST_F(EditorTest, PlainEntryKeepsTheColumnsTheEditorDoesNotShow)
{
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10),
                                              {{"Alarm_Action", qint64(3)},
                                               {"Alarm_Tasks", QString("one\r\ntwo\r\n")},
                                               {"Play_Sound", QString("Y")},
                                               {"Sound_File", QString("/tmp/bell.wav")},
                                               {"Category", QString("Work\r\nHome\r\n")},
                                               {"Priority", qint64(1)}}));
    Start(At(2024, 3, 5));
    const auto before = ReadRow(main(), id);
    QPointer<TAppointmentsFrm> editor = OpenRow(id);
    ASSERT_TRUE(editor);
    editor->subjectEdit->setText("Call back");
    EXPECT_TRUE(editor->acceptEntry());
    auto after = ReadRow(main(), id);
    for (const char* column : {"Alarm_Action", "Alarm_Tasks", "Play_Sound", "Sound_File", "Category", "Priority"})
        EXPECT_EQ(after.value(column), before.value(column)) << column;
    EXPECT_EQ(after.value("Title"), "Call back");
    EXPECT_EQ(RowCount(main()), 1);
    ASSERT_EQ(grid.RecordCount(), 1);
    EXPECT_EQ(grid.rows[0].Title, "Call back");
}

TEST_F(EditorTest, OkWithNothingChangedWritesNothing)
{
    const qint64 plain = InsertRow(db, masterRow("Call", Db(2024, 5, 1, 9), Db(2024, 5, 1, 10)));
    const qint64 series = InsertRow(db, weeklyRow("N"));
    Start(At(2024, 5, 8));
    const auto plainBefore = ReadRow(main(), plain);
    const auto seriesBefore = ReadRow(main(), series);

    // A plain entry, and an occurrence that was only looked at (it has no
    // row of its own yet and must not get one).
    QPointer<TAppointmentsFrm> first = OpenRow(plain);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->acceptEntry());
    QPointer<TAppointmentsFrm> second = OpenOccurrence(series, 1, At(2024, 5, 8));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsNewEntry());
    EXPECT_TRUE(second->acceptEntry());
    flush();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(RowCount(main()), 2);
    EXPECT_EQ(ReadRow(main(), plain), plainBefore);
    EXPECT_EQ(ReadRow(main(), series), seriesBefore);
    EXPECT_EQ(wallpaperRefreshes, 0);
}

TEST_F(EditorTest, PlainOccurrenceBecomesOneChangedOccurrence)
{
    const qint64 series = InsertRow(db, weeklyRow("N"));
    Start(At(2024, 5, 8));
    QPointer<TAppointmentsFrm> editor = OpenOccurrence(series, 1, At(2024, 5, 8));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->EventID(), QString::number(series));
    EXPECT_EQ(editor->SeriesID(), QString::number(series));
    EXPECT_FALSE(editor->recurrenceCombo->isEnabled());
    EXPECT_FALSE(editor->customizeButton->isEnabled());

    editor->subjectEdit->setText("Moved once");
    editor->startDateTimeBox->SetValue(At(2024, 5, 8, 14)); // keeps the hour
    editor->applyChanges();
    const qint64 changed = maxId(main());
    ASSERT_NE(changed, series);
    EXPECT_EQ(editor->EventID(), QString::number(changed));
    EXPECT_FALSE(editor->IsNewEntry());
    EXPECT_EQ(col(main(), changed, "Type"), "4");
    EXPECT_EQ(col(main(), changed, "OwnerID"), QString::number(series));
    EXPECT_EQ(col(main(), changed, "RecurrenceIndex"), "1");
    EXPECT_EQ(col(main(), changed, "B_Date"), Db(2024, 5, 8, 14));
    EXPECT_EQ(col(main(), changed, "End_Date"), Db(2024, 5, 8, 15));
    EXPECT_EQ(col(main(), series, "HasException"), "Y");
    // The series' own row keeps its pattern.
    EXPECT_EQ(col(main(), series, "Title"), "Weekly");
    EXPECT_EQ(col(main(), series, "Repeat"), "2");

    // The second save changes that row; no further row.
    editor->subjectEdit->setText("Moved twice");
    editor->applyChanges();
    EXPECT_EQ(RowCount(main()), 2);
    EXPECT_EQ(col(main(), changed, "Title"), "Moved twice");
    ASSERT_EQ(storage.Exceptions(*FindEventByDatabaseID(QString::number(series))).size(), 1u);
    ASSERT_EQ(grid.RecordCount(), 1);
    EXPECT_EQ(grid.rows[0].Title, "Moved twice");
    EXPECT_EQ(grid.rows[0].DatabaseID, QString::number(changed));
}

TEST_F(EditorTest, ChangedOccurrenceChangesItsOwnRow)
{
    const qint64 series = InsertRow(db, weeklyRow("Y"));
    const qint64 changed =
        InsertRow(db, exceptionRow(series, "4", 2, "Later", Db(2024, 5, 15, 16), Db(2024, 5, 15, 17)));
    Start(At(2024, 5, 15));
    QPointer<TAppointmentsFrm> editor = OpenOccurrence(series, 2, At(2024, 5, 15));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->EventID(), QString::number(changed));
    EXPECT_FALSE(editor->IsNewEntry());
    editor->completedCheck->setChecked(true);
    EXPECT_TRUE(editor->acceptEntry());
    EXPECT_EQ(RowCount(main()), 2);
    EXPECT_EQ(col(main(), changed, "Completion"), "100");
    EXPECT_EQ(col(main(), changed, "Type"), "4");
    EXPECT_EQ(col(main(), changed, "Title"), "Later");
}

// --- Series and their exceptions ---------------------------------------------------

class SeriesWithExceptions : public EditorTest
{
protected:
    void SetUp() override
    {
        series = InsertRow(db, weeklyRow("Y"));
        changed = InsertRow(db, exceptionRow(series, "4", 2, "Later", Db(2024, 5, 15, 16), Db(2024, 5, 15, 17)));
        deleted = InsertRow(db, exceptionRow(series, "3", 3, "Weekly", Db(2024, 5, 22, 10), Db(2024, 5, 22, 11)));
        Start(At(2024, 5, 13), 7);
    }
    TSchedulerEvent* Series() { return FindEventByDatabaseID(QString::number(series)); }
    qint64 series = 0, changed = 0, deleted = 0;
};

TEST_F(SeriesWithExceptions, ChangingOnlyTheSubjectKeepsTheExceptions)
{
    QPointer<TAppointmentsFrm> editor = OpenRow(series);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 2);
    EXPECT_FALSE(editor->startDateTimeBox->isEnabled()); // a series' dates change through Customize
    editor->subjectEdit->setText("Team");
    EXPECT_TRUE(editor->acceptEntry());
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_EQ(RowCount(main()), 3);
    EXPECT_EQ(col(main(), series, "Title"), "Team");
    EXPECT_EQ(col(main(), series, "HasException"), "Y");
    EXPECT_EQ(storage.Exceptions(*Series()).size(), 2u);
}

// "One time" for the series: the question, answered both ways.
TEST_F(SeriesWithExceptions, ExceptionsQuestionCancelKeepsEverything)
{
    QPointer<TAppointmentsFrm> occurrenceEditor = OpenOccurrence(series, 1, At(2024, 5, 8));
    occurrenceAnswer = false;
    QPointer<TAppointmentsFrm> editor = OpenRow(series);
    ASSERT_TRUE(editor && occurrenceEditor);
    editor->recurrenceCombo->setCurrentIndex(0);
    editor->subjectEdit->setText("Once");
    const auto before = ReadRow(main(), series);

    boxes.Answer(mrCancel);
    EXPECT_FALSE(editor->acceptEntry());
    ASSERT_EQ(Messages(), QStringList{kExceptions});
    EXPECT_TRUE(editor);
    EXPECT_TRUE(occurrenceEditor);
    EXPECT_EQ(ReadRow(main(), series), before);
    EXPECT_EQ(RowCount(main()), 3);
    EXPECT_EQ(Series()->EventType(), TEventType::Pattern);
    EXPECT_EQ(Series()->Caption(), "Weekly");
    EXPECT_EQ(storage.Exceptions(*Series()).size(), 2u);
    // The editor keeps the user's values and its changed mark.
    EXPECT_EQ(editor->subjectEdit->text(), "Once");
    EXPECT_TRUE(editor->applyButton->isEnabled());
    EXPECT_FALSE(editor->ExceptionsConfirmed);
}

TEST_F(SeriesWithExceptions, ExceptionsQuestionOkDropsThemWithTheSave)
{
    QPointer<TAppointmentsFrm> occurrenceEditor = OpenOccurrence(series, 1, At(2024, 5, 8));
    occurrenceEditor->subjectEdit->setText("not saved");
    occurrenceAnswer = false;
    QPointer<TAppointmentsFrm> editor = OpenRow(series);
    ASSERT_TRUE(editor && occurrenceEditor);
    editor->recurrenceCombo->setCurrentIndex(0);
    EXPECT_TRUE(editor->startDateTimeBox->isEnabled());

    boxes.Answer(mrOk);
    editor->applyChanges();
    ASSERT_EQ(Messages(), QStringList{kExceptions});
    flush();
    EXPECT_FALSE(occurrenceEditor); // closed without saving or asking
    EXPECT_EQ(editors.Count(), 1);
    // The exception rows went in the same save; the entry is single now.
    EXPECT_EQ(RowCount(main()), 1);
    EXPECT_TRUE(ReadRow(main(), changed).isEmpty());
    EXPECT_TRUE(ReadRow(main(), deleted).isEmpty());
    EXPECT_EQ(col(main(), series, "Repeat"), "0");
    ASSERT_TRUE(Series());
    EXPECT_EQ(Series()->EventType(), TEventType::None);
    EXPECT_FALSE(storage.HasExceptions(*Series()));
    // Nothing of the agreement is carried into the next save.
    EXPECT_FALSE(editor->ExceptionsConfirmed);
    EXPECT_FALSE(editor->RecurrenceChanged);
    editor->subjectEdit->setText("Single");
    editor->applyChanges();
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(col(main(), series, "Title"), "Single");
    // The grid lists the single entry once, and no changed occurrence.
    TSchedulerEventList list;
    EXPECT_EQ(EventsOfDays(list, At(2024, 5, 1), At(2024, 5, 31)).size(), 1u);
    for (const TEntryGridRow& row : grid.rows) EXPECT_NE(row.DatabaseID, QString::number(changed));
}

TEST_F(SeriesWithExceptions, ARefusedSaveKeepsTheExceptionRows)
{
    QPointer<TAppointmentsFrm> editor = OpenRow(series);
    editor->recurrenceCombo->setCurrentIndex(0);
    main().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON Calendar BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    boxes.Answer(mrOk);
    EXPECT_FALSE(editor->acceptEntry());
    EXPECT_EQ(Messages(), (QStringList{kExceptions, kBlocked}));
    EXPECT_EQ(RowCount(main()), 3);
    EXPECT_EQ(col(main(), changed, "Type"), "4");
    EXPECT_EQ(Series()->EventType(), TEventType::Pattern);
    EXPECT_EQ(storage.Exceptions(*Series()).size(), 2u);
    EXPECT_TRUE(editor);
}

// --- Failures -----------------------------------------------------------------------

// A write the database refuses: the message, the storage and the table as
// they were, the editor open with its values and its changed mark.
struct RefusedCase
{
    const char* name;
    bool newEntry;
};

class RefusedWrite : public EditorTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedWrite, KeepsTheEditorsChanges)
{
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10)));
    Start(At(2024, 3, 5));
    main().Exec("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Calendar "
                "BEGIN SELECT RAISE(ABORT, 'database is locked'); END; "
                "CREATE TRIGGER refuseInsert BEFORE INSERT ON Calendar "
                "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    QPointer<TAppointmentsFrm> editor = GetParam().newEntry ? OpenNew(At(2024, 3, 5)) : OpenRow(id);
    ASSERT_TRUE(editor);
    editor->subjectEdit->setText("Changed");
    EXPECT_FALSE(editor->acceptEntry());
    flush();
    ASSERT_TRUE(editor);
    EXPECT_EQ(Messages(), QStringList{kBlocked});
    EXPECT_EQ(editor->subjectEdit->text(), "Changed");
    EXPECT_TRUE(editor->applyButton->isEnabled());
    EXPECT_EQ(editor->IsNewEntry(), GetParam().newEntry);
    EXPECT_EQ(RowCount(main()), 1);
    EXPECT_EQ(col(main(), id, "Title"), "Call");
    ASSERT_EQ(storage.Count(), 1);
    EXPECT_EQ(storage.Events()[0]->Caption(), "Call");

    // Once the database lets go, the same editor saves.
    main().Exec("DROP TRIGGER refuseUpdate; DROP TRIGGER refuseInsert");
    EXPECT_TRUE(editor->acceptEntry());
    EXPECT_EQ(RowCount(main()), GetParam().newEntry ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWrite,
                         ::testing::Values(RefusedCase{"existing", false}, RefusedCase{"new", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry went away while the editor was open: said, nothing written.
struct GoneCase
{
    const char* name;
    bool rowOnly; // the row went, the storage still has the event
};

class DeletedMeanwhile : public EditorTest, public ::testing::WithParamInterface<GoneCase>
{
};

TEST_P(DeletedMeanwhile, SaysSoAndStaysOpen)
{
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10)));
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenRow(id);
    ASSERT_TRUE(editor);
    editor->subjectEdit->setText("Changed");
    if (GetParam().rowOnly) {
        main().Exec(QStringLiteral("DELETE FROM Calendar WHERE ID = %1").arg(id));
    } else {
        TStorageUpdatingGuard quiet;
        ASSERT_TRUE(storage.Delete(*FindEventByDatabaseID(QString::number(id))));
    }
    EXPECT_FALSE(editor->acceptEntry());
    flush();
    ASSERT_TRUE(editor);
    EXPECT_EQ(Messages(), QStringList{kDeleted});
    EXPECT_EQ(editor->subjectEdit->text(), "Changed");
    EXPECT_EQ(RowCount(main()), GetParam().rowOnly ? 0 : 1);
    EXPECT_FALSE(StorageUpdating());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletedMeanwhile,
                         ::testing::Values(GoneCase{"fromTheStorage", false}, GoneCase{"rowOnly", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, EndBeforeStartSavesNothing)
{
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenNew(At(2024, 3, 5));
    editor->allDayCheck->setChecked(false);
    editor->endDateTimeBox->SetValue(At(2024, 3, 5, 8));
    EXPECT_FALSE(editor->acceptEntry());
    EXPECT_EQ(Messages(), QStringList{"The end date you entered occurs before the start date."});
    EXPECT_EQ(RowCount(main()), 0);
    EXPECT_EQ(storage.Count(), 0);
    EXPECT_FALSE(StorageUpdating());
}

TEST_F(EditorTest, AllDayFromMidnightToNextMidnightStaysOneDay)
{
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenNew(At(2024, 3, 5));
    editor->allDayCheck->setChecked(false);
    // Both times typed as 00:00: the entry becomes all-day, one day long.
    editor->startDateTimeBox->SetValue(At(2024, 3, 5));
    editor->endDateTimeBox->SetValue(At(2024, 3, 6));
    EXPECT_TRUE(editor->allDayCheck->isChecked());
    EXPECT_EQ(editor->EndValue(), At(2024, 3, 5));
    EXPECT_TRUE(editor->acceptEntry());
    const qint64 id = maxId(main());
    EXPECT_EQ(col(main(), id, "B_Date"), Db(2024, 3, 5));
    EXPECT_EQ(col(main(), id, "End_Date"), Db(2024, 3, 6));
    EXPECT_EQ(col(main(), id, "All_Day"), "Y");
}

TEST_F(EditorTest, AnEmptyNoteIsStoredAsNoNote)
{
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10)));
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenRow(id);
    QTextCursor cursor(editor->Note());
    cursor.insertText("text");
    editor->applyChanges();
    EXPECT_NE(col(main(), id, "Description"), "<null>");
    // Only an empty paragraph left.
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.insertBlock();
    editor->applyChanges();
    EXPECT_EQ(col(main(), id, "Description"), "<null>");
}

} // namespace
