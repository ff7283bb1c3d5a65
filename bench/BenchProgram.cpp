#include "BenchProgram.h"

#include "program/Startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// Xlib's macros clash with Qt's headers: included last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace benchprogram {

namespace {
QString home;
std::unique_ptr<MessageAnswerer> answerer;
bool running = false;

// How long to wait before asking again whether a timed wait is over: every
// millisecond at first, then every hundredth of the wait so far (at most
// 10 ms). The figure is off by about 1% at most, and on a busy machine the
// asking (X round trips, which the X server answers too) no longer takes the
// processor from the program being timed.
int pollInterval(const QElapsedTimer& clock)
{
    return int(std::clamp<qint64>(clock.elapsed() / 100, 1, 10));
}
} // namespace

void UseFolders(const QString& root)
{
    home = root + "/home";
    const QString config = root + "/config", runtime = root + "/run";
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    // A runtime folder is private to its user; the program checks that.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("MORVANTA_HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

QString HomePath() { return home; }

bool Start()
{
    Stop();
    answerer.reset(); // only one may exist at a time
    answerer = std::make_unique<MessageAnswerer>();
    running = StartProgram({QStringLiteral("morvanta")}).outcome == StartupOutcome::Run;
    if (running) SettleEvents();
    return running;
}

void Stop()
{
    if (running) ShutDownProgram();
    running = false;
    // Windows the program left to be deleted later go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool FirstRun()
{
    const bool started = Start();
    Stop();
    return started;
}

MessageAnswerer& Messages()
{
    if (!answerer) answerer = std::make_unique<MessageAnswerer>();
    return *answerer;
}

bool LastMessageSaysCompleted()
{
    const QList<MessageAnswerer::Record>& shown = Messages().Shown();
    return !shown.isEmpty() && shown.back().text.contains(QLatin1String("completed"), Qt::CaseInsensitive);
}

void SettleEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace benchprogram

namespace benchprogram {

X11Session::X11Session()
{
    // Xvfb names its display on its output once it accepts connections.
    for (int display = 600 + int(QCoreApplication::applicationPid() % 300), tries = 0; tries < 30; ++display, ++tries) {
        auto* server = new QProcess;
        server->setProcessChannelMode(QProcess::MergedChannels);
        server->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"),
                                                QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        server->waitForStarted(10000);
        // It may warn first; the number comes on a line of its own.
        QByteArray said;
        const auto named = [&] { return said.split('\n').contains(QByteArray::number(display)); };
        while (server->state() == QProcess::Running && !named() && server->waitForReadyRead(10000))
            said += server->readAll();
        if (named()) {
            m_server = server;
            m_display = QStringLiteral(":%1").arg(display);
            qputenv("DISPLAY", m_display.toLocal8Bit());
            m_manager = new QProcess;
            m_manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_manager->setStandardOutputFile(QProcess::nullDevice());
            m_manager->start(QStringLiteral("openbox"), {});
            m_ok = m_manager->waitForStarted(10000);
            QThread::msleep(500); // the manager takes the display
            // A window closed between listing it and asking about it is a
            // BadWindow error, which Xlib's own handler answers by ending
            // the process: here it only means the window is not shown.
            XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
            m_x = XOpenDisplay(m_display.toLocal8Bit().constData());
            // A window asked about can go away between the questions (a box
            // answered, a menu closed); Xlib's own handler would end this
            // process on that error. The answers then say the window is not
            // shown.
            XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
            m_ok = m_ok && m_x;
            return;
        }
        server->kill();
        server->waitForFinished(3000);
        delete server;
    }
}

X11Session::~X11Session()
{
    if (m_x) XCloseDisplay(m_x);
    for (QProcess* process : {m_manager, m_server}) {
        if (!process) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
}

namespace {

// A property of 32-bit items (Xlib hands them as longs).
bool property32(::Display* x, Window w, const char* name, Atom type, std::vector<unsigned long>& out)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 1 << 16, False, type, &actual, &format, &count,
                           &after, &data) != Success)
        return false;
    const bool ok = data && actual == type && format == 32;
    if (ok) out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data) XFree(data);
    return ok;
}

QByteArray utf8Property(::Display* x, Window w, const char* name)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 1024, False, XInternAtom(x, "UTF8_STRING", False),
                           &actual, &format, &count, &after, &data) != Success)
        return {};
    QByteArray text =
        data && format == 8 ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(count)) : QByteArray();
    if (data) XFree(data);
    return text;
}

