// The windows of the entry commands, each whole on the screen with every
// text shown: the entry editor (both pages), the advanced recurrence dialog,
// the occurrence-or-series question (both modes), the delete confirmation
// (with and without its don't-ask box) and the details popup.
#include "WindowFitSupport.h"

#include "app/helpers/WindowPlacement.h"
#include "entries/AppointmentsForm.h"
#include "entries/DeleteConfirmationForm.h"
#include "entries/RecordPreviewForm.h"
#include "entries/RecurrenceForm.h"
#include "entries/RecurrenceSelectionForm.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateTimeEdit.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>

namespace windowfit {
namespace {

class EntryWindowFit : public WindowFitTest
{
protected:
    // Customize opens the advanced recurrence dialog centred over its entry
    // editor, wherever the editor stands and however often it is opened:
    // never at the screen's corner, also under a window manager that frames
    // it late.
    void ExpectRecurrenceDialogOverItsEditor()
    {
        auto editor = std::make_unique<TAppointmentsFrm>();
        editor->allDayCheck->setChecked(false);
        editor->startDateTimeBox->SetValue(TDateTime::FromDateTime(2026, 12, 28, 9, 0));
        editor->endDateTimeBox->SetValue(TDateTime::FromDateTime(2026, 12, 28, 10, 0));
        editor->show();
        WaitForTheFrame(editor.get());
        const QRect area = editor->screen()->availableGeometry();
        // The editor's frame moved so its top-left lies at these fractions of
        // the room the screen leaves it (kept on the screen).
        for (const QPointF at : {QPointF(1.0, 1.0), QPointF(0.5, 0.5), QPointF(1.0, 0.0), QPointF(0.0, 1.0)}) {
            const QSize frame = testsupport::ShownFrame(editor.get()).size();
            const QPoint corner(area.left() + int(at.x() * std::max(0, area.width() - frame.width())),
                                area.top() + int(at.y() * std::max(0, area.height() - frame.height())));
            editor->move(corner + (editor->geometry().topLeft() - testsupport::ShownFrame(editor.get()).topLeft()));
            WaitForTheFrame(editor.get());
            SCOPED_TRACE(QStringLiteral("editor at %1,%2").arg(corner.x()).arg(corner.y()).toStdString());
            QRect over, shown;
            bool came = false;
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<TRecurrenceFrm*>(QApplication::activeModalWidget());
                if (!dialog || came) return;
                came = true;
                WaitForTheFrame(dialog);
                over = testsupport::ShownFrame(editor.get());
                shown = testsupport::ShownFrame(dialog);
                dialog->reject();
            });
            poll.start();
            editor->customizeRecurrence();
            poll.stop();
            ASSERT_TRUE(came);
            // Centred by integer halves, then kept on the screen.
            const QRect centred(QPoint(over.left() + (over.width() - shown.width()) / 2,
                                       over.top() + (over.height() - shown.height()) / 2),
                                shown.size());
            const auto text = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
            };
            // A pixel or two either way: the window manager may still nudge
            // the editor's frame by one after the dialog was placed over it.
            const QRect expected = FitRectOntoScreens(centred, {area});
            EXPECT_EQ(shown.size(), expected.size());
            EXPECT_LE((shown.topLeft() - expected.topLeft()).manhattanLength(), 2)
                << "at " << text(shown) << " instead of " << text(expected) << " over " << text(over) << " on "
                << text(area);
        }
    }
};

TEST_F(EntryWindowFit, EntryEditor)
{
    // An entry without a title is called what start-up has it called.
    SetUntitledTextProvider([] { return TranslateRaw(QStringLiteral("Common"), QStringLiteral("Untitled"), QString()); });
    struct Reset
    {
        ~Reset() { SetUntitledTextProvider(nullptr); }
    } reset;
    auto editor = std::make_unique<TAppointmentsFrm>();
    editor->startDateTimeBox->SetValue(TDateTime::FromDateTime(2026, 12, 28, 22, 58));
    editor->endDateTimeBox->SetValue(TDateTime::FromDateTime(2026, 12, 28, 23, 58));
    ExpectFits(editor.get());
    // The date-time boxes show their whole text.
    editor->show();
    for (TDateTimeEdit* box : {editor->startDateTimeBox, editor->endDateTimeBox}) {
        const QLineEdit* edit = box->LineEdit();
        EXPECT_GE(edit->contentsRect().width(), edit->fontMetrics().horizontalAdvance(edit->text())) << edit->text().toStdString();
    }
}

