// The entry editor and the advanced recurrence dialog driven by keys alone:
// arrow keys between the options, Space, a mnemonic, the default button's
// Enter; a date typed and not left counts for the command given from it.
#include "AppointmentsTestSupport.h"

#include "entries/RecurrenceForm.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace editortest;

namespace {

// Shown and active, so its keys and mnemonics reach it.
bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Types text into a date box as the user does, the focus left in it.
void typeInto(TDateTimeEdit* box, TDateTime value)
{
    QLineEdit* edit = box->LineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, TDateTimeEdit::FormatValue(value, box->Kind()));
}

// Runs `act` on the recurrence dialog once it is up (modal): a mnemonic
// clicks its button a moment after the key. Returns the flag set once done.
std::shared_ptr<bool> onDialog(std::function<void(TRecurrenceFrm&)> act)
{
    auto done = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act, done] {
        auto* dialog = qobject_cast<TRecurrenceFrm*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        (void)QTest::qWaitForWindowActive(dialog);
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
        *done = true;
    });
    poll->start();
    return done;
}

TEST(RecurrenceDialogKeys, ArrowsSpaceAndAMnemonicActOnTheOptions)
{
    auto event = std::make_unique<TSchedulerEvent>();
    event->SetEventType(TEventType::Pattern);
    event->SetStart(At(2024, 3, 5, 9)); // a Tuesday
    event->SetFinish(At(2024, 3, 5, 10));
    event->SetRecurrenceInfo(TRecurrenceInfo::DefaultFor(event->Start()));
    TRecurrenceFrm dialog;
    dialog.FillDayAndMonthNames();
    dialog.LoadControlsFromEvent(*event);
    ASSERT_TRUE(showActive(&dialog));
    ASSERT_TRUE(dialog.weeklyRadio->isChecked());

    // Arrow keys move among the kinds and check them: the page follows.
    dialog.weeklyRadio->setFocus();
    QTest::keyClick(dialog.weeklyRadio, Qt::Key_Down);
    EXPECT_TRUE(dialog.monthlyRadio->isChecked());
    EXPECT_EQ(dialog.patternPages->currentIndex(), 2);
    EXPECT_EQ(event->RecurrenceInfo().Recurrence, TRecurrence::Monthly);
    QTest::keyClick(dialog.monthlyRadio, Qt::Key_Up);
    EXPECT_EQ(dialog.patternPages->currentIndex(), 1);
    QTest::keyClick(dialog.weeklyRadio, Qt::Key_Up);
    EXPECT_TRUE(dialog.dailyRadio->isChecked());
    EXPECT_EQ(dialog.patternPages->currentIndex(), 0);
    EXPECT_EQ(event->RecurrenceInfo().Recurrence, TRecurrence::Daily);

    // Down from "Every" to "Every weekday"; Space on "Ends after:".
    dialog.everyNDaysRadio->setFocus();
    QTest::keyClick(dialog.everyNDaysRadio, Qt::Key_Down);
    EXPECT_EQ(event->RecurrenceInfo().DayType, TDayType::Weekday);
    dialog.endsAfterRadio->setFocus();
    QTest::keyClick(dialog.endsAfterRadio, Qt::Key_Space);
    EXPECT_TRUE(dialog.endsAfterRadio->isChecked());
    EXPECT_EQ(event->RecurrenceInfo().Count, 10);

    // A start typed and not left, then "Weekly" by its mnemonic: the week
    // day is the typed start's (Thursday), not the old one's.
    dialog.weeklyRadio->setText(QStringLiteral("&Weekly"));
    typeInto(dialog.startDateTimeBox, At(2024, 3, 7, 9));
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.patternPages->currentIndex() == 1; }, 5000));
    EXPECT_EQ(event->Start(), At(2024, 3, 7, 9));
    const int thursday = dialog.PositionOfDate(At(2024, 3, 7)) - 1;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog.weekdayChecks[i]->isChecked(), i == thursday) << i;

    // An end typed and not left, then Enter: the default button takes it.
    typeInto(dialog.endDateTimeBox, At(2024, 3, 7, 11, 15));
    QTest::keyClick(dialog.endDateTimeBox->LineEdit(), Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(event->Start(), At(2024, 3, 7, 9));
    EXPECT_EQ(event->Finish(), At(2024, 3, 7, 11, 15));
    EXPECT_EQ(event->RecurrenceInfo().Recurrence, TRecurrence::Weekly);
}

