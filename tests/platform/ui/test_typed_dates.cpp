// Every date box of the program reads a typed date the same way: the
// locale's order of day, month and year, with or without separators, two or
// four digits of year, the month as a number or a name, typed over the whole
// text (Ctrl+A first) and taken with Enter. Text that is no date is refused
// and stays in the box; the value stays what it was.
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateText.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/TypeKeys.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TDateTime at(int y, int m, int d, int h = 0, int min = 0) { return TDateTime::FromDateTime(y, m, d, h, min); }

// The locale every box of one test reads in.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~ScopedLocale() { QLocale::setDefault(m_before); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_before;
};

struct Typed
{
    const char* text;     // UTF-8
    QDate date;           // invalid: refused
    QTime time = QTime(); // for texts with a time of day
};

struct LocaleCases
{
    const char* locale;
    std::vector<Typed> dates;
    std::vector<Typed> dateTimes;
};

const QDate kJuly4(2027, 7, 4);

const std::vector<LocaleCases>& cases()
{
    static const std::vector<LocaleCases> all = {
        {"en_US",
         {{"07/04/2027", kJuly4},
          {"7/4/2027", kJuly4},
          {"7/4/27", kJuly4},
          {"07042027", kJuly4},
          {"070427", kJuly4},
          {"7-4-2027", kJuly4},
          {"Jul 4, 2027", kJuly4},
          {"4 July 2027", kJuly4},
          {"8/30/26", QDate(2026, 8, 30)},
          {"12/31/99", QDate(1999, 12, 31)},
          {"1/2/75", QDate(2075, 1, 2)},
          {"7/4/987", {}}, // before 1900: no date in this program
          {"7/4/1987", QDate(1987, 7, 4)},
          {"13/4/2027", {}},
          {"2/30/2027", {}},
          {"7/4", {}},
          {"next tuesday", {}},
          {"4 Jully 2027", {}}},
         {{"05/06/26 6:00 PM", QDate(2026, 5, 6), QTime(18, 0)},
          {"5/6/2026 6:05 am", QDate(2026, 5, 6), QTime(6, 5)},
          {"5/6/2026 18:30", QDate(2026, 5, 6), QTime(18, 30)},
          {"5/6/2026 13:00 PM", {}},
          {"5/6/2026 6:00 XM", {}}}},
        {"en_GB",
         {{"04/07/2027", kJuly4},
          {"4/7/27", kJuly4},
          {"04072027", kJuly4},
          {"4.7.2027", kJuly4},
          {"4 Jul 2027", kJuly4},
          {"4 July 27", kJuly4},
          {"30/08/26", QDate(2026, 8, 30)},
          {"31/12/99", QDate(1999, 12, 31)},
          {"07/13/2027", {}},
          {"31/04/2027", {}},
          {"tomorrow", {}}},
         {{"05/06/26 18:00", QDate(2026, 6, 5), QTime(18, 0)},
          {"5/6/2026 6:00 pm", QDate(2026, 6, 5), QTime(18, 0)},
          {"5/6/2026 24:00", {}}}},
        {"ru_RU",
         {{"04.07.2027", kJuly4},
          {"4.7.27", kJuly4},
          {"04072027", kJuly4},
          {"040727", kJuly4},
          {"04/07/2027", kJuly4},
          {"4 \xd0\xb8\xd1\x8e\xd0\xbb\xd1\x8f 2027", kJuly4},          // 4 июля 2027
          {"4 \xd0\xb8\xd1\x8e\xd0\xbb. 2027", kJuly4},                 // 4 июл. 2027
          {"4 \xd0\x98\xd1\x8e\xd0\xbb\xd1\x8c 2027", kJuly4},          // 4 Июль 2027
          {"30.08.26", QDate(2026, 8, 30)},
          {"31.12.99", QDate(1999, 12, 31)},
          {"32.01.2027", {}},
          {"\xd0\xb7\xd0\xb0\xd0\xb2\xd1\x82\xd1\x80\xd0\xb0", {}}}, // завтра
         {{"05.06.26 18:00", QDate(2026, 6, 5), QTime(18, 0)},
          {"5.6.2026 7:05", QDate(2026, 6, 5), QTime(7, 5)},
          {"5.6.2026 7:65", {}}}},
    };
    return all;
}

// One kind of date box of the program, as it is made for its windows.
struct BoxKind
{
    const char* name;
    std::function<std::unique_ptr<TDateTimeEdit>()> make;
    bool keepsTime; // a date-and-time box
};

const std::vector<BoxKind>& boxKinds()
{
    static const std::vector<BoxKind> kinds = {
        {"date-and-time box (entry editor, recurrence start and end)", [] { return std::make_unique<TDateTimeEdit>(); },
         true},
        {"date box (entry editor and recurrence boxes of all-day entries)",
         [] {
             auto box = std::make_unique<TDateTimeEdit>();
             box->SetKind(TDateTimeEdit::TKind::Date);
             return box;
         },
         false},
        {"date box that is never empty (Go To Date, Ends on, print, export)",
         [] { return std::unique_ptr<TDateTimeEdit>(std::make_unique<TDateBox>()); }, false},
    };
    return kinds;
}

