// The date box that may be empty: typed text taken over, emptied and
// unreadable text, the drop-down's Now and Today, and the kind's form.
#include "platform/ui/DateTimeEdit.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Hour and minute default to zero, so at(2024, 3, 8) is midnight of that day, the value expected
// from a box that holds only dates.
TDateTime at(int y, int m, int d, int h = 0, int min = 0) { return TDateTime::FromDateTime(y, m, d, h, min); }

// One round of typing: a start value, the text put in, and what the box must hold and report
// afterwards. Either typed or rawText is used, chosen by typeFormatted, and the other is ignored.
struct TypedCase
{
    const char* name;
    TDateTimeEdit::TKind kind;
    TDateTime before;
    bool typeFormatted; // type the text of `typed` in the kind's form
    TDateTime typed;
    const char* rawText; // else this text
    TDateTime expected;
    int changes;
};

class TypedText : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(TypedText, IsTakenOverAsTheValue)
{
    const TypedCase& c = GetParam();
    TDateTimeEdit box;
    box.SetKind(c.kind);
    box.SetValue(c.before);
    // The spy is attached after SetValue, so the count covers only what SetText and PostEditValue
    // report.
    QSignalSpy changed(&box, &TDateTimeEdit::EditValueChanged);
    // The text is formatted as DateTime whatever the box's kind is. That is how the Date case gets
    // a time to drop: 14:15 on 8 March goes in and midnight must come out.
    box.SetText(c.typeFormatted ? TDateTimeEdit::FormatValue(c.typed, TDateTimeEdit::TKind::DateTime)
                                : QString::fromLatin1(c.rawText));
    box.PostEditValue();
    EXPECT_EQ(box.Value(), c.expected) << c.name;
    EXPECT_EQ(changed.count(), c.changes) << c.name;
    // The box shows what it holds afterwards; text that is no date stays,
    // marked as refused.
    const bool refused = !c.typeFormatted && QString::fromLatin1(c.rawText) == "next tuesday";
    EXPECT_EQ(box.HasUnreadableText(), refused) << c.name;
    EXPECT_EQ(box.Text(), refused ? QString::fromLatin1(c.rawText) : TDateTimeEdit::FormatValue(c.expected, c.kind))
        << c.name;
}

// The time is not midnight, so a test can tell a kept time from a dropped one.
const TDateTime kBefore = at(2024, 3, 5, 9, 30);

// Three blanks count as emptied and give MinSentinel with one change, whereas refused text leaves
// the value alone and reports none.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedText,
    ::testing::Values(
        TypedCase{"date and time", TDateTimeEdit::TKind::DateTime, kBefore, true, at(2024, 3, 7, 14, 15), "",
                  at(2024, 3, 7, 14, 15), 1},
        TypedCase{"same value reports nothing", TDateTimeEdit::TKind::DateTime, kBefore, true, kBefore, "", kBefore,
                  0},
        TypedCase{"emptied", TDateTimeEdit::TKind::DateTime, kBefore, false, {}, "   ", TDateTime::MinSentinel(), 1},
        TypedCase{"no date is refused and keeps the value", TDateTimeEdit::TKind::DateTime, kBefore, false, {}, "next tuesday",
                  kBefore, 0},
        TypedCase{"a date box drops the time", TDateTimeEdit::TKind::Date, kBefore, true, at(2024, 3, 8, 14, 15), "",
                  at(2024, 3, 8), 1}));

TEST(DateTimeEdit, DateTypedIntoADateTimeBoxKeepsItsTime)
{
    TDateTimeEdit box;
    box.SetValue(kBefore);
    // The text carries a day but no time, so the 9:30 in the result can come only from the value
    // held before.
    box.SetText(TDateTimeEdit::FormatValue(at(2024, 4, 1), TDateTimeEdit::TKind::Date));
    box.PostEditValue();
    EXPECT_EQ(box.Value(), at(2024, 4, 1, 9, 30));
}

TEST(DateTimeEdit, EmptyReadsAsNoDate)
{
    TDateTimeEdit box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(box.Value().IsEmptyDate());
    EXPECT_TRUE(box.Text().isEmpty());
    box.SetValue(TDateTime::FromOle(1.0)); // 31 December 1899 counts as empty
    EXPECT_TRUE(box.IsEmpty());
}

TEST(DateTimeEdit, NowAndTodayTakeTheClock)
{
    // The clock stands at 16:47:31.5, yet Now must give 16:47 sharp, so seconds and milliseconds
    // have to be cut off. It must stay in scope for the whole loop, since the buttons read the
    // time when clicked.
    ScopedClock clock(at(2024, 6, 12, 16, 47).AddMs(31'500));
    struct Case
    {
        const char* button;
        TDateTime expected;
    } cases[] = {{"now", at(2024, 6, 12, 16, 47)}, {"today", at(2024, 6, 12)}};
    for (const Case& c : cases) {
        TDateTimeEdit box;
        box.SetValue(kBefore);
        QSignalSpy changed(&box, &TDateTimeEdit::EditValueChanged);
        box.ShowPopup();
        ASSERT_TRUE(box.IsPopupVisible());
        // The buttons are looked up by object name, so renaming them in the box breaks this test.
        auto* button = box.findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(box.Value(), c.expected) << c.button;
        EXPECT_EQ(changed.count(), 1) << c.button;
        EXPECT_FALSE(box.IsPopupVisible()) << c.button;
    }
}

TEST(DateTimeEdit, PickedDayKeepsTheTimeAndTheYearHasNoArrows)
{
    TDateTimeEdit box;
    box.SetValue(kBefore);
    auto* year = box.Calendar()->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    ASSERT_TRUE(year);
    EXPECT_EQ(year->buttonSymbols(), QAbstractSpinBox::NoButtons);
    box.ShowPopup();
    // The signal is emitted directly in place of a mouse click on a day cell. The day moves from 5
    // to 20 March while 9:30 stays.
    Q_EMIT box.Calendar()->clicked(QDate(2024, 3, 20));
    EXPECT_EQ(box.Value(), at(2024, 3, 20, 9, 30));
    EXPECT_FALSE(box.IsPopupVisible());
}

} // namespace
