// The advanced recurrence dialog and the occurrence-or-series question,
// driven through their controls; what the dialog leaves in the edited event
// is compared with the occurrence engine's own expansion.
#include "DateAt.h"
#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "entries/RecurrenceForm.h"
#include "entries/RecurrenceSelectionForm.h"
#include "platform/core/IniFile.h"
#include "platform/scheduler/OccurrenceCalculator.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A scratch event as the entry editor hands it over: a weekly pattern on the
// start's week day unless told otherwise.
std::unique_ptr<TSchedulerEvent> scratch(TDateTime start, TDateTime finish, bool allDay = false)
{
    auto event = std::make_unique<TSchedulerEvent>();
    event->SetEventType(TEventType::Pattern);
    event->SetStart(start);
    event->SetFinish(finish);
    event->SetAllDay(allDay);
    event->SetRecurrenceInfo(TRecurrenceInfo::DefaultFor(start));
    return event;
}

std::vector<TDateTime> firstStarts(const TSchedulerEvent& event, int n)
{
    std::vector<TDateTime> starts;
    TOccurrenceCalculator calculator(event, event.Start(), TDateTime::MaxSentinel());
    while (int(starts.size()) < n && calculator.GetNextOccurrence()) starts.push_back(calculator.OccurrenceStart());
    return starts;
}

struct Fixture
{
    explicit Fixture(TDateTime start, TDateTime finish, bool allDay = false, bool sundayFirst = true)
        : event(scratch(start, finish, allDay))
    {
        dialog.WeekStartsOnSunday = sundayFirst;
        dialog.FillDayAndMonthNames();
        dialog.LoadControlsFromEvent(*event);
    }
    std::unique_ptr<TSchedulerEvent> event;
    TRecurrenceFrm dialog;
};

// Clicks a control as the user would, so its own handlers run.
void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2)); }
void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}
void type(QSpinBox* box, int value)
{
    box->setValue(value);
    Q_EMIT box->editingFinished();
}

// Switches the program to a language for the dialog's texts: the shipped
// language file, or the built-in English texts when there is none.
void useLanguage(const char* locale, const char* languageFile)
{
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    if (!languageFile) {
        SetLanguageFile(nullptr);
        return;
    }
    const QString path = testsupport::shareDir() + QStringLiteral("/Language/") + QString::fromLatin1(languageFile);
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    SetLanguageFile(std::make_unique<TIniFile>(path, "windows-1251"));
}

