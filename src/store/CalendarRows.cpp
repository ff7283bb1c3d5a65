/*
 * Turns column values of table Calendar into dates, flags, exception types and row IDs, and shows
 * the store's warnings. The readers hand a bad value back in their result and open no box, so a
 * load can go on past it. A failed save or delete is logged first, then either explained by the
 * read-only state or shown as its own warning, so the user gets one box. Whether the calendar is
 * read-only or damaged is asked of DatabasesDM at each call and not kept here.
 */
#include "store/CalendarRows.h"

#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "app/frame/SplashScreenForm.h"
#include "platform/database/DatabaseError.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"

#include <cstdio>

namespace calendarrows {

namespace {

// The stored form is plain ASCII: it is widened on the stack, so reading the
// dates of a row allocates nothing. Anything longer or not ASCII goes the
// general way.
std::optional<TDateTime> parseDateText(QByteArrayView text)
{
    constexpr qsizetype MaxShort = 40;
    if (text.size() <= MaxShort) {
        char16_t wide[MaxShort];
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            // Plain char may be signed: without the cast a byte such as 0xC3 could turn negative
            // and pass the ASCII test.
            const auto c = static_cast<unsigned char>(text[i]);
            ascii = c < 0x80;
            wide[i] = c;
        }
        if (ascii) return TDateTime::FromDbText(QStringView(wide, text.size()));
    }
    return TDateTime::FromDbText(QString::fromUtf8(text));
}

void showWarning(TText text)
{
    // Has to live until the function returns, so that ModalActive stays set while the box is up.
    PlainModal modal;
    ShowMessage(MessageText(text), QString(), TMsgIcon::Warning);
}

// The box names no file and no statement; whoever looks into a failure finds
// them on stderr.
void logCause(const std::exception* cause)
{
    if (!cause) return;
    const auto* db = dynamic_cast<const DatabaseError*>(cause);
    const QString statement = db ? db->Statement() : QString();
    std::fprintf(stderr, "%s%s%s\n", cause->what(), statement.isEmpty() ? "" : "\n  in: ", qUtf8Printable(statement));
}

} // namespace

TColumnDate ReadDateAt(const Query& row, int column)
{
    // Nearly every date is stored as text: it is read first, and the value's
    // kind is asked for only when that fails (each call to the database
    // library costs a lock of the connection).
    const QByteArrayView text = row.TextAt(column);
    // Empty text goes on to the kind check, which tells NULL (Null) from a stored empty string
    // (Unreadable).
    if (text.data() && !text.isEmpty()) {
        if (auto date = parseDateText(text)) return {TColumnDate::Date, *date};
    }
    switch (row.TypeAt(column)) {
    case Query::ColumnType::Null:
        return {};
    case Query::ColumnType::Integer:
    case Query::ColumnType::Float:
        // The whole part counts days and the fraction is the time of day: 45000.5 is noon on 15
        // March 2023.
        if (auto date = TDateTime::TryFromOle(row.DoubleAt(column))) return {TColumnDate::Date, *date};
        break;
    case Query::ColumnType::Text:
    case Query::ColumnType::Blob:
        break;
    }
    return {TColumnDate::Unreadable, TDateTime()};
}

bool IsYesAt(const Query& row, int column)
{
    // The kind is tested too, so a blob holding the single byte Y reads as no; so does a lowercase
    // "y".
    return row.TypeAt(column) == Query::ColumnType::Text && row.TextAt(column) == QByteArrayView("Y");
}

const QString& YesNoText(bool yes)
{
    // Static because the function returns a reference, which must outlive the call.
    static const QString Yes = QStringLiteral("Y");
    static const QString No = QStringLiteral("N");
    return yes ? Yes : No;
}

std::optional<TEventType> ExceptionTypeAt(const Query& row, int column)
{
    if (row.TypeAt(column) == Query::ColumnType::Null) return std::nullopt;
    const QByteArrayView text = row.TextAt(column);
    if (text == QByteArrayView("3")) return TEventType::DeletedOccurrence;
    if (text == QByteArrayView("4")) return TEventType::ChangedOccurrence;
    return std::nullopt;
}

