#pragma once
// Damage made on purpose, page by page: the pages of a table's b-tree found
// through SQLite's dbstat table, one of them overwritten, and the rows the
// sqlite3 shell still reads from such a file one row ID at a time (a row on a
// damaged page fails on its own, the others come).
#include "platform/database/Database.h"
#include "tools/SqliteCli.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace damagedpages {

// The pages of `table`'s tree of one kind ("internal", "leaf", "overflow"),
// in the tree's order.
inline QList<qint64> TablePages(const QString& path, const QString& table, const QString& kind)
{
    Database db = Database::Open(path, {.exclusive = false, .readOnly = true});
    Query q = db.Prepare("SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY path");
    q.Bind(1, table).Bind(2, kind);
    QList<qint64> pages;
    while (q.Next()) pages << q.Int64At(0);
    return pages;
}

// The root page of a table or index.
inline qint64 RootPage(const QString& path, const QString& name)
{
    Database db = Database::Open(path, {.exclusive = false, .readOnly = true});
    Query root = db.Prepare("SELECT rootpage FROM sqlite_master WHERE name = ?1");
    root.Bind(1, name);
    return root.Next() ? root.Int64At(0) : 0;
}

inline qint64 PageSize(const QString& path)
{
    Database db = Database::Open(path, {.exclusive = false, .readOnly = true});
    Query size = db.Prepare("PRAGMA page_size");
    return size.Next() ? size.Int64At(0) : 0;
}

// Writes `bytes` over the start of a page.
inline void WriteAtPage(const QString& path, qint64 page, const QByteArray& bytes)
{
    ASSERT_GT(page, 0);
    const qint64 pageSize = PageSize(path);
    ASSERT_GT(pageSize, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Fills a page with a byte no page type has.
inline void Overwrite(const QString& path, qint64 page) { WriteAtPage(path, page, QByteArray(PageSize(path), '\x5a')); }

// The output lines of `rowSql` + " WHERE ID = <id>" for every id of `ids`
// (or from 1 to lastId), each statement run by the sqlite3 shell on its own (one run of the
// shell; a failing statement does not stop the next); the rows it cannot read
// are left out.
inline QStringList ShellRowsById(const QString& path, const QString& rowSql, const QList<qint64>& ids)
{
    QStringList arguments{"-readonly"};
    for (const qint64 id : ids) arguments << "-cmd" << rowSql + QStringLiteral(" WHERE ID = %1").arg(id);
    arguments << path << ".quit";
    const sqlitecli::Result r = sqlitecli::run(arguments);
    EXPECT_TRUE(r.ran && r.exitCode == 0) << r.err.toStdString();
    return r.out.split(u'\n', Qt::SkipEmptyParts);
}

inline QStringList ShellRowsById(const QString& path, const QString& rowSql, int lastId)
{
    QList<qint64> ids;
    for (int id = 1; id <= lastId; ++id) ids << id;
    return ShellRowsById(path, rowSql, ids);
}

} // namespace damagedpages