TEST(RecurrenceDialog, PatternsEnteredThroughTheControls)
{
    struct Case
    {
        const char* what;
        TDateTime start;
        std::function<void(TRecurrenceFrm&)> enter;
        TRecurrenceInfo expected; // the fields compared below
        std::vector<TDateTime> occurrences;
    };
    TRecurrenceInfo daily3;
    daily3.Recurrence = TRecurrence::Daily, daily3.DayType = TDayType::EveryDay, daily3.Periodicity = 3;
    TRecurrenceInfo weekdays;
    weekdays.Recurrence = TRecurrence::Daily, weekdays.DayType = TDayType::Weekday, weekdays.Periodicity = 1;
    TRecurrenceInfo lastFriday;
    lastFriday.Recurrence = TRecurrence::Monthly, lastFriday.DayType = TDayType::Friday, lastFriday.DayNumber = 5,
    lastFriday.Periodicity = 1;
    TRecurrenceInfo day15every2;
    day15every2.Recurrence = TRecurrence::Monthly, day15every2.DayType = TDayType::Day, day15every2.DayNumber = 15,
    day15every2.Periodicity = 2;
    TRecurrenceInfo secondTuesdayOfMarch;
    secondTuesdayOfMarch.Recurrence = TRecurrence::Yearly, secondTuesdayOfMarch.DayType = TDayType::Tuesday,
    secondTuesdayOfMarch.DayNumber = 2, secondTuesdayOfMarch.Periodicity = 3;
    TRecurrenceInfo leapDay;
    leapDay.Recurrence = TRecurrence::Yearly, leapDay.DayType = TDayType::Day, leapDay.DayNumber = 29,
    leapDay.Periodicity = 2;

    const Case cases[] = {
        {"every third day", at(2026, 3, 1, 9), [](TRecurrenceFrm& d) {
             click(d.dailyRadio);
             type(d.dayIntervalSpin, 3);
         }, daily3, {at(2026, 3, 1, 9), at(2026, 3, 4, 9), at(2026, 3, 7, 9)}},
        {"every weekday from a Saturday", at(2026, 3, 7, 9), [](TRecurrenceFrm& d) {
             click(d.dailyRadio);
             click(d.everyWeekdayRadio);
         }, weekdays, {at(2026, 3, 9, 9), at(2026, 3, 10, 9), at(2026, 3, 11, 9)}},
        {"the last Friday of every month", at(2026, 1, 30, 9), [](TRecurrenceFrm& d) {
             click(d.monthlyRadio);
             click(d.monthWeekdayRadio); // defaults from the 30th: "last" and Friday
         }, lastFriday, {at(2026, 1, 30, 9), at(2026, 2, 27, 9), at(2026, 3, 27, 9)}},
        {"day 15 of every second month", at(2026, 1, 15, 9), [](TRecurrenceFrm& d) {
             click(d.monthlyRadio);
             type(d.monthDayIntervalSpin, 2);
         }, day15every2, {at(2026, 1, 15, 9), at(2026, 3, 15, 9), at(2026, 5, 15, 9)}},
        {"the second Tuesday of March", at(2026, 1, 5, 9), [](TRecurrenceFrm& d) {
             click(d.annuallyRadio);
             choose(d.yearOrdinalCombo, 1);
             choose(d.yearWeekdayCombo, 2); // Sunday first: Tuesday is the third
             choose(d.yearWeekdayMonthCombo, 2);
         }, secondTuesdayOfMarch, {at(2026, 3, 10, 9), at(2027, 3, 9, 9), at(2028, 3, 14, 9)}},
        {"29 February every year: the last day of February in other years", at(2028, 2, 29, 9), [](TRecurrenceFrm& d) {
             click(d.annuallyRadio);
         }, leapDay, {at(2028, 2, 29, 9), at(2029, 2, 28, 9), at(2030, 2, 28, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.start, c.start.AddMs(TDateTime::MsPerHour));
        MessageAnswerer answers;
        c.enter(f.dialog);
        f.dialog.acceptPattern();
        ASSERT_EQ(f.dialog.result(), QDialog::Accepted) << answers.Shown().size();
        const TRecurrenceInfo info = f.event->RecurrenceInfo();
        EXPECT_EQ(int(info.Recurrence), int(c.expected.Recurrence));
        EXPECT_EQ(int(info.DayType), int(c.expected.DayType));
        EXPECT_EQ(info.Periodicity, c.expected.Periodicity);
        if (c.expected.DayType != TDayType::EveryDay && c.expected.DayType != TDayType::Weekday) {
            EXPECT_EQ(info.DayNumber, c.expected.DayNumber);
        }
        EXPECT_EQ(info.Count, -1);
        EXPECT_EQ(firstStarts(*f.event, 3), c.occurrences);
        EXPECT_EQ(f.event->Finish().ms() - f.event->Start().ms(), TDateTime::MsPerHour) << "the duration is kept";
    }
}

TEST(RecurrenceDialog, WeeklyPatternMovesToItsFirstDay)
{
    // A Sunday start, Monday and Wednesday chosen: OK moves the entry to Monday.
    Fixture f(at(2026, 3, 1, 10), at(2026, 3, 1, 11, 30));
    ASSERT_EQ(f.dialog.patternPages->currentIndex(), 1);
    EXPECT_TRUE(f.dialog.weekdayChecks[0]->isChecked()) << "Sunday first: the start's Sunday box";
    click(f.dialog.weekdayChecks[0]);
    click(f.dialog.weekdayChecks[1]); // Monday
    click(f.dialog.weekdayChecks[3]); // Wednesday
    f.dialog.acceptPattern();
    ASSERT_EQ(f.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.event->Start(), at(2026, 3, 2, 10));
    EXPECT_EQ(f.event->Finish(), at(2026, 3, 2, 11, 30));
    EXPECT_EQ(f.event->RecurrenceInfo().OccurDays, weekdays::Monday | weekdays::Wednesday);
}

TEST(RecurrenceDialog, MondayFirstPutsSundayLast)
{
    Fixture f(at(2026, 3, 1, 10), at(2026, 3, 1, 11), false, /*sundayFirst*/ false);
    EXPECT_TRUE(f.dialog.weekdayChecks[6]->isChecked()) << "Sunday is the seventh box";
    EXPECT_EQ(f.dialog.weekdayChecks[6]->text(), QLocale().standaloneDayName(7));
    EXPECT_EQ(f.dialog.monthWeekdayCombo->itemText(6), QLocale().standaloneDayName(7));
    EXPECT_EQ(f.dialog.DayTypeOfPosition(7), int(TDayType::Sunday));
    EXPECT_EQ(f.dialog.DayTypeOfPosition(1), int(TDayType::Monday));
    click(f.dialog.monthlyRadio);
    click(f.dialog.monthWeekdayRadio);
    choose(f.dialog.monthWeekdayCombo, 6);
    f.dialog.acceptPattern();
    EXPECT_EQ(int(f.event->RecurrenceInfo().DayType), int(TDayType::Sunday));
}

TEST(RecurrenceDialog, ValidityMessagesKeepTheDialogOpen)
{
    {
        SCOPED_TRACE("weekly without a day");
        Fixture f(at(2026, 3, 2, 10), at(2026, 3, 2, 11));
        click(f.dialog.weekdayChecks[1]); // the only one
        MessageAnswerer answers;
        f.dialog.acceptPattern();
        EXPECT_EQ(f.dialog.result(), 0);
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().front().text, "The recurrence pattern is not valid.");
    }
    {
        SCOPED_TRACE("day 31 of every month");
        Fixture f(at(2026, 1, 31, 10), at(2026, 1, 31, 11));
        click(f.dialog.monthlyRadio);
        EXPECT_EQ(f.dialog.monthDaySpin->value(), 31);
        MessageAnswerer answers;
        answers.Answer(mrCancel);
        f.dialog.acceptPattern();
        EXPECT_EQ(f.dialog.result(), 0);
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().front().text, "Some months have fewer than 31 days. For these months, the "
                                                "occurrence will fall on the last day of the month.");
        EXPECT_EQ(answers.Shown().front().buttons, mbOKCancel);
        answers.Answer(mrOk);
        f.dialog.acceptPattern();
        EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
    }
    {
        SCOPED_TRACE("longer than its interval");
        Fixture f(at(2026, 3, 2, 10), at(2026, 3, 4, 11));
        click(f.dialog.dailyRadio); // every day, lasting two days
        MessageAnswerer answers;
        f.dialog.acceptPattern();
        EXPECT_EQ(f.dialog.result(), 0);
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_TRUE(answers.Shown().front().text.startsWith("The duration of the event must be shorter"));
    }
}

