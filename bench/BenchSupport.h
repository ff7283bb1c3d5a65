#pragma once
// What the benchmarks share: the runs of each side of a comparison taking
// turns (first run, median, ratio to its yardstick), and work run in a child
// process or a fresh process of its own.
#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// The timed runs of every side, in the order they ran. Run with
// --benchmark_enable_random_interleaving (the mains below turn it on) the
// sides of a comparison take turns, so a machine that gets busier or quieter
// meanwhile weighs on both alike.
class RunLog
{
public:
    static RunLog& Instance();
    // A run's time in seconds, or another measure of it (see Report).
    void Add(const std::string& side, double value);
    // Prints, for each pair (side, yardstick), both sides' first run and
    // median and the ratio of the medians; values times `scale` in `unit`
    // (by default seconds shown as ms).
    void Report(const std::vector<std::pair<std::string, std::string>>& pairs, const char* unit = "ms",
                double scale = 1e3) const;
    double Median(const std::string& side) const;
    // The largest of a side's runs (0 for none): for a limit no run may pass.
    double Max(const std::string& side) const;

private:
    std::map<std::string, std::vector<double>> m_runs;
};

// One side of a comparison: its name in the RunLog and one run of it, which
// returns its seconds (or another measure), negative when it failed.
struct Side
{
    std::string name;
    std::function<double()> run;
};

// Runs every side once per iteration, each iteration starting with the next
// side in the list, so a machine that gets busier or quieter weighs on all
// alike; every run goes into the RunLog, and the iteration's time (manual
// time) is the first side's. False, with the benchmark skipped, when a side
// failed.
bool RunInTurns(benchmark::State& state, const std::vector<Side>& sides);

// What a child process measured.
struct ChildResult
{
    bool ok = false;
    double seconds = 0;     // of the timed part
    double peakGrowthKb = 0; // VmHWM at the end less VmRSS before the timed part
    double value = 0;       // whatever else the work reports (a count)
};

// Runs `work` in a child process forked from this one: it starts with the
// heap of this process as it is now, never with one that an earlier run
// filled and freed. The work times itself (Stopwatch) and returns a value.
class Stopwatch
{
public:
    void Start();
    void Stop();
    double Seconds() const { return m_seconds; }
    long RssBeforeKb() const { return m_rssBefore; }

private:
    double m_seconds = 0;
    long m_rssBefore = 0;
    qint64 m_started = 0;
};
ChildResult RunInChild(const std::function<double(Stopwatch&)>& work);

// A value in kB from /proc/self/status ("VmRSS", "VmHWM"), or -1.
long StatusKb(const char* key);

// Adds --benchmark_enable_random_interleaving=true unless the arguments
// speak of interleaving; the result lives as long as the program.
void InterleaveByDefault(int& argc, char**& argv);

// Interleaved by default, then Google Benchmark's own start, run and end;
// false when the arguments hold one it does not know.
bool RunInterleaved(int& argc, char**& argv);

// A child process writes the file (so that nothing of the writing stays in
// this process's heap); the program ends when it fails.
void WriteInChild(const std::function<void()>& write);

// Resets the peak (VmHWM) to the resident size now and returns that size in
// kB, so that the next peak read is what came after.
long ResetPeakKb();

// Processor time (user and system) of this process, or of its ended
// children, in seconds.
double ProcessCpuSeconds();
double ChildrenCpuSeconds();

// The figures of one run in a fresh process.
struct FreshRun
{
    bool ok = false;
    double seconds = 0;    // wall clock of the timed part
    double cpuSeconds = 0; // processor time of the timed part
};

// Starts this program again, a process of its own (not a fork: nothing this
// process loaded, built or cached is there), with `variable` set to `value`.
// The program, seeing the variable, does its setting up and one timed run,
// and ends with PrintFreshRun. Affinity (taskset) passes on to the child.
FreshRun RunFreshProcess(const char* variable, const QString& value);
// The child's last line of output, the one RunFreshProcess reads.
void PrintFreshRun(double seconds, double cpuSeconds);

// The median of some values (0 for none).
double Median(std::vector<double> values);

} // namespace benchsupport
