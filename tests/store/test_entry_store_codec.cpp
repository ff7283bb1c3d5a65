// The recurrence codec: the ten columns of a row and an event's recurrence.
#include "store/RecurrenceCodec.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <gtest/gtest.h>

namespace {

TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) { return TDateTime::FromDateTime(y, mo, d, h, mi); }

// A record that holds only what its code uses.
TRecurrenceValues record(const char* repeat, const char* perType, int countVal = 0, const char* weekDays = "",
                         int dayM = 0, int monthY = 0, int wNum = 0, int dow = 0)
{
    // Repeat_Count and Per_Date are not parameters here. They keep their defaults unless withEnd
    // sets them.
    TRecurrenceValues v;
    v.Repeat = QString::fromLatin1(repeat);
    v.Per_Type = QString::fromLatin1(perType);
    v.Count_Val = countVal;
    v.Week_Days = QString::fromLatin1(weekDays);
    v.Day_M = dayM;
    v.Month_Y = monthY;
    v.W_NUM = wNum;
    v.DOW = dow;
    return v;
}

// Count chooses the end: negative means no end, 0 means Finish decides, and a positive number is
// how many times the event occurs. The default -1 therefore matches Per_Type "0".
TRecurrenceInfo recurrence(TRecurrence kind, TDayType dayType, int dayNumber, int periodicity, TWeekDays days = 0,
                     int count = -1, TDateTime finish = {})
{
    TRecurrenceInfo i;
    i.Recurrence = kind;
    i.DayType = dayType;
    // With TDayType::Day this is the day of the month; with a week day it is the ordinal, so
    // (Thursday, 4) is the fourth Thursday.
    i.DayNumber = dayNumber;
    // A yearly recurrence keeps its month here, not an interval: 29 February is DayNumber 29 with
    // Periodicity 2.
    i.Periodicity = periodicity;
    i.OccurDays = days;
    i.Count = count;
    i.Finish = finish;
    return i;
}

// The same values serve as input and as the result of the way back, so a case may fill only
// columns that its code writes again.
struct CodeCase
{
    const char* name;
    TRecurrenceValues values;
    TRecurrenceInfo expected; // from the default recurrence of an event starting Wed 1 May 2024
};

const TDateTime kStart = at(2024, 5, 1, 10);

// Both end columns are set whatever Per_Type says, which lets a case pass one that has to be
// ignored, such as a count of 99 beside a dated end.
TRecurrenceValues withEnd(TRecurrenceValues v, int repeatCount, TDateTime perDate)
{
    v.Repeat_Count = repeatCount;
    v.Per_Date = perDate;
    return v;
}

// Only the weekly code carries Week_Days. For the other codes the tables pass OccurDays 0, and
// this puts in the day that kStart, a Wednesday, gives the event.
TRecurrenceInfo expectedFrom(TRecurrenceInfo i)
{
    // What the codec leaves of the default: the start's week day.
    if (i.Recurrence != TRecurrence::Weekly) i.OccurDays = weekdays::Wednesday;
    return i;
}

// The table holds the codes 11, 12, 2, 31, 32, 41 and 42. Code 0 makes no pattern, which the body
// below requires, so it has a test of its own.
class EightCodes : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(EightCodes, RecordToEventAndBackGivesTheSameColumns)
{
    const CodeCase& c = GetParam();
    TSchedulerEvent event;
    // The start has to be there before the codec runs, because the week day that expectedFrom
    // counts on comes from it.
    event.SetStart(kStart);
    event.SetFinish(kStart.AddMs(TDateTime::MsPerHour));

    RecurrenceFromRecord(event, c.values);
    ASSERT_EQ(event.EventType(), TEventType::Pattern);
    TRecurrenceInfo expected = expectedFrom(c.expected);
    EXPECT_EQ(event.RecurrenceInfo(), expected);

    // A fresh record, so a column that the code has no use for must still be at its default when
    // compared.
    TRecurrenceValues back;
    RecurrenceToRecord(&event, back);
    EXPECT_EQ(back, c.values);
}

