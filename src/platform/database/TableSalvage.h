#pragma once
// What is left of a table whose pages are damaged. SQLite stops at the first
// page of a table it cannot read, so a scan gives the rows before the damage
// and nothing after it. Two readers together give the rest:
//  - SQLite itself, asked for the rows by row ID, range after range, resuming
//    past each row or page it cannot read at the next row ID the pages know
//    of: every row SQLite can still read comes as SQLite reads it;
//  - the table's pages read from the file itself: every leaf page reachable
//    from the table's root, and, when a page between the root and the leaves
//    is damaged (or the root is not known), every leaf page that belongs to
//    no other table and is not free. A row SQLite cannot read is kept when its
//    record (and the pages its long values spill onto) can be read whole.
// Every page is read a bounded number of times, whatever the bytes say: an
// overflow page is read for one row only. Cells whose overflow chains meet
// (share a page, or run into themselves) are not read from the pages: at most
// one of them holds its own value, and which one cannot be told. SQLite reads
// such a row by its row ID as far as the row's length goes, and gives it as it
// reads it; the bytes SQLite is asked to read for them are bounded by a few
// times the file's size, however many cells point into one chain.
#include "platform/database/Database.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct TSalvagedTable
{
    // A database in memory holding the table and its indexes as the file
    // defines them, with the rows that could be read; changes are refused.
    Database copy;
    int64_t rows = 0;       // rows copied
    int lostPages = 0;      // pages of the table's tree that could not be read
    int64_t pagesRead = 0;  // reads of a page of the file (each page a few times at most)
    int recordFields = 0;   // the number of fields most of the table's records read from the pages hold; 0: none read
};

// What the program expects a table to be, for a file whose own schema does
// not say it: its name, CREATE TABLE statement and CREATE INDEX statements.
struct TTableDefinition
{
    QString name;
    QString createSql;
    QStringList indexSql;
};

// Reads table `table` of `source` (open, read-only: only its file's bytes and
// its schema are read). Throws DatabaseError when the table is unknown, is
// not stored by row ID, or the file's header cannot be read.
TSalvagedTable SalvageTable(Database& source, const QString& table);

// As above for a file whose schema SQLite cannot read or that lacks the
// table: the table's definition and root page come from the file's own
// schema pages where they can be read, else from `expected`, with every leaf
// page of the file whose records fit the table. SQLite is asked for rows only
// where its schema has the table. A damaged header is guessed past (page
// size, text encoding). Throws DatabaseError when the file holds no pages.
TSalvagedTable SalvageTable(Database& source, const TTableDefinition& expected);

// As SalvageTable(source, table) for a table whose definition in the file's
// schema is damaged so that it no longer lists the columns `expected` has
// (a name garbled, two columns run into one, one split in two): the copy
// holds `expected`'s table, and each of its columns takes the field at its
// place in the file's records, read from the pages or, through SQLite, from
// the file's column at that place (SQLite reads a record's fields by place,
// whatever the schema calls them). A column past the file's last one is read
// from the pages only. Throws as SalvageTable(source, table) does.
TSalvagedTable SalvageTableByPlace(Database& source, const TTableDefinition& expected);

// The same for a file SQLite cannot open at all: its bytes are read through
// a shared hold on the file (FileLock), so it must not be open in this
// process with an exclusive hold. Throws DatabaseError as FileLock::Acquire
// does and when the file holds no pages.
TSalvagedTable SalvageTableFile(const QString& path, const TTableDefinition& expected);