// Runs the program until `done` holds for it and what it has said on stderr
// (asked every millisecond), timed from its start; then ends it as the
// desktop session ends it, untimed. What it said goes on to our stderr, but
// for lines that are `mark`.
double timeProgram(const QString& binary, const QProcessEnvironment& added,
                   const std::function<bool(qint64 pid, const QByteArray& said)>& done, const QByteArray& mark = {})
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(added);
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    program.start(binary, {});
    double seconds = -1;
    QByteArray said;
    if (program.waitForStarted(60000)) {
        const qint64 pid = program.processId();
        while (program.state() == QProcess::Running && clock.elapsed() < 300000) {
            program.waitForReadyRead(pollInterval(clock));
            said += program.readAllStandardError();
            if (done(pid, said)) {
                seconds = clock.nsecsElapsed() / 1e9;
                break;
            }
        }
    }
    // The exit command runs, as at the end of the desktop session.
    program.terminate();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        seconds = -1;
    }
    said += program.readAllStandardError();
    for (const QByteArray& line : said.split('\n'))
        if (!line.isEmpty() && line != mark) std::fprintf(stderr, "%s\n", line.constData());
    return seconds;
}

} // namespace

unsigned long X11Session::Find(qint64 pid, const QByteArray& title) const
{
    std::vector<unsigned long> clients;
    if (!m_x || !property32(m_x, DefaultRootWindow(m_x), "_NET_CLIENT_LIST", XA_WINDOW, clients)) return 0;
    for (const unsigned long w : clients) {
        std::vector<unsigned long> pids;
        if (!property32(m_x, w, "_NET_WM_PID", XA_CARDINAL, pids) || pids.empty() || qint64(pids[0]) != pid) continue;
        if (!utf8Property(m_x, w, "_NET_WM_NAME").startsWith(title)) continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_x, w, &attributes) && attributes.map_state == IsViewable) return w;
    }
    return 0;
}

int X11Session::ShownCount(qint64 pid) const
{
    std::vector<unsigned long> clients;
    if (!m_x || !property32(m_x, DefaultRootWindow(m_x), "_NET_CLIENT_LIST", XA_WINDOW, clients)) return 0;
    int shown = 0;
    for (const unsigned long w : clients) {
        std::vector<unsigned long> pids;
        XWindowAttributes attributes;
        if (property32(m_x, w, "_NET_WM_PID", XA_CARDINAL, pids) && !pids.empty() && qint64(pids[0]) == pid &&
            XGetWindowAttributes(m_x, w, &attributes) && attributes.map_state == IsViewable)
            ++shown;
    }
    return shown;
}

QList<unsigned long> X11Session::ShownWindows(qint64 pid) const
{
    QList<unsigned long> shown;
    std::vector<unsigned long> clients;
    if (!m_x || !property32(m_x, DefaultRootWindow(m_x), "_NET_CLIENT_LIST", XA_WINDOW, clients)) return shown;
    for (const unsigned long w : clients) {
        std::vector<unsigned long> pids;
        XWindowAttributes attributes;
        if (property32(m_x, w, "_NET_WM_PID", XA_CARDINAL, pids) && !pids.empty() && qint64(pids[0]) == pid &&
            XGetWindowAttributes(m_x, w, &attributes) && attributes.map_state == IsViewable)
            shown.append(w);
    }
    return shown;
}

