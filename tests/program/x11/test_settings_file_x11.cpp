// The program on the X display, started and ended as a user does it: a start
// and an exit that change no setting leave the settings file as it was.
#include "program/ProgramTestSupport.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using programtest::ProgramSandbox;
using programtest::sanitizerReports;

struct FileState
{
    QByteArray bytes;
    struct stat st = {};
};

FileState stateOf(const QString& path)
{
    FileState state;
    state.bytes = testsupport::readFile(path);
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &state.st), 0) << path.toStdString();
    return state;
}

// A start until the event loop runs (the main window shown by a second
// start's request, as the user asks for it) and an exit by the exit command.
void startAndExit(ProgramSandbox& box)
{
    QProcess* program = box.start();
    ASSERT_TRUE(box.reachesEventLoop(program)) << box.errorOutput(program).toStdString();
    ASSERT_TRUE(box.requestExit(program));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_EQ(sanitizerReports(box.errorOutput(program)), QStringList());
}

// The desktop calendar goes up on the display at the start and the
// background comes back at the exit; neither is a setting. The first start
// writes the first-run defaults and the second what the first left to it;
// from then on, with the tip of the day off, the file stays as it is: its
// bytes, and its inode and time stamp (it is not even written again
// unchanged).
TEST(SettingsFileX11, AStartAndExitThatChangeNoSettingLeaveTheFileUntouched)
{
    ProgramSandbox box;
    box.setPlatform(QStringLiteral("xcb"));
    ASSERT_TRUE(box.seedProgramFolder());
    for (int run = 0; run < 2; ++run) {
        startAndExit(box);
        if (HasFatalFailure()) return;
    }
    // The tip of the day, shown at every start, moves on to the next tip when
    // it closes: a setting that changes. It is switched off, as a user may.
    QByteArray settings = testsupport::readFile(box.settingsPath());
    ASSERT_TRUE(settings.contains("\"ShowTips\"=dword:00000001\n"));
    settings.replace("\"ShowTips\"=dword:00000001\n", "\"ShowTips\"=dword:00000000\n");
    ASSERT_TRUE(testsupport::writeFile(box.settingsPath(), settings));
    const FileState before = stateOf(box.settingsPath());
    ASSERT_FALSE(before.bytes.isEmpty());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QThread::msleep(20); // a rewrite would get a later time stamp
        startAndExit(box);
        if (HasFatalFailure()) return;
        const FileState after = stateOf(box.settingsPath());
        EXPECT_EQ(after.bytes, before.bytes);
        EXPECT_EQ(after.st.st_ino, before.st.st_ino);
        EXPECT_EQ(after.st.st_mtim.tv_sec, before.st.st_mtim.tv_sec);
        EXPECT_EQ(after.st.st_mtim.tv_nsec, before.st.st_mtim.tv_nsec);
    }
    EXPECT_EQ(box.shownMessages(), QStringList());
}

} // namespace
