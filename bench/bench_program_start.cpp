// The start and the exit of the program as the user waits for them, with its
// usual settings file and with one of 50 MB (a key of long values beside the
// program's own, as another program may leave it), against a copy of that file
// by cp. The program runs as a process of its own on an X display of its own
// (Xvfb, started here) under a window manager (openbox), in a folder and
// settings folder of its own, and puts its wallpaper on that display's root
// window as on a desktop:
//  - start: from starting the process to its main window being shown (mapped
//    and viewable, as the window manager reports its client windows);
//  - exit: from the exit message (the one an outside program sends, which runs
//    the exit command) to the end of the process.
// Every run starts and ends the program with each settings file and copies the
// file, the order turning from run to run; the settings file is put back
// before each start, so each start reads the same file. The 50 MB file is also
// read as the program's own save leaves it, which is what a user starting the
// program meets (the start and the exit save their changes, the tip shown
// next for one): a start and exit from the file put back, then the start
// measured from the file that exit wrote, its pages in the page cache as that
// save left them.
// A start shows the tip of the day, which moves on to the next tip: a setting
// that changes, so those starts and exits save the file. Both files are also
// used with the tip of the day switched off, as a user may have it: a start
// and an exit that change no setting, which must leave the file as it was
// (its bytes, inode and time stamp are checked after every such run, and a
// rewrite is told).
//
//   bench_program_start
// prints each side's first run and median, and the time the large file adds
// to the start and to the exit over its copy's time.
#include "BenchSupport.h"
#include "platform/core/ProgramFolder.h"
#include "platform/shell/SingleInstance.h"
#include "program/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using benchsupport::RunLog;
using Clock = std::chrono::steady_clock;
constexpr int Runs = 7;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// How long to wait before asking again whether a timed wait is over: every
// millisecond at first, then every hundredth of the wait so far (at most
// 10 ms), as the other window benchmarks ask. The figure is off by about 1%
// at most, and on a busy machine the asking (X round trips, which the X
// server answers too) does not take the processor from the program timed.
void pause(Clock::time_point start)
{
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    QThread::msleep(unsigned(std::clamp<long long>(waited / 100, 1, 10)));
}

// The program's folder, settings folder and runtime folder.
class Sandbox
{
public:
    Sandbox()
    {
        QDir root(m_root.path());
        root.mkpath("config/Velmora");
        root.mkpath("run");
        QFile::setPermissions(m_root.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("MORVANTA_HOME", QFile::encodeName(home()));
        if (ProgramFolder::EnsureExists() != ProgramFolder::SeedResult::Seeded) {
            std::fprintf(stderr, "the program folder was not made\n");
            std::exit(1);
        }
    }
    QString home() const { return m_root.path() + "/home"; }
    QString settings() const { return m_root.path() + "/config/Velmora/registry.reg"; }
    QString socket() const { return m_root.path() + "/run/" + InstanceSocketName; }
    QString path(const QString& name) const { return m_root.path() + "/" + name; }
    void setDisplay(const QString& display) { m_display = display; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MORVANTA_HOME", home());
        env.insert("XDG_CONFIG_HOME", m_root.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", m_root.path() + "/run");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", m_display);
        env.insert("MORVANTA_SHARE", MORVANTA_BENCH_SHARE);
        // Message boxes are answered at once (and written here) instead of waiting.
        env.insert("MORVANTA_TEST_MESSAGE_LOG", m_root.path() + "/messages.log");
        return env;
    }

private:
    QTemporaryDir m_root;
    QString m_display;
};

// An X display of our own with a window manager on it, for as long as the
// benchmark runs; both end with it.
class XSession
{
public:
    bool Start()
    {
        // Xvfb picks a free display and tells its number.
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"});
        if (!m_server.waitForStarted(10000)) return false;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000)) number += m_server.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty()) return false;
        m_display = ":" + QString::fromLatin1(number);
        m_x = XOpenDisplay(m_display.toLatin1().constData());
        if (!m_x) return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        m_manager.setProcessEnvironment(env);
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_manager.start("openbox", {"--sm-disable"});
        if (!m_manager.waitForStarted(10000)) return false;
        // The manager is up once it names itself on the root window.
        const auto started = Clock::now();
        while (!rootProperty("_NET_SUPPORTING_WM_CHECK", XA_WINDOW)) {
            if (secondsSince(started) > 30) return false;
            QThread::msleep(10);
        }
        return true;
    }
    ~XSession() { Stop(); }
    void Stop()
    {
        if (m_x) XCloseDisplay(m_x);
        m_x = nullptr;
        for (QProcess* p : {&m_manager, &m_server}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    QString DisplayName() const { return m_display; }

    // Whether a window of process pid titled `title` is shown: one of the
    // window manager's client windows, mapped and viewable.
    bool Shown(qint64 pid, const QByteArray& title)
    {
        std::vector<Window> clients;
        if (!windowList(DefaultRootWindow(m_x), "_NET_CLIENT_LIST", clients)) return false;
        for (const Window w : clients) {
            std::vector<Window> pids;
            if (!cardinals(w, "_NET_WM_PID", pids) || pids.empty() || qint64(pids[0]) != pid) continue;
            if (utf8(w, "_NET_WM_NAME") != title) continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_x, w, &attributes) && attributes.map_state == IsViewable) return true;
        }
        return false;
    }