QString ExceptionTypeText(TEventType type)
{
    // Any type other than ChangedOccurrence is written as "3", so pass only the two exception
    // types.
    return type == TEventType::ChangedOccurrence ? QStringLiteral("4") : QStringLiteral("3");
}

std::optional<int64_t> RowIdOf(const QString& resourceID)
{
    bool ok = false;
    const qlonglong id = resourceID.toLongLong(&ok);
    // "12" gives 12; an empty, non-numeric or overflowing text fails the conversion, and "0" or
    // "-5" is refused here.
    if (!ok || id <= 0) return std::nullopt;
    return id;
}

void SetRowTimes(TSchedulerEvent& event, TDateTime start, TDateTime finish, bool allDay, bool midnightRule)
{
    event.SetStart(start);
    event.SetFinish(finish);
    event.SetAllDay(allDay);
    // Runs after the setters because it tests what the event now holds. With the rule on, 5 May
    // 00:00 to 6 May 00:00 becomes all-day.
    if (midnightRule && !event.AllDay() && event.Start().IsMidnight() && event.Finish().IsMidnight())
        event.SetAllDay(true);
}

int StateFor(const TSchedulerEvent& event)
{
    if (event.AllDay()) return 0;
    // 09:00 to 17:00 on one day gives 2; 22:00 until 00:00 gives 0, as the finish falls on the
    // next day.
    return event.Start().DayIndex() == event.Finish().DayIndex() ? 2 : 0;
}

void ShowRecordDeleted() { showWarning(TText::RecordDeleted); }

void ShowCannotSave(const std::exception* cause)
{
    // Logged before the read-only test, whose early return would otherwise lose the cause.
    logCause(cause);
    if (RefuseChangeWhenReadOnly()) return;
    showWarning(cause && IsDiskFull(*cause) ? TText::CannotSaveEntryDiskFull : TText::CannotSaveEntryBlocked);
}

void ShowCannotDelete(const std::exception* cause)
{
    logCause(cause);
    if (RefuseChangeWhenReadOnly()) return;
    showWarning(cause && IsDiskFull(*cause) ? TText::CannotDeleteEntryDiskFull : TText::CannotDeleteEntryBlocked);
}

bool CalendarReadOnly()
{
    return DatabasesDM && DatabasesDM->ADOConnection1().IsOpen() && DatabasesDM->ADOConnection1().IsReadOnly();
}

bool RefuseChangeWhenReadOnly()
{
    if (!CalendarReadOnly()) return false;
    // DatabasesDM needs no null test here: CalendarReadOnly returned true only because it is set.
    showWarning(DatabasesDM->CalendarDamaged() ? TText::ChangeRefusedDamaged : TText::ChangeRefusedReadOnly);
    return true;
}

namespace {

QString listedIds(const QStringList& rowIds)
{
    // A damaged file may have thousands: the first ones say enough.
    constexpr qsizetype MaxListed = 30;
    // With 31 IDs the first 30 are listed, followed by ", ..."; exactly 30 are listed without it.
    QString list = QStringList(rowIds.mid(0, MaxListed)).join(QStringLiteral(", "));
    if (rowIds.size() > MaxListed) list += QStringLiteral(", ...");
    return list;
}

} // namespace

void ShowRowsSkipped(const QStringList& skippedIds, const QStringList& damagedIds)
{
    QStringList told;
    if (!skippedIds.isEmpty()) told << MessageText(TText::EntryRowsSkipped, listedIds(skippedIds));
    if (!damagedIds.isEmpty()) told << MessageText(TText::EntryRowsDamaged, listedIds(damagedIds));
    if (told.isEmpty()) return;
    HideSplashScreen();
    ShowMessage(told.join(QStringLiteral("\n\n")), QString(), TMsgIcon::Warning);
}

void ShowDatabaseReadOnly()
{
    HideSplashScreen();
    ShowMessage(MessageText(TText::DatabaseReadOnly), QString(), TMsgIcon::Warning);
}

} // namespace calendarrows
