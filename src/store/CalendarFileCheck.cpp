#include "store/CalendarFileCheck.h"

#include "platform/database/Database.h"
#include "store/schema/CalendarSchema.h"

namespace calendarcheck {

TFileCheck CheckCalendarFile(Database& db)
{
    TFileCheck check;
    const QString table = QStringLiteral("Calendar");
    check.hasTable = db.TableExists(table);
    if (check.hasTable) {
        QStringList columns = db.TableColumns(table);
        for (QString& column : columns) column = column.toCaseFolded();
        for (const QString& column : CalendarSchema::CalendarColumns())
            if (!columns.contains(column.toCaseFolded())) check.missingColumns << column;
    }
    const QString verdict = db.QuickCheck();
    if (verdict != QLatin1String("ok")) check.damage = verdict.split(u'\n').join(QStringLiteral("; "));
    return check;
}

} // namespace calendarcheck
