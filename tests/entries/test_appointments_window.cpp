// The entry editor as a window: the openers, closing with unsaved changes,
// its keys, and the fields that keep the entry's dates and recurrence.
#include "AppointmentsTestSupport.h"

#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "entries/RecurrenceForm.h"
#include "platform/core/IniFile.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "richtext/NoteEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace editortest;

namespace {

// Compared against the whole list from Messages(), so these tests fix the wording of the question
// and also how often it is asked; a second prompt or a stray message box fails them.
const QString kModified = QStringLiteral("The record was modified. Save changes?");

// 1 May 2024 is a Wednesday and the fourth flag of Week_Days is set, so the flags run from Sunday
// and the pattern falls on the row's own start day. Occurrence 0 is then 1 May, 1 is 8 May and 2
// is 15 May, which the tests opening single occurrences rely on.
Row weeklyRow()
{
    return masterRow("Weekly", Db(2024, 5, 1, 10), Db(2024, 5, 1, 11),
                     {{"Repeat", QString("2")},
                      {"Per_Type", QString("0")},
                      {"Count_Val", qint64(1)},
                      {"Week_Days", QString("0001000")}});
}

// --- Closing with unsaved changes ---------------------------------------------------

enum class TCloseBy { CloseButton, Escape, ExitRequest };

// One way of leaving a modified editor, with the answer given and the expected outcome. `closed`
// serves twice: it says whether the window must be gone and, for an exit request, what
// AskToSaveChanges must return. `storedTitle` is the title in the database afterwards, so
// "Changed" means saved and "Call" means left alone.
struct CloseCase
{
    const char* name;
    TCloseBy by;
    int answer;
    bool closed;
    const char* storedTitle;
};

class CloseQuestion : public EditorTest, public ::testing::WithParamInterface<CloseCase>
{
};

// Each case edits the title, queues the answer before the step that raises the question, then
// checks window, editor count and database together. The QPointer turns null when the editor is
// destroyed, so `!editor` can stand for "closed" where a plain pointer would dangle.
TEST_P(CloseQuestion, AnswersDecide)
{
    const CloseCase& c = GetParam();
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10)));
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenRow(id);
    ASSERT_TRUE(editor);
    editor->subjectEdit->setText("Changed");
    boxes.Answer(c.answer);
    // Given a value only by the exit request and compared only for it; the other two ways of
    // closing return nothing to check.
    bool exitGoesOn = true;
    switch (c.by) {
    case TCloseBy::CloseButton: editor->close(); break;
    case TCloseBy::Escape: QTest::keyClick(editor->subjectEdit, Qt::Key_Escape); break;
    case TCloseBy::ExitRequest:
        // The exit request calls the editor directly instead of closing its window, yet Yes and No
        // must still make the window go away, as the checks on `c.closed` below require.
        ASSERT_TRUE(editor->HasUnsavedChanges());
        exitGoesOn = editor->AskToSaveChanges();
        break;
    }
    flush();
    // An assertion that stops the test, because the next line reads the first shown box and would
    // index an empty list if no question had come.
    ASSERT_EQ(Messages(), QStringList{kModified}) << c.name;
    EXPECT_EQ(boxes.Shown()[0].buttons, mbYesNoCancel);
    EXPECT_EQ(!editor, c.closed) << c.name;
    EXPECT_EQ(editors.Count(), c.closed ? 0 : 1) << c.name;
    if (c.by == TCloseBy::ExitRequest) {
        EXPECT_EQ(exitGoesOn, c.closed) << c.name;
    }
    EXPECT_EQ(col(main(), id, "Title"), c.storedTitle) << c.name;
    if (editor) {
        // Cancel keeps the window and its values.
        EXPECT_EQ(editor->subjectEdit->text(), "Changed");
        EXPECT_TRUE(editor->applyButton->isEnabled());
    }
}

