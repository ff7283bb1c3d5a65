#pragma once
// What a file must offer to serve as the calendar database: table Calendar
// with every column the program reads, and pages that pass SQLite's quick
// check. Opening the calendar and restoring a backup judge a file by it.
#include <QString>
#include <QStringList>

class Database;
class DatabaseError;

namespace calendarcheck {

struct TFileCheck
{
    bool hasTable = true;       // table Calendar is there
    QStringList missingColumns; // of table Calendar, in table order
    QString damage;             // the quick check's findings joined by "; "; empty when intact
    // Damaged, and rows of table Calendar cannot be read past the damage
    // (not only an index is damaged). Looked at only for a usable file.
    bool tableDamaged = false;

    // The program can read its entries from the file.
    bool Usable() const { return hasTable && missingColumns.isEmpty(); }
    bool Intact() const { return damage.isEmpty(); }
};

// Looks at an open file; reads only. Throws DatabaseError when the file
// cannot be read at all; damage SQLite meets while it checks is a finding.
TFileCheck CheckCalendarFile(Database& db);

// SQLite's finding when an error of opening or reading a file says that the
// file is damaged or no database at all; empty for any other error.
QString DamageOf(const DatabaseError& error);

} // namespace calendarcheck
