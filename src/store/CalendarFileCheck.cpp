#include "store/CalendarFileCheck.h"

#include "platform/database/Database.h"
#include "platform/database/DatabaseTexts.h"
#include "store/schema/CalendarSchema.h"

#include <sqlite3.h>

namespace calendarcheck {

namespace {

bool isCorrupt(const DatabaseError& e) { return (e.SqliteCode() & 0xff) == SQLITE_CORRUPT; }
bool isNotADatabase(const DatabaseError& e) { return (e.SqliteCode() & 0xff) == SQLITE_NOTADB; }

// Whether every row of table Calendar reads whole, past its indexes (which
// may be what is damaged): a damaged page of the table stops the scan.
bool tableReadsWhole(Database& db)
{
    try {
        Query rows = db.Prepare(QStringLiteral("SELECT * FROM Calendar NOT INDEXED"));
        while (rows.Next()) {
        }
        return true;
    } catch (const DatabaseError& e) {
        if (!isCorrupt(e)) throw;
        return false;
    }
}

} // namespace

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
    // The check itself stops at some damaged pages (a table's page that is no
    // b-tree page at all); that is its finding then.
    try {
        const QString verdict = db.QuickCheck();
        if (verdict != QLatin1String("ok")) check.damage = verdict.split(u'\n').join(QStringLiteral("; "));
    } catch (const DatabaseError& e) {
        if (!isCorrupt(e)) throw;
        check.damage = DatabaseTexts::Text(DatabaseTexts::Malformed);
    }
    if (!check.Intact() && check.Usable()) check.tableDamaged = !tableReadsWhole(db);
    return check;
}

QString DamageOf(const DatabaseError& error)
{
    if (!isCorrupt(error) && !isNotADatabase(error)) return {};
    return DatabaseTexts::Text(isCorrupt(error) ? DatabaseTexts::Malformed : DatabaseTexts::NoDatabase);
}

} // namespace calendarcheck
