#pragma once
// Reads this program's tables over the accessibility bus as a screen reader
// does, with tests/support/read-accessible-tables (its lines are described
// there). The AT-SPI bridge answers the reader from this program's event
// loop, which runs meanwhile.
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace testsupport {

struct AccessibleTables
{
    bool ended = false; // the reader ended within two minutes
    int exitCode = -1;
    QString errors;
    QStringList lines;
};

inline AccessibleTables ReadAccessibleTables(const QString& reader)
{
    QProcess process;
    process.start(reader, {QString::number(QCoreApplication::applicationPid())});
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning) loop.exec();
    AccessibleTables read;
    read.ended = process.state() == QProcess::NotRunning;
    if (!read.ended) {
        process.kill();
        process.waitForFinished();
        return read;
    }
    read.exitCode = process.exitCode();
    read.errors = QString::fromUtf8(process.readAllStandardError());
    read.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return read;
}

} // namespace testsupport
