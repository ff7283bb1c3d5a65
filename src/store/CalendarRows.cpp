#include "store/CalendarRows.h"

#include "app/language/Localization_functions.h"
#include "app/frame/ModalActive.h"
#include "platform/database/DatabaseError.h"
#include "platform/scheduler/CivilCalendar.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/MessageBox.h"

namespace calendarrows {

namespace {

// Digits at [from, from + count) of the text, or -1.
int digits(const QChar* text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored form exactly; none for any other text.
std::optional<TDateTime> parseStoredForm(const QString& text)
{
    if (text.size() != 23) return std::nullopt;
    const QChar* s = text.constData();
    if (s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':' || s[19] != u'.')
        return std::nullopt;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2), ms = digits(s, 20, 3);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > civil::DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0) return std::nullopt;
    const int64_t timeMs = hour * TDateTime::MsPerHour + minute * TDateTime::MsPerMinute +
                           second * TDateTime::MsPerSecond + ms;
    return TDateTime::FromDays(civil::DayIndex(year, month, day)).AddMs(timeMs);
}

void showWarning(const char* key, const char* english)
{
    PlainModal modal;
    ShowMessage(MessageText(QString::fromLatin1(key), QString::fromLatin1(english)), QString(), TMsgIcon::Warning);
}

} // namespace

std::optional<TDateTime> ReadDate(const Field& field)
{
    if (field.IsNull()) return std::nullopt;
    if (auto parsed = parseStoredForm(field.AsString())) return parsed;
    return field.AsDateTime();
}

TDateTime ReadDateOrZero(const Field& field) { return ReadDate(field).value_or(TDateTime()); }

bool IsYes(const Field& field) { return field.AsString() == u"Y"; }

std::optional<int64_t> RowIdOf(const QString& resourceID)
{
    bool ok = false;
    const qlonglong id = resourceID.toLongLong(&ok);
    if (!ok || id <= 0) return std::nullopt;
    return id;
}

void SetRowTimes(TSchedulerEvent& event, TDateTime start, TDateTime finish, bool allDay, bool midnightRule)
{
    event.SetStart(start);
    event.SetFinish(finish);
    event.SetAllDay(allDay);
    if (midnightRule && !event.AllDay() && event.Start().IsMidnight() && event.Finish().IsMidnight())
        event.SetAllDay(true);
}

int StateFor(const TSchedulerEvent& event)
{
    if (event.AllDay()) return 0;
    return event.Start().DayIndex() == event.Finish().DayIndex() ? 2 : 0;
}

void ShowRecordDeleted() { showWarning("Records message1", "This record has been deleted by another user."); }

void ShowCannotSave()
{
    showWarning("Database message3",
                "Cannot save entry. Database has been blocked by another user. Please retry this operation in few "
                "seconds.");
}

void ShowCannotDelete()
{
    showWarning("Database message4",
                "Cannot delete entry. Database has been blocked by another user. Please retry this operation in few "
                "seconds.");
}

} // namespace calendarrows
