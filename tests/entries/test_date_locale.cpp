// Dates under an interface language that is not the system's: the language
// gives the words (month and day names), the system's locale the order of day,
// month and year, the time format and the first day of the week. Every date
// box and drop-down calendar goes through the same box, so the box, the
// recurrence dialog and Go To Date are walked over one table.
#include "DateAt.h"
#include "app/frame/ModalActive.h"
#include "app/language/LanguageLocale.h"
#include "entries/GoToDateForm.h"
#include "entries/RecurrenceForm.h"
#include "platform/core/SystemLocale.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"
#include "support/TypeKeys.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The system's locale as the program finds it at start, then the interface
// language chosen from the Language menu; both undone afterwards.
class SystemAndInterface
{
public:
    SystemAndInterface(const char* system, const char* language) : m_before(QLocale())
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(system)));
        UseLanguageLocale(QString::fromLatin1(language));
    }
    ~SystemAndInterface()
    {
        UseLanguageLocale(QString());
        QLocale::setDefault(m_before);
        SetModalActive(false);
    }

private:
    QLocale m_before;
};

struct Case
{
    const char* system;
    const char* language;
    const char* typed;    // typed into a date box
    TDateTime read;       // what it reads as
    const char* shown;    // how 3 April 2026, 18:00 shows in a date-and-time box ("": 4/3/2026 6:00 PM)
    Qt::DayOfWeek firstDay;
};

// 3 April 2026 typed the system's way; the other way round under the others.
const Case cases[] = {
    {"ru_RU", "English", "03.04.2026", at(2026, 4, 3), "03.04.2026 18:00", Qt::Monday},
    {"ru_RU", "English", "3 April 2026", at(2026, 4, 3), "03.04.2026 18:00", Qt::Monday},
    {"ru_RU", "English", "3 \xd0\xb0\xd0\xbf\xd1\x80\xd0\xb5\xd0\xbb\xd1\x8f 2026", at(2026, 4, 3), // 3 апреля
     "03.04.2026 18:00", Qt::Monday},
    {"ru_RU", "English", "030426", at(2026, 4, 3), "03.04.2026 18:00", Qt::Monday},
    {"ru_RU", "Russian", "03.04.2026", at(2026, 4, 3), "03.04.2026 18:00", Qt::Monday},
    {"en_US", "English", "03.04.2026", at(2026, 3, 4), "", Qt::Sunday},
    {"en_US", "Russian", "04/03/2026", at(2026, 4, 3), "", Qt::Sunday},
    {"en_US", "Russian", "3 \xd0\xb0\xd0\xbf\xd1\x80\xd0\xb5\xd0\xbb\xd1\x8f 2026", at(2026, 4, 3), "", Qt::Sunday},
    {"en_GB", "Russian", "03/04/2026", at(2026, 4, 3), "03/04/2026 18:00", Qt::Monday},
    {"de_DE", "English", "3.4.26", at(2026, 4, 3), "03.04.2026 18:00", Qt::Monday},
};

TEST(DatesUnderAnotherLanguage, BoxesReadAndShowInTheSystemsOrder)
{
    ScopedClock clock{at(2026, 12, 15, 10, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " / " + c.language + " / " + c.typed);
        const SystemAndInterface scope(c.system, c.language);
        TDateTimeEdit box;
        box.SetKind(TDateTimeEdit::TKind::Date);
        testsupport::TypeOver(box.LineEdit(), QString::fromUtf8(c.typed));
        QTest::keyClick(box.LineEdit(), Qt::Key_Return);
        EXPECT_FALSE(box.HasUnreadableText());
        EXPECT_EQ(box.Value(), c.read);

        // The drop-down calendar: the week as the system starts it, the
        // names in the interface language.
        EXPECT_EQ(box.Calendar()->firstDayOfWeek(), c.firstDay);
        EXPECT_EQ(box.Calendar()->locale().language(), QLocale().language());
        if (*c.shown)
            EXPECT_EQ(TDateTimeEdit::FormatValue(at(2026, 4, 3, 18, 0), TDateTimeEdit::TKind::DateTime),
                      QString::fromUtf8(c.shown));
        else
            EXPECT_TRUE(TDateTimeEdit::FormatValue(at(2026, 4, 3, 18, 0), TDateTimeEdit::TKind::DateTime)
                            .startsWith(QLatin1String("4/3/2026 6:00")));
        // The long date keeps no word of the system's language under another.
        if (QLocale().language() != SystemLocale().language())
            EXPECT_FALSE(SystemDateText(QDate(2026, 4, 3), QLocale::LongFormat).contains(QChar(0x433))); // г.
    }
}

TEST(DatesUnderAnotherLanguage, DialogsTakeTheSystemsOrder)
{
    ScopedClock clock{at(2026, 12, 15, 10, 0)};
    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    const SystemAndInterface scope("ru_RU", "English");

    TGoToDateFrm goTo;
    goTo.GoToTarget = 1;
    goTo.SetDate(Today());
    goTo.show();
    testsupport::TypeOver(goTo.dateBox->LineEdit(), QStringLiteral("03.04.2026"));
    goTo.okButton->click();
    EXPECT_EQ(goTo.result(), QDialog::Accepted);
    EXPECT_EQ(goTo.Date(), at(2026, 4, 3));

    TSchedulerEvent event;
    event.SetEventType(TEventType::Pattern);
    event.SetStart(at(2026, 5, 1, 9, 0));
    event.SetFinish(at(2026, 5, 1, 10, 0));
    event.SetRecurrenceInfo(TRecurrenceInfo::DefaultFor(event.Start()));
    TRecurrenceFrm recurrence;
    EXPECT_FALSE(recurrence.WeekStartsOnSunday) << "a Russian week starts on Monday";
    recurrence.FillDayAndMonthNames();
    recurrence.LoadControlsFromEvent(event);
    EXPECT_EQ(recurrence.startDateTimeBox->Text(), QStringLiteral("01.05.2026 09:00"));
    EXPECT_EQ(recurrence.endsOnDateBox->Calendar()->firstDayOfWeek(), Qt::Monday);
}

} // namespace
