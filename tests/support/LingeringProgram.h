#pragma once
// A stand-in for a program the user opened that stays open (a browser
// showing a page, a mail program, a sibling program): a script that notes its
// process id, runs until the test tells it the exit code to end with, then
// ends with it. Whatever still runs at the end is killed.
#include "support/TestEnv.h"
#include "support/WaitFor.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <sys/types.h>

namespace testsupport {

class LingeringProgram
{
public:
    // Writes the script to `path` (an executable file).
    explicit LingeringProgram(const QString& path) : m_path(path)
    {
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "echo $$ > '%1.pid'\n"
                                              "while [ ! -e '%1.exit' ]; do sleep 0.05; done\n"
                                              "exit \"$(cat '%1.exit')\"\n")
                                   .arg(path);
        writeFile(path, script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~LingeringProgram()
    {
        if (running()) ::kill(pid(), SIGKILL);
    }
    LingeringProgram(const LingeringProgram&) = delete;
    LingeringProgram& operator=(const LingeringProgram&) = delete;

    QString path() const { return m_path; }
    // 0 until it has started.
    pid_t pid() const { return pid_t(readFile(m_path + ".pid").trimmed().toInt()); }
    // Alive: started, and not a process that has ended and waits for its parent.
    bool running() const
    {
        if (pid() <= 0) return false;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid()));
        const qsizetype close = stat.lastIndexOf(')');
        return close > 0 && stat.size() > close + 2 && stat[close + 2] != 'Z';
    }
    // Lets it end with `code`; true once it has.
    bool endWith(int code)
    {
        writeFile(m_path + ".exit", QByteArray::number(code));
        return waitUntil([this] { return !running(); });
    }
    bool waitUntilRunning() { return waitUntil([this] { return running(); }); }

    template <typename Done>
    static bool waitUntil(Done done, int milliseconds = 30000)
    {
        return WaitFor(done, milliseconds);
    }

private:
    QString m_path;
};

} // namespace testsupport
