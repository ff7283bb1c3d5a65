/*
 * Runs sqlite3 as a child process and turns its JSON output into Qt values. Each layer rests on
 * the one before: the process result, then the rows, then a single value; the upper two report
 * trouble as test failures and return an empty result, so the calling test continues.
 */
#include "SqliteCli.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace sqlitecli {

Result run(const QStringList& arguments)
{
    Result r;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty()) {
        r.err = QStringLiteral("sqlite3 is not installed");
        return r;
    }
    QProcess p;
    p.start(program, QStringList{QStringLiteral("-init"), QStringLiteral("/dev/null"), QStringLiteral("-batch")} + arguments);
    // Waits without a time limit; a program that never started or crashed leaves ran false.
    r.ran = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
    // Means something only when ran is true, so query tests both.
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QJsonArray query(const QString& file, const QString& sql, bool writable)
{
    QStringList args{QStringLiteral("-json")};
    if (!writable) args << QStringLiteral("-readonly");
    args << file << sql;
    const Result r = run(args);
    if (!r.ran || r.exitCode != 0) {
        ADD_FAILURE() << "sqlite3 failed on " << file.toStdString() << " with \"" << sql.toStdString()
                      << "\": " << r.err.toStdString();
        return {};
    }
    // With -json the tool prints nothing at all for no rows, which is not valid JSON.
    if (r.out.trimmed().isEmpty()) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    if (!doc.isArray()) {
        ADD_FAILURE() << "unexpected sqlite3 output: " << r.out.toStdString();
        return {};
    }
    return doc.array();
}

QJsonValue scalar(const QString& file, const QString& sql)
{
    const QJsonArray rows = query(file, sql);
    if (rows.size() != 1 || rows[0].toObject().size() != 1) {
        ADD_FAILURE() << "expected one value from \"" << sql.toStdString() << "\", got " << rows.size() << " rows";
        return {};
    }
    return *rows[0].toObject().begin();
}

} // namespace sqlitecli
