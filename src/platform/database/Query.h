#pragma once
// A prepared statement with bound parameters. Values never enter SQL text:
// parameters are written "?", "?NNN" or ":name" and bound with Bind.
// Parameter indexes count from 1 (as "?1" does); column indexes from 0.
#include "platform/core/TDateTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3_value;
struct sqlite3_stmt;
namespace dbdetail { struct Statement; }

// One value of a result row, copied out of the row so it stays valid after the
// query moves on. Conversions follow SQLite's rules (NULL reads as 0 or empty).
class Field
{
public:
    Field() = default; // NULL
    ~Field();
    Field(const Field& other);
    Field& operator=(const Field& other);
    Field(Field&& other) noexcept;
    Field& operator=(Field&& other) noexcept;

    bool IsNull() const;
    int AsInt() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    QString AsString() const; // a NULL gives a null QString
    QByteArray AsBlob() const; // a NULL gives a null QByteArray
    // Text "YYYY-MM-DD HH:MM:SS.zzz" (shorter forms too) or an OLE day number
    // stored as a number. NULL gives nullopt; text that is no date throws
    // DatabaseError.
    std::optional<TDateTime> AsDateTime() const;

private:
    friend class Query;
    Field(sqlite3_value* value, QString column);
    sqlite3_value* m_value = nullptr; // owned copy; nullptr is NULL
    QString m_column;
};

class Query
{
public:
    Query() = default; // not prepared; use Database::Prepare
    ~Query();
    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool IsPrepared() const;

    // Binding resets a statement that has run, keeping the other bindings.
    // A null QString or QByteArray binds NULL; an empty one binds empty text
    // or an empty blob. bool binds 1 or 0; TDateTime binds its text form.
    Query& Bind(int index, std::nullptr_t);
    template <std::integral T>
        requires(!(std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)))
    Query& Bind(int index, T value)
    {
        return bindInt64(index, static_cast<int64_t>(value));
    }
    Query& Bind(int index, double value);
    Query& Bind(int index, const QString& value);
    Query& Bind(int index, const char* utf8) { return Bind(index, QString::fromUtf8(utf8)); }
    Query& Bind(int index, const QByteArray& blob);
    Query& Bind(int index, const TDateTime& value);
    // The current value of `column` in `source`'s row exactly as stored: its
    // type and its bytes (a blob stays a blob, text is not re-encoded).
    Query& BindColumn(int index, const Query& source, int column);
    // By name, with or without its ":" (or "@", "$") prefix.
    template <typename T>
    Query& Bind(const QString& name, T&& value)
    {
        return Bind(ParameterIndex(name), std::forward<T>(value));
    }
    int ParameterCount() const;
    int ParameterIndex(const QString& name) const; // throws for an unknown name
    void ClearBindings();

    // Steps to the next row: true while there is one. After the last row the
    // statement stays done until Reset or a new binding.
    [[nodiscard]] bool Next();
    [[nodiscard]] bool Step() { return Next(); }
    // Runs the statement to its end (any rows are skipped) and leaves it ready
    // to run again with new bindings.
    void Exec();
    void Reset();

    int ColumnCount() const;
    QStringList ColumnNames() const;
    // Case-insensitive; -1 when the result has no such column.
    int ColumnIndex(const QString& name) const;
    // Values of the current row; throws when there is no current row, the
    // index is out of range or the name is unknown.
    Field Value(int column) const;
    Field Value(const QString& column) const;
    bool IsNull(int column) const { return Value(column).IsNull(); }
    bool IsNull(const QString& column) const { return Value(column).IsNull(); }

    // The current row's values read in place, without the copy Value makes:
    // for loops over many rows. Same checks and conversions as Value; the
    // bytes of TextAt (UTF-8) are valid until the query moves on. A blob is
    // never converted: TextAt gives its bytes as they are and StringAt reads
    // them as UTF-8, so TypeAt still says Blob afterwards.
    enum class ColumnType { Null, Integer, Float, Text, Blob };
    ColumnType TypeAt(int column) const;
    int64_t Int64At(int column) const;
    double DoubleAt(int column) const;
    QByteArrayView TextAt(int column) const;
    QString StringAt(int column) const; // a NULL gives a null QString

private:
    friend class Database;
    explicit Query(std::shared_ptr<dbdetail::Statement> statement);
    Query& bindInt64(int index, int64_t value);
    sqlite3_stmt* live() const; // throws when the connection has gone
    sqlite3_stmt* rowAt(int column) const; // throws without a current row or such a column
    void resetIfRun();
    void check(int rc, const QString& what) const;
    void checkBind(int rc, int index) const;

    std::shared_ptr<dbdetail::Statement> m_statement;
    bool m_run = false;    // stepped since the last reset
    bool m_hasRow = false; // a row is current
};
