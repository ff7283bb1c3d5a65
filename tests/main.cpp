// The main of every test program: it pins the environment the tests rely on
// and keeps one QApplication alive for the whole run.
#include "platform/core/ExitWait.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <signal.h>
#include <sys/stat.h>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// The private home of this run, named with the process id so that a later
// run can tell whether its owner is still alive.
std::string privateHome;
pid_t homeOwner = 0;

void removePrivateHome()
{
    // A forked child that exits must not take its parent's folder along.
    if (!privateHome.empty() && getpid() == homeOwner) QDir(QString::fromStdString(privateHome)).removeRecursively();
}

// Homes of runs that were killed before they could clean up (a timeout, a
// kill by hand): their process is gone, so nothing else uses them.
void removeHomesOfEndedRuns()
{
    static const QRegularExpression name(QStringLiteral("^morvanta-test-(\\d+)-"));
    const QDir tmp(QDir::tempPath());
    for (const QFileInfo& entry : tmp.entryInfoList({QStringLiteral("morvanta-test-*")}, QDir::Dirs | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = name.match(entry.fileName());
        if (!m.hasMatch() || entry.ownerId() != getuid()) continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Fixed zone and locale: dates and texts must not depend on the machine.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("MORVANTA_SHARE", MORVANTA_TEST_SHARE, 0);
    setenv("QT_QPA_PLATFORM", MORVANTA_TEST_PLATFORM, 0);
    // A run in a given screen environment (the window-fit runs): one variable,
    // "<language>,<scale>,<screen configuration file>", because ctest splits a
    // test's list of variables at its semicolons.
    if (const char* fit = getenv("MORVANTA_TEST_SCREEN")) {
        const std::string value(fit);
        const size_t first = value.find(',');
        const size_t second = first == std::string::npos ? first : value.find(',', first + 1);
        if (second != std::string::npos) {
            setenv("MORVANTA_TEST_LANGUAGE", value.substr(0, first).c_str(), 1);
            setenv("QT_SCALE_FACTOR", value.substr(first + 1, second - first - 1).c_str(), 1);
            setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + value.substr(second + 1)).c_str(), 1);
        }
    }
    // Desktop settings (wallpaper) stay in memory: a test never changes the
    // settings of the session it runs in.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Never touch the real user's settings or data, even from a test that forgets
    // to set up its own temporary folders.
    if (!getenv("MORVANTA_TEST_KEEP_HOME")) {
        removeHomesOfEndedRuns();
        // Under TMPDIR where it is set: scripts/test points it at memory.
        std::string tmpl = QDir::tempPath().toStdString() + "/morvanta-test-" + std::to_string(getpid()) + "-XXXXXX";
        if (const char* dir = mkdtemp(tmpl.data())) {
            privateHome = dir;
            homeOwner = getpid();
            std::atexit(removePrivateHome);
            setenv("HOME", dir, 1);
            setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (std::string(dir) + "/data").c_str(), 1);
            // Sockets, the single-instance lock and Qt's own runtime files go
            // with the run too, not into a shared folder under /tmp.
            const std::string runtime = std::string(dir) + "/runtime";
            if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            unsetenv("MORVANTA_HOME");
        }
    }
    // The sanitizer builds check for leaks at exit: that check must not run
    // while Qt's D-Bus thread is still ending.
    WaitForQtThreadsAtExit(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvanta");
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The private home goes with the run (also on exit()); a killed run's is
    // removed by the next run. A test that wants to look at what was left sets
    // MORVANTA_TEST_KEEP_HOME and uses the real one.
    removePrivateHome();
    // A run whose every test was skipped (nothing to test here: no display,
    // no program installed) says so with ctest's skip status (SKIP_RETURN_CODE):
    // ctest runs a whole test suite in one process.
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count()) return 77;
    return result;
}
