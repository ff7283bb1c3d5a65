/*
 * Starts the desktop programs a test needs on its session bus, imitates one shell there, and reads
 * settings back as text. The long-running programs are held by ChildProcess, and after a start the
 * code usually polls for a bus name, a socket or a property, because a running process is not yet
 * a ready one. The session classes report trouble as a text that is empty on success, while the
 * query helpers return an empty result and can record a gtest failure. The imitated shell answers
 * on its own thread and shares a mutex-guarded state with the test's thread, so scripts can be
 * read and refusals set while it serves.
 */
#include "platform/desktop/SessionTestSupport.h"

#include "platform/desktop/PlasmaWallpaper.h"
#include "platform/desktop/WallpaperBackend.h"

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <QMutexLocker>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace sessiontest {

namespace {

const QString ShellConnection = QStringLiteral("fake-plasma-shell");
const QString ShellService = QString::fromLatin1(PlasmaShellService);
const QString ShellPath = QStringLiteral("/PlasmaShell");

class ShellObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    explicit ShellObject(std::shared_ptr<FakePlasmaShell::State> state) : m_state(std::move(state)) {}

public Q_SLOTS:
    QString evaluateScript(const QString& script)
    {
        QMutexLocker lock(&m_state->mutex);
        // Recorded before the refusal is looked at, so a refused script also appears in scripts().
        m_state->scripts << script;
        if (!m_state->refusal.isEmpty())
            sendErrorReply(QStringLiteral("org.kde.PlasmaShell.Error"), m_state->refusal);
        // After sendErrorReply Qt treats the reply as already handled, so this empty text goes out
        // only when there was no refusal.
        return {};
    }

private:
    std::shared_ptr<FakePlasmaShell::State> m_state;
};

} // namespace

// Asks the bus daemon every 50 ms without running the event loop. The name is checked before the
// deadline, so even `ms` of 0 gives one real check. Without a bus connection the answer is false,
// also when waiting for a name to go.
bool WaitForBusName(const QString& name, int ms, bool owned)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (bus.interface()->isServiceRegistered(name).value() == owned) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
}

// The deadline is looked at only after `done` has failed, so a condition that comes true during
// the last sleep still counts. A slow `done` can overrun `ms`, because nothing interrupts it.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20); // the X11 tests run one at a time: slack here adds up
    }
    return true;
}

