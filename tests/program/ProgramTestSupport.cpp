/*
 * Starts a program as child processes whose folders, sockets and logs lie in one temporary tree,
 * and lets a test watch and steer them. start() builds the child's environment from the sandbox
 * paths. From then on the test learns about the child through its log files, its stderr and the
 * instance socket. The stderr bytes sit in one map shared by all sandboxes and keyed by process
 * pointer, so an entry has to go before its process is deleted. The destructor ends remaining
 * children before it touches the folders they use.
 */
#include "ProgramTestSupport.h"

#include "platform/core/ProgramFolder.h"
#include "platform/shell/SingleInstance.h"
#include "program/Startup.h"
#include "support/TestEnv.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace programtest {

namespace {

// Where the program's test hooks and environment point, inside the sandbox.
const char* const Home = "home";
const char* const Config = "config";
const char* const Runtime = "run";

// Each sandbox keeps the stderr of its processes here, keyed by process.
QHash<const QProcess*, QByteArray>& errorBuffers()
{
    static QHash<const QProcess*, QByteArray> buffers;
    return buffers;
}

// Copies at most one byte less than sun_path holds; as the structure starts zeroed, the path stays
// terminated. With the 108 bytes of Linux, 107 can be path.
sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::min(size_t(bytes.size()), sizeof(address.sun_path) - 1));
    return address;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    // Keeps the name as a bare pointer, so it must outlive the object, as a string literal does.
    // The old value is read before the body overwrites it.
    ScopedEnv(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        // A variable that was set but empty is put back as empty, not removed; m_had tells the two
        // cases apart.
        if (m_had) qputenv(m_name, m_old); else qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    return testsupport::WaitFor(done, milliseconds);
}

ProgramSandbox::ProgramSandbox()
{
    QDir(m_root.path()).mkpath(Config);
    QDir(m_root.path()).mkpath(Runtime);
    // A runtime folder is private to its user; the program checks that.
    QFile::setPermissions(m_root.path() + "/" + Runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ProgramSandbox::~ProgramSandbox()
{
    for (QProcess* p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
        // Dropped only after the wait above, which can still deliver stderr and fill the entry
        // again. A later QProcess may get the same address and would otherwise inherit this text.
        errorBuffers().remove(p);
        delete p;
    }
    // Tests may leave folders read-only; without write access a user other
    // than root could not remove what is inside.
    QDirIterator it(m_root.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    // Only folders need this: removing a file takes write access to its folder, not to the file.
    // m_root deletes the tree after this body, when the members are destroyed.
    QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramSandbox::homePath() const { return m_root.path() + "/" + Home; }
QString ProgramSandbox::configPath() const { return m_root.path() + "/" + Config; }
QString ProgramSandbox::settingsPath() const { return configPath() + "/Velmora/registry.reg"; }
QString ProgramSandbox::socketPath() const { return m_root.path() + "/" + Runtime + "/" + InstanceSocketName; }
QString ProgramSandbox::eventLogPath() const { return m_root.path() + "/events.log"; }
QByteArray ProgramSandbox::eventLog() const { return testsupport::readFile(eventLogPath()); }
QString ProgramSandbox::messageLogPath() const { return m_root.path() + "/messages.log"; }

QStringList ProgramSandbox::shownMessages() const
{
    QStringList texts;
    // Splitting empty content still gives one empty element, so removeLast() has something to
    // take. Two finished lines followed by a half-written third give three elements, of which two
    // stay.
    QList<QByteArray> lines = testsupport::readFile(messageLogPath()).split('\n');
    lines.removeLast(); // what follows the last line break: nothing, or a line still being written
    for (const QByteArray& line : lines) {
        // An empty line is a box without text: it counts too.
        // Undo the log's escapes: "\n" a line break, "\\" a backslash.
        QString text;
        const QString escaped = QString::fromUtf8(line);
        // One pass from left to right, so an escaped backslash followed by the letter n stays a
        // backslash and an n instead of becoming a line break. A lone backslash at the end is
        // kept.
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == u'\\' && i + 1 < escaped.size()) {
                ++i;
                text += escaped[i] == u'n' ? QChar(u'\n') : escaped[i];
            } else {
                text += escaped[i];
            }
        }
        texts << text;
    }
    return texts;
}

bool ProgramSandbox::seedProgramFolder()
{
    // EnsureExists() runs in the test's own process, not in a child, so the variable is changed
    // here and restored on return.
    const ScopedEnv home("MORVANTA_HOME", homePath());
    return ProgramFolder::EnsureExists() == ProgramFolder::SeedResult::Seeded;
}

// Returns without waiting for the child to be up. The sandbox owns the process and deletes it, so
// callers must not.
QProcess* ProgramSandbox::start(const QStringList& arguments, const std::function<void()>& beforeExec)
{
    auto* process = new QProcess;
    m_processes << process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_HOME", homePath());
    env.insert("XDG_CONFIG_HOME", configPath());
    env.insert("XDG_RUNTIME_DIR", m_root.path() + "/" + Runtime);
    env.insert("QT_QPA_PLATFORM", m_platform);
    env.insert("MORVANTA_SHARE", testsupport::shareDir());
    env.insert("MORVANTA_TEST_EVENT_LOG", eventLogPath());
    env.insert("MORVANTA_TEST_MESSAGE_LOG", messageLogPath());
    // Inserted last, so a test's value replaces one set above under the same name.
    env.insert(m_variables);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    if (beforeExec) process->setChildProcessModifier(beforeExec);
    // Connected before the start, so early output is caught too.
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process] { errorBuffers()[process] += process->readAllStandardError(); });
    process->start(MORVANTA_BINARY, arguments);
    return process;
}

