// The reader of a damaged calendar's pages: any bytes as a calendar file are
// read without a crash, a hang or a read past the file, through every way in
// (SQLite opens the file: by its schema, by the program's definition of the
// entries table, and by that definition's columns at their places in the
// schema's table; SQLite cannot open it: from the file alone). A copy it
// gives counts the rows it holds, takes no changes, and was made reading
// each page of the file a few times at most.
#include "FuzzCheck.h"
#include "platform/database/TableSalvage.h"
#include "store/schema/CalendarSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/morvanta-fuzz-salvage-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir;
}

const TTableDefinition& calendar()
{
    static const TTableDefinition definition{QStringLiteral("Calendar"), CalendarSchema::CreateCalendarTable(),
                                             {CalendarSchema::CreateCalendarOwnerIndex()}};
    return definition;
}

void check(TSalvagedTable& salvaged, size_t fileSize)
{
    FUZZ_CHECK(salvaged.rows >= 0 && salvaged.lostPages >= 0);
    // The smallest page is 512 bytes; each page is read for what it is and
    // at most twice more as an overflow page.
    FUZZ_CHECK(salvaged.pagesRead <= 3 * int64_t(fileSize / 512));
    Query count = salvaged.copy.Prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                       "AND name NOT LIKE 'sqlite%'"));
    FUZZ_CHECK(count.Next() && count.Int64At(0) == 1);
    Query names = salvaged.copy.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                       "AND name NOT LIKE 'sqlite%'"));
    FUZZ_CHECK(names.Next());
    const QString table = names.StringAt(0);
    names.Reset();
    Query rows = salvaged.copy.Prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString(table).replace(u'"', QStringLiteral("\"\""))));
    FUZZ_CHECK(rows.Next() && rows.Int64At(0) == salvaged.rows);
    FUZZ_CHECK(salvaged.copy.IsReadOnly());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratch().filePath(QStringLiteral("calendar.mrv"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    bool opened = false;
    try {
        Database source = Database::Open(path, {.readOnly = true});
        opened = true;
        try {
            TSalvagedTable salvaged = SalvageTable(source, QStringLiteral("Calendar"));
            check(salvaged, size);
        } catch (const DatabaseError&) {
            // no such table in the schema, or no header
        }
        try {
            TSalvagedTable salvaged = SalvageTable(source, calendar());
            check(salvaged, size);
        } catch (const DatabaseError&) {
        }
        try {
            // The schema's table read under the program's columns, by their place in the records.
            TSalvagedTable salvaged = SalvageTableByPlace(source, calendar());
            check(salvaged, size);
            FUZZ_CHECK(salvaged.recordFields >= 0);
        } catch (const DatabaseError&) {
        }
    } catch (const DatabaseError&) {
        // SQLite cannot open it
    }
    if (!opened) {
        try {
            TSalvagedTable salvaged = SalvageTableFile(path, calendar());
            check(salvaged, size);
        } catch (const DatabaseError&) {
        }
    }
    // The file is only read.
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    FUZZ_CHECK(file.readAll() == QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