private:
    bool rootProperty(const char* name, Atom type)
    {
        std::vector<Window> values;
        return property(DefaultRootWindow(m_x), name, type, values) && !values.empty();
    }
    bool windowList(Window w, const char* name, std::vector<Window>& out) { return property(w, name, XA_WINDOW, out); }
    bool cardinals(Window w, const char* name, std::vector<Window>& out) { return property(w, name, XA_CARDINAL, out); }
    // A property of 32-bit items (Xlib hands them as longs).
    bool property(Window w, const char* name, Atom type, std::vector<Window>& out)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_x, w, XInternAtom(m_x, name, False), 0, 1 << 16, False, type, &actual, &format,
                               &count, &after, &data) != Success)
            return false;
        const bool ok = data && actual == type && format == 32;
        if (ok) out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        if (data) XFree(data);
        return ok;
    }
    QByteArray utf8(Window w, const char* name)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom utf8String = XInternAtom(m_x, "UTF8_STRING", False);
        if (XGetWindowProperty(m_x, w, XInternAtom(m_x, name, False), 0, 1024, False, utf8String, &actual, &format,
                               &count, &after, &data) != Success)
            return {};
        QByteArray text = data && format == 8 ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(count))
                                              : QByteArray();
        if (data) XFree(data);
        return text;
    }

    QProcess m_server, m_manager;
    QString m_display;
    Display* m_x = nullptr;
};

XSession& xsession()
{
    static XSession session;
    static const bool started = [] {
        if (!session.Start()) {
            std::fprintf(stderr, "Xvfb and openbox did not start\n");
            std::exit(1);
        }
        return true;
    }();
    (void)started;
    return session;
}

Sandbox& sandbox()
{
    static Sandbox box;
    box.setDisplay(xsession().DisplayName());
    return box;
}

// Whether the program listens at its instance socket (a connection only,
// no message).
bool answers(const QString& socket)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socket);
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof(address.sun_path) - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

struct StartAndExit
{
    double start = 0, exit = 0;
    bool ok = false;
};