// Week_Days starts with Sunday: "0100010" has ones at positions 1 and 5, Monday and Friday. DOW
// counts from 1 for Sunday, so 6 is Friday and 5 is Thursday. In the yearly cases Month_Y goes to
// Periodicity and Count_Val stays 0.
INSTANTIATE_TEST_SUITE_P(
    Codec, EightCodes,
    ::testing::Values(
        CodeCase{"EveryThreeDays", record("11", "0", 3), recurrence(TRecurrence::Daily, TDayType::EveryDay, 1, 3)},
        CodeCase{"EveryWeekdayTenTimes", withEnd(record("12", "1", 1), 10, {}),
                 recurrence(TRecurrence::Daily, TDayType::Weekday, 1, 1, 0, 10)},
        CodeCase{"MondayAndFridayEveryTwoWeeksUntilADate",
                 withEnd(record("2", "2", 2, "0100010"), 0, at(2025, 12, 31)),
                 recurrence(TRecurrence::Weekly, TDayType::Day, 1, 2, weekdays::Monday | weekdays::Friday, 0,
                      at(2025, 12, 31))},
        CodeCase{"Day15Monthly", record("31", "0", 1, "", 15), recurrence(TRecurrence::Monthly, TDayType::Day, 15, 1)},
        CodeCase{"LastFridayEveryTwoMonths", record("32", "0", 2, "", 0, 0, 5, 6),
                 recurrence(TRecurrence::Monthly, TDayType::Friday, 5, 2)},
        CodeCase{"Yearly29February", record("41", "0", 0, "", 29, 2), recurrence(TRecurrence::Yearly, TDayType::Day, 29, 2)},
        CodeCase{"FourthThursdayOfNovember", record("42", "0", 0, "", 0, 11, 4, 5),
                 recurrence(TRecurrence::Yearly, TDayType::Thursday, 4, 11)}),
    [](const auto& info) { return std::string(info.param.name); });

// Code 0 stands for an event without recurrence. On the way back the record first gets values of
// other codes and a Per_Date, so the comparison shows that they are cleared and not just left at
// their defaults.
TEST(RecurrenceCodec, RepeatZeroIsASingleEntryBothWays)
{
    TSchedulerEvent event;
    event.SetStart(kStart);
    RecurrenceFromRecord(event, record("0", "0"));
    EXPECT_EQ(event.EventType(), TEventType::None);

    TRecurrenceValues back = record("31", "1", 4, "1111111", 3, 4, 5, 6);
    back.Per_Date = at(2030, 1, 1);
    RecurrenceToRecord(&event, back);
    EXPECT_EQ(back, record("0", "0"));
    back = record("2", "2", 9);
    // A null event is valid input and reads like a single entry, Repeat and Per_Type both "0".
    RecurrenceToRecord(nullptr, back);
    EXPECT_EQ(back, record("0", "0"));
    EXPECT_TRUE(back.Per_Date == TDateTime());
}

// Applying a record to an event whose recurrence is already set.
struct FromCase
{
    const char* name;
    TEventType typeBefore;
    // What the event holds before the codec runs. A field that the record says nothing about has
    // to turn up unchanged in after.
    TRecurrenceInfo before;
    TRecurrenceValues values;
    TEventType typeAfter;
    TRecurrenceInfo after;
};

class FromRecordEdges : public ::testing::TestWithParam<FromCase>
{
};

TEST_P(FromRecordEdges, SetsOnlyWhatTheRecordSays)
{
    const FromCase& c = GetParam();
    TSchedulerEvent event;
    event.SetStart(kStart);
    event.SetEventType(c.typeBefore);
    event.SetRecurrenceInfo(c.before);
    RecurrenceFromRecord(event, c.values);
    EXPECT_EQ(event.EventType(), c.typeAfter);
    EXPECT_EQ(event.RecurrenceInfo(), c.after);
}

// 1 June of every third year. A yearly record must set YearPeriodicity back to its default, while
// code 0 must leave all of this as it is.
TRecurrenceInfo yearlyEveryThreeYears()
{
    TRecurrenceInfo i = recurrence(TRecurrence::Yearly, TDayType::Day, 1, 6);
    i.YearPeriodicity = 3;
    return i;
}

