// Opening the calendar file: any bytes as calendar.mrv are checked and the
// rows that can be read copied into memory under the program's own columns,
// without a crash and without a write to the file. The copy refuses changes
// and holds as many rows as it says.
#include "FuzzCheck.h"
#include "platform/database/Database.h"
#include "store/CalendarFileCheck.h"
#include "store/ReadableCalendar.h"
#include "store/schema/CalendarSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/morvanta-fuzz-calendar-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void checkCopy(readablecalendar::TReadableRows& rows)
{
    FUZZ_CHECK(rows.copy.IsOpen() && rows.copy.IsReadOnly());
    FUZZ_CHECK(rows.copy.TableColumns(QStringLiteral("Calendar")) == CalendarSchema::CalendarColumns());
    Query count = rows.copy.Prepare(QStringLiteral("SELECT count(*) FROM Calendar"));
    FUZZ_CHECK(count.Next() && count.Int64At(0) == rows.rows);
    bool refused = false;
    try {
        rows.copy.Exec(QStringLiteral("DELETE FROM Calendar"));
    } catch (const DatabaseError&) {
        refused = true;
    }
    FUZZ_CHECK(refused);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratch().filePath(QStringLiteral("calendar.mrv"));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(input) == input.size());
    }

    try {
        Database db = Database::Open(path, {.readOnly = true});
        bool intact = false;
        try {
            const calendarcheck::TFileCheck check = calendarcheck::CheckCalendarFile(db);
            FUZZ_CHECK(check.Usable() == (check.hasTable && check.missingColumns.isEmpty()));
            FUZZ_CHECK(!check.tableDamaged || (check.Usable() && !check.Intact()));
            intact = check.Intact();
        } catch (const DatabaseError&) {
        }
        readablecalendar::TReadableRows rows = readablecalendar::ReadableRows(db, !intact);
        checkCopy(rows);
    } catch (const DatabaseError& e) {
        // A file SQLite cannot open: the stand-in is an empty calendar.
        (void)calendarcheck::DamageOf(e);
        readablecalendar::TReadableRows rows = readablecalendar::EmptyCalendar();
        FUZZ_CHECK(rows.rows == 0);
        checkCopy(rows);
    }
    FUZZ_CHECK(readAll(path) == input);
    // Nothing but the input may be left behind (no journal).
    FUZZ_CHECK(QDir(scratch().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               == QStringList{QStringLiteral("calendar.mrv")});
    return 0;
}