QByteArray X11Session::Title(unsigned long w) const { return m_x ? utf8Property(m_x, w, "_NET_WM_NAME") : QByteArray(); }

bool X11Session::Painted(unsigned long w) const
{
    XWindowAttributes attributes;
    if (!m_x || !XGetWindowAttributes(m_x, w, &attributes) || attributes.map_state != IsViewable) return false;
    XImage* image = XGetImage(m_x, w, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return false;
    unsigned long colours[3] = {};
    int seen = 0;
    for (int y = 0; y < attributes.height && seen < 3; y += 2)
        for (int x = 0; x < attributes.width && seen < 3; x += 2) {
            const unsigned long pixel = XGetPixel(image, x, y);
            if (std::find(colours, colours + seen, pixel) == colours + seen) colours[seen++] = pixel;
        }
    XDestroyImage(image);
    return seen >= 3;
}

double TimeProgramUntil(const QString& binary, const QProcessEnvironment& added, const QByteArray& mark)
{
    return timeProgram(
        binary, added, [&](qint64, const QByteArray& said) { return said.split('\n').contains(mark); }, mark);
}

double TimeProgramUntilShown(const QString& binary, const QProcessEnvironment& added, const X11Session& session,
                             const QByteArray& title)
{
    return timeProgram(binary, added, [&](qint64 pid, const QByteArray&) { return session.Shown(pid, title); });
}

ProgramOnDisplay::ProgramOnDisplay(const X11Session& session, const QString& binary, const QProcessEnvironment& added)
    : m_session(session), m_program(new QProcess)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(added);
    m_program->setProcessEnvironment(environment);
    m_program->setStandardOutputFile(QProcess::nullDevice());
    m_program->setReadChannel(QProcess::StandardError);
    for (const QByteArray& mark : environment.value(QStringLiteral("MORVANTA_TEST_MARKS")).toUtf8().split(','))
        if (!mark.trimmed().isEmpty()) m_marks << mark.trimmed();
    m_program->start(binary, {});
    m_program->waitForStarted(60000);
}

ProgramOnDisplay::~ProgramOnDisplay()
{
    // The exit command runs, as at the end of the desktop session.
    m_program->terminate();
    if (!m_program->waitForFinished(60000)) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
    drain();
    for (const QByteArray& line : m_said.split('\n'))
        if (!line.isEmpty() && !m_marks.contains(line)) std::fprintf(stderr, "%s\n", line.constData());
    delete m_program;
}

int ProgramOnDisplay::SaidCount(const QByteArray& line)
{
    drain();
    return int(m_said.split('\n').count(line));
}

qint64 ProgramOnDisplay::Pid() const
{
    return m_program->state() == QProcess::Running ? m_program->processId() : 0;
}

bool ProgramOnDisplay::Keys(const QStringList& names)
{
    return Xdotool(QStringList{"key", "--delay", "30"} + names);
}

int ProgramOnDisplay::OpenFromFileMenu(int downs)
{
    const qint64 pid = Pid();
    if (!pid || WaitUntil([&] { return m_session.Shown(pid, "Morvanta"); }, 60000) < 0) return -1;
    // The desktop calendar's window comes up a little after the main one.
    QThread::msleep(1000);
    const int windows = m_session.ShownCount(pid);
    QStringList menu{"alt+f"};
    for (int i = 0; i < downs; ++i) menu << "Down";
    menu << "Return";
    if (!Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Morvanta$", "windowactivate",
                  "--sync"}) ||
        !Keys(menu) || WaitUntil([&] { return m_session.ShownCount(pid) > windows; }, 60000) < 0)
        return -1;
    return windows;
}