// The last argument names each case after its `name` field, so a failure reads as closeNo and not
// as a number. Take closeNo: the title is edited to "Changed", No discards it, the window goes and
// the row still says "Call".
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseQuestion,
    ::testing::Values(CloseCase{"closeYes", TCloseBy::CloseButton, mrYes, true, "Changed"},
                      CloseCase{"closeNo", TCloseBy::CloseButton, mrNo, true, "Call"},
                      CloseCase{"closeCancel", TCloseBy::CloseButton, mrCancel, false, "Call"},
                      CloseCase{"escapeYes", TCloseBy::Escape, mrYes, true, "Changed"},
                      CloseCase{"escapeCancel", TCloseBy::Escape, mrCancel, false, "Call"},
                      CloseCase{"exitYes", TCloseBy::ExitRequest, mrYes, true, "Changed"},
                      CloseCase{"exitNo", TCloseBy::ExitRequest, mrNo, true, "Call"},
                      CloseCase{"exitCancel", TCloseBy::ExitRequest, mrCancel, false, "Call"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save that fails after Yes must count as not closed, or the user's edits would be lost with the
// window. The failure is raised by the database itself, so the real save path runs up to the
// UPDATE.
TEST_F(EditorTest, YesWithAFailedSaveKeepsTheWindow)
{
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10)));
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenRow(id);
    editor->subjectEdit->setText("Changed");
    // Set up after the row is inserted and the editor opened. It refuses updates only, so reading
    // the title back at the end still works.
    main().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON Calendar BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    // Yes through the exit request, then Yes and Cancel through closing.
    boxes.Answer(mrYes);
    EXPECT_FALSE(editor->AskToSaveChanges());
    boxes.Answer(mrYes);
    // The failed save shows its own box between the two questions. Without an answer for it, the
    // Cancel meant for the second close() would be next in line. The five expected messages are
    // two from the exit request, two from the first close and one from the second.
    boxes.Answer(mrOk); // the save message
    boxes.Answer(mrCancel);
    editor->close();
    editor->close();
    flush();
    ASSERT_TRUE(editor);
    EXPECT_EQ(Messages(), (QStringList{kModified, kBlocked, kModified, kBlocked, kModified}));
    EXPECT_EQ(editor->subjectEdit->text(), "Changed");
    EXPECT_EQ(col(main(), id, "Title"), "Call");
}

TEST_F(EditorTest, OpenedAndClosedAtOnceAsksNothing)
{
    // The row carries an empty note, so loading it into the note editors must not count as a
    // modification either.
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10),
                                              {{"Description", QByteArray()}}));
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenRow(id);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Call - Morvanta");
    EXPECT_FALSE(editor->applyButton->isEnabled());
    // Ctrl+S with nothing to apply does nothing and types nothing.
    QTest::keyClick(editor->subjectEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editor->subjectEdit->text(), "Call");
    QTest::keyClick(editor->subjectEdit, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(editor);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(EditorTest, CtrlSAppliesAndKeepsTheWindow)
{
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10)));
    Start(At(2024, 3, 5));
    QPointer<TAppointmentsFrm> editor = OpenRow(id);
    // A real key press, so the change reaches the editor the way a user's typing does. The text
    // must still be "Call!" after Ctrl+S, which shows that the shortcut leaves no letter in the
    // field.
    QTest::keyClicks(editor->subjectEdit, "!");
    QTest::keyClick(editor->subjectEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editor->subjectEdit->text(), "Call!");
    EXPECT_EQ(col(main(), id, "Title"), "Call!");
    EXPECT_FALSE(editor->applyButton->isEnabled());
    EXPECT_TRUE(editor->isVisible());
}

// --- Opening the same entry twice ------------------------------------------------------

TEST_F(EditorTest, TheSameEntryOpensOnce)
{
    const qint64 plain = InsertRow(db, masterRow("Call", Db(2024, 5, 8, 9), Db(2024, 5, 8, 10)));
    const qint64 series = InsertRow(db, weeklyRow());
    Start(At(2024, 5, 8), 8);

    TAppointmentsFrm* first = OpenRow(plain);
    // Minimized so that the second opening has something to undo: it must bring the existing
    // window back up, not merely return it.
    first->showMinimized();
    EXPECT_EQ(OpenRow(plain), first);
    EXPECT_FALSE(first->isMinimized());

    // One occurrence twice: one editor; another occurrence: a second one;
    // the series itself: a third.
    TAppointmentsFrm* occurrence = OpenOccurrence(series, 1, At(2024, 5, 8));
    EXPECT_EQ(OpenOccurrence(series, 1, At(2024, 5, 8)), occurrence);
    TAppointmentsFrm* other = OpenOccurrence(series, 2, At(2024, 5, 15));
    EXPECT_NE(other, occurrence);
    // False answers the question "occurrence or series" with the whole series; an empty optional,
    // further down, stands for Cancel.
    occurrenceAnswer = false;
    TAppointmentsFrm* whole = OpenRow(series);
    EXPECT_NE(whole, occurrence);
    EXPECT_EQ(OpenRow(series), whole);
    // The plain entry, occurrences 1 and 2, and the series make four; the repeated openings added
    // none.
    EXPECT_EQ(editors.Count(), 4);

    // Cancel in the occurrence question opens nothing.
    occurrenceAnswer = std::nullopt;
    // The series' own editor is still open here, yet Cancel must give null and not that window.
    EXPECT_EQ(OpenRow(series), nullptr);
    EXPECT_EQ(editors.Count(), 4);
}