bool ChildProcess::start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                         const QString& errorFile)
{
    m_process.setProcessEnvironment(environment);
    if (errorFile.isEmpty()) {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_process.setStandardErrorFile(errorFile, QIODevice::Append);
    }
    // Runs in the child between fork and exec. setpgid(0, 0) makes the child leader of a new group
    // whose id is its own process id, which is what lets stop() reach its descendants. The death
    // signal survives the exec but covers this child alone, not what it starts, and Linux ties it
    // to the thread that forked.
    m_process.setChildProcessModifier([] {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    m_process.start(program, arguments);
    // On failure m_group stays 0 for a fresh object, so stop() has nothing to signal.
    if (!m_process.waitForStarted(10000)) return false;
    m_group = pid_t(m_process.processId());
    return true;
}

// Asks with SIGTERM, waits up to 10 seconds, then kills and waits again so that the process is
// reaped. The negative id in each kill addresses the whole group.
void ChildProcess::stop()
{
    // A group of 0 must not get through: kill with 0 would signal the test's own process group.
    if (m_group <= 0) return;
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(-m_group, SIGTERM);
        if (!m_process.waitForFinished(10000)) {
            ::kill(-m_group, SIGKILL);
            m_process.waitForFinished(10000);
        }
    }
    // What the program started and left behind goes too.
    ::kill(-m_group, SIGKILL);
    // Makes a second stop(), such as the destructor's after an explicit one, do nothing.
    m_group = 0;
}

QString GnomeShell::Program() { return QStandardPaths::findExecutable(QStringLiteral("gnome-shell")); }

namespace {
QString PlasmaShellProgram() { return QStandardPaths::findExecutable(QStringLiteral("plasmashell")); }
QString ActivityDaemonProgram() { return DBusServiceProgram(QStringLiteral("org.kde.ActivityManager")); }
QString OpenboxProgram() { return QStandardPaths::findExecutable(QStringLiteral("openbox")); }
} // namespace

QString PlasmaSession::missing()
{
    if (PlasmaShellProgram().isEmpty() || ActivityDaemonProgram().isEmpty())
        return QStringLiteral("KDE Plasma's shell is not installed (Debian packages plasma-desktop, plasma-workspace)");
    if (OpenboxProgram().isEmpty()) return QStringLiteral("openbox is not installed (Debian package openbox)");
    return {};
}

// Returns at the first step that fails and leaves the programs already started running, until
// stop() or the destructors end them. The activity daemon must own its name before plasmashell
// starts. `ms` applies to each of the two waits, so together they can take twice that.
QString PlasmaSession::start(const QString& home, int ms)
{
    const QString openbox = OpenboxProgram(), activities = ActivityDaemonProgram(), shell = PlasmaShellProgram();
    QProcessEnvironment env = DesktopProgramEnvironment(home);
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    // Replaces whatever platform the test itself inherited, so that plasmashell opens its windows
    // on the X display openbox manages.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // With `home` as /tmp/t the folder part is /tmp/t/xdg_config_home, since
    // DesktopProgramEnvironment names its folders after the variables in lower case.
    m_appletsrc = env.value(QStringLiteral("XDG_CONFIG_HOME")) + QLatin1Char('/') + QString::fromLatin1(PlasmaAppletsFileName);
    if (!m_openbox.start(openbox, {}, env)) return QStringLiteral("openbox did not start");
    if (!m_activities.start(activities, {}, env)) return QStringLiteral("the activity daemon did not start");
    if (!WaitForBusName(QStringLiteral("org.kde.ActivityManager"), ms))
        return QStringLiteral("the activity daemon did not take its bus name");
    if (!m_shell.start(shell, {}, env)) return QStringLiteral("plasmashell did not start");
    if (!WaitForBusName(QString::fromLatin1(PlasmaShellService), ms)) return QStringLiteral("plasmashell did not start");
    return {};
}

// Blocks the calling thread for up to 60 seconds. A timeout or a script error comes back as an
// error message, so callers check the reply's type before reading its first argument.
QDBusMessage PlasmaSession::evaluate(const QString& script)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(PlasmaShellService), QStringLiteral("/PlasmaShell"),
                                       QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 60000);
}

// The reverse of the starting order. The destructors keep it too, because members are destroyed
// last declared first, so the order of the fields matters.
void PlasmaSession::stop()
{
    m_shell.stop();
    m_activities.stop();
    m_openbox.stop();
}

// Brings up the private system bus first, then the shell that is pointed at it. `environment` is
// taken by value because the shell's variables are added to this copy. An early return leaves a
// started bus daemon to stop() or the destructor.
QString GnomeShell::start(const QString& home, QProcessEnvironment environment, const QString& busConfig, int ms)
{
    const QString shell = Program();
    if (shell.isEmpty()) return QStringLiteral("the GNOME Shell is not installed (Debian package gnome-shell)");
    const QString systemBus = home + QStringLiteral("/system_bus_socket");
    // --nofork keeps the daemon the direct child that ChildProcess watches. Its start only proves
    // that the program runs, so the socket file is awaited before the shell gets the address.
    if (!m_systemBus.start(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + busConfig,
                            QStringLiteral("--address=unix:path=") + systemBus},
                           environment) ||
        !WaitFor([&] { return QFileInfo::exists(systemBus); }, 10000))
        return QStringLiteral("the system bus of the shell did not start");
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + systemBus);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    if (!m_shell.start(shell, {QStringLiteral("--x11")}, environment)) return QStringLiteral("gnome-shell did not run");
    if (!WaitForBusName(QStringLiteral("org.gnome.Shell"), ms)) return QStringLiteral("gnome-shell did not start");
    // Owning the bus name comes before being able to answer for the property, so this is a second
    // wait with its own `ms`. A value of false is enough here: has_value() asks only whether there
    // was an answer.
    if (!WaitFor([] { return OverviewActive().has_value(); }, ms))
        return QStringLiteral("the shell does not tell whether its overview is open");
    return {};
}

