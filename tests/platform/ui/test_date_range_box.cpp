// The date boxes of the print, export and import dialogs: their drop-down
// calendar has Now and Today, which pick today's date and close it, and no
// year arrows.
#include "platform/ui/DateRangeBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The drop-down of a date box, opened by a click on its arrow at the right.
QWidget* openDropDown(TDateBox& box)
{
    auto* arrow = box.findChild<QToolButton*>(QStringLiteral("dropDown"));
    if (!arrow) return nullptr;
    QTest::mouseClick(arrow, Qt::LeftButton);
    QWidget* popup = box.Calendar()->window();
    return popup && popup != box.window() ? popup : nullptr;
}

TEST(DateRangeBox, NowAndTodayInTheDropDownPickTodayAndClose)
{
    struct Case
    {
        const char* what;
        bool startBox; // else the end box
        TDateTime before;
        bool now; // else Today
    };
    const Case cases[] = {
        {"Today on the start box", true, TDateTime::FromDate(2020, 2, 3), false},
        {"Now on the end box", false, TDateTime::FromDate(2031, 7, 9), true},
        {"Now on the start box, a leap day long ago", true, TDateTime::FromDate(1904, 2, 29), true},
        {"Today on a box showing today", true, Today(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDateRangeBox range;
        range.SetRange(TDateTime::FromDate(2019, 1, 1), TDateTime::FromDate(2019, 1, 31));
        TDateBox& box = c.startBox ? *range.StartBox() : *range.EndBox();
        TDateBox& other = c.startBox ? *range.EndBox() : *range.StartBox();
        box.SetDate(c.before);
        const TDateTime otherBefore = other.Date();
        range.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&range));

        QWidget* popup = openDropDown(box);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        QPushButton* button = c.now ? box.NowButton() : box.TodayButton();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->window(), popup);
        // The buttons take no room from the days: the drop-down is as tall
        // as a plain calendar and the button row.
        EXPECT_GE(popup->height(), QCalendarWidget().sizeHint().height() + button->height());
        QSignalSpy changed(&box, &TDateBox::DateChanged);
        QTest::mouseClick(button, Qt::LeftButton);

        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(box.IsEmpty());
        EXPECT_EQ(box.Date(), Today());
        EXPECT_EQ(box.Calendar()->selectedDate(), Today().Date());
        EXPECT_EQ(changed.isEmpty(), c.before == Today());
        EXPECT_EQ(other.Date(), otherBefore) << "the other box keeps its date";
    }
}

TEST(DateRangeBox, TheDropDownHasNoYearArrows)
{
    TDateRangeBox range;
    for (TDateBox* box : {range.StartBox(), range.EndBox()}) {
        QCalendarWidget* calendar = box->Calendar();
        ASSERT_NE(calendar, nullptr);
        auto* year = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
        ASSERT_NE(year, nullptr);
        EXPECT_EQ(year->buttonSymbols(), QAbstractSpinBox::NoButtons);
        EXPECT_EQ(box->NowButton()->text(), "Now");
        EXPECT_EQ(box->TodayButton()->text(), "Today");
    }
    EXPECT_NE(range.StartBox()->TodayButton(), range.EndBox()->TodayButton());
}

} // namespace