const TDateTime kBefore = at(2025, 1, 10, 9, 30);

// Types text over the whole box, as the user does, and presses Enter.
void typeOver(TDateTimeEdit& box, const QString& text)
{
    testsupport::TypeOver(box.LineEdit(), text);
    QTest::keyClick(box.LineEdit(), Qt::Key_Return);
}

void check(TDateTimeEdit& box, const BoxKind& kind, const Typed& typed, bool withTime)
{
    const QString text = QString::fromUtf8(typed.text);
    SCOPED_TRACE(kind.name);
    SCOPED_TRACE(typed.text);
    QWidget window;
    box.setParent(&window);
    window.show();
    box.SetValue(kBefore);
    const TDateTime before = box.Value();
    typeOver(box, text);
    if (!typed.date.isValid()) {
        EXPECT_TRUE(box.HasUnreadableText());
        EXPECT_EQ(box.Value(), before) << "never another date";
        EXPECT_EQ(box.Text(), text) << "the refused text stays for the user to mend";
        window.setFocus();
        EXPECT_FALSE(box.AcceptTypedText()) << "OK refuses it";
        EXPECT_EQ(window.focusWidget(), box.LineEdit());
        box.setParent(nullptr);
        return;
    }
    TDateTime expected = TDateTime::FromQDate(typed.date);
    if (kind.keepsTime) expected = expected.AddMs(withTime ? typed.time.msecsSinceStartOfDay() : kBefore.TimeOfDayMs());
    EXPECT_FALSE(box.HasUnreadableText());
    EXPECT_EQ(box.Value().DateOnly(), expected.DateOnly());
    if (kind.keepsTime) {
        EXPECT_EQ(box.Value(), expected);
    }
    // Shown again in the locale's form, with all four digits of the year.
    EXPECT_EQ(box.Text(), TDateTimeEdit::FormatValue(box.Value(), box.Kind()));
    EXPECT_TRUE(box.Text().contains(QString::number(typed.date.year()).rightJustified(4, u'0')));
    box.setParent(nullptr);
}

class TypedDates : public ::testing::TestWithParam<size_t>
{
};

TEST_P(TypedDates, EveryDateBoxReadsThemAlike)
{
    const LocaleCases& locale = cases()[GetParam()];
    ScopedLocale scoped(locale.locale);
    ScopedClock clock(at(2026, 12, 15, 10, 0));
    for (const BoxKind& kind : boxKinds()) {
        for (const Typed& typed : locale.dates) {
            std::unique_ptr<TDateTimeEdit> box = kind.make();
            check(*box, kind, typed, false);
        }
        // A time typed after the date: the date-and-time box takes it, a
        // date box only the date.
        for (const Typed& typed : locale.dateTimes) {
            std::unique_ptr<TDateTimeEdit> box = kind.make();
            check(*box, kind, typed, true);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TypedDates, ::testing::Values(size_t(0), size_t(1), size_t(2)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(cases()[info.param].locale);
                         });

TEST(TypedDates, TheDateBoxReadsTypedTextBeforeItIsTakenOverAndEmptyAsToday)
{
    ScopedLocale scoped("en_US");
    ScopedClock clock(at(2026, 12, 15, 10, 0));
    TDateBox box;
    box.SetDate(at(2025, 1, 10));
    box.SetText(QStringLiteral("7/4/27"));
    EXPECT_EQ(box.Date(), at(2027, 7, 4)) << "what OK reads without leaving the box";
    box.SetText(QStringLiteral("07/04/20"));
    EXPECT_EQ(box.Date(), at(2020, 7, 4));
    box.SetText(QString());
    EXPECT_EQ(box.Date(), at(2026, 12, 15));
    EXPECT_TRUE(box.CommitTypedText());
    EXPECT_EQ(box.Value(), at(2026, 12, 15));
    box.SetText(QStringLiteral("7/4/2027 extra"));
    EXPECT_FALSE(box.CommitTypedText());
    EXPECT_EQ(box.Date(), at(2026, 12, 15));
}

TEST(TypedDates, FourDigitYearsAreShownInEveryLocale)
{
    for (const char* name : {"en_US", "en_GB", "ru_RU", "C"}) {
        ScopedLocale scoped(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(datetext::ShortDateFormat().contains(QLatin1String("yyyy")));
        EXPECT_TRUE(TDateTimeEdit::FormatValue(at(2027, 7, 4, 18, 0), TDateTimeEdit::TKind::DateTime).contains("2027"));
    }
}

} // namespace