double TimeFindWindow(ProgramOnDisplay& program, const X11Session& session, const QString& word, bool typeWord,
                      const QByteArray& paintedMark)
{
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "the find through the window: %s\n", what);
        return -1.0;
    };
    const qint64 pid = program.Pid();
    if (!pid || program.WaitUntil([&] { return session.Shown(pid, "Morvanta"); }, 120000) < 0)
        return fail("no main window");
    // A key sent while the window manager still hands the focus back (from
    // a window just closed, or from the desktop calendar coming up) may go
    // nowhere: sent again then.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        QThread::msleep(300);
        ProgramOnDisplay::Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Morvanta$",
                                   "windowactivate", "--sync"});
        QThread::msleep(200);
        opened = ProgramOnDisplay::Keys({"ctrl+f"}) && program.WaitShown("Find", 10000) != 0;
    }
    if (!opened) return fail("no Find window");
    const int windows = session.ShownCount(pid) - 1;
    QThread::msleep(300);
    // The box opens holding the last word looked for, selected: typed over
    // the first time only. (Typing a word of the history that is not the
    // last one would open the box's completion list, which takes the Enter.)
    if (typeWord &&
        (!ProgramOnDisplay::Keys({"ctrl+a"}) || !ProgramOnDisplay::Xdotool({"type", "--delay", "5", word})))
        return fail("the word was not typed");
    QThread::msleep(300);
    const int marks = program.SaidCount(paintedMark);
    const double seconds = program.TimeUntil([] { ProgramOnDisplay::Keys({"Return"}); },
                                             [&] { return program.SaidCount(paintedMark) > marks; }, 120000);
    if (seconds < 0) return fail("no hits painted");
    // The hits have the focus; Esc closes the window.
    ProgramOnDisplay::Keys({"Escape"});
    if (program.WaitUntil([&] { return session.ShownCount(program.Pid()) <= windows; }, 30000) < 0)
        return fail("the window did not close");
    return seconds;
}

namespace {

// The state letter and the processor time (user and system, in clock ticks)
// of a process's main thread; false when it cannot be read.
bool mainThreadState(qint64 pid, char& state, qint64& ticks)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold blanks: the fields after it count
    // from its closing parenthesis (state is field 3, utime 14, stime 15).
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13) return false;
    state = fields[0].isEmpty() ? '?' : fields[0][0];
    ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return true;
}

} // namespace

double ProgramOnDisplay::WaitAtRest(int quietMs, int milliseconds)
{
    QElapsedTimer clock, quiet;
    clock.start();
    qint64 quietTicks = -1;
    while (m_program->state() == QProcess::Running && clock.elapsed() < milliseconds) {
        char state = '?';
        qint64 ticks = 0;
        if (!mainThreadState(m_program->processId(), state, ticks)) return -1;
        if (state != 'S' || ticks != quietTicks) {
            quiet.invalidate();
            quietTicks = state == 'S' ? ticks : -1;
        }
        if (state == 'S' && !quiet.isValid()) quiet.start();
        if (quiet.isValid() && quiet.elapsed() >= quietMs) return clock.nsecsElapsed() / 1e9;
        m_program->waitForReadyRead(5);
        drain();
    }
    return -1;
}

void ProgramOnDisplay::drain() { m_said += m_program->readAllStandardError(); }

unsigned long ProgramOnDisplay::WaitShown(const QByteArray& title, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (m_program->state() == QProcess::Running && clock.elapsed() < milliseconds) {
        if (const unsigned long w = m_session.Find(m_program->processId(), title)) return w;
        m_program->waitForReadyRead(5);
        drain();
    }
    return 0;
}

bool ProgramOnDisplay::Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

double ProgramOnDisplay::TimeUntil(const std::function<void()>& act, const std::function<bool()>& done,
                                   int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    act();
    while (m_program->state() == QProcess::Running && clock.elapsed() < milliseconds) {
        if (done()) return clock.nsecsElapsed() / 1e9;
        m_program->waitForReadyRead(pollInterval(clock));
        drain();
    }
    return -1;
}

} // namespace benchprogram
