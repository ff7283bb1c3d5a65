#pragma once
// What is left of a table whose pages are damaged. SQLite stops at the first
// page of a table it cannot read, so a scan gives the rows before the damage
// and nothing after it. This reads the table's pages from the file itself:
// every leaf page it can reach from the table's root, and, when a page
// between the root and the leaves is damaged, every leaf page that belongs to
// no other table and is not free. A row is kept when its record (and the
// pages its long values spill onto) can be read whole; a damaged leaf loses
// its own rows only.
#include "platform/database/Database.h"

#include <QString>
#include <cstdint>

struct TSalvagedTable
{
    // A database in memory holding the table and its indexes as the file
    // defines them, with the rows that could be read; changes are refused.
    Database copy;
    int64_t rows = 0;       // rows copied
    int lostPages = 0;      // pages of the table's tree that could not be read
};

// Reads table `table` of `source` (open, read-only: only its file's bytes and
// its schema are read). Throws DatabaseError when the table is unknown, is
// not stored by row ID, or the file's header cannot be read.
TSalvagedTable SalvageTable(Database& source, const QString& table);
