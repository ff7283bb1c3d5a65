#pragma once
// The tables of the database files the program ships and opens, in SQLite form.
// One place for them: the build-time generator writes the shipped files from
// these statements, and the store reads the column list from here.
//
// Types follow the column kinds the program relies on: long integers are
// INTEGER, texts and memos TEXT, binary notes BLOB, and date-times TEXT in the
// form "YYYY-MM-DD HH:MM:SS.zzz" (local wall-clock time, TDateTime::ToDbText).
#include <QString>
#include <QStringList>

namespace CalendarSchema {

// PRAGMA user_version of each kind of file. Raise the number when the tables of
// that kind change, so that a reader can tell an older file from a current one.
inline constexpr int CalendarFileVersion = 1;       // calendar.mrv, bases.tdb, pm_bases.tdb
inline constexpr int PrintTemplatesFileVersion = 1; // Templates/PrintTemplates.prt
inline constexpr int ExportFileVersion = 1;         // Templates/export.tdb

enum class FileKind {
    Calendar,       // table Calendar (with its OwnerID index)
    PrintTemplates, // tables PrintTemplates and CalendarPrint
    Export,         // table CalendarExp
};

QString CreateCalendarTable();
QString CreateCalendarOwnerIndex(); // exception rows are looked up by OwnerID
QString CreatePrintTemplatesTable();
QString CreateCalendarPrintTable();
QString CreateCalendarExpTable();

// The columns of table Calendar, in table order.
const QStringList& CalendarColumns();

// Every statement that builds an empty file of the kind, in order.
QStringList CreateStatements(FileKind kind);
// The PRAGMA user_version of the kind.
int UserVersion(FileKind kind);

} // namespace CalendarSchema
