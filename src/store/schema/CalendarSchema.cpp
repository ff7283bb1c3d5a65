#include "store/schema/CalendarSchema.h"

#include <span>

namespace CalendarSchema {
namespace {

struct Column
{
    const char* name;
    const char* definition; // type and constraints
};

// "Y"/"N" flags, recurrence codes and texts are NOT NULL with a default, so a
// row inserted with only some columns still loads: the loader compares them as
// texts and never has to tell NULL from empty.
// Date-times that may not be NULL default to the zero date, read as "no date".
#define ZERO_DATE "'1899-12-30 00:00:00.000'"
constexpr Column kCalendar[] = {
    // Ids live on in the storage and the grids, so a deleted row's id is never handed out again.
    {"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"OwnerID", "INTEGER NOT NULL DEFAULT 0"},   // new master rows rely on the 0
    {"Type", "TEXT NOT NULL DEFAULT ''"},
    {"RecurrenceIndex", "INTEGER NOT NULL DEFAULT 0"},
    {"Title", "TEXT NOT NULL DEFAULT ''"},
    {"B_Date", "TEXT NOT NULL DEFAULT " ZERO_DATE},
    {"End_Date", "TEXT NOT NULL DEFAULT " ZERO_DATE},
    {"All_Day", "TEXT NOT NULL DEFAULT 'N'"},
    {"Repeat", "TEXT NOT NULL DEFAULT '0'"},
    {"Per_Type", "TEXT NOT NULL DEFAULT '0'"},
    {"Per_Date", "TEXT DEFAULT NULL"},
    {"Repeat_Count", "INTEGER NOT NULL DEFAULT 0"},
    {"Count_Val", "INTEGER NOT NULL DEFAULT 0"},
    {"Week_Days", "TEXT NOT NULL DEFAULT ''"},
    {"Day_M", "INTEGER NOT NULL DEFAULT 0"},
    {"Month_Y", "INTEGER NOT NULL DEFAULT 0"},
    {"W_NUM", "INTEGER NOT NULL DEFAULT 0"},
    {"DOW", "INTEGER NOT NULL DEFAULT 0"},
    {"DismissDate", "TEXT DEFAULT NULL"},
    {"HasException", "TEXT NOT NULL DEFAULT 'N'"},
    {"Remind_Check", "TEXT NOT NULL DEFAULT 'N'"},
    {"Remind", "TEXT NOT NULL DEFAULT " ZERO_DATE},
    {"Remind_Before", "INTEGER NOT NULL DEFAULT 0"},
    {"Remind_Before_Val", "INTEGER NOT NULL DEFAULT 0"},
    {"HasAttachment", "TEXT NOT NULL DEFAULT 'N'"},
    {"Priority", "INTEGER NOT NULL DEFAULT 2"}, // Normal; 0 would be Highest
    // Completion is only ever 0 or 100 and is compared with 100. INTEGER keeps
    // those exact, and its affinity still stores a fractional value from an
    // imported file as REAL instead of rejecting or rounding it.
    {"Completion", "INTEGER NOT NULL DEFAULT 0"},
    {"Alarm_Action", "INTEGER NOT NULL DEFAULT 0"},
    {"Alarm_Tasks", "TEXT NOT NULL DEFAULT ''"},
    {"Play_Sound", "TEXT NOT NULL DEFAULT 'N'"},
    {"Sound_File", "TEXT NOT NULL DEFAULT ''"},
    {"Category", "TEXT NOT NULL DEFAULT ''"},
    {"Description", "BLOB DEFAULT NULL"}, // an entry without a note has NULL, never an empty blob
    {"Modified", "TEXT NOT NULL DEFAULT " ZERO_DATE},
};
#undef ZERO_DATE

constexpr Column kPrintTemplates[] = {
    {"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"TemplateName", "TEXT NOT NULL DEFAULT ''"},
    {"OwnerID", "INTEGER NOT NULL DEFAULT 0"}, // only rows with 0 are offered
    {"Header", "BLOB DEFAULT NULL"},           // each part may be empty
    {"Details", "BLOB DEFAULT NULL"},
    {"Footer", "BLOB DEFAULT NULL"},
};

// A scratch table filled by copying values field to field, so every column
// takes what it is given, NULL included (an empty start date prints as empty).
constexpr Column kCalendarPrint[] = {
    {"Title", "TEXT"},
    {"B_Date", "TEXT"},
    {"End_Date", "TEXT"},
    {"Remind_Check", "TEXT"},
    {"Recurrence", "TEXT"},
    {"Priority", "INTEGER"},
    {"Completion", "INTEGER"},
    {"Category", "TEXT"},
    {"Description", "BLOB"},
    {"HasAttachment", "TEXT"},
};

// The export's staging table. Columns 2 to 7 must keep this order: the CSV
// header follows the table order while its rows are written in a fixed order.
// The key is a plain rowid key (no AUTOINCREMENT): the table is emptied around
// every export, so each exported file numbers its rows from 1 again.
// Priority and Reminder are never written and stay NULL.
constexpr Column kCalendarExp[] = {
    {"ID", "INTEGER PRIMARY KEY"},
    {"Title", "TEXT"},
    {"BeginDate", "TEXT"},
    {"EndDate", "TEXT"},
    {"Completion", "INTEGER"},
    {"Repeat", "TEXT"},
    {"Description", "TEXT"}, // the note as plain text; NULL when there is none
    {"Priority", "INTEGER"},
    {"Reminder", "TEXT"}, // a date-time
};

QString createTable(const char* table, std::span<const Column> columns)
{
    QString sql = QStringLiteral("CREATE TABLE %1 (").arg(QLatin1String(table));
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += QStringLiteral("\n  %1 %2").arg(QLatin1String(columns[i].name), QLatin1String(columns[i].definition));
        if (i + 1 < columns.size()) sql += QLatin1Char(',');
    }
    sql += QStringLiteral("\n)");
    return sql;
}

} // namespace

QString CreateCalendarTable() { return createTable("Calendar", kCalendar); }

QString CreateCalendarOwnerIndex()
{
    return QStringLiteral("CREATE INDEX Calendar_OwnerID ON Calendar (OwnerID)");
}

QString CreatePrintTemplatesTable() { return createTable("PrintTemplates", kPrintTemplates); }
QString CreateCalendarPrintTable() { return createTable("CalendarPrint", kCalendarPrint); }
QString CreateCalendarExpTable() { return createTable("CalendarExp", kCalendarExp); }

const QStringList& CalendarColumns()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Column& c : kCalendar) list << QLatin1String(c.name);
        return list;
    }();
    return names;
}

QStringList CreateStatements(FileKind kind)
{
    switch (kind) {
    case FileKind::Calendar: return {CreateCalendarTable(), CreateCalendarOwnerIndex()};
    case FileKind::PrintTemplates: return {CreatePrintTemplatesTable(), CreateCalendarPrintTable()};
    case FileKind::Export: return {CreateCalendarExpTable()};
    }
    return {};
}

int UserVersion(FileKind kind)
{
    switch (kind) {
    case FileKind::Calendar: return CalendarFileVersion;
    case FileKind::PrintTemplates: return PrintTemplatesFileVersion;
    case FileKind::Export: return ExportFileVersion;
    }
    return 0;
}

} // namespace CalendarSchema