TEST(RecurrenceDialog, EndOfRangeFieldsAgree)
{
    Fixture f(at(2026, 3, 2, 10), at(2026, 3, 2, 11)); // weekly on Monday
    EXPECT_TRUE(f.dialog.doesNotEndRadio->isChecked());
    EXPECT_EQ(f.dialog.occurrencesSpin->value(), 10);
    EXPECT_EQ(f.dialog.endsOnDateBox->Date(), at(2026, 5, 4)) << "the tenth Monday";
    click(f.dialog.endsAfterRadio);
    EXPECT_EQ(f.dialog.occurrencesSpin->value(), 10) << "switching keeps the count";
    EXPECT_EQ(f.event->RecurrenceInfo().Count, 10);

    type(f.dialog.occurrencesSpin, 3);
    EXPECT_EQ(f.dialog.endsOnDateBox->Date(), at(2026, 3, 16));
    f.dialog.endsOnDateBox->SetDate(at(2026, 4, 1));
    Q_EMIT f.dialog.endsOnDateBox->LineEdit()->editingFinished();
    EXPECT_TRUE(f.dialog.endsOnRadio->isChecked());
    EXPECT_EQ(f.dialog.occurrencesSpin->value(), 5) << "Mondays from 2 March to 1 April";

    // An end before the first occurrence: a count of 1, and OK refuses it.
    f.dialog.endsOnDateBox->SetDate(at(2026, 2, 1));
    Q_EMIT f.dialog.endsOnDateBox->LineEdit()->editingFinished();
    EXPECT_EQ(f.dialog.occurrencesSpin->value(), 1);
    MessageAnswerer answers;
    f.dialog.acceptPattern();
    EXPECT_EQ(f.dialog.result(), 0);
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_TRUE(answers.Shown().front().text.startsWith("The duration of the event"));
}

