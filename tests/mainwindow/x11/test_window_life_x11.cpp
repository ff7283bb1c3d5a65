// The tray icon in a real notification area: Debian's trayer hosts it on the
// test's X server, the icon is embedded there, and clicks made with xdotool
// hide and show the main window and open the tray menu.
#include "mainwindow/AppMessages.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "mainwindow/TrayIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

using namespace mainwindowtest;

bool waitUntil(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

// A tray host for the length of a test; it ends with the test (also when the
// test program dies).
class TrayHost
{
public:
    TrayHost()
    {
        m_process.setProgram(QStandardPaths::findExecutable("trayer"));
        m_process.setArguments({"--edge", "top", "--align", "left", "--widthtype", "request", "--height", "32",
                                "--expand", "false", "--SetDockType", "false"});
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start();
    }
    ~TrayHost()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }

private:
    QProcess m_process;
};

bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("xdotool"), arguments);
    const bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    return ok;
}

bool clickAt(QPoint p, int button)
{
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}) &&
           xdotool({"click", QString::number(button)});
}

TEST_F(MainWindowTest, TrayIconIsEmbeddedAndItsClicksWork)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_FALSE(QStandardPaths::findExecutable("trayer").isEmpty());
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty());
    TrayHost host;
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));

    int endRequests = 0;
    SetProgramEnderForTesting([&] { ++endRequests; });
    Open();
    ASSERT_TRUE(main->TrayIcon->IsShown());
    EXPECT_EQ(main->TrayIcon->ShownDay(), 15);
    // Embedded: the host gave the icon a place on the screen.
    ASSERT_TRUE(waitUntil([&] {
        const QRect r = main->TrayIcon->Geometry();
        return r.isValid() && r.width() > 0 && r.height() > 0;
    }));
    QTest::qWait(300);
    const QPoint icon = main->TrayIcon->Geometry().center();

    EXPECT_FALSE(main->isVisible());
    ASSERT_TRUE(clickAt(icon, 1));
    EXPECT_TRUE(waitUntil([&] { return main->isVisible(); }));
    // A second press within the double-click time reaches the icon as a double
    // click, not as a click: wait past it.
    QTest::qWait(QApplication::doubleClickInterval() + 300);

    ASSERT_TRUE(clickAt(icon, 1));
    EXPECT_TRUE(waitUntil([&] { return !main->isVisible(); }));
    EXPECT_EQ(endRequests, 0);

    ASSERT_TRUE(clickAt(icon, 3));
    EXPECT_TRUE(waitUntil([&] { return main->trayMenu->isVisible(); }));
    main->trayMenu->close();
    EXPECT_FALSE(main->isVisible());

    Close();
    SetProgramEnderForTesting({});
}

} // namespace
