#include "store/ReadableCalendar.h"

#include "platform/database/TableSalvage.h"
#include "store/schema/CalendarSchema.h"

#include <QStringList>
#include <optional>

namespace readablecalendar {

namespace {

const QString CalendarTable = QStringLiteral("Calendar");

Database emptyCopy()
{
    Database copy = Database::OpenInMemory();
    for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
        copy.Exec(statement);
    return copy;
}

// What each column of the program's table reads from the file's table, as an
// expression of the file's columns; empty where nothing fits.
QStringList sourceColumns(const QStringList& fileColumns)
{
    const QStringList& own = CalendarSchema::CalendarColumns();
    QStringList ownFolded, fileFolded;
    for (const QString& column : own) ownFolded << column.toCaseFolded();
    for (const QString& column : fileColumns) fileFolded << column.toCaseFolded();
    QStringList sources;
    for (qsizetype i = 0; i < own.size(); ++i) {
        const qsizetype byName = fileFolded.indexOf(ownFolded[i]);
        if (byName >= 0) sources << QuotedSqlName(fileColumns[byName]);
        // The row ID is the ID whatever its column is called: under a damaged
        // name the column is an ordinary one, empty in every row.
        else if (own[i] == QLatin1String("ID")) sources << QStringLiteral("rowid");
        else if (i < fileColumns.size() && !ownFolded.contains(fileFolded[i])) sources << QuotedSqlName(fileColumns[i]);
        else sources << QString();
    }
    return sources;
}

// Copies the rows of `source`'s table Calendar into `target` until the end or
// the first row SQLite cannot read; a row the program's table refuses is left
// out on its own.
int64_t copyRows(Database& source, bool notIndexed, Database& target)
{
    const QStringList sources = sourceColumns(source.TableColumns(CalendarTable));
    const QStringList& own = CalendarSchema::CalendarColumns();
    QStringList selected, targets, parameters;
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (sources[i].isEmpty()) continue;
        selected << sources[i];
        targets << QuotedSqlName(own[i]);
        parameters << QStringLiteral("?%1").arg(targets.size());
    }
    // A NULL in a column the program's table keeps NOT NULL takes its default.
    Query insert = target.Prepare(QStringLiteral("INSERT OR REPLACE INTO Calendar (%1) VALUES (%2)")
                                      .arg(targets.join(u','), parameters.join(u',')));
    int64_t copied = 0;
    Transaction transaction(target);
    try {
        Query rows = source.Prepare(QStringLiteral("SELECT %1 FROM Calendar%2")
                                        .arg(selected.join(u','), notIndexed ? QStringLiteral(" NOT INDEXED") : QString()));
        while (rows.Next()) {
            for (int column = 0; column < rows.ColumnCount(); ++column) insert.BindColumn(column + 1, rows, column);
            try {
                insert.Exec();
                ++copied;
            } catch (const DatabaseError&) {
                insert.Reset();
            }
        }
    } catch (const DatabaseError&) {
        // The damage stops the reading; what came before it stays.
    }
    transaction.Commit();
    return copied;
}

// The program's own definition of table Calendar, for reading a file whose
// schema cannot be read or no longer names the table.
TTableDefinition calendarDefinition()
{
    return {CalendarTable, CalendarSchema::CreateCalendarTable(), {CalendarSchema::CreateCalendarOwnerIndex()}};
}

// Whether the file's table Calendar lacks a column of the program's.
bool lacksColumns(Database& file)
{
    QStringList columns = file.TableColumns(CalendarTable);
    for (QString& column : columns) column = column.toCaseFolded();
    for (const QString& column : CalendarSchema::CalendarColumns())
        if (!columns.contains(column.toCaseFolded())) return true;
    return false;
}

// The rows of a table Calendar whose definition in the file's schema is
// damaged, read under the program's columns by their place in the records:
// only when the records hold as many fields as the program's table has
// columns (a table that really lacks a column, one dropped from it, has
// records without it, and is read by the columns' names).
std::optional<TSalvagedTable> rowsByPlace(Database& file)
{
    try {
        TSalvagedTable salvaged = SalvageTableByPlace(file, calendarDefinition());
        if (salvaged.recordFields == int(CalendarSchema::CalendarColumns().size())) return salvaged;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

TReadableRows EmptyCalendar()
{
    TReadableRows result{emptyCopy(), 0};
    result.copy.ForbidChanges();
    return result;
}

TReadableRows ReadableRows(Database& file, bool damaged)
{
    TReadableRows result{emptyCopy(), 0};
    if (file.TableExists(CalendarTable) && lacksColumns(file)) {
        if (std::optional<TSalvagedTable> salvaged = rowsByPlace(file)) {
            result.rows = copyRows(salvaged->copy, false, result.copy);
            result.copy.ForbidChanges();
            return result;
        }
    }
    if (file.TableExists(CalendarTable)) {
        // The salvage reads the table's pages from the file itself; where it
        // cannot, SQLite reads what comes before the damage.
        std::optional<TSalvagedTable> salvaged;
        if (damaged) {
            try {
                salvaged = SalvageTable(file, CalendarTable);
            } catch (const std::exception&) {
            }
        }
        result.rows = salvaged ? copyRows(salvaged->copy, false, result.copy) : copyRows(file, damaged, result.copy);
    } else if (damaged) {
        // The schema no longer names the table: its rows are looked for on
        // the pages that fit the program's own definition of it.
        try {
            TSalvagedTable salvaged = SalvageTable(file, calendarDefinition());
            result.rows = copyRows(salvaged.copy, false, result.copy);
        } catch (const std::exception&) {
        }
    }
    result.copy.ForbidChanges();
    return result;
}

TReadableRows ReadableRowsOfFile(const QString& path)
{
    TReadableRows result{emptyCopy(), 0};
    try {
        TSalvagedTable salvaged = SalvageTableFile(path, calendarDefinition());
        result.rows = copyRows(salvaged.copy, false, result.copy);
    } catch (const std::exception&) {
        // Nothing of it can be read: the calendar stays empty.
    }
    result.copy.ForbidChanges();
    return result;
}

} // namespace readablecalendar