// A date box emptied goes back to the date it held, as in the entry
// editor: the end, "Ends on" and the count never move to follow a start
// nobody typed, whether the box is left or the pattern is changed first.
TEST(RecurrenceDialog, AnEmptiedDateGoesBackToItsValue)
{
    struct Case
    {
        const char* name;
        bool emptyStart;     // else the end box
        bool leaveWithEnter; // else the pattern changes with the box still empty
    };
    const Case cases[] = {
        {"start, left", true, true},
        {"start, pattern changed", true, false},
        {"end, left", false, true},
        {"end, pattern changed", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(at(2026, 3, 2, 10), at(2026, 3, 2, 11)); // weekly on Monday
        TDateTimeEdit* box = c.emptyStart ? f.dialog.startDateTimeBox : f.dialog.endDateTimeBox;
        QLineEdit* edit = box->LineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (c.leaveWithEnter) QTest::keyClick(edit, Qt::Key_Return);
        click(f.dialog.monthlyRadio);
        if (!c.leaveWithEnter) QTest::keyClick(edit, Qt::Key_Return);

        EXPECT_EQ(f.dialog.startDateTimeBox->Value(), at(2026, 3, 2, 10));
        EXPECT_EQ(f.dialog.endDateTimeBox->Value(), at(2026, 3, 2, 11));
        EXPECT_FALSE(f.dialog.startDateTimeBox->Text().isEmpty());
        EXPECT_FALSE(f.dialog.endDateTimeBox->Text().isEmpty());
        EXPECT_EQ(f.event->Start(), at(2026, 3, 2, 10));
        EXPECT_EQ(f.event->Finish(), at(2026, 3, 2, 11));
        EXPECT_EQ(f.dialog.monthDaySpin->value(), 2) << "the pattern takes the start's day";
        EXPECT_EQ(f.dialog.occurrencesSpin->value(), 10);
        EXPECT_EQ(f.dialog.endsOnDateBox->Date(), at(2026, 12, 2)) << "the tenth 2nd of a month";
    }
}

TEST(RecurrenceDialog, KindClicksAndYearlyDayLimits)
{
    Fixture f(at(2026, 4, 30, 10), at(2026, 4, 30, 11));
    click(f.dialog.weeklyRadio); // already weekly: nothing changes
    EXPECT_EQ(f.dialog.patternPages->currentIndex(), 1);
    click(f.dialog.monthlyRadio);
    EXPECT_EQ(f.dialog.patternPages->currentIndex(), 2);
    EXPECT_TRUE(f.dialog.monthDayRadio->isChecked());
    EXPECT_EQ(f.dialog.monthDaySpin->value(), 30);
    EXPECT_EQ(f.dialog.monthOrdinalCombo->currentIndex(), 4) << "the 30th is the last";
    EXPECT_EQ(f.dialog.monthWeekdayCombo->currentIndex(), 4) << "a Thursday, Sunday first";

    click(f.dialog.annuallyRadio);
    choose(f.dialog.yearMonthCombo, 1); // February
    EXPECT_EQ(f.dialog.yearDaySpin->maximum(), 29);
    choose(f.dialog.yearMonthCombo, 3); // April
    EXPECT_EQ(f.dialog.yearDaySpin->maximum(), 30);
    choose(f.dialog.yearMonthCombo, 0);
    EXPECT_EQ(f.dialog.yearDaySpin->maximum(), 31);
}

TEST(RecurrenceDialog, AllDaySwitch)
{
    Fixture f(at(2026, 3, 2, 10), at(2026, 3, 2, 11));
    // Both times at midnight: the entry becomes an all-day entry.
    f.dialog.startDateTimeBox->SetValue(at(2026, 3, 2, 0, 0));
    f.dialog.endDateTimeBox->SetValue(at(2026, 3, 3, 0, 0));
    EXPECT_TRUE(f.dialog.allDayCheck->isChecked());
    EXPECT_TRUE(f.event->AllDay());
    EXPECT_EQ(f.event->Start(), at(2026, 3, 2));
    EXPECT_EQ(f.event->Finish(), at(2026, 3, 4)) << "the end box shows the last day";

    click(f.dialog.allDayCheck);
    EXPECT_EQ(f.dialog.startDateTimeBox->Value(), at(2026, 3, 2, 12, 0));
    EXPECT_EQ(f.dialog.endDateTimeBox->Value(), at(2026, 3, 2, 12, 30));
    EXPECT_FALSE(f.event->AllDay());
    EXPECT_EQ(f.event->Finish(), at(2026, 3, 2, 12, 30));

    // An end before the start is refused by the date check.
    f.dialog.endDateTimeBox->SetValue(at(2026, 3, 1, 9, 0));
    MessageAnswerer answers;
    f.dialog.acceptPattern();
    EXPECT_EQ(f.dialog.result(), 0);
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().front().text, "The end date you entered occurs before the start date.");
}

