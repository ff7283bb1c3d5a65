// Programs started for the user and watched until the program ends: a
// failure is told once while the program runs; once the end has begun the
// programs run on by themselves and nothing of theirs is told any more.
#include "platform/shell/WatchedPrograms.h"
#include "support/LingeringProgram.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using testsupport::LingeringProgram;

TEST(WatchedPrograms, AFailureIsToldOnceWhileTheProgramRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* name;
        int exitCode; // -1: killed by a signal
        bool failed;
    } cases[] = {
        {"EndsWell", 0, false},
        {"EndsWithAnError", 3, true},
        {"Killed", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LingeringProgram program(dir.filePath(QString::fromLatin1(c.name)));
        int failures = 0;
        StartWatchedProgram(program.path(), {}, [&] { ++failures; });
        ASSERT_TRUE(program.waitUntilRunning());
        EXPECT_EQ(WatchedProgramCount(), 1);
        if (c.exitCode >= 0) {
            ASSERT_TRUE(program.endWith(c.exitCode));
        } else {
            ::kill(program.pid(), SIGKILL);
        }
        ASSERT_TRUE(LingeringProgram::waitUntil([] { return WatchedProgramCount() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(failures, c.failed ? 1 : 0);
    }
}

// Each argument reaches the program as one, exactly as given: never read by
// the shell that waits for it.
TEST(WatchedPrograms, ArgumentsArriveAsGiven)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("echo args"));
    const QString out = dir.filePath(QStringLiteral("args"));
    ASSERT_TRUE(testsupport::writeFile(
        program, QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(out).toUtf8()));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList arguments = {QStringLiteral("a \"b\" $HOME; `touch x` *"), QString(), QStringLiteral("-c")};
    int failures = 0;
    StartWatchedProgram(program, arguments, [&] { ++failures; });
    ASSERT_TRUE(LingeringProgram::waitUntil([] { return WatchedProgramCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(testsupport::readFile(out), arguments.join(u'|').toUtf8() + '|');
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST(WatchedPrograms, AProgramThatCannotStartIsTold)
{
    QTemporaryDir dir;
    int failures = 0;
    StartWatchedProgram(dir.filePath(QStringLiteral("missing")), {}, [&] { ++failures; });
    ASSERT_TRUE(LingeringProgram::waitUntil([] { return WatchedProgramCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(failures, 1);
}

// The end of the program: what runs is left running, and its failure
// afterwards reaches nobody. Programs started later are watched again.
TEST(WatchedPrograms, LetGoTheyRunOnAndTellNothing)
{
    QTemporaryDir dir;
    LingeringProgram first(dir.filePath(QStringLiteral("first")));
    LingeringProgram second(dir.filePath(QStringLiteral("second")));
    int failures = 0;
    StartWatchedProgram(first.path(), {}, [&] { ++failures; });
    StartWatchedProgram(second.path(), {}, [&] { ++failures; });
    ASSERT_TRUE(first.waitUntilRunning());
    ASSERT_TRUE(second.waitUntilRunning());

    LetWatchedProgramsGo();
    EXPECT_EQ(WatchedProgramCount(), 0);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
    ASSERT_TRUE(first.endWith(3));
    ::kill(second.pid(), SIGKILL);
    ASSERT_TRUE(LingeringProgram::waitUntil([&] { return !second.running(); }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(failures, 0);

    LingeringProgram later(dir.filePath(QStringLiteral("later")));
    StartWatchedProgram(later.path(), {}, [&] { ++failures; });
    ASSERT_TRUE(later.waitUntilRunning());
    ASSERT_TRUE(later.endWith(1));
    ASSERT_TRUE(LingeringProgram::waitUntil([] { return WatchedProgramCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(failures, 1);
}

} // namespace
