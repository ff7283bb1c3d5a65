/*
 * Measures work several ways and compares the results side by side. RunInTurns runs competing
 * sides and files their figures in the one RunLog of the process, from which Report later prints
 * medians and ratios. Memory and crash isolation come from RunInChild, which forks, lets the work
 * drive a Stopwatch and sends the result back through a pipe. RunFreshProcess instead starts the
 * executable anew and reads the line PrintFreshRun wrote there. RunInterleaved is the entry that
 * hands the arguments to the benchmark library and runs it.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchsupport {

// Built on the first call and shared by the whole process. A child forked by RunInChild has its
// own copy, so figures added there never reach the parent's log.
RunLog& RunLog::Instance()
{
    static RunLog log;
    return log;
}

void RunLog::Add(const std::string& side, double value) { m_runs[side].push_back(value); }

// Takes a copy, so sorting leaves the log in run order, which Report's "first" column relies on.
// {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5; no values give 0.
double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double RunLog::Median(const std::string& side) const
{
    const auto it = m_runs.find(side);
    // Qualified, because the plain name would find this member instead of the free function.
    return it == m_runs.end() ? 0 : benchsupport::Median(it->second);
}

double RunLog::Max(const std::string& side) const
{
    const auto it = m_runs.find(side);
    return it == m_runs.end() || it->second.empty() ? 0 : *std::max_element(it->second.begin(), it->second.end());
}

void RunLog::Report(const std::vector<std::pair<std::string, std::string>>& pairs, const char* unit,
                    double scale) const
{
    auto first = [&](const std::string& side) {
        const auto it = m_runs.find(side);
        return it == m_runs.end() || it->second.empty() ? 0.0 : it->second.front();
    };
    auto runs = [&](const std::string& side) {
        const auto it = m_runs.find(side);
        return it == m_runs.end() ? size_t(0) : it->second.size();
    };
    const std::string firstHead = std::string("first ") + unit, medianHead = std::string("median ") + unit;
    // The name columns are as wide as their longest name.
    int sideWidth = 4, yardWidth = 9;
    for (const auto& [side, yardstick] : pairs) {
        sideWidth = std::max(sideWidth, int(side.size()));
        yardWidth = std::max(yardWidth, int(yardstick.size()));
    }
    std::printf("\n%-*s %-*s %5s %12s %12s %12s %12s %7s\n", sideWidth, "side", yardWidth, "yardstick", "runs",
                firstHead.c_str(), medianHead.c_str(), "yard first", "yard median", "ratio");
    for (const auto& [side, yardstick] : pairs) {
        const double median = Median(side), yard = Median(yardstick);
        // The ratio uses unscaled medians, as the scale would cancel out; it prints 0 when the
        // yardstick has no runs or a median of 0.
        std::printf("%-*s %-*s %5zu %12.2f %12.2f %12.2f %12.2f %7.2f\n", sideWidth, side.c_str(), yardWidth,
                    yardstick.c_str(),
                    runs(side), first(side) * scale, median * scale, first(yardstick) * scale, yard * scale,
                    yard > 0 ? median / yard : 0.0);
    }
    std::fflush(stdout);
}

bool RunInTurns(benchmark::State& state, const std::vector<Side>& sides)
{
    size_t turn = 0;
    for (auto _ : state) {
        std::vector<double> values(sides.size(), 0);
        for (size_t i = 0; i < sides.size(); ++i) {
            // Each iteration starts one side further on, so no side keeps the same place: with
            // three sides the orders are 0 1 2, then 1 2 0, then 2 0 1.
            const size_t side = (turn + i) % sides.size();
            values[side] = sides[side].run();
            // A negative value is how a side reports failure.
            if (values[side] < 0) {
                state.SkipWithError((sides[side].name + " failed").c_str());
                return false;
            }
        }
        ++turn;
        // Logged only once every side has succeeded, so a failed turn leaves no partial row.
        for (size_t side = 0; side < sides.size(); ++side) RunLog::Instance().Add(sides[side].name, values[side]);
        // The library is given the first side's value as the iteration's time; the others appear
        // only in the log.
        state.SetIterationTime(values.empty() ? 0 : values.front());
    }
    return true;
}

namespace {
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

long ResetPeakKb()
{
    // Writing 5 makes Linux lower the peak (VmHWM) to the present resident size. The temporary
    // stream closes at the end of this statement, so the reset is done before VmRSS is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKb("VmRSS");
}

void Stopwatch::Start()
{
    // The peak is measured from here.
    m_rssBefore = ResetPeakKb();
    // Read last, so that the /proc work above is not timed.
    m_started = nowNs();
}

void Stopwatch::Stop() { m_seconds = double(nowNs() - m_started) / 1e9; }

long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the whole key match. stol then skips the blanks before the number and stops
    // at the unit after it.
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

ChildResult RunInChild(const std::function<double(Stopwatch&)>& work)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    // Otherwise the child would inherit unwritten output and could print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        ChildResult result;
        try {
            Stopwatch watch;
            result.value = work(watch);
            result.seconds = watch.Seconds();
            // The peak since Start less the resident size at Start, so it must be read before the
            // child ends.
            result.peakGrowthKb = double(StatusKb("VmHWM") - watch.RssBeforeKb());
            result.ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the child's work failed: %s\n", e.what());
        }
        const ssize_t written = write(fds[1], &result, sizeof result);
        // Leaves without exit handlers or static destructors, which belong to the parent.
        _exit(written == ssize_t(sizeof result) ? 0 : 1);
    }
    // While the parent held a write end, read would not see the end of the pipe if the child died
    // without writing.
    close(fds[1]);
    ChildResult result;
    if (child > 0) {
        const ssize_t got = read(fds[0], &result, sizeof result);
        if (got != ssize_t(sizeof result)) result = {};
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal or ending with an error does not count, even if a full result
        // arrived.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.ok = false;
    }
    close(fds[0]);
    return result;
}

namespace {
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

double ProcessCpuSeconds() { return cpuSeconds(RUSAGE_SELF); }
// The system counts only children that have ended and been waited for.
double ChildrenCpuSeconds() { return cpuSeconds(RUSAGE_CHILDREN); }

FreshRun RunFreshProcess(const char* variable, const QString& value)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    FreshRun run;
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return run;
    // Only the last line counts, so the child may print others before it, but nothing after
    // PrintFreshRun's.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> figures = lines.isEmpty() ? QList<QByteArray>() : lines.back().split(' ');
    if (figures.size() != 3 || figures[0] != "fresh-run") return run;
    bool secondsOk = false, cpuOk = false;
    run.seconds = figures[1].toDouble(&secondsOk);
    run.cpuSeconds = figures[2].toDouble(&cpuOk);
    run.ok = secondsOk && cpuOk;
    return run;
}

void PrintFreshRun(double seconds, double cpuSeconds)
{
    // Not printf's %f: a fresh process has taken the locale from the system,
    // and in de_DE or ru_RU it writes a decimal comma the parent cannot read.
    const QByteArray line = "fresh-run " + QByteArray::number(seconds, 'f', 6) + ' ' +
                            QByteArray::number(cpuSeconds, 'f', 6) + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

void InterleaveByDefault(int& argc, char**& argv)
{
    // Static, because argv points into these after the return.
    static std::vector<char*> args;
    static char flag[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    // A caller's own interleaving choice wins, and the arguments stay untouched.
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "interleaving")) return;
    args.insert(args.begin() + 1, flag);
    args.push_back(nullptr);
    // The closing null is not counted: a program name and one argument become argc 3.
    argc = int(args.size()) - 1;
    argv = args.data();
}

bool RunInterleaved(int& argc, char**& argv)
{
    InterleaveByDefault(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left over stops the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

// The parent's memory does not grow from the writing, since it happens in the child; a failure
// ends the whole benchmark.
void WriteInChild(const std::function<void()>& write)
{
    const ChildResult written = RunInChild([&](Stopwatch&) {
        write();
        return 0.0;
    });
    if (!written.ok) {
        std::fprintf(stderr, "the benchmark's file was not written\n");
        std::exit(1);
    }
}

} // namespace benchsupport