TEST(RecurrenceDialog, ExceptionsQuestionBothWays)
{
    for (const int answer : {mrCancel, mrOk}) {
        SCOPED_TRACE(answer);
        Fixture f(at(2026, 3, 2, 10), at(2026, 3, 2, 11));
        f.dialog.EditedEventHasExceptions = true;
        MessageAnswerer answers;
        answers.Answer(answer);
        f.dialog.acceptPattern(); // asked even when nothing changed
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().front().text,
                  "Any exceptions, associated with this recurring appointment will be lost. Is this OK?");
        EXPECT_EQ(f.dialog.DropExceptions, answer == mrOk);
        EXPECT_EQ(f.dialog.result(), answer == mrOk ? QDialog::Accepted : 0);
    }
}

// The week-day rows read as the language writes them. In Russian the ordinal
// agrees with the day after it (masculine понедельник, вторник, четверг;
// feminine среда, пятница, суббота; neuter воскресенье), the day is in the
// accusative and the month in the genitive, and the week-day row has an "of
// every" of its own ("каждого"), while the day-number row keeps "числа
// каждого". English reads as it always did.
TEST(RecurrenceDialog, TheWeekDayRowsReadAsTheLanguageWritesThem)
{
    struct Language
    {
        const char* name;
        const char* locale;
        bool shippedRussian;
        QStringList days; // Monday first, as the rows read them
        QList<QStringList> ordinals; // by day, Monday first
        const char* monthly;   // %1 ordinal, %2 day
        const char* yearly;    // in March
        const char* dayNumber; // day 15
    };
    const QStringList masculine = {"первый", "второй", "третий", "четвёртый", "последний"};
    const QStringList feminine = {"первую", "вторую", "третью", "четвёртую", "последнюю"};
    const QStringList neuter = {"первое", "второе", "третье", "четвёртое", "последнее"};
    const QStringList english = {"first", "second", "third", "fourth", "last"};
    const Language languages[] = {
        {"Russian", "ru_RU", true,
         {"понедельник", "вторник", "среду", "четверг", "пятницу", "субботу", "воскресенье"},
         {masculine, masculine, feminine, masculine, feminine, feminine, neuter},
         "В %1 %2 каждого 1 мес.", "В %1 %2 марта", "День 15 числа каждого 1 мес."},
        {"English", "en_US", false,
         {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
         {english, english, english, english, english, english, english},
         "The %1 %2 of every 1 month(s)", "Every %1 %2 March", "Day 15 of every 1 month(s)"},
    };
    const QLocale before;
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        useLanguage(language.locale, language.shippedRussian ? "Russian.mrln" : nullptr);
        if (HasFatalFailure()) return;
        // Friday 15 May 2026; weeks from Monday.
        Fixture f(at(2026, 5, 15, 9), at(2026, 5, 15, 10), false, false);
        TRecurrenceFrm& d = f.dialog;
        const auto label = [&](const char* name) {
            auto* found = d.findChild<QLabel*>(QLatin1String(name));
            return found ? found->text() : QStringLiteral("(no label)");
        };
        click(d.monthlyRadio);
        d.monthDaySpin->setValue(15);
        EXPECT_EQ(QStringList({d.monthDayRadio->text(), d.monthDaySpin->text(), label("monthDayOfEveryLabel"),
                               d.monthDayIntervalSpin->text(), label("monthDayIntervalUnitLabel")})
                      .join(' '),
                  QString::fromUtf8(language.dayNumber));
        for (int day = 0; day < 7; ++day) {
            for (int ordinal = 0; ordinal < 5; ++ordinal) {
                SCOPED_TRACE(testing::Message() << "day " << day << ", ordinal " << ordinal);
                // The ordinal first, then the day: the ordinal follows the day.
                choose(d.monthOrdinalCombo, ordinal);
                choose(d.monthWeekdayCombo, day);
                const QString expected = QString::fromUtf8(language.monthly)
                                             .arg(language.ordinals[day][ordinal], language.days[day]);
                EXPECT_EQ(QStringList({d.monthWeekdayRadio->text(), d.monthOrdinalCombo->currentText(),
                                       d.monthWeekdayCombo->currentText(), label("monthWeekdayOfEveryLabel"),
                                       d.monthWeekdayIntervalSpin->text(), label("monthWeekdayIntervalUnitLabel")})
                              .join(' '),
                          expected);
                // The pattern is the one chosen, whatever the words.
                EXPECT_EQ(f.event->RecurrenceInfo().DayNumber, ordinal + 1);
                EXPECT_EQ(int(f.event->RecurrenceInfo().DayType), d.DayTypeOfPosition(day + 1));
            }
        }
        click(d.annuallyRadio);
        choose(d.yearWeekdayMonthCombo, 2);
        for (int day = 0; day < 7; ++day) {
            for (int ordinal = 0; ordinal < 5; ++ordinal) {
                SCOPED_TRACE(testing::Message() << "yearly, day " << day << ", ordinal " << ordinal);
                choose(d.yearOrdinalCombo, ordinal);
                choose(d.yearWeekdayCombo, day);
                EXPECT_EQ(QStringList({d.yearWeekdayRadio->text(), d.yearOrdinalCombo->currentText(),
                                       d.yearWeekdayCombo->currentText(), d.yearWeekdayMonthCombo->currentText()})
                              .join(' '),
                          QString::fromUtf8(language.yearly).arg(language.ordinals[day][ordinal], language.days[day]));
            }
        }
        // The week boxes name the days as the locale does.
        EXPECT_EQ(d.weekdayChecks[4]->text(), QLocale().standaloneDayName(5));
    }
    SetLanguageFile(nullptr);
    QLocale::setDefault(before);
}