int ProgramSandbox::run(const QStringList& arguments)
{
    QProcess* process = start(arguments);
    // A child that outlasts the minute also gives -1 and keeps running until the sandbox is
    // destroyed.
    if (!process->waitForFinished(60000) || process->exitStatus() != QProcess::NormalExit) return -1;
    return process->exitCode();
}

QByteArray ProgramSandbox::errorOutput(QProcess* process) const
{
    // Adds what the signal has not yet delivered. Reading takes the bytes out of the process, so
    // none is stored twice, and repeated calls return the whole text.
    QByteArray& buffer = errorBuffers()[process];
    buffer += process->readAllStandardError();
    return buffer;
}

bool ProgramSandbox::instanceAnswers() const
{
    const sockaddr_un address = socketAddress(socketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

bool ProgramSandbox::leaveStaleSocket() const
{
    const sockaddr_un address = socketAddress(socketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file and closing leaves it there. Without listen() nobody
    // accepts, so a connection is refused. An existing file at the path makes bind() fail, and the
    // result is false.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && !instanceAnswers();
}

bool ProgramSandbox::reachesEventLoop(QProcess* process)
{
    if (!process->waitForStarted(60000)) return false;
    const auto running = [process] { return process->state() == QProcess::Running; };
    if (!waitFor([&] { return instanceAnswers() || !running(); }) || !running()) return false;
    // Counted before sending, as earlier requests have left lines too: with two in the log, the
    // wait ends at the third. Counting afterwards could include the new line and wait for one that
    // never comes.
    const qsizetype before = eventLog().count("8033\n");
    if (SingleInstance::SendMessageTo(socketPath(), ShowMainWindowMessage) != SingleInstance::SendResult::Delivered)
        return false;
    // The closing check turns away a process that logged the line and then ended.
    return waitFor([&] { return eventLog().count("8033\n") > before || !running(); }) && running();
}

bool ProgramSandbox::requestExit(QProcess* process)
{
    if (SingleInstance::SendMessageTo(socketPath(), ExitProgramMessage) != SingleInstance::SendResult::Delivered)
        return false;
    // Delivery only means the request was taken, so the end of the process is awaited separately.
    return waitFor([process] { return process->state() == QProcess::NotRunning; });
}

QStringList sanitizerReports(const QByteArray& errorOutput)
{
    static const char* const marks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                        "SUMMARY: ", "Segmentation fault", "terminate called"};
    QStringList found;
    for (const QByteArray& line : errorOutput.split('\n'))
        for (const char* mark : marks)
            if (line.contains(mark)) {
                found << QString::fromLocal8Bit(line);
                // A line with several marks is listed once. The result counts lines, not reports:
                // an error line and its summary line are two entries.
                break;
            }
    return found;
}

} // namespace programtest
