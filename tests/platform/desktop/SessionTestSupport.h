#pragma once
// Desktop services on the private session bus a test program runs on
// (dbus-run-session): Xfce's settings daemon started from Debian's package
// with its files in a temporary folder, and a stand-in for KDE Plasma's
// desktop shell that records the scripts it is asked to run.
#include <QDBusMessage>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class QThread;

namespace sessiontest {

// Until `name` has an owner on the session bus (or it has none, with
// `owned` false); false when `ms` pass first.
bool WaitForBusName(const QString& name, int ms, bool owned = true);

// Polls until `done` holds, letting events run; false after `ms`.
bool WaitFor(const std::function<bool()>& done, int ms);

// A program of the test in a process group of its own, ended with all it
// started when the object goes: the group is asked to quit, then killed if
// it does not. It also ends when the test program dies. Its output goes to
// the test's own.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // With `errorFile` its error output goes there (appended) instead.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QString& errorFile = {});
    void stop();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
    pid_t m_group = 0;
};

// The environment of the desktop programs a test starts: their settings,
// data and caches in `home`, no accessibility bus.
QProcessEnvironment DesktopProgramEnvironment(const QString& home);

// KDE Plasma's desktop as a session on X11 runs it: openbox as the window
// manager, the activity daemon and plasmashell, on the test's display and
// session bus, drawing in software. Ended shell first, by stop() or when the
// object goes.
class PlasmaSession
{
public:
    // Why the session cannot run here (a program is not installed, with its
    // Debian package); empty when it can.
    static QString missing();
    // Starts the three programs with DesktopProgramEnvironment of `home` and
    // waits up to `ms` for each service. Empty when they run; else why not.
    QString start(const QString& home, int ms);
    // The shell's file of desktops and their wallpapers in that session.
    QString appletsrc() const { return m_appletsrc; }
    void stop();
    // A script run by the shell itself, as its scripting console would: the
    // shell's reply, whose first argument is what the script printed.
    static QDBusMessage evaluate(const QString& script);

private:
    ChildProcess m_openbox;
    ChildProcess m_activities;
    ChildProcess m_shell;
    QString m_appletsrc;
};

// Debian's GNOME Shell as the X11 window manager and compositor of the
// display ("gnome-shell --x11", software drawing), on the test's session bus
// with a private second bus as its system bus, as a GNOME session on X11
// starts it. The shell opens with its overview; the test closes it.
class GnomeShell
{
public:
    // The shell's program; empty when it is not installed.
    static QString Program();
    // Starts the shell with `environment` (DesktopProgramEnvironment with
    // `home`) and its system bus on `busConfig`'s rules, and waits up to `ms`
    // until it answers for its overview. Empty when it does; else why not.
    QString start(const QString& home, QProcessEnvironment environment, const QString& busConfig, int ms);
    void stop();
    // The shell's own word on its overview (the property "OverviewActive" of
    // its D-Bus interface org.gnome.Shell); empty while it does not answer.
    static std::optional<bool> OverviewActive();
    // Asks the shell to close its overview, through that property.
    static void CloseOverview();
    // The shell runs but its main loop has stopped: no answer for `ms`.
    // Debian's shell (43, on GJS 1.74) can stop so for good when a change of
    // its settings reaches its dconf thread while its main thread frees an
    // object its JavaScript held: each thread waits for a lock the other
    // holds (the main thread in g_object_unref, for GObject's lock of weak
    // references; dconf's thread in g_weak_ref_get, spinning in GJS's
    // toggle-reference handler). The screen then stays as it was.
    bool hung(int ms = 60000) const;

private:
    ChildProcess m_systemBus;
    ChildProcess m_shell;
};

// GNOME's settings store (dconf) as a desktop session has it: its writer
// service on the session bus, started from Debian's package. The database is
// under XDG_CONFIG_HOME and XDG_RUNTIME_DIR of `environment`, which the
// test's own GSettings (GSETTINGS_BACKEND=dconf) and the shell must share.
class DconfService
{
public:
    // Empty when it runs; else why not.
    QString start(const QProcessEnvironment& environment);

private:
    ChildProcess m_service;
};

// The program the session bus would start for the service `name`, from the
// "Exec" line of its D-Bus service file; empty when no file names it.
QString DBusServiceProgram(const QString& name);

// Where Debian keeps xfconfd (not on the PATH); empty when not installed.
QString XfconfdPath();

// xfconf-query on Xfce's desktop channel ("xfce4-desktop") with `arguments`:
// its output, trimmed; a failure of the test when it fails.
QString XfconfQuery(const QStringList& arguments);

// Every property of Xfce's desktop channel under `base` (e.g. "/backdrop")
// with its value as text, read from xfconfd in one call on the session bus
// (as many xfconf-query runs would each start a process): numbers, "true" or
// "false", a text as it is, an array as its items' texts in brackets; a
// double with six decimals, as xfconf-query prints it. A failure of the test
// when xfconfd does not answer.
QMap<QString, QString> XfconfProperties(const QString& base);

// A command's output, trimmed; empty (and a failure of the test when
// `mustWork`) when it fails.
QString CommandOutput(const QString& program, const QStringList& arguments, bool mustWork = true);
// Starts openbox with `environment` as the display's window manager with
// two workspaces (keeping and switching them, as Xfce's session has one do);
// false when it does not start or the count does not take.
bool StartOpenboxWithTwoWorkspaces(ChildProcess& openbox, const QProcessEnvironment& environment);
// xfconf-query's arguments that set (and create) the colour property
// `property` of Xfce's desktop channel to `colour`: four doubles.
QStringList XfconfColourArguments(const QString& property, unsigned colour);
// `shown` is a numbered copy of our bitmap `file` as a desktop shows it:
// beside it, named "<name>-<number>.<suffix>", with the same bytes.
bool IsNumberedCopy(const QString& shown, const QString& file);
// Xfce's settings daemon on the session bus, its files under a temporary
// folder. ok() once it owns "org.xfce.Xfconf"; otherwise why() says why.
class XfconfDaemon
{
public:
    XfconfDaemon();
    bool ok() const { return m_ok; }
    QString why() const { return m_why; }
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    ChildProcess m_daemon;
    bool m_ok = false;
    QString m_why;
};

// KDE Plasma's desktop shell on the session bus as Plasma documents it: the
// service "org.kde.plasmashell", the object "/PlasmaShell" with the interface
// "org.kde.PlasmaShell" and its method evaluateScript.
inline constexpr const char* PlasmaShellService = "org.kde.plasmashell";

// A stand-in for that shell, served from a thread of its own (the backend's
// calls block the main thread), answering evaluateScript with an empty
// text, or with `refusal` as a D-Bus error.
class FakePlasmaShell
{
public:
    FakePlasmaShell();
    ~FakePlasmaShell();
    FakePlasmaShell(const FakePlasmaShell&) = delete;
    FakePlasmaShell& operator=(const FakePlasmaShell&) = delete;

    bool ok() const { return m_ok; }
    QStringList scripts() const;
    void clear();
    void refuseWith(const QString& refusal);

    struct State
    {
        mutable QMutex mutex;
        QStringList scripts;
        QString refusal;
    };

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    QObject* m_object = nullptr;
    bool m_ok = false;
};

} // namespace sessiontest