// The shell goes first, while the system bus it is connected to still runs.
void GnomeShell::stop()
{
    m_shell.stop();
    m_systemBus.stop();
}

std::optional<bool> GnomeShell::OverviewActive()
{
    // A plain call: an interface object would introspect the shell, and Qt
    // keeps what it builds from that until the program ends.
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive");
    // Properties.Get wraps the value in a D-Bus variant, hence the two steps to unpack it below.
    // An error or 5 seconds of silence gives nullopt, which is distinct from a closed overview.
    const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (!reply.isValid()) return std::nullopt;
    return reply.value().variant().toBool();
}

// With the default 60000 ms and calls that each use up their 5 seconds, about twelve go unanswered
// before the shell counts as hung.
bool GnomeShell::hung(int ms) const
{
    // Each call waits up to 5 seconds: a busy shell answers one of them. A
    // shell that has ended is no hung one (the wait lets its end be seen).
    return !WaitFor([] { return OverviewActive().has_value(); }, ms) && m_shell.running();
}

// The reply is dropped, so returning does not prove the overview closed; OverviewActive() tells.
void GnomeShell::CloseOverview()
{
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    // Properties.Set takes its value as a D-Bus variant. A bare bool would be sent with type b and
    // not match the method's signature.
    set << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive") << QVariant::fromValue(QDBusVariant(false));
    QDBusConnection::sessionBus().call(set, QDBus::Block, 5000);
}

QString DconfService::start(const QProcessEnvironment& environment)
{
    const QString program = DBusServiceProgram(QStringLiteral("ca.desrt.dconf"));
    if (program.isEmpty()) return QStringLiteral("dconf's service is not installed (Debian package dconf-service)");
    if (!m_service.start(program, {}, environment)) return QStringLiteral("dconf-service did not run");
    if (!WaitForBusName(QStringLiteral("ca.desrt.dconf"), 20000)) return QStringLiteral("dconf-service did not start");
    return {};
}

// Starts from the test's own environment, so DISPLAY and the session bus address carry over, and
// redirects the five folders. HOME becomes `home`/home and XDG_RUNTIME_DIR becomes
// `home`/xdg_runtime_dir, each created if absent. Calls with the same `home` give the same
// folders, which is how separate programs share settings.
QProcessEnvironment DesktopProgramEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        // Owner-only access is what the XDG base directory rules demand of the runtime folder; the
        // others simply get the same.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(name), dir);
    }
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    // Keeps the programs from registering with the session manager of a desktop the test was
    // launched from.
    env.remove(QStringLiteral("SESSION_MANAGER"));
    return env;
}

// Reads each service file whole before deciding, so Name and Exec may come in either order. A file
// that names the service but whose program is not executable is passed over and the search goes
// on.
QString DBusServiceProgram(const QString& name)
{
    const QDir services(QStringLiteral("/usr/share/dbus-1/services"));
    for (const QFileInfo& file : services.entryInfoList({QStringLiteral("*.service")}, QDir::Files)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString exec;
        bool named = false;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line == QStringLiteral("Name=") + name) named = true;
            // Keeps the program and drops its arguments: "Exec=/usr/libexec/food --session" gives
            // "/usr/libexec/food".
            if (line.startsWith(QLatin1String("Exec="))) exec = line.mid(5).section(QLatin1Char(' '), 0, 0);
        }
        if (named && QFileInfo(exec).isExecutable()) return exec;
    }
    return {};
}

