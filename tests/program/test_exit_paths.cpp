// Ending the running program from outside: SIGTERM runs the same orderly
// exit as the exit command (settings saved, the wallpaper put back without
// the calendar, the instance socket and the database let go).
#include "platform/database/Database.h"
#include "program/ProgramTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <csignal>

namespace {

using programtest::waitFor;

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(ProgramExitPaths, SigtermEndsCleanlyWithTheWallpaperWithoutTheCalendar)
{
    programtest::ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    QProcess* program = sandbox.start();
    ASSERT_TRUE(program->waitForStarted());
    ASSERT_TRUE(sandbox.reachesEventLoop(program));

    const QString wallpaper = sandbox.homePath() + "/Morvanta.bmp";
    const QString settings = sandbox.settingsPath();
    ASSERT_TRUE(QFileInfo(wallpaper).isFile());
    const QByteArray withCalendar = fileHash(wallpaper);
    // Only the exit writes the window settings again; a missing file must
    // show up as a failure, not pass as "changed".
    QFile::remove(settings);

    ASSERT_EQ(::kill(program->processId(), SIGTERM), 0);
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit); // not killed by the signal
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_TRUE(programtest::sanitizerReports(sandbox.errorOutput(program)).isEmpty())
        << sandbox.errorOutput(program).constData();

    // The wallpaper was composed again, this time without the calendar.
    const QByteArray atExit = fileHash(wallpaper);
    EXPECT_FALSE(atExit.isEmpty());
    EXPECT_NE(atExit, withCalendar);
    QFile saved(settings);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("MainForm"));
    EXPECT_FALSE(QFileInfo::exists(sandbox.socketPath()));
    EXPECT_NO_THROW(Database::Open(sandbox.homePath() + "/calendar.mrv"));
}

} // namespace
