/*
 * Binds parameters to prepared SQLite statements, steps through their rows and reads columns
 * either as owned copies or in place. SQLite calls on a statement get their handle through live(),
 * which refuses one that was never prepared or whose connection has closed. Two flags carry the
 * run state: Next sets them, rebinding and Reset clear them, and reading a column needs a current
 * row. A Field owns a duplicate of its value and outlives the row, while the in-place readers
 * depend on the row staying current.
 */
#include "platform/database/Query.h"

#include "platform/database/SqliteSupport.h"

#include <cmath>
#include <new>
#include <utility>

// ---- Field ----

namespace {

// A null pointer stays null, which Field treats as NULL. A failed duplication throws, because
// returning null then would pass off a real value as NULL.
sqlite3_value* dupValue(const sqlite3_value* value)
{
    if (!value) return nullptr;
    sqlite3_value* copy = sqlite3_value_dup(value);
    if (!copy) throw std::bad_alloc();
    return copy;
}

} // namespace

// Takes ownership of the value, which the destructor frees. The column name is kept for the
// message of AsDateTime.
Field::Field(sqlite3_value* value, QString column) : m_value(value), m_column(std::move(column)) {}

Field::~Field() { sqlite3_value_free(m_value); }

Field::Field(const Field& other) : m_value(dupValue(other.m_value)), m_column(other.m_column) {}

Field& Field::operator=(const Field& other)
{
    if (this != &other) {
        // Copied before the old value is freed, so a bad_alloc leaves this field as it was.
        sqlite3_value* copy = dupValue(other.m_value);
        sqlite3_value_free(m_value);
        m_value = copy;
        m_column = other.m_column;
    }
    return *this;
}

// The source is left with a null pointer, so it reads as NULL and its destructor frees nothing.
Field::Field(Field&& other) noexcept
    : m_value(std::exchange(other.m_value, nullptr)), m_column(std::move(other.m_column))
{
}

Field& Field::operator=(Field&& other) noexcept
{
    if (this != &other) {
        sqlite3_value_free(m_value);
        m_value = std::exchange(other.m_value, nullptr);
        m_column = std::move(other.m_column);
    }
    return *this;
}

bool Field::IsNull() const { return !m_value || sqlite3_value_type(m_value) == SQLITE_NULL; }
int Field::AsInt() const { return m_value ? sqlite3_value_int(m_value) : 0; }
int64_t Field::AsInt64() const { return m_value ? sqlite3_value_int64(m_value) : 0; }
double Field::AsDouble() const { return m_value ? sqlite3_value_double(m_value) : 0.0; }

QString Field::AsString() const
{
    if (IsNull()) return {};
    // The text must be asked for before the size: SQLite may convert the value first, and the size
    // is that of the converted form. The integer 42 becomes "42" here, with a size of 2.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(m_value));
    const int size = sqlite3_value_bytes(m_value);
    return QString::fromUtf8(text ? text : "", size);
}

QByteArray Field::AsBlob() const
{
    if (IsNull()) return {};
    const auto* data = static_cast<const char*>(sqlite3_value_blob(m_value));
    const int size = sqlite3_value_bytes(m_value);
    // SQLite gives a null pointer for a blob of no bytes. The non-null empty array keeps it
    // distinct from NULL, which returned a null array above.
    return data ? QByteArray(data, size) : QByteArray("");
}

// The storage type picks the conversion. A blob, a number outside what TryFromOle accepts and text
// that FromDbText rejects all fall through to the throw at the end.
std::optional<TDateTime> Field::AsDateTime() const
{
    const int type = m_value ? sqlite3_value_type(m_value) : SQLITE_NULL;
    if (type == SQLITE_NULL) return std::nullopt;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(m_value);
        if (auto converted = TDateTime::TryFromOle(days)) return converted;
    } else if (type == SQLITE_TEXT) {
        if (auto parsed = TDateTime::FromDbText(AsString())) return parsed;
    }
    throw DatabaseError(QStringLiteral("The value in column \"%1\" is not a date.").arg(m_column), 0, SQLITE_MISMATCH);
}