// One start of the program and its exit. The first start (which opens the
// first-run options) is waited for at its instance socket, every other until
// its main window is shown.
StartAndExit runProgram(bool untilShown = true)
{
    Sandbox& box = sandbox();
    QProcess program;
    program.setProcessEnvironment(box.environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    StartAndExit times;
    const auto started = Clock::now();
    program.start(MORVANTA_BENCH_BINARY, {});
    if (!program.waitForStarted(60000)) return times;
    const qint64 pid = program.processId();
    while (untilShown ? !xsession().Shown(pid, "Morvanta") : !answers(box.socket())) {
        if (program.state() != QProcess::Running || secondsSince(started) > 300) return times;
        pause(started);
    }
    times.start = secondsSince(started);
    // The instance socket opens before the main window is shown.
    while (!answers(box.socket())) {
        if (program.state() != QProcess::Running || secondsSince(started) > 300) return times;
        pause(started);
    }
    const auto exiting = Clock::now();
    if (SingleInstance::SendMessageTo(box.socket(), ExitProgramMessage) != SingleInstance::SendResult::Delivered)
        return times;
    if (!program.waitForFinished(300000)) {
        program.kill();
        program.waitForFinished();
        return times;
    }
    times.exit = secondsSince(exiting);
    times.ok = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    return times;
}

// The settings file the program leaves once its starts have settled, and the
// same with a key of long values added up to 50 MB. The second start still
// changes a setting once (the first exit leaves the program's bitmap up as the
// wallpaper, which that start takes on as the background picture); from the
// third on, a start writes nothing, as a user's usual start.
struct SettingsFiles
{
    QByteArray normal, large;
    QByteArray quietNormal, quietLarge; // the same with the tip of the day off
};

// The file with the tip of the day switched off, as a user may have it.
QByteArray withoutTips(QByteArray settings)
{
    const QByteArray on = "\"ShowTips\"=dword:00000001\n", off = "\"ShowTips\"=dword:00000000\n";
    if (settings.count(on) != 1) {
        std::fprintf(stderr, "the settings file does not switch the tip of the day on once\n");
        std::exit(1);
    }
    return settings.replace(on, off);
}

const SettingsFiles& settingsFiles()
{
    static const SettingsFiles files = [] {
        SettingsFiles f;
        if (!runProgram(false).ok || !runProgram().ok) {
            std::fprintf(stderr, "the first starts failed\n");
            std::exit(1);
        }
        QFile written(sandbox().settings());
        written.open(QIODevice::ReadOnly);
        f.normal = written.readAll();
        f.large = f.normal;
        if (!f.large.endsWith("\n\n")) f.large += '\n';
        f.large += "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Big]\n";
        const QByteArray filler(60, 'x');
        for (int i = 0; f.large.size() < (50 << 20); ++i)
            f.large += "\"Value" + QByteArray::number(i) + "\"=\"" + filler + "\"\n";
        f.large += '\n';
        f.quietNormal = withoutTips(f.normal);
        f.quietLarge = withoutTips(f.large);
        QFile large(sandbox().path("large.reg"));
        large.open(QIODevice::WriteOnly);
        large.write(f.large);
        return f;
    }();
    return files;
}

void putSettings(const QByteArray& content)
{
    QFile file(sandbox().settings());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        std::fprintf(stderr, "the settings file was not written\n");
        std::exit(1);
    }
    // On the disk, as a file from an earlier session: else the program's own
    // save, which syncs its file, would wait for these 50 MB to be written too.
    file.close();
    // Older than the time stamps' granularity, as a file from an earlier session.
    QThread::msleep(200);
}

struct FileStamp
{
    bool ok = false;
    ino_t inode = 0;
    timespec modified = {};
    off_t size = 0;
};

FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
    struct stat st = {};
    stamp.ok = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    stamp.inode = st.st_ino;
    stamp.modified = st.st_mtim;
    stamp.size = st.st_size;
    return stamp;
}

// Runs with the tip of the day off, and how many of them wrote the file.
int quietRuns = 0, quietRewrites = 0;

// One start and exit with `settings` put back before it. `changesNothing`:
// the start and the exit change no setting, so the file must be left as it
// was (bytes, inode, time stamp).
void runWith(const std::string& name, const QByteArray& settings, bool changesNothing = false)
{
    putSettings(settings);
    const FileStamp before = stampOf(sandbox().settings());
    const StartAndExit times = runProgram();
    if (!times.ok) {
        std::fprintf(stderr, "the program with the %s settings did not start and end\n", name.c_str());
        return;
    }
    if (changesNothing) {
        const FileStamp after = stampOf(sandbox().settings());
        QFile file(sandbox().settings());
        const bool same = after.ok && before.ok && after.inode == before.inode && after.size == before.size &&
                          after.modified.tv_sec == before.modified.tv_sec &&
                          after.modified.tv_nsec == before.modified.tv_nsec && file.open(QIODevice::ReadOnly) &&
                          file.readAll() == settings;
        ++quietRuns;
        if (!same) {
            ++quietRewrites;
            std::fprintf(stderr, "a start and exit with the %s settings that changed no setting wrote the file\n",
                         name.c_str());
        }
    }
    const std::string side = name + " settings" + (changesNothing ? ", tip of the day off" : "");
    RunLog::Instance().Add("start, " + side, times.start);
    RunLog::Instance().Add("exit, " + side, times.exit);
}

