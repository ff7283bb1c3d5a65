// The main of every test program: it pins the environment the tests rely on
// and keeps one QApplication alive for the whole run.
#include <QApplication>
#include <QDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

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
    // Desktop settings (wallpaper) stay in memory: a test never changes the
    // settings of the session it runs in.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Never touch the real user's settings or data, even from a test that forgets
    // to set up its own temporary folders.
    QString privateHome;
    if (!getenv("MORVANTA_TEST_KEEP_HOME")) {
        static char tmpl[] = "/tmp/morvanta-test-XXXXXX";
        if (const char* dir = mkdtemp(tmpl)) {
            privateHome = QString::fromLocal8Bit(dir);
            setenv("HOME", dir, 1);
            setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (std::string(dir) + "/data").c_str(), 1);
            unsetenv("MORVANTA_HOME");
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvanta");
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The private home goes with the run; a test that wants to look at what
    // was left sets MORVANTA_TEST_KEEP_HOME and uses the real one.
    if (!privateHome.isEmpty()) QDir(privateHome).removeRecursively();
    return result;
}
