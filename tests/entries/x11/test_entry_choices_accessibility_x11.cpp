// The entry editor, the advanced recurrence dialog and the occurrence-or-series
// question driven through the accessibility bus, as a screen reader drives
// them: controls found by the names the bus shows (in the chosen language),
// options checked by their toggle action, text set into a field that keeps the
// focus, buttons pressed by their action. What the entry's row holds after
// the editor's OK is the check.
#include "../AppointmentsTestSupport.h"

#include "app/language/LocalizationFunctions.h"
#include "entries/RecurrenceForm.h"
#include "entries/RecurrenceSelectionForm.h"
#include "platform/core/IniFile.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "support/AtSpiClient.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace editortest;
using testsupport::AtSpiClient;

namespace {

struct Language
{
    const char* name;
    const char* locale;
    const char* file; // none: the built-in English texts
};

class EntryChoicesOverTheBus : public EditorTest, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
        if (GetParam().file) {
            const QString path = testsupport::shareDir() + QStringLiteral("/Language/") + GetParam().file;
            ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
            SetLanguageFile(std::make_unique<TIniFile>(path, "windows-1251"));
        }
    }
    void TearDown() override
    {
        SetLanguageFile(nullptr);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    // A new entry's editor on that day, shown and on the bus.
    TAppointmentsFrm* Open(TDateTime day)
    {
        Start(day);
        TAppointmentsFrm* editor = OpenNew(day);
        if (!editor || !QTest::qWaitForWindowExposed(editor)) return nullptr;
        if (!atspi.Ready()) {
            ADD_FAILURE() << atspi.Error().toStdString();
            return nullptr;
        }
        return editor;
    }

    // The node under `root` that the bus names so, with an action; as a
    // screen reader's user finds a control by what it says.
    QString Find(QWidget* root, const QString& name)
    {
        QStringList nodes{AtSpiClient::PathOf(root)};
        while (!nodes.isEmpty()) {
            const QString path = nodes.takeFirst();
            if (atspi.Name(path) == name && !atspi.Actions(path).isEmpty()) return path;
            nodes << atspi.Children(path);
        }
        ADD_FAILURE() << "the bus shows nothing named " << name.toStdString();
        return QString();
    }

    // A screen reader's "activate": the node's first action.
    void Activate(const QString& path)
    {
        const QStringList actions = atspi.Actions(path);
        ASSERT_FALSE(actions.isEmpty()) << path.toStdString();
        ASSERT_TRUE(atspi.DoAction(path, actions.first())) << actions.first().toStdString();
        // A pressed button clicks a moment later (its press is animated).
        QTest::qWait(0);
    }
    void Press(QWidget* root, const QString& name) { Activate(Find(root, name)); }

    // Text put into a field over the bus; the field keeps the focus, so
    // nothing is taken over until a command reads it.
    void SetText(QWidget* field, const QString& text)
    {
        const QDBusMessage reply = atspi.Call(AtSpiClient::PathOf(field), QStringLiteral("org.a11y.atspi.EditableText"),
                                              QStringLiteral("SetTextContents"), {text});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // Activates `opener` and runs `body` on the modal window it opens; false
    // when none came. The window is closed after `body` unless it closed.
    bool WithModal(const std::function<void()>& opener, const std::function<void(QWidget*)>& body)
    {
        bool came = false, done = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            if (!modal || came) return;
            came = true;
            body(modal);
            if (modal && modal->isVisible()) modal->close();
            done = true;
        });
        poll.start();
        opener();
        (void)QTest::qWaitFor([&] { return done; }, 20000);
        poll.stop();
        return came;
    }

    static QString Text(const char* section, const char* key) { return LanguageText(section, key); }

    // Presses the editor's OK over the bus; the entry's stored row then
    // holds the expected values (column, value as text).
    void ExpectStoredByOK(TAppointmentsFrm* editor, const QList<std::pair<QString, QString>>& expected)
    {
        QPointer<TAppointmentsFrm> window(editor);
        Press(editor, Text("Buttons", "OK"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, 5000));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        Query query = main().Prepare("SELECT ID FROM Calendar");
        ASSERT_TRUE(query.Next()) << "nothing stored";
        const QMap<QString, QString> row = ReadRow(main(), query.Value(0).AsInt64());
        for (const auto& [column, value] : expected) EXPECT_EQ(row.value(column), value) << column.toStdString();
    }

    AtSpiClient atspi;
};