QString XfconfdPath()
{
    // Debian installs it under the architecture's library folder.
    QStringList candidates{QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd")};
    // Tries the other folders under /usr/lib for machines of another architecture. The x86_64 path
    // may be listed twice, which does no harm as the first executable wins.
    for (const QFileInfo& arch : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << arch.filePath() + QStringLiteral("/xfce4/xfconf/xfconfd");
    candidates << QStringLiteral("/usr/libexec/xfconfd") << QStringLiteral("/usr/lib/xfce4/xfconf/xfconfd");
    for (const QString& path : candidates)
        if (QFileInfo(path).isExecutable()) return path;
    return {};
}

// ADD_FAILURE does not end the test, so callers go on with an empty text after a failure.
QString XfconfQuery(const QStringList& arguments)
{
    QProcess query;
    query.start(QStringLiteral("xfconf-query"), QStringList{"-c", QStringLiteral("xfce4-desktop")} + arguments);
    if (!query.waitForFinished(30000) || query.exitCode() != 0) {
        ADD_FAILURE() << "xfconf-query " << arguments.join(' ').toStdString() << ": "
                      << query.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

namespace {
// Unwraps nested variants by calling itself, and turns an array into its items' texts. An array
// holding true and 0.5 becomes "[true,0.500000]".
QString PropertyText(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>()) return PropertyText(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        // Being const selects the reading overload of endArray(); the other one belongs to writing
        // an argument. The items are taken to be variants.
        const QDBusArgument argument = value.value<QDBusArgument>();
        QStringList items;
        argument.beginArray();
        while (!argument.atEnd()) items << PropertyText(qdbus_cast<QDBusVariant>(argument).variant());
        argument.endArray();
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double: return QString::number(value.toDouble(), 'f', 6);
    default: return value.toString();
    }
}
} // namespace

// An empty map can mean either no properties or no usable reply; only the latter also records a
// test failure.
QMap<QString, QString> XfconfProperties(const QString& base)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                                      QStringLiteral("org.xfce.Xfconf"), QStringLiteral("GetAllProperties"));
    call << QStringLiteral("xfce4-desktop") << base;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    QMap<QString, QString> all;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        ADD_FAILURE() << "xfconfd did not list " << base.toStdString() << ": " << reply.errorMessage().toStdString();
        return all;
    }
    QVariantMap properties;
    // The map arrives still marshalled, and this decodes its top level. Arrays inside the values
    // stay QDBusArgument, which PropertyText handles.
    reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) all.insert(it.key(), PropertyText(it.value()));
    return all;
}

