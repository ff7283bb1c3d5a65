#pragma once
// The entries of a calendar file that cannot serve as it is (damaged, or not
// the program's table at all), held in memory under the program's own tables
// so that every reader of the entries finds them where it expects them. The
// file itself is only read.
#include "platform/database/Database.h"

#include <QString>
#include <cstdint>

namespace readablecalendar {

struct TReadableRows
{
    Database copy;    // in memory, the program's tables; changes refused
    int64_t rows = 0; // rows of table Calendar copied
};

// An empty calendar in memory, changes refused.
TReadableRows EmptyCalendar();

// The rows of table Calendar of `file` (open) that can be read. Pages of a
// damaged file are read past SQLite where it would stop at the damage. When
// the file's table lacks columns of the program's but its records hold as
// many fields as the program's table has columns, its definition in the
// schema is what the damage changed (a name garbled, columns run together or
// split): each column takes the field at its own place in the records.
// Otherwise each column of the program's table takes the file's column of the
// same name, or, when that name is not in the file, the file's column at the
// same place whose name is none of the program's. A column found neither way
// keeps its default. A file without table Calendar gives none.
TReadableRows ReadableRows(Database& file, bool damaged);

// The same for a file SQLite cannot open at all (its header damaged, its
// tail cut off): its pages are read as they stand. It must not be held open
// by this process. Nothing readable gives an empty calendar.
TReadableRows ReadableRowsOfFile(const QString& path);

} // namespace readablecalendar
