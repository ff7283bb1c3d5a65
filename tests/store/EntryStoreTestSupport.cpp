/*
 * Gives each entry store test its own copy of the shipped calendar and wires the store's
 * program-wide state to the fixture's members. Rows go into the table and come back as text by
 * direct SQL, bypassing the store, so tests can check independently what it stored.
 */
#include "EntryStoreTestSupport.h"

#include <QDir>
#include <QFile>

namespace entrytest {

qint64 InsertRow(Database& db, const Row& row)
{
    QStringList names, parameters;
    for (size_t i = 0; i < row.size(); ++i) {
        names << row[i].first;
        parameters << QStringLiteral("?%1").arg(i + 1);
    }
    Query query = db.Prepare(
        QStringLiteral("INSERT INTO Calendar (%1) VALUES (%2)").arg(names.join(", "), parameters.join(", ")));
    // SQL parameters count from 1, matching the ?1, ?2 placeholders built above from the
    // zero-based column index.
    int index = 1;
    for (const auto& [column, value] : row) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    query.Bind(index, nullptr);
                else
                    query.Bind(index, v);
            },
            value);
        ++index;
    }
    query.Exec();
    return db.LastInsertId();
}

QMap<QString, QString> ReadRow(Database& db, qint64 id)
{
    Query query = db.Prepare(QStringLiteral("SELECT * FROM Calendar WHERE ID = ?1"));
    query.Bind(1, id);
    QMap<QString, QString> values;
    // An unknown ID gives an empty map, not a failure.
    if (!query.Next()) return values;
    const QStringList names = query.ColumnNames();
    for (int i = 0; i < names.size(); ++i) {
        const Field field = query.Value(i);
        if (field.IsNull())
            values[names[i]] = QStringLiteral("<null>");
        else if (names[i] == u"Description")
            values[names[i]] = QStringLiteral("blob:") + QString::fromLatin1(field.AsBlob().toHex());
        else
            values[names[i]] = field.AsString();
    }
    return values;
}

qint64 RowCount(Database& db)
{
    Query query = db.Prepare(QStringLiteral("SELECT count(*) FROM Calendar"));
    return query.Next() ? query.Value(0).AsInt64() : 0;
}

QString Db(int y, int mo, int d, int h, int mi, int s, int ms) { return At(y, mo, d, h, mi, s, ms).ToDbText(); }

TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return TDateTime::FromDateTime(y, mo, d, h, mi, s, ms);
}

EntryStoreTest::EntryStoreTest()
{
    const QString shipped = testsupport::shareDir() + QStringLiteral("/calendar.mrv");
    if (!QFile::copy(shipped, calendarPath())) ADD_FAILURE() << "cannot copy " << shipped.toStdString();
    QFile(calendarPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db = Database::Open(calendarPath());

    SetEntryStorage(&storage);
    EntryViews() = {&grid, &navigator, &commands, nullptr, nullptr};
    GridDateRange() = {};
}

EntryStoreTest::~EntryStoreTest()
{
    // The views and the storage are members of the fixture, destroyed once this body ends, so the
    // program-wide pointers must let go of them here.
    EntryViews() = {};
    GridDateRange() = {};
    SetEntryStorage(nullptr);
}

void EntryStoreTest::Reopen(const Database::Options& options)
{
    // The right-hand side of the assignment below is evaluated first, so without this the file
    // would be opened again while still held.
    db.Close();
    db = Database::Open(calendarPath(), options);
}

QStringList EntryStoreTest::Messages() const
{
    QStringList texts;
    for (const auto& box : boxes.Shown()) texts << box.text;
    return texts;
}

std::vector<TSchedulerEvent*> EntryStoreTest::EventsOfDays(TSchedulerEventList& list, TDateTime first, TDateTime last)
{
    // Times of day are ignored: 5 May for both first and last asks for 00:00:00.001 to
    // 23:59:59.999 of that day, leaving out both midnights.
    storage.GetEvents(list, first.DateOnly().AddMs(1), last.DateOnly().AddDays(1).AddMs(-1));
    return {list.begin(), list.end()};
}

} // namespace entrytest