QString CommandOutput(const QString& program, const QStringList& arguments, bool mustWork)
{
    QProcess process;
    process.start(program, arguments);
    // The exit status is checked besides the code because the code means nothing after a crash. A
    // program that cannot be started fails at waitForFinished.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (mustWork)
            ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                          << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool StartOpenboxWithTwoWorkspaces(ChildProcess& openbox, const QProcessEnvironment& environment)
{
    if (!openbox.start(QStringLiteral("openbox"), {}, environment)) return false;
    // The count on the root window may be one an earlier program left there
    // before openbox took over: the request is sent again until openbox has
    // answered it.
    return WaitFor(
        [] {
            // Both commands pass `mustWork` as false, since failing while openbox is still
            // starting is expected and must not fail the test.
            if (CommandOutput(QStringLiteral("xdotool"), {"get_num_desktops"}, false) == QLatin1String("2")) return true;
            CommandOutput(QStringLiteral("xdotool"), {"set_num_desktops", "2"}, false);
            QThread::msleep(100);
            return false;
        },
        30000);
}

// The four types come first and the four values after them, in the same order, so the two loops
// must keep equal counts.
QStringList XfconfColourArguments(const QString& property, unsigned colour)
{
    const QColor c = QColor::fromRgb(colour);
    QStringList arguments{"-p", property, "-n"};
    for (int i = 0; i < 4; ++i) arguments << "-t" << "double";
    // 0x0A141E gives 0.0392157, 0.0784314, 0.117647 and 1. The last is a fixed full opacity:
    // QColor::fromRgb ignores the top byte of `colour`.
    for (double channel : {double(c.redF()), double(c.greenF()), double(c.blueF()), 1.0})
        arguments << "-s" << QString::number(channel);
    return arguments;
}

bool IsNumberedCopy(const QString& shown, const QString& file)
{
    const QFileInfo s(shown), f(file);
    // For wall.png this accepts wall-12.png but neither wall.png nor wall-.png. Escaping keeps
    // dots in the name literal, and passing both parts in one arg() call keeps a "%2" inside the
    // first from being replaced.
    const QRegularExpression name(QStringLiteral("^%1-\\d+\\.%2$")
                                      .arg(QRegularExpression::escape(f.completeBaseName()),
                                           QRegularExpression::escape(f.suffix())));
    // The folders are compared as paths, without resolving symbolic links. The files' contents are
    // compared last, only once folder and name fit.
    return s.absolutePath() == f.absolutePath() && name.match(s.fileName()).hasMatch() && SameFileBytes(shown, file);
}

// Each early return leaves m_ok false and a reason in m_why. m_home is declared before m_daemon,
// so the daemon is stopped before its folder is deleted.
XfconfDaemon::XfconfDaemon()
{
    const QString program = XfconfdPath();
    if (program.isEmpty()) {
        m_why = QStringLiteral("xfconfd is not installed (Debian package xfconf)");
        return;
    }
    if (!QDBusConnection::sessionBus().isConnected()) {
        m_why = QStringLiteral("no session bus (the test runs inside dbus-run-session)");
        return;
    }
    // Started here, never by the bus: an activated daemon would keep its
    // files in the real home folder.
    if (!m_daemon.start(program, {}, DesktopProgramEnvironment(m_home.path()))) {
        m_why = QStringLiteral("xfconfd did not start");
        return;
    }
    m_ok = WaitForBusName(QStringLiteral("org.xfce.Xfconf"), 20000);
    if (!m_ok) m_why = QStringLiteral("xfconfd did not take its bus name");
}

// Without a bus connection the constructor leaves the thread unstarted and the object null, and
// ok() stays false.
FakePlasmaShell::FakePlasmaShell() : m_state(std::make_shared<State>()), m_thread(std::make_unique<QThread>())
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, ShellConnection);
    if (!bus.isConnected()) return;
    m_object = new ShellObject(m_state);
    // Moved before it is registered, so that evaluateScript runs on the other thread. On the main
    // thread a blocking call from the test would wait for itself. moveToThread needs an object
    // without a parent, hence the explicit delete in the destructor.
    m_object->moveToThread(m_thread.get());
    m_thread->start();
    // The object is registered before the name, so a client that sees the name can already call
    // it.
    m_ok = bus.registerObject(ShellPath, m_object, QDBusConnection::ExportAllSlots) && bus.registerService(ShellService);
}

FakePlasmaShell::~FakePlasmaShell()
{
    {
        // The braces end this handle before disconnectFromBus, as Qt keeps a connection open while
        // a QDBusConnection still refers to it.
        QDBusConnection bus(ShellConnection);
        bus.unregisterService(ShellService);
        bus.unregisterObject(ShellPath);
    }
    QDBusConnection::disconnectFromBus(ShellConnection);
    m_thread->quit();
    // Once the thread has ended no slot can be running, so the object can be deleted from this
    // thread.
    m_thread->wait();
    delete m_object;
    // The name is gone for the next test before this one ends.
    WaitForBusName(ShellService, 5000, false);
}

QStringList FakePlasmaShell::scripts() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->scripts;
}

// Forgets the scripts only; a refusal that was set stays in force.
void FakePlasmaShell::clear()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->scripts.clear();
}

// Applies from the next script on. An empty text brings back the normal empty answer.
void FakePlasmaShell::refuseWith(const QString& refusal)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->refusal = refusal;
}

} // namespace sessiontest

#include "SessionTestSupport.moc"
