// Dates typed into the dialogs' own date boxes in the user's locale: Go To
// Date and the advanced recurrence dialog's start and "Ends on" boxes. A
// date typed over the whole box (Ctrl+A first) and not left is the one OK
// uses; text that is no date keeps the dialog open, never another date.
#include "DateAt.h"
#include "app/frame/ModalActive.h"
#include "desktop/DesktopMonth.h"
#include "entries/GoToDateForm.h"
#include "entries/RecurrenceForm.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/TypeKeys.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void typeOver(TDateTimeEdit& box, const QString& text) { testsupport::TypeOver(box.LineEdit(), text); }

// The recurrence dialog shown over a weekly entry of one hour on 1 May 2026,
// as the entry editor hands it over.
struct RecurrenceDialog
{
    RecurrenceDialog()
    {
        event.SetEventType(TEventType::Pattern);
        event.SetStart(at(2026, 5, 1, 9, 0));
        event.SetFinish(at(2026, 5, 1, 10, 0));
        event.SetRecurrenceInfo(TRecurrenceInfo::DefaultFor(event.Start()));
        dialog.FillDayAndMonthNames();
        dialog.LoadControlsFromEvent(event);
        dialog.show();
    }
    TSchedulerEvent event;
    TRecurrenceFrm dialog;
};

struct LocaleTexts
{
    const char* locale;
    const char* fourthOfJuly;     // 4 July 2027, slashes or dots, four digits
    const char* shortYear;        // 30 August 2026 with a two-digit year
    const char* monthName;        // 4 July 2027 with the month's name
    const char* noSeparators;     // 4 July 2027
    const char* startWithTime;    // Friday 8 May 2026, 18:00: the pattern's own week day
};

class TypedDatesInDialogs : public ::testing::TestWithParam<LocaleTexts>
{
protected:
    TypedDatesInDialogs() : m_before(QLocale()) { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale))); }
    ~TypedDatesInDialogs() override
    {
        QLocale::setDefault(m_before);
        SetModalActive(false);
    }
    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    ScopedClock clock{at(2026, 12, 15, 10, 0)};

private:
    QLocale m_before;
};

TEST_P(TypedDatesInDialogs, GoToDateTakesTheTypedDate)
{
    const LocaleTexts& t = GetParam();
    struct Case
    {
        const char* text;
        TDateTime expected; // empty: refused
    };
    const Case cases[] = {
        {t.fourthOfJuly, at(2027, 7, 4)}, {t.shortYear, at(2026, 8, 30)},   {t.monthName, at(2027, 7, 4)},
        {t.noSeparators, at(2027, 7, 4)}, {"31/31/2027", TDateTime()},       {"soon", TDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TGoToDateFrm dialog;
        dialog.GoToTarget = 1;
        dialog.SetDate(Today());
        dialog.show();
        typeOver(*dialog.dateBox, QString::fromUtf8(c.text));
        dialog.okButton->click();
        if (c.expected.IsEmptyDate()) {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.dateBox->HasUnreadableText());
            EXPECT_EQ(dialog.dateBox->Text(), QString::fromUtf8(c.text));
            dialog.reject();
            continue;
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Date(), c.expected);
        EXPECT_EQ(DesktopCalendar().Shown.Month, c.expected.Date().month());
        EXPECT_EQ(DesktopCalendar().Shown.Year, c.expected.Year());
    }
}

TEST_P(TypedDatesInDialogs, RecurrenceStartAndEndsOnTakeTheTypedDates)
{
    const LocaleTexts& t = GetParam();
    RecurrenceDialog opened;
    TSchedulerEvent& event = opened.event;
    TRecurrenceFrm& dialog = opened.dialog;

    // The start, taken with Enter; then "Ends on", typed and not left.
    typeOver(*dialog.startDateTimeBox, QString::fromUtf8(t.startWithTime));
    QTest::keyClick(dialog.startDateTimeBox->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.startDateTimeBox->Value(), at(2026, 5, 8, 18, 0));
    typeOver(*dialog.endsOnDateBox, QString::fromUtf8(t.shortYear));
    dialog.okButton->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << boxes.Shown().size();
    EXPECT_TRUE(dialog.endsOnRadio->isChecked());
    EXPECT_EQ(event.Start(), at(2026, 5, 8, 18, 0));
    EXPECT_EQ(event.Finish(), at(2026, 5, 8, 19, 0));
    EXPECT_EQ(event.RecurrenceInfo().Count, 0);
    EXPECT_EQ(event.RecurrenceInfo().Finish.DateOnly(), at(2026, 8, 30));
}

TEST_P(TypedDatesInDialogs, RecurrenceRefusesAnEndsOnThatIsNoDate)
{
    RecurrenceDialog opened;
    TSchedulerEvent& event = opened.event;
    TRecurrenceFrm& dialog = opened.dialog;
    const TDateTime endsOnBefore = dialog.endsOnDateBox->Date();
    typeOver(*dialog.endsOnDateBox, QStringLiteral("2/3/0x"));
    dialog.okButton->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.endsOnDateBox->HasUnreadableText());
    EXPECT_EQ(dialog.endsOnDateBox->Date(), endsOnBefore);
    EXPECT_EQ(event.RecurrenceInfo().Count, TRecurrenceInfo::DefaultFor(event.Start()).Count);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TypedDatesInDialogs,
    ::testing::Values(LocaleTexts{"en_US", "07/04/2027", "8/30/26", "Jul 4, 2027", "07042027", "05/08/26 6:00 PM"},
                      LocaleTexts{"en_GB", "04/07/2027", "30/8/26", "4 July 2027", "04072027", "08/05/26 18:00"},
                      LocaleTexts{"ru_RU", "04.07.2027", "30.8.26",
                                  "4 \xd0\xb8\xd1\x8e\xd0\xbb\xd1\x8f 2027", // 4 июля 2027
                                  "04072027", "08.05.26 18:00"}),
    [](const ::testing::TestParamInfo<LocaleTexts>& info) { return std::string(info.param.locale); });

} // namespace