// The advanced recurrence dialog filled from a daily series, sized and
// centred as the entry editor's Customize button opens it.
void openRecurrenceDialog(TRecurrenceFrm& dialog, TSchedulerEvent& event)
{
    event.SetEventType(TEventType::Pattern);
    event.SetStart(TDateTime::FromDateTime(2026, 12, 28, 22, 58));
    event.SetFinish(TDateTime::FromDateTime(2026, 12, 28, 23, 58));
    event.SetRecurrenceInfo(TRecurrenceInfo::DefaultFor(event.Start()));
    dialog.FillDayAndMonthNames();
    dialog.LoadControlsFromEvent(event);
    dialog.SizeToScreen();
    CentreWindowOver(&dialog, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
}

TEST_F(EntryWindowFit, AdvancedRecurrence)
{
    TSchedulerEvent event;
    TRecurrenceFrm dialog;
    openRecurrenceDialog(dialog, event);
    ExpectFits(&dialog);
}

// The monthly and yearly week-day rows, whose words and their lengths depend
// on the language (in Russian the ordinal and the day agree with the
// sentence: "В последнюю пятницу каждого 1 мес."), set to a last Friday.
TEST_F(EntryWindowFit, AdvancedRecurrenceWeekDayRows)
{
    TSchedulerEvent event;
    TRecurrenceFrm dialog;
    openRecurrenceDialog(dialog, event);
    const int friday = dialog.PositionOfDayType(9) - 1;
    dialog.RecurrenceClick(2);
    dialog.monthWeekdayRadio->setChecked(true);
    dialog.monthWeekdayCombo->setCurrentIndex(friday);
    dialog.monthOrdinalCombo->setCurrentIndex(4);
    QCoreApplication::processEvents();
    ExpectFits(&dialog);
    Snapshot(&dialog, QStringLiteral("recurrence_monthly"));
    dialog.RecurrenceClick(3);
    dialog.yearWeekdayRadio->setChecked(true);
    dialog.yearWeekdayCombo->setCurrentIndex(friday);
    dialog.yearOrdinalCombo->setCurrentIndex(4);
    dialog.yearWeekdayMonthCombo->setCurrentIndex(2);
    QCoreApplication::processEvents();
    ExpectFits(&dialog);
    Snapshot(&dialog, QStringLiteral("recurrence_yearly"));
}

TEST_F(EntryWindowFit, AdvancedRecurrenceOnAShortScreen)
{
    TSchedulerEvent event;
    TRecurrenceFrm dialog;
    openRecurrenceDialog(dialog, event);
    ExpectButtonsOnAShortScreen(&dialog, {dialog.okButton, dialog.cancelButton});
    Snapshot(&dialog, QStringLiteral("recurrence_short"));
}

TEST_F(EntryWindowFit, RecurrenceDialogOpensOverItsEditor) { ExpectRecurrenceDialogOverItsEditor(); }

// On a screen lower than the dialog, it is sized to the screen after it
// was centred: still over its editor, never left at the screen's corner.
TEST_F(EntryWindowFit, RecurrenceDialogOpensOverItsEditorOnAShortScreen)
{
    ASSERT_LT(QGuiApplication::primaryScreen()->availableGeometry().height(), 500) << "not run on a short screen";
    ExpectRecurrenceDialogOverItsEditor();
}

TEST_F(EntryWindowFit, OccurrenceOrSeries)
{
    TSchedulerEvent occurrence;
    occurrence.SetCaption(QStringLiteral("Weekly meeting"));
    fixtureWords << QStringLiteral("Weekly meeting");
    for (const bool deleteMode : {false, true}) {
        SCOPED_TRACE(deleteMode ? "delete" : "open");
        TRecurrenceSelectionFrm dialog;
        dialog.DeleteMode = deleteMode;
        dialog.OccurrenceEvent = &occurrence;
        dialog.FormShow();
        dialog.adjustSize();
        ExpectFits(&dialog);
    }
}

TEST_F(EntryWindowFit, DeleteConfirmation)
{
    for (const bool dontAskAgain : {true, false}) {
        SCOPED_TRACE(dontAskAgain ? "with the don't-ask box" : "without it");
        TDeleteConfirmationFrm dialog;
        dialog.ShowDontAskAgain = dontAskAgain;
        ExpectFits(&dialog);
        dialog.reject();
    }
}

TEST_F(EntryWindowFit, DetailsPopup)
{
    auto popup = std::make_unique<TRecordPreviewFrm>();
    popup->LoadNote({});
    ExpectFits(popup.get());
}

} // namespace
} // namespace windowfit