// Works on a copy, so the shared kWeekly stays as it is, and each case names just the fields that
// differ.
TRecurrenceInfo changed(TRecurrenceInfo i, auto&& change)
{
    change(i);
    return i;
}

// DayNumber 7 is a value that no record below supplies, so a codec that wrote DayNumber for a
// weekly code would be noticed.
const TRecurrenceInfo kWeekly = recurrence(TRecurrence::Weekly, TDayType::Day, 7, 1, weekdays::Wednesday);

// Week_Days is read by position and missing positions count as 0: "01" is Monday alone and "" is
// no day. A Repeat_Count of 0 sets Count to 0 but does not take Per_Date. An unknown code still
// makes a pattern and takes Count_Val as its Periodicity.
INSTANTIATE_TEST_SUITE_P(
    Codec, FromRecordEdges,
    ::testing::Values(
        FromCase{"SundayAndSaturday", TEventType::None, kWeekly, record("2", "0", 1, "1000001"), TEventType::Pattern,
                 changed(kWeekly, [](auto& i) { i.OccurDays = weekdays::Sunday | weekdays::Saturday; })},
        FromCase{"ShortWeekDaysCountAsZero", TEventType::None, kWeekly, record("2", "0", 1, "01"),
                 TEventType::Pattern, changed(kWeekly, [](auto& i) { i.OccurDays = weekdays::Monday; })},
        FromCase{"EmptyWeekDaysGiveNoDay", TEventType::None, kWeekly, record("2", "0", 1, ""), TEventType::Pattern,
                 changed(kWeekly, [](auto& i) { i.OccurDays = 0; })},
        FromCase{"DowZeroKeepsTheDayType", TEventType::None, kWeekly, record("32", "0", 1, "", 0, 0, 3, 0),
                 TEventType::Pattern, changed(kWeekly, [](auto& i) {
                     // DOW 0 names no week day, so DayType stays Day while W_NUM 3 still becomes
                     // DayNumber: the event now falls on day 3 of the month.
                     i.Recurrence = TRecurrence::Monthly;
                     i.DayNumber = 3;
                 })},
        FromCase{"DowEightKeepsTheDayType", TEventType::None, kWeekly, record("42", "0", 0, "", 0, 7, 2, 8),
                 TEventType::Pattern, changed(kWeekly, [](auto& i) {
                     // DOW ends at 7 for Saturday, so 8 is treated like 0. Month_Y 7 becomes
                     // Periodicity, and OccurDays keeps Wednesday.
                     i.Recurrence = TRecurrence::Yearly;
                     i.DayNumber = 2;
                     i.Periodicity = 7;
                 })},
        FromCase{"PerTypeTwoEndsOnPerDate", TEventType::None, kWeekly,
                 withEnd(record("2", "2", 1, "0001000"), 99, at(2024, 9, 30)), TEventType::Pattern,
                 changed(kWeekly, [](auto& i) {
                     // With a dated end the Repeat_Count of 99 is ignored; Count 0 makes Finish
                     // decide.
                     i.Count = 0;
                     i.Finish = at(2024, 9, 30);
                 })},
        FromCase{"AnyOtherPerTypeEndsOnPerDate", TEventType::None, kWeekly,
                 withEnd(record("2", "x", 1, "0001000"), 99, at(2024, 9, 30)), TEventType::Pattern,
                 changed(kWeekly, [](auto& i) {
                     // Per_Type "x" takes the same path as "2": what is neither "0" nor "1" ends
                     // on Per_Date.
                     i.Count = 0;
                     i.Finish = at(2024, 9, 30);
                 })},
        FromCase{"EmptyPerTypeEndsOnPerDate", TEventType::None, kWeekly,
                 withEnd(record("2", "", 1, "0001000"), 99, at(2024, 9, 30)), TEventType::Pattern,
                 changed(kWeekly, [](auto& i) {
                     i.Count = 0;
                     i.Finish = at(2024, 9, 30);
                 })},
        FromCase{"RepeatCountZeroEndsOnTheFinish", TEventType::None, kWeekly,
                 withEnd(record("2", "1", 1, "0001000"), 0, at(2024, 9, 30)), TEventType::Pattern,
                 changed(kWeekly, [](auto& i) { i.Count = 0; })},
        FromCase{"YearlyAlwaysEveryYearAndIgnoresCountVal", TEventType::Pattern, yearlyEveryThreeYears(),
                 record("41", "0", 7, "", 12, 3), TEventType::Pattern,
                 recurrence(TRecurrence::Yearly, TDayType::Day, 12, 3)},
        FromCase{"RepeatZeroLeavesTheRecurrence", TEventType::Pattern, yearlyEveryThreeYears(),
                 record("0", "1", 5, "", 1, 1, 1, 1), TEventType::None, yearlyEveryThreeYears()},
        FromCase{"UnknownCodeKeepsKindAndDays", TEventType::None, kWeekly, record("9", "0", 4, "1111111", 3, 3, 3, 3),
                 TEventType::Pattern, changed(kWeekly, [](auto& i) { i.Periodicity = 4; })}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading an event into a record that already holds values.
struct ToCase
{
    const char* name;
    TEventType type;
    TRecurrenceInfo info;
    TRecurrenceValues before;
    TRecurrenceValues after;
};

class ToRecordEdges : public ::testing::TestWithParam<ToCase>
{
};

TEST_P(ToRecordEdges, WritesOnlyTheColumnsOfTheKind)
{
    const ToCase& c = GetParam();
    TSchedulerEvent event;
    event.SetStart(kStart);
    event.SetEventType(c.type);
    event.SetRecurrenceInfo(c.info);
    // A copy, since the parameter is const and the codec changes the record in place.
    TRecurrenceValues values = c.before;
    RecurrenceToRecord(&event, values);
    EXPECT_EQ(values, c.after);
}

// No column is at its default, so the comparison shows both a column that is cleared and one that
// is left alone.
TRecurrenceValues full()
{
    TRecurrenceValues v = record("x", "x", 8, "1010101", 21, 9, 3, 2);
    v.Per_Date = at(2020, 2, 2);
    v.Repeat_Count = 77;
    return v;
}

// The expected record is written as its difference from full(): a column that the lambda does not
// name must keep the old value.
TRecurrenceValues edited(TRecurrenceValues v, auto&& change)
{
    change(v);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Codec, ToRecordEdges,
    ::testing::Values(
        ToCase{"DailyDayTypeZeroIsEveryWeekday", TEventType::Pattern, recurrence(TRecurrence::Daily, TDayType::Day, 1, 2),
               full(), edited(full(), [](auto& v) {
                   // Of the day types tried, only EveryDay gives code 11; Day and WeekendDay both
                   // give 12.
                   v.Repeat = "12";
                   // Without an end neither Repeat_Count nor Per_Date is written, so they keep 77
                   // and 2 February 2020.
                   v.Per_Type = "0";
                   v.Count_Val = 2;
                   v.Week_Days = "";
                   v.Day_M = v.Month_Y = v.W_NUM = v.DOW = 0;
               })},
        ToCase{"DailyWeekendDayIsEveryWeekday", TEventType::Pattern,
               recurrence(TRecurrence::Daily, TDayType::WeekendDay, 1, 1, 0, 4), full(), edited(full(), [](auto& v) {
                   v.Repeat = "12";
                   v.Per_Type = "1";
                   // A count of 4 gives Per_Type "1" and Repeat_Count 4, and Per_Date stays as it
                   // was.
                   v.Repeat_Count = 4;
                   v.Count_Val = 1;
                   v.Week_Days = "";
                   v.Day_M = v.Month_Y = v.W_NUM = v.DOW = 0;
               })},
        ToCase{"EndCountZeroEndsOnTheFinishDate", TEventType::Pattern,
               recurrence(TRecurrence::Weekly, TDayType::Day, 1, 1, weekdays::Sunday | weekdays::Saturday, 0,
                    at(2024, 12, 24)),
               full(), edited(full(), [](auto& v) {
                   v.Repeat = "2";
                   // Count 0 turns into Per_Type "2" with Finish as Per_Date, while Repeat_Count
                   // keeps 77.
                   v.Per_Type = "2";
                   v.Per_Date = at(2024, 12, 24);
                   v.Count_Val = 1;
                   v.Week_Days = "1000001";
                   v.Day_M = v.Month_Y = v.W_NUM = v.DOW = 0;
               })},
        ToCase{"NegativeEndCountNeverEnds", TEventType::Pattern,
               recurrence(TRecurrence::Weekly, TDayType::Day, 1, 3, weekdays::Monday, -5), full(),
               edited(full(), [](auto& v) {
                   v.Repeat = "2";
                   // -5 gives "0" just as -1 does: the sign matters, not the number.
                   v.Per_Type = "0";
                   v.Count_Val = 3;
                   v.Week_Days = "0100000";
                   v.Day_M = v.Month_Y = v.W_NUM = v.DOW = 0;
               })},
        ToCase{"MonthlyByDayKeepsTheWeekDayColumns", TEventType::Pattern,
               recurrence(TRecurrence::Monthly, TDayType::Day, 31, 1), full(), edited(full(), [](auto& v) {
                   // Unlike the daily and weekly codes, 31 does not clear W_NUM and DOW, so they
                   // keep 3 and 2.
                   v.Repeat = "31";
                   v.Per_Type = "0";
                   v.Count_Val = 1;
                   v.Day_M = 31;
                   v.Week_Days = "";
                   v.Month_Y = 0;
               })},
        ToCase{"MonthlyNonWeekDayTypeKeepsDow", TEventType::Pattern,
               recurrence(TRecurrence::Monthly, TDayType::EveryDay, 2, 1), full(), edited(full(), [](auto& v) {
                   // EveryDay is neither Day nor a single week day: the code becomes 32 with W_NUM
                   // 2, but there is no DOW to write, so the old 2 stays. Day_M keeps 21 too.
                   v.Repeat = "32";
                   v.Per_Type = "0";
                   v.Count_Val = 1;
                   v.W_NUM = 2;
                   v.Week_Days = "";
                   v.Month_Y = 0;
               })},
        ToCase{"YearlyHasNoCountVal", TEventType::ChangedOccurrence,
               recurrence(TRecurrence::Yearly, TDayType::Sunday, 1, 3), full(), edited(full(), [](auto& v) {
                   // A changed occurrence is read like a pattern; it is not taken for a single
                   // entry. Periodicity 3 goes to Month_Y, and Count_Val is set to 0.
                   v.Repeat = "42";
                   v.Per_Type = "0";
                   v.DOW = 1;
                   v.W_NUM = 1;
                   v.Month_Y = 3;
                   v.Count_Val = 0;
                   v.Week_Days = "";
               })}),
    [](const auto& info) { return std::string(info.param.name); });

// This way round is not lossless. Per_Type "1" with Repeat_Count 0 leaves Count 0 and the event's
// own Finish, which reads back as Per_Type "2" ending on 7 July 2024; the record's 1 January 2030
// is dropped.
TEST(RecurrenceCodec, RepeatCountZeroComesBackEndingOnTheEventsFinishDate)
{
    TSchedulerEvent event;
    event.SetStart(kStart);
    TRecurrenceInfo initial = kWeekly;
    initial.Finish = at(2024, 7, 7);
    event.SetRecurrenceInfo(initial);
    RecurrenceFromRecord(event, withEnd(record("2", "1", 1, "0001000"), 0, at(2030, 1, 1)));
    TRecurrenceValues back;
    RecurrenceToRecord(&event, back);
    EXPECT_EQ(back.Per_Type, "2");
    EXPECT_EQ(back.Per_Date, at(2024, 7, 7));

    // A Repeat_Count below zero is carried over as a negative Count, so an end by count comes back
    // as no end at all.
    RecurrenceFromRecord(event, withEnd(record("2", "1", 1, "0001000"), -3, {}));
    RecurrenceToRecord(&event, back);
    EXPECT_EQ(back.Per_Type, "0");
}

} // namespace