// Every list of the shown dialog shows each of its items whole when closed,
// the ordinals in the form each week day asks for ("последнюю" before
// "пятницу" is the longest in Russian).
TEST(RecurrenceDialog, EveryListShowsItsLongestItemWhole)
{
    struct Language
    {
        const char* name;
        const char* locale;
        const char* file; // in the shipped Language folder; nullptr for the built-in English
    };
    const Language languages[] = {{"Russian", "ru_RU", "Russian.mrln"}, {"English", "en_US", nullptr}};
    // The room the style leaves the text: the edit field, a pixel in from each side.
    const auto room = [](const QComboBox* box) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
    };
    const auto expectWhole = [&](const QComboBox* box, const char* name) {
        for (int i = 0; i < box->count(); ++i)
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), room(box))
                << name << " item \"" << box->itemText(i).toStdString() << "\" is cut";
    };
    const QLocale before;
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        useLanguage(language.locale, language.file);
        if (HasFatalFailure()) return;
        Fixture f(at(2026, 5, 15, 9), at(2026, 5, 15, 10), false, false);
        TRecurrenceFrm& d = f.dialog;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        for (QRadioButton* page : {d.monthlyRadio, d.annuallyRadio}) {
            click(page);
            QApplication::processEvents();
            for (int day = 0; day < 7; ++day) {
                SCOPED_TRACE(testing::Message() << "day " << day);
                choose(d.monthWeekdayCombo, day);
                choose(d.yearWeekdayCombo, day);
                QApplication::processEvents();
                expectWhole(d.monthOrdinalCombo, "monthly ordinal");
                expectWhole(d.yearOrdinalCombo, "yearly ordinal");
            }
            expectWhole(d.monthWeekdayCombo, "monthly week day");
            expectWhole(d.yearWeekdayCombo, "yearly week day");
            expectWhole(d.yearMonthCombo, "month");
            expectWhole(d.yearWeekdayMonthCombo, "month of the week day");
        }
        d.hide();
    }
    SetLanguageFile(nullptr);
    QLocale::setDefault(before);
}