TEST_F(EditorTest, KeysAloneEnterAnEntryWithItsTypedEnd)
{
    Start(At(2024, 3, 5));
    TAppointmentsFrm* editor = OpenNew(At(2024, 3, 5)); // a Tuesday
    ASSERT_TRUE(editor && showActive(editor));

    // Space on "All day event": the entry gets its times.
    editor->allDayCheck->setFocus();
    QTest::keyClick(editor->allDayCheck, Qt::Key_Space);
    ASSERT_FALSE(editor->allDayCheck->isChecked());
    EXPECT_EQ(editor->EndValue(), At(2024, 3, 5, 12, 30));

    // An end typed and not left, then Customize by its mnemonic: the dialog
    // opens with the typed end.
    editor->customizeButton->setText(QStringLiteral("&Customize"));
    typeInto(editor->endDateTimeBox, At(2024, 3, 5, 15, 45));
    TDateTime shown;
    auto done = onDialog([&](TRecurrenceFrm& dialog) { shown = dialog.endDateTimeBox->Value(); });
    QTest::keyClick(editor, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([done] { return *done; }, 5000));
    EXPECT_EQ(shown, At(2024, 3, 5, 15, 45));
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 0) << "Cancel keeps one time";

    // The recurrence box by the arrow key: "Daily" opens the dialog; Enter
    // there takes the daily pattern.
    editor->recurrenceCombo->setFocus();
    done = onDialog([](TRecurrenceFrm& dialog) {
        EXPECT_TRUE(dialog.dailyRadio->isChecked());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return);
    });
    QTest::keyClick(editor->recurrenceCombo, Qt::Key_Down);
    ASSERT_TRUE(*done);
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 1);
    EXPECT_TRUE(editor->IsRecurring);

    // Ctrl+S stores it, with the end as typed.
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    Query query = main().Prepare("SELECT Repeat, B_Date, End_Date FROM Calendar");
    ASSERT_TRUE(query.Next());
    EXPECT_EQ(query.Value(0).AsString(), "11");
    EXPECT_EQ(query.Value(1).AsString(), Db(2024, 3, 5, 12));
    EXPECT_EQ(query.Value(2).AsString(), Db(2024, 3, 5, 15, 45));
}

// The one entry's stored end.
QString storedEnd(Database& db)
{
    Query query = db.Prepare("SELECT End_Date FROM Calendar");
    return query.Next() ? query.Value(0).AsString() : QString();
}

// A date typed and not left counts for Ctrl+S and for the close question.
TEST_F(EditorTest, ATypedEndIsAChangeForCtrlSAndClosing)
{
    Start(At(2024, 3, 5));
    TAppointmentsFrm* editor = OpenNew(At(2024, 3, 5));
    ASSERT_TRUE(editor && showActive(editor));
    editor->allDayCheck->setChecked(false);
    editor->applyChanges();
    ASSERT_FALSE(editor->applyButton->isEnabled());

    typeInto(editor->endDateTimeBox, At(2024, 3, 5, 14));
    QTest::keyClick(editor->endDateTimeBox->LineEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(storedEnd(main()), Db(2024, 3, 5, 14));

    typeInto(editor->endDateTimeBox, At(2024, 3, 5, 16));
    boxes.Answer(mrNo);
    QTest::keyClick(editor->endDateTimeBox->LineEdit(), Qt::Key_Escape);
    EXPECT_EQ(Messages(), QStringList{"The record was modified. Save changes?"});
    EXPECT_EQ(storedEnd(main()), Db(2024, 3, 5, 14)) << "No keeps the stored end";
}

} // namespace