// ---- Query ----

Query::Query(std::shared_ptr<dbdetail::Statement> statement) : m_statement(std::move(statement)) {}
Query::~Query() = default;

// Clearing the source's flags along with its statement keeps an emptied query from claiming a
// current row.
Query::Query(Query&& other) noexcept
    : m_statement(std::move(other.m_statement)), m_run(std::exchange(other.m_run, false)),
      m_hasRow(std::exchange(other.m_hasRow, false))
{
}

Query& Query::operator=(Query&& other) noexcept
{
    if (this != &other) {
        m_statement = std::move(other.m_statement);
        m_run = std::exchange(other.m_run, false);
        m_hasRow = std::exchange(other.m_hasRow, false);
    }
    return *this;
}

bool Query::IsPrepared() const { return m_statement && m_statement->stmt; }

// Tells two failures apart. Without a Statement object the query was never prepared or was moved
// from; with one whose stmt is null, the connection's destructor has finalized the handle while
// this query still shared the object.
sqlite3_stmt* Query::live() const
{
    if (!m_statement) throw DatabaseError(QStringLiteral("The query has not been prepared."), 0, SQLITE_MISUSE);
    if (!m_statement->stmt)
        throw DatabaseError(QStringLiteral("The database of this query has been closed."), 0, SQLITE_MISUSE);
    return m_statement->stmt;
}

// Uses m_statement without testing it, so live() must have succeeded first, as it has in the
// binders. The error text comes from the connection, so call this directly after the failing
// SQLite call.
void Query::check(int rc, const QString& what) const
{
    if (rc != SQLITE_OK) dbdetail::ThrowSqlite(sqlite3_db_handle(m_statement->stmt), rc, what, m_statement->sql);
}

// SQLite refuses to bind to a statement that has been stepped and not reset, so each binder comes
// through here first. Bound values survive the reset, so a loop need only rebind the parameters
// that change.
void Query::resetIfRun()
{
    sqlite3_stmt* stmt = live();
    if (m_run) {
        sqlite3_reset(stmt); // an error of the earlier run was reported by that run
        m_run = false;
        m_hasRow = false;
    }
}

// The message is made only for a failure: binding is much of the work of a
// large import, and formatting it for every value cost a good share of that.
void Query::checkBind(int rc, int index) const
{
    if (rc != SQLITE_OK) check(rc, QStringLiteral("Cannot bind parameter %1").arg(index));
}

Query& Query::Bind(int index, std::nullptr_t)
{
    resetIfRun();
    checkBind(sqlite3_bind_null(live(), index), index);
    return *this;
}

Query& Query::bindInt64(int index, int64_t value)
{
    resetIfRun();
    checkBind(sqlite3_bind_int64(live(), index, value), index);
    return *this;
}

Query& Query::Bind(int index, double value)
{
    resetIfRun();
    checkBind(sqlite3_bind_double(live(), index, value), index);
    return *this;
}