TEST_F(EditorTest, OpenerFillsTheFieldsWithoutMarkingAChange)
{
    const qint64 id = InsertRow(db, masterRow("Holiday", Db(2024, 5, 1), Db(2024, 5, 2),
                                              {{"All_Day", QString("Y")}, {"Completion", QString("100")},
                                               {"Category", QString("Home\r\n")}}));
    Start(At(2024, 5, 1));
    TAppointmentsFrm* editor = OpenRow(id);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->allDayCheck->isChecked());
    EXPECT_TRUE(editor->completedCheck->isChecked());
    EXPECT_EQ(editor->StartValue(), At(2024, 5, 1));
    EXPECT_EQ(editor->EndValue(), At(2024, 5, 1)); // the last day, not the next midnight
    // The stored category ends in a line break, which must not turn into a second, empty category.
    EXPECT_EQ(editor->Categories, QStringList{"Home"});
    EXPECT_FALSE(editor->applyButton->isEnabled());
}

// --- Fields ------------------------------------------------------------------------------

TEST_F(EditorTest, StartKeepsTheDurationAndAllDayToggles)
{
    Start(At(2024, 3, 5));
    // A new entry opened on a bare date starts as an all-day one. Clearing the box gives it times,
    // here 12:00 to 12:30.
    TAppointmentsFrm* editor = OpenNew(At(2024, 3, 5));
    editor->allDayCheck->setChecked(false);
    EXPECT_EQ(editor->StartValue(), At(2024, 3, 5, 12));
    EXPECT_EQ(editor->EndValue(), At(2024, 3, 5, 12, 30));
    EXPECT_EQ(editor->startDateTimeBox->Kind(), TDateTimeEdit::TKind::DateTime);

    editor->startDateTimeBox->SetValue(At(2024, 3, 5, 9));
    editor->endDateTimeBox->SetValue(At(2024, 3, 5, 10, 30));
    // The entry lasts 90 minutes (9:00 to 10:30), so a start of 14:00 must give an end of 15:30,
    // on the same day and then four days later. The second move starts from the result of the
    // first, so LastEnd has to follow each time.
    struct Move
    {
        TDateTime start, end;
    } moves[] = {{At(2024, 3, 5, 14), At(2024, 3, 5, 15, 30)}, {At(2024, 3, 9, 14), At(2024, 3, 9, 15, 30)}};
    for (const Move& m : moves) {
        editor->startDateTimeBox->SetValue(m.start);
        EXPECT_EQ(editor->EndValue(), m.end);
        EXPECT_EQ(editor->LastEnd, m.end);
    }
    // An emptied start takes the last one back.
    editor->startDateTimeBox->SetValue(TDateTime());
    EXPECT_EQ(editor->StartValue(), At(2024, 3, 9, 14));

    // Switching to all day drops the times, and the end shows the last day itself, so start and
    // end are both 9 March.
    editor->allDayCheck->setChecked(true);
    EXPECT_EQ(editor->StartValue(), At(2024, 3, 9));
    EXPECT_EQ(editor->EndValue(), At(2024, 3, 9));
    EXPECT_EQ(editor->endDateTimeBox->Kind(), TDateTimeEdit::TKind::Date);
    EXPECT_TRUE(editor->applyButton->isEnabled());
}

