#include "TemplateWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using CalendarSchema::FileKind;

namespace {

// Closes the connection on every path out of WriteDatabaseFile.
struct Connection
{
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

bool build(const QString& path, FileKind kind, QString* error)
{
    Connection c;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(c.db ? sqlite3_errmsg(c.db) : "out of memory");
        return false;
    }
    if (!exec(c.db, QStringLiteral("PRAGMA journal_mode=DELETE"), error)) return false;
    if (!exec(c.db, QStringLiteral("BEGIN"), error)) return false;
    for (const QString& statement : CalendarSchema::CreateStatements(kind))
        if (!exec(c.db, statement, error)) return false;
    if (!exec(c.db, QStringLiteral("PRAGMA user_version=%1").arg(CalendarSchema::UserVersion(kind)), error)) return false;
    if (!exec(c.db, QStringLiteral("COMMIT"), error)) return false;
    if (sqlite3_close(c.db) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(c.db));
        return false;
    }
    c.db = nullptr;
    return true;
}

} // namespace

bool WriteDatabaseFile(const QString& path, FileKind kind, QString* error)
{
    const QString temporary = path + QStringLiteral(".part");
    QString reason;
    // A file left by an earlier, interrupted run would otherwise be reopened.
    if (QFileInfo::exists(temporary) && !QFile::remove(temporary)) {
        reason = QStringLiteral("cannot remove the old temporary file");
    } else if (build(temporary, kind, &reason)) {
        // rename(2) replaces an existing file in one step; QFile::rename would not.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0)
            return true;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool WriteShippedDatabases(const QString& folder, QString* error)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("Templates"))) {
        *error = QStringLiteral("cannot create the folder %1").arg(dir.filePath(QStringLiteral("Templates")));
        return false;
    }
    const struct
    {
        const char* name;
        FileKind kind;
    } files[] = {
        {"calendar.mrv", FileKind::Calendar},
        {"Templates/PrintTemplates.prt", FileKind::PrintTemplates},
        {"Templates/export.tdb", FileKind::Export},
        {"Templates/bases.tdb", FileKind::Calendar},
        {"Templates/pm_bases.tdb", FileKind::Calendar},
    };
    for (const auto& file : files)
        if (!WriteDatabaseFile(dir.filePath(QLatin1String(file.name)), file.kind, error)) return false;
    return true;
}