namespace {

// The UTF-8 of `text` as QString::toUtf8 writes it, a lone surrogate as "?".
char* writeUtf8(QStringView text, char* out)
{
    // Nothing here checks the room left in the output; the caller must provide three bytes for
    // each UTF-16 unit. No terminator is written, and the returned end pointer gives the length.
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        // Two bytes are enough below U+0800: U+00E9 becomes C3 A9.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // Only the unpaired unit is replaced. The unit after it has not been consumed and is
            // decoded on its own in the next round.
            if (!QChar::isHighSurrogate(c) || p == end || !QChar::isLowSurrogate(*p)) {
                *out++ = '?';
                continue;
            }
            // A pair consumes two units and yields four bytes, within the three per unit allowed
            // for. D83D DE00 is U+1F600 and becomes F0 9F 98 80; the last two bytes come from the
            // lines shared with the three-byte form.
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
        } else {
            *out++ = char(0xE0 | (c >> 12));
        }
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

Query& Query::Bind(int index, const QString& value)
{
    if (value.isNull()) return Bind(index, nullptr);
    resetIfRun();
    // SQLite copies the text, so a short one is encoded on the stack rather
    // than into a buffer of its own: a large import binds a few per row.
    constexpr qsizetype StackChars = 128;
    // The limit counts UTF-16 units, not bytes: 128 units fit the 384-byte buffer even at three
    // bytes each, and 129 take the heap path below.
    if (value.size() <= StackChars) {
        char utf8[StackChars * 3]; // a UTF-16 unit is at most three UTF-8 bytes
        const char* end = writeUtf8(value, utf8);
        checkBind(sqlite3_bind_text64(live(), index, utf8, sqlite3_uint64(end - utf8), SQLITE_TRANSIENT, SQLITE_UTF8),
                  index);
        return *this;
    }
    const QByteArray utf8 = value.toUtf8();
    checkBind(sqlite3_bind_text64(live(), index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                  SQLITE_UTF8),
              index);
    return *this;
}

Query& Query::Bind(int index, const QByteArray& blob)
{
    if (blob.isNull()) return Bind(index, nullptr);
    resetIfRun();
    // Binding a blob through a null pointer would store NULL, so an empty blob goes in as a
    // zeroblob of length 0 and needs no pointer.
    const int rc = blob.isEmpty()
                       ? sqlite3_bind_zeroblob(live(), index, 0)
                       : sqlite3_bind_blob64(live(), index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
    checkBind(rc, index);
    return *this;
}

Query& Query::Bind(int index, const TDateTime& value)
{
    resetIfRun();
    // The buffer ends with this call, so SQLITE_TRANSIENT is required to make SQLite take its own
    // copy.
    char text[TDateTime::DbTextMaxSize];
    const qsizetype size = value.WriteDbText(text);
    checkBind(sqlite3_bind_text64(live(), index, text, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8), index);
    return *this;
}

Query& Query::BindColumn(int index, const Query& source, int column)
{
    // The source's row and column are checked before this query is reset, so a bad request throws
    // with its run state untouched.
    sqlite3_stmt* from = source.rowAt(column);
    resetIfRun();
    checkBind(sqlite3_bind_value(live(), index, sqlite3_column_value(from, column)), index);
    return *this;
}

int Query::ParameterCount() const { return sqlite3_bind_parameter_count(live()); }

int Query::ParameterIndex(const QString& name) const
{
    sqlite3_stmt* stmt = live();
    // SQLite's parameter names include their prefix, so the name is tried as given and then with
    // each prefix: "id" finds ":id" on the second try. Zero means not found, as indexes start at
    // 1. If both ":id" and "@id" exist, a bare "id" gets ":id".
    for (const QString& candidate : {name, ':' + name, '@' + name, '$' + name}) {
        if (const int index = sqlite3_bind_parameter_index(stmt, candidate.toUtf8().constData())) return index;
    }
    throw DatabaseError(QStringLiteral("The query has no parameter \"%1\".").arg(name), 0, SQLITE_RANGE);
}

void Query::ClearBindings()
{
    resetIfRun();
    sqlite3_clear_bindings(live());
}

bool Query::Next()
{
    sqlite3_stmt* stmt = live();
    // Stepping a finished statement again would make SQLite start it over, so one more Next after
    // an INSERT would insert a second time.
    if (m_run && !m_hasRow) return false; // done (or failed) until reset
    m_run = true;
    const int rc = sqlite3_step(stmt);
    m_hasRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return m_hasRow;
    sqlite3* db = sqlite3_db_handle(stmt);
    // Built before the reset below, while the connection still holds the message of the failed
    // step.
    const DatabaseError error =
        dbdetail::SqliteError(db, rc, dbdetail::StatementContext(db, DatabaseTexts::CannotRun), m_statement->sql);
    sqlite3_reset(stmt);
    m_run = false; // reset: running it again retries
    throw error;
}

void Query::Exec()
{
    // A query left partway through its rows starts again from the first one. The closing Reset
    // ends the run, so the statement does not stay active; if Next throws, it has already reset
    // the statement itself.
    resetIfRun();
    while (Next()) {
    }
    Reset();
}

void Query::Reset()
{
    sqlite3_reset(live());
    m_run = false;
    m_hasRow = false;
}

int Query::ColumnCount() const { return sqlite3_column_count(live()); }

QStringList Query::ColumnNames() const
{
    sqlite3_stmt* stmt = live();
    QStringList names;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    return names;
}

int Query::ColumnIndex(const QString& name) const
{
    sqlite3_stmt* stmt = live();
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        // The first match wins, so a join that returns two columns named "Id" gives the lower
        // index.
        if (QString::fromUtf8(sqlite3_column_name(stmt, i)).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

Field Query::Value(int column) const
{
    sqlite3_stmt* stmt = live();
    if (!m_hasRow) throw DatabaseError(QStringLiteral("The query has no current row."), 0, SQLITE_MISUSE);
    if (column < 0 || column >= sqlite3_column_count(stmt))
        throw DatabaseError(QStringLiteral("The query has no column %1.").arg(column), 0, SQLITE_RANGE);
    // The value belongs to the statement and lasts only as long as the row, hence the duplicate
    // handed to the Field.
    return Field(dupValue(sqlite3_column_value(stmt, column)), QString::fromUtf8(sqlite3_column_name(stmt, column)));
}

// The common check of BindColumn and the in-place readers. With three columns, 0 to 2 pass and 3
// throws.
sqlite3_stmt* Query::rowAt(int column) const
{
    sqlite3_stmt* stmt = live();
    if (!m_hasRow) throw DatabaseError(QStringLiteral("The query has no current row."), 0, SQLITE_MISUSE);
    if (column < 0 || column >= sqlite3_column_count(stmt))
        throw DatabaseError(QStringLiteral("The query has no column %1.").arg(column), 0, SQLITE_RANGE);
    return stmt;
}

Query::ColumnType Query::TypeAt(int column) const
{
    // This is the type of the value stored in this row, not the column's declared type, so it can
    // differ from one row to the next.
    switch (sqlite3_column_type(rowAt(column), column)) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Float;
    case SQLITE_TEXT: return ColumnType::Text;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Null;
    }
}

// Text is converted by its leading number: "12abc" reads as 12, and text with no such number as 0.
int64_t Query::Int64At(int column) const { return sqlite3_column_int64(rowAt(column), column); }

double Query::DoubleAt(int column) const { return sqlite3_column_double(rowAt(column), column); }

QByteArrayView Query::TextAt(int column) const
{
    sqlite3_stmt* stmt = rowAt(column);
    // Asking SQLite for a blob's text would turn the value into text in
    // place: a later TypeAt would say Text, and a copy of the row would store
    // a note's bytes as (mangled) text.
    if (sqlite3_column_type(stmt, column) == SQLITE_BLOB) {
        // An empty blob comes back as a null pointer; "" replaces it because a view without data
        // means NULL to StringAt.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QByteArrayView(bytes ? bytes : "", sqlite3_column_bytes(stmt, column));
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(stmt, column)) : QByteArrayView();
}

QString Query::StringAt(int column) const
{
    // SQLite gives no text only for NULL (or when out of memory), and a
    // pointer to "" for empty text.
    const QByteArrayView text = TextAt(column);
    return text.data() ? QString::fromUtf8(text) : QString();
}

Field Query::Value(const QString& column) const
{
    // The name is looked up again on each call by comparing column names in turn. A loop over many
    // rows does better to call ColumnIndex once and use the index.
    const int index = ColumnIndex(column);
    if (index < 0) throw DatabaseError(QStringLiteral("The query has no column \"%1\".").arg(column), 0, SQLITE_RANGE);
    return Value(index);
}