TEST_F(EditorTest, AFailedDateCheckPutsTheRecurrenceChoiceBack)
{
    Start(At(2024, 3, 5));
    TAppointmentsFrm* editor = OpenNew(At(2024, 3, 5));
    editor->allDayCheck->setChecked(false);
    editor->endDateTimeBox->SetValue(At(2024, 3, 5, 8)); // before the start
    // No handler for the dialog is set up here: the date check has to fail before a recurrence
    // dialog opens. The end is 8:00 while the start is 12:00.
    editor->recurrenceCombo->setCurrentIndex(2);
    EXPECT_EQ(Messages(), QStringList{"The end date you entered occurs before the start date."});
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 0);
    EXPECT_FALSE(editor->RecurrenceChanged);
}

// Runs `act` on the recurrence dialog once it is up (modal).
void whenDialogShows(std::function<void(TRecurrenceFrm&)> act)
{
    // The timer fires inside the dialog's own event loop, while the call that opened it is still
    // waiting. It must therefore be set before the step that opens the dialog.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<TRecurrenceFrm*>(QApplication::activeModalWidget());
        // If some other modal window is up, it is closed after the failure is noted; otherwise its
        // loop would keep the test waiting for ever.
        if (!dialog) {
            ADD_FAILURE() << "no recurrence dialog";
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*dialog);
    });
}

TEST_F(EditorTest, CustomizeIsPresetFromTheEntryAndTakesTheDialogsPattern)
{
    Start(At(2024, 3, 6));
    TAppointmentsFrm* editor = OpenNew(At(2024, 3, 6)); // a Wednesday

    // Weekly for a one-time entry: every week on its week day, no end;
    // Cancel puts "One time" back and changes nothing.
    whenDialogShows([](TRecurrenceFrm& dialog) {
        EXPECT_TRUE(dialog.weeklyRadio->isChecked());
        // PositionOfDate counts from one while weekdayChecks is indexed from zero, hence the `i +
        // 1` in the comparison.
        const int wednesday = dialog.PositionOfDate(At(2024, 3, 6));
        for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog.weekdayChecks[i]->isChecked(), i + 1 == wednesday) << i;
        EXPECT_TRUE(dialog.doesNotEndRadio->isChecked());
        dialog.reject();
    });
    editor->recurrenceCombo->setCurrentIndex(2);
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 0);
    EXPECT_FALSE(editor->RecurrenceChanged);
    EXPECT_FALSE(editor->applyButton->isEnabled());

    // OK: the pattern comes back and a series' dates follow it.
    whenDialogShows([](TRecurrenceFrm& dialog) { dialog.acceptPattern(); });
    // Choosing index 2 again has an effect only because Cancel put the box back to 0; a combo box
    // does not signal a change to the index it already has.
    editor->recurrenceCombo->setCurrentIndex(2);
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 2);
    EXPECT_TRUE(editor->IsRecurring);
    EXPECT_TRUE(editor->RecurrenceChanged);
    EXPECT_EQ(editor->RecurrenceValues.Repeat, "2");
    EXPECT_FALSE(editor->startDateTimeBox->isEnabled());
    EXPECT_TRUE(editor->applyButton->isEnabled());

    EXPECT_TRUE(editor->acceptEntry());
    EXPECT_TRUE(Messages().isEmpty());
    // No WHERE is needed, since the new entry is the only row. As an all-day entry on 6 March it
    // is stored with the following midnight, 7 March, as its end.
    Query query = main().Prepare("SELECT Repeat, Week_Days, Per_Type, B_Date, End_Date FROM Calendar");
    ASSERT_TRUE(query.Next());
    EXPECT_EQ(query.Value(0).AsString(), "2");
    EXPECT_EQ(query.Value(1).AsString(), "0001000");
    EXPECT_EQ(query.Value(2).AsString(), "0");
    EXPECT_EQ(query.Value(3).AsString(), Db(2024, 3, 6));
    EXPECT_EQ(query.Value(4).AsString(), Db(2024, 3, 7));
}

TEST_F(EditorTest, OneTimeMakesASeriesSingleAgain)
{
    const qint64 id = InsertRow(db, weeklyRow());
    Start(At(2024, 5, 1));
    occurrenceAnswer = false;
    TAppointmentsFrm* editor = OpenRow(id);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->startDateTimeBox->isEnabled());
    // Going back to "One time" needs no dialog, and it frees the date fields that a series keeps
    // disabled.
    editor->recurrenceCombo->setCurrentIndex(0);
    EXPECT_TRUE(editor->startDateTimeBox->isEnabled());
    EXPECT_TRUE(editor->allDayCheck->isEnabled());
    EXPECT_TRUE(editor->acceptEntry());
    EXPECT_TRUE(Messages().isEmpty()); // no exceptions, no open occurrence: no question
    EXPECT_EQ(col(main(), id, "Repeat"), "0");
    // The row and the event held in memory are both checked, since a save has to update the two
    // together.
    EXPECT_EQ(FindEventByDatabaseID(QString::number(id))->EventType(), TEventType::None);
}