// "Weekly" checked through the bus shows the weekly page and stores a weekly
// series; the all-day box unticked through the bus gives the entry its times.
TEST_P(EntryChoicesOverTheBus, WeeklyChosenByItsActionStoresAWeeklySeries)
{
    TAppointmentsFrm* editor = Open(At(2024, 3, 6)); // a Wednesday
    ASSERT_TRUE(editor);
    Activate(AtSpiClient::PathOf(editor->allDayCheck));
    ASSERT_FALSE(editor->allDayCheck->isChecked());
    EXPECT_EQ(editor->StartValue(), At(2024, 3, 6, 12));

    bool shownWeekly = false;
    ASSERT_TRUE(WithModal([&] { Press(editor, Text("Buttons", "Customize")); },
                          [&](QWidget* modal) {
                              auto* dialog = qobject_cast<TRecurrenceFrm*>(modal);
                              ASSERT_TRUE(dialog);
                              ASSERT_TRUE(dialog->dailyRadio->isChecked());
                              Press(dialog, Text("Recurrence", "Weekly"));
                              EXPECT_TRUE(dialog->weeklyRadio->isChecked());
                              shownWeekly = dialog->patternPages->currentIndex() == 1;
                              Press(dialog, Text("Buttons", "OK"));
                              EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000));
                          }));
    EXPECT_TRUE(shownWeekly) << "the weekly options show";
    EXPECT_EQ(editor->recurrenceCombo->currentIndex(), 2);

    // Wednesdays, with the times the all-day box gave.
    ExpectStoredByOK(editor, {{"Repeat", "2"},
                              {"Week_Days", "0001000"},
                              {"B_Date", Db(2024, 3, 6, 12)},
                              {"End_Date", Db(2024, 3, 6, 12, 30)},
                              {"All_Day", "N"}});
}

// An end time set into the field while it keeps the focus counts for
// Customize (the dialog shows it, its OK brings it back) and for OK.
TEST_P(EntryChoicesOverTheBus, AnEndTypedAndNotLeftCountsForCustomizeAndOK)
{
    TAppointmentsFrm* editor = Open(At(2024, 3, 5));
    ASSERT_TRUE(editor);
    Activate(AtSpiClient::PathOf(editor->allDayCheck)); // 12:00 to 12:30
    editor->endDateTimeBox->LineEdit()->setFocus();
    SetText(editor->endDateTimeBox->LineEdit(),
            TDateTimeEdit::FormatValue(At(2024, 3, 5, 15, 45), TDateTimeEdit::TKind::DateTime));
    ASSERT_EQ(editor->EndValue(), At(2024, 3, 5, 12, 30)) << "not taken over yet";

    TDateTime endShown;
    ASSERT_TRUE(WithModal([&] { Press(editor, Text("Buttons", "Customize")); },
                          [&](QWidget* modal) {
                              auto* dialog = qobject_cast<TRecurrenceFrm*>(modal);
                              ASSERT_TRUE(dialog);
                              endShown = dialog->endDateTimeBox->Value();
                              Press(dialog, Text("Recurrence", "Weekly"));
                              Press(dialog, Text("Buttons", "OK"));
                              EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000));
                          }));
    EXPECT_EQ(endShown, At(2024, 3, 5, 15, 45));
    EXPECT_EQ(editor->EndValue(), At(2024, 3, 5, 15, 45));

    // Tuesdays, to the end as typed.
    ExpectStoredByOK(editor, {{"Repeat", "2"},
                              {"Week_Days", "0010000"},
                              {"B_Date", Db(2024, 3, 5, 12)},
                              {"End_Date", Db(2024, 3, 5, 15, 45)}});
}