TEST(RecurrenceDialog, ModalActiveTakenOnlyWhenFree)
{
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        SetModalActive(before);
        Fixture f(at(2026, 3, 2, 10), at(2026, 3, 2, 11));
        QTimer::singleShot(0, &f.dialog, [&f] {
            EXPECT_TRUE(ModalActive());
            f.dialog.reject();
        });
        f.dialog.exec();
        EXPECT_EQ(ModalActive(), before) << "given back only by its taker";
        SetModalActive(false);
    }
}

TEST(OccurrenceOrSeries, QuestionsAndAnswers)
{
    TSchedulerEvent lunch;
    lunch.SetCaption("Lunch");
    struct Case
    {
        const char* what;
        bool deleteMode;
        std::function<void(TRecurrenceSelectionFrm&)> act;
        TOccurrenceChoice expected;
    };
    const Case cases[] = {
        {"open, OK untouched", false, [](TRecurrenceSelectionFrm& d) { d.okButton->click(); },
         TOccurrenceChoice::Occurrence},
        {"delete, the series", true, [](TRecurrenceSelectionFrm& d) {
             d.seriesRadio->click();
             d.okButton->click();
         }, TOccurrenceChoice::Series},
        {"Escape", false, [](TRecurrenceSelectionFrm& d) { QTest::keyClick(&d, Qt::Key_Escape); },
         TOccurrenceChoice::Cancel},
        {"Cancel after choosing the series", true, [](TRecurrenceSelectionFrm& d) {
             d.seriesRadio->click();
             d.cancelButton->click();
         }, TOccurrenceChoice::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString label, first, second;
        QTimer::singleShot(0, [&] {
            ASSERT_NE(RecurrenceSelectionFrm, nullptr);
            EXPECT_TRUE(ModalActive());
            label = RecurrenceSelectionFrm->questionLabel->text();
            first = RecurrenceSelectionFrm->occurrenceRadio->text();
            second = RecurrenceSelectionFrm->seriesRadio->text();
            c.act(*RecurrenceSelectionFrm);
        });
        EXPECT_EQ(AskOccurrenceOrSeries(lunch, c.deleteMode, nullptr), c.expected);
        EXPECT_EQ(RecurrenceSelectionFrm, nullptr);
        EXPECT_FALSE(ModalActive());
        const QString verb = c.deleteMode ? "delete" : "open";
        EXPECT_EQ(label, "\"Lunch\" is a recurring appointment. Do you want to " + verb +
                             " only this occurrence or the series?");
        EXPECT_EQ(first, c.deleteMode ? "Delete this occurrence" : "Open this occurrence");
        EXPECT_EQ(second, c.deleteMode ? "Delete the series" : "Open the series");
    }
}

TEST(OccurrenceOrSeries, TranslatedTextsAndOddTitles)
{
    const QByteArray file = "\xEF\xBB\xBF[Recurring Item]\r\n"
                            "Open recurring item text=Kein Platzhalter hier\r\n"
                            "Open this occurrence=Nur diesen Termin\r\n"
                            "Delete recurring item text=%s wird gel\xC3\xB6scht?\r\n";
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(file)));
    TSchedulerEvent event;
    event.SetCaption("50%s <b>off</b>");
    TRecurrenceSelectionFrm dialog;
    dialog.OccurrenceEvent = &event;
    dialog.FormShow();
    EXPECT_EQ(dialog.questionLabel->text(),
              "\"50%s <b>off</b>\" is a recurring appointment. Do you want to open only this occurrence or the series?")
        << "a question without %s keeps the English one; the title goes in as it is";
    EXPECT_EQ(dialog.questionLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.occurrenceRadio->text(), "Nur diesen Termin");
    dialog.DeleteMode = true;
    event.SetCaption(QString());
    dialog.FormShow();
    EXPECT_EQ(dialog.questionLabel->text(), QString::fromUtf8(" wird gel\xC3\xB6scht?"));
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(QByteArray())));
    dialog.FormShow();
    EXPECT_EQ(dialog.questionLabel->text(),
              "\"\" is a recurring appointment. Do you want to delete only this occurrence or the series?");
}

} // namespace