void runWithSaved(const QByteArray& settings)
{
    putSettings(settings);
    if (!runProgram().ok) {
        std::fprintf(stderr, "the program with the 50 MB settings did not start and end\n");
        return;
    }
    // Older than the time stamps' granularity, as putSettings leaves it.
    QThread::msleep(200);
    const StartAndExit times = runProgram();
    if (!times.ok) {
        std::fprintf(stderr, "the program with the 50 MB settings it saved did not start and end\n");
        return;
    }
    RunLog::Instance().Add("start, 50 MB settings saved by the program", times.start);
    RunLog::Instance().Add("exit, 50 MB settings saved by the program", times.exit);
}

// The yardstick: cp copying the 50 MB file (the whole process).
void copyLargeFile()
{
    const QString copy = sandbox().path("copy.reg");
    QFile::remove(copy);
    const auto started = Clock::now();
    const int code = QProcess::execute("cp", {sandbox().path("large.reg"), copy});
    const double seconds = secondsSince(started);
    if (code != 0) std::fprintf(stderr, "cp failed\n");
    else RunLog::Instance().Add("cp of the 50 MB file", seconds);
    // The copy is written to the disk before the next side runs (untimed), so
    // that no save of the program waits for it.
    QFile written(copy);
    if (written.open(QIODevice::ReadWrite)) ::fsync(written.handle());
}

void BM_StartAndExitInTurns(benchmark::State& state)
{
    const SettingsFiles& files = settingsFiles();
    const std::vector<std::function<void()>> sides = {
        [&] { runWith("50 MB", files.large); },
        [&] { runWith("usual", files.normal); },
        copyLargeFile,
        [&] { runWithSaved(files.large); },
        [&] { runWith("50 MB", files.quietLarge, true); },
        [&] { runWith("usual", files.quietNormal, true); },
    };
    int run = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < sides.size(); ++i) sides[(size_t(run) + i) % sides.size()]();
        ++run;
    }
    state.counters["usual_settings_bytes"] = double(files.normal.size());
    state.counters["large_settings_bytes"] = double(files.large.size());
}
BENCHMARK(BM_StartAndExitInTurns)->Iterations(Runs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool ran = benchsupport::RunInterleaved(argc, argv);
    xsession().Stop();
    if (!ran) return 1;
    RunLog& log = RunLog::Instance();
    if (log.Median("start, 50 MB settings") <= 0) return 0;
    log.Report({{"start, 50 MB settings", "start, usual settings"},
                {"exit, 50 MB settings", "exit, usual settings"},
                {"start, 50 MB settings saved by the program", "start, usual settings"},
                {"exit, 50 MB settings saved by the program", "exit, usual settings"},
                {"start, 50 MB settings", "cp of the 50 MB file"},
                {"exit, 50 MB settings", "cp of the 50 MB file"},
                {"start, 50 MB settings, tip of the day off", "start, usual settings, tip of the day off"},
                {"exit, 50 MB settings, tip of the day off", "exit, usual settings, tip of the day off"},
                {"start, 50 MB settings, tip of the day off", "cp of the 50 MB file"},
                {"exit, 50 MB settings, tip of the day off", "cp of the 50 MB file"}});
    const double copy = log.Median("cp of the 50 MB file");
    struct Case
    {
        const char *large, *usual, *said;
    };
    for (const Case& c : {Case{"50 MB settings", "usual settings", ""},
                          Case{"50 MB settings saved by the program", "usual settings", " saved by the program"},
                          Case{"50 MB settings, tip of the day off", "usual settings, tip of the day off",
                               " with the tip of the day off (no setting changed)"}}) {
        for (const char* what : {"start", "exit"}) {
            const double added = log.Median(std::string(what) + ", " + c.large) -
                                 log.Median(std::string(what) + ", " + c.usual);
            std::printf("the 50 MB file%s adds %.0f ms to the %s: %.1f times its copy (%.0f ms)\n", c.said,
                        added * 1e3, what, added / copy, copy * 1e3);
        }
    }
    std::printf("starts and exits that changed no setting: %d, of which %d wrote the settings file\n", quietRuns,
                quietRewrites);
    return 0;
}
