#pragma once
// The ten recurrence columns of a calendar row and their mapping to the
// recurrence information of a scheduler event. The entry editor converts with
// RecurrenceFromRecord and RecurrenceToRecord; the entry store's loader and
// writer use the two column-level halves below, so there is one mapping.
//
// Codes of Repeat: "0" none, "11" every N days, "12" every weekday, "2" every
// N weeks on Week_Days, "31" day Day_M of every N months, "32" the W_NUM-th
// DOW of every N months, "41" yearly on Day_M of Month_Y, "42" yearly on the
// W_NUM-th DOW of Month_Y. Per_Type: "0" never ends, "1" after Repeat_Count
// occurrences, "2" on Per_Date. Week days count from Sunday (Week_Days
// position 1, DOW 1), whatever the locale's first day of the week.
#include "platform/core/TDateTime.h"
#include "platform/scheduler/RecurrenceInfo.h"

#include <QString>
#include <cstdint>
#include <optional>

class TSchedulerEvent;

struct TRecurrenceValues
{
    QString Repeat;
    TDateTime Per_Date;       // last date when Per_Type is "2"
    int32_t Repeat_Count = 0; // occurrences when Per_Type is "1"
    QString Per_Type;
    int32_t Count_Val = 0;    // every N days, weeks or months; 0 for the yearly codes
    QString Week_Days;        // code "2": seven "1"/"0" characters, Sunday first
    int32_t Day_M = 0;
    int32_t Month_Y = 0;
    int32_t W_NUM = 0;        // 1..4, 5 = last
    int32_t DOW = 0;          // 1 Sunday .. 7 Saturday

    bool operator==(const TRecurrenceValues&) const = default;
};

// Sets the event type and the recurrence information from the values (and the
// dismiss date, when given, in the same step). Repeat "0" makes the event a
// single entry and changes nothing else.
void RecurrenceFromRecord(TSchedulerEvent& event, const TRecurrenceValues& values,
                          std::optional<TDateTime> dismissDate = std::nullopt);
// Fills the values from the event's recurrence information; with no event,
// or a single entry, the values of no recurrence. Fields that the event's
// kind of recurrence does not use keep what they held.
void RecurrenceToRecord(const TSchedulerEvent* event, TRecurrenceValues& values);

// --- The column-level halves -------------------------------------------

// Applies the values of a recurring record (Repeat other than "0") to a
// recurrence information; values that the code does not use leave it as it was.
void ApplyRecurrenceValues(const TRecurrenceValues& values, TRecurrenceInfo& info);

// What a recurrence information writes into the columns. An empty optional
// means the column keeps what it holds (the writer does not write it).
struct TRecurrenceColumns
{
    QString Repeat;
    QString Per_Type;
    std::optional<TDateTime> Per_Date;
    std::optional<int32_t> Repeat_Count;
    std::optional<int32_t> Count_Val;
    std::optional<QString> Week_Days;
    std::optional<int32_t> Day_M;
    std::optional<int32_t> Month_Y;
    std::optional<int32_t> W_NUM;
    std::optional<int32_t> DOW;
};
TRecurrenceColumns RecurrenceColumns(const TRecurrenceInfo& info);