// In the dialog: a start typed into its box and left focused counts for the
// kind chosen over the bus (the weekly day follows it) and for OK; the end
// options and the daily options act on their toggle too.
TEST_P(EntryChoicesOverTheBus, TheDialogsOptionsActOnTheirToggle)
{
    TAppointmentsFrm* editor = Open(At(2024, 3, 5)); // a Tuesday
    ASSERT_TRUE(editor);
    Activate(AtSpiClient::PathOf(editor->allDayCheck));
    ASSERT_TRUE(WithModal([&] { Press(editor, Text("Buttons", "Customize")); },
                          [&](QWidget* modal) {
                              auto* dialog = qobject_cast<TRecurrenceFrm*>(modal);
                              ASSERT_TRUE(dialog);
                              Activate(AtSpiClient::PathOf(dialog->everyWeekdayRadio));
                              EXPECT_EQ(dialog->EditedEvent->RecurrenceInfo().DayType, TDayType::Weekday);
                              Activate(AtSpiClient::PathOf(dialog->endsAfterRadio));
                              EXPECT_EQ(dialog->EditedEvent->RecurrenceInfo().Count, 10);
                              // Thursday 7 March, typed and not left.
                              dialog->startDateTimeBox->LineEdit()->setFocus();
                              SetText(dialog->startDateTimeBox->LineEdit(),
                                      TDateTimeEdit::FormatValue(At(2024, 3, 7, 9), TDateTimeEdit::TKind::DateTime));
                              Press(dialog, Text("Recurrence", "Weekly"));
                              const int thursday = dialog->PositionOfDate(At(2024, 3, 7)) - 1;
                              EXPECT_TRUE(dialog->weekdayChecks[thursday]->isChecked());
                              Press(dialog, Text("Buttons", "OK"));
                              EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000));
                          }));
    // Thursdays from the start as typed, ending after ten.
    ExpectStoredByOK(editor, {{"Repeat", "2"},
                              {"Week_Days", "0000100"},
                              {"Per_Type", "1"},
                              {"Repeat_Count", "10"},
                              {"B_Date", Db(2024, 3, 7, 9)},
                              {"End_Date", Db(2024, 3, 7, 9, 30)}});
}

// The occurrence-or-series question answered over the bus.
TEST_P(EntryChoicesOverTheBus, TheSeriesChosenByItsAction)
{
    TAppointmentsFrm* editor = Open(At(2024, 3, 5));
    ASSERT_TRUE(editor);
    TSchedulerEvent lunch;
    lunch.SetCaption(QStringLiteral("Lunch"));
    TOccurrenceChoice answer = TOccurrenceChoice::Cancel;
    bool asked = WithModal([&] { QTimer::singleShot(0, [&] { answer = AskOccurrenceOrSeries(lunch, false, editor); }); },
                           [&](QWidget* modal) {
                               Press(modal, Text("Recurring Item", "Open the series"));
                               EXPECT_TRUE(qobject_cast<TRecurrenceSelectionFrm*>(modal)->seriesRadio->isChecked());
                               Press(modal, Text("Buttons", "OK"));
                               EXPECT_TRUE(QTest::qWaitFor([modal] { return !modal->isVisible(); }, 5000));
                           });
    ASSERT_TRUE(asked);
    (void)QTest::qWaitFor([] { return RecurrenceSelectionFrm == nullptr; }, 5000);
    EXPECT_EQ(answer, TOccurrenceChoice::Series);
}

INSTANTIATE_TEST_SUITE_P(Languages, EntryChoicesOverTheBus,
                         ::testing::Values(Language{"English", "en_US", nullptr},
                                           Language{"Russian", "ru_RU", "Russian.mrln"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