TEST_F(EditorTest, ANewLanguageReachesOpenEditorsAndKeepsTheRecurrenceChoice)
{
    const qint64 id = InsertRow(db, weeklyRow());
    Start(At(2024, 5, 1));
    occurrenceAnswer = false;
    TAppointmentsFrm* editor = OpenRow(id);
    ASSERT_TRUE(editor);
    // The literals are split after the escaped bytes because a hex escape takes in as many hex
    // digits as follow: the "c" of "chentlich" and the "b" of "bernehmen" would otherwise become
    // part of it.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Common]\r\nSubject=Betreff\r\nRecurrence=Wiederholung:\r\n"
        "[Recurrence]\r\nWeekly=W\xC3\xB6" "chentlich\r\n[Buttons]\r\nApply=\xC3\x9C" "bernehmen\r\n")));
    LocalizeOpenWindows();
    // The file's "Betreff" has no colon and the label adds one, while "Wiederholung:" brings its
    // own. "Daily" is not in the file, so it stays English.
    EXPECT_EQ(editor->subjectLabel->text(), "Betreff:");
    EXPECT_EQ(editor->recurrenceLabel->text(), "Wiederholung:");
    EXPECT_EQ(editor->recurrenceCombo->itemText(2), QString::fromUtf8("W\xC3\xB6" "chentlich"));
    EXPECT_EQ(editor->recurrenceCombo->itemText(1), "Daily");
    EXPECT_EQ(editor->applyButton->text(), QString::fromUtf8("\xC3\x9C" "bernehmen"));
    // The choice is kept and not acted on: no dialog, no changed mark.
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 2);
    EXPECT_FALSE(editor->applyButton->isEnabled());
    EXPECT_FALSE(editor->RecurrenceChanged);
    // An empty language file brings the built-in English texts back, which the title check below
    // depends on.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(QByteArray())));
    editor->subjectEdit->clear();
    EXPECT_EQ(editor->windowTitle(), "Untitled - Morvanta");
}

TEST_F(EditorTest, BothNoteEditorsShowTheOneNote)
{
    const qint64 id = InsertRow(db, masterRow("Call", Db(2024, 3, 5, 9), Db(2024, 3, 5, 10)));
    Start(At(2024, 3, 5));
    TAppointmentsFrm* editor = OpenRow(id);
    editor->generalNoteEdit->insertPlainText("on the first page");
    EXPECT_TRUE(editor->applyButton->isEnabled());
    // Changing the page carries the note over to the other editor, which from then on is the one
    // that counts.
    editor->pageTabs->setCurrentIndex(1);
    EXPECT_EQ(editor->ActiveNoteEditor(), editor->descriptionNoteEdit);
    EXPECT_EQ(editor->descriptionNoteEdit->toPlainText(), "on the first page");
    // Puts the cursor behind the carried-over text, so that the typed words are appended wherever
    // the page change left it.
    editor->descriptionNoteEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->descriptionNoteEdit, ", And the second");
    // Saved while the second page shows: its text is the note.
    EXPECT_TRUE(editor->acceptEntry());
    Query query = main().Prepare("SELECT Description FROM Calendar WHERE ID = ?1");
    query.Bind(1, id);
    ASSERT_TRUE(query.Next());
    TNoteDocument doc;
    // The note is stored as a stream, not as plain text, so it is read back into a document before
    // its text is compared.
    ASSERT_TRUE(ReadNoteStream(query.Value(0).AsBlob(), doc));
    EXPECT_EQ(doc.toPlainText(), "on the first page, And the second");

    // Opened again, the note fills both pages and counts as unchanged.
    TAppointmentsFrm* again = OpenRow(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->generalNoteEdit->toPlainText(), "on the first page, And the second");
    EXPECT_EQ(again->descriptionNoteEdit->toPlainText(), "on the first page, And the second");
    EXPECT_FALSE(again->applyButton->isEnabled());
}

} // namespace
