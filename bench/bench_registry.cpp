// The settings store with very large files: filling, reading and writing a key
// of very many values, and a file of millions of damaged lines.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"
#include "platform/registry/RegistryHive.h"
#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <optional>
#include <sys/resource.h>
#include <thread>

namespace {

using benchsupport::RunLog;

QString valueName(int i)
{
    return QStringLiteral("Value%1").arg(i);
}

// The former lookup, a scan of every earlier value, kept as the yardstick.
struct ScannedKey
{
    QList<RegFile::RegValue> values;
    bool setValue(const RegFile::RegValue& v)
    {
        for (RegFile::RegValue& old : values) {
            if (!RegFile::SameName(old.name, v.name)) continue;
            old.type = v.type;
            old.data = v.data;
            return true;
        }
        values.append(v);
        return true;
    }
};

template <class Key>
double fillKey(const QStringList& names)
{
    const QByteArray data(4, '\1');
    const auto start = std::chrono::steady_clock::now();
    Key key;
    for (const QString& name : names) key.setValue({name, RegFile::REG_DWORD, data});
    benchmark::DoNotOptimize(key);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QStringList valueNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) names << valueName(i);
    return names;
}

// A key filled with range(0) values through its hashed lookup, beside the
// same with 10,000 values and the former scanned lookup with 10,000 (the
// scan grows with the square of the count, so only the small key is
// scanned), the three taking turns at going first.
void BM_FillKeyInTurns(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QStringList names = valueNames(count), small = valueNames(10000);
    const std::string hashed = "fill hashed/" + std::to_string(count);
    const std::vector<std::function<void()>> sides = {
        [&] { RunLog::Instance().Add(hashed, fillKey<RegFile::RegNode>(names)); },
        [&] { RunLog::Instance().Add("fill hashed/10000 (beside " + std::to_string(count) + ")",
                                     fillKey<RegFile::RegNode>(small)); },
        [&] { RunLog::Instance().Add("fill scanned/10000 (beside " + std::to_string(count) + ")",
                                     fillKey<ScannedKey>(small)); },
    };
    int run = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < sides.size(); ++i) sides[(size_t(run) + i) % sides.size()]();
        ++run;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FillKeyInTurns)->Arg(40000)->Arg(200000)->Arg(400000)->Iterations(5)->Unit(benchmark::kMillisecond);

QByteArray manyValuesFile(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0')
                + '\n';
    return text;
}

// What the start costs for the settings file alone: reading it, beside the
// least any reader of its lines does (the bytes split into a list of lines),
// the two taking turns at going first.
void BM_ParseManyValuesInTurns(benchmark::State& state)
{
    const QByteArray text = manyValuesFile(int(state.range(0)));
    const std::string count = std::to_string(state.range(0));
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    const std::function<void()> parse = [&] {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(RegFile::Parse(text));
        RunLog::Instance().Add("parse/" + count, seconds(start));
    };
    const std::function<void()> split = [&] {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(text.split('\n'));
        RunLog::Instance().Add("split into lines/" + count, seconds(start));
    };
    int run = 0;
    for (auto _ : state) {
        const bool parseFirst = run++ % 2 == 0;
        (parseFirst ? parse : split)();
        (parseFirst ? split : parse)();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseManyValuesInTurns)->Arg(40000)->Arg(200000)->Iterations(7)->Unit(benchmark::kMillisecond);

// A settings folder of its own for the hive benchmarks.
class ScratchSettings
{
public:
    explicit ScratchSettings(const QByteArray& content)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        QDir().mkpath(m_dir.path() + "/Velmora");
        QFile file(RegistryHive::FilePath());
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    ~ScratchSettings() { qunsetenv("XDG_CONFIG_HOME"); }

private:
    QTemporaryDir m_dir;
};

// Reads of single values through the registry from a key of range(0) values,
// in a file written seconds ago (range(1) == 0) or just now by this process,
// beside the same reads from Qt's own settings store (QSettings over an INI
// file of the same values, read once before), the two taking turns at going
// first.
void BM_ReadValues(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool justWritten = state.range(1) != 0;
    ScratchSettings settings(manyValuesFile(count));
    QTemporaryDir iniDir;
    QSettings ini(iniDir.filePath(QStringLiteral("values.ini")), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Options"));
    for (int i = 0; i < count; ++i) ini.setValue(valueName(i), i);
    ini.sync();
    benchmark::DoNotOptimize(ini.value(valueName(0)));
    RegistryHive hive;
    TRegistry reg(hive);
    if (justWritten) {
        reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Morvanta\\Options"), false);
        reg.WriteInteger(QStringLiteral("Written"), 1);
    } else {
        // Until its time stamps are old enough to trust, every read compares the
        // file's whole content (see RegistryHive.h); a file from an earlier run is past that.
        std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    }
    reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Morvanta\\Options"), false);
    const std::string label = "/" + std::to_string(count) + (justWritten ? " just written" : "");
    using Clock = std::chrono::steady_clock;
    int i = 0;
    const std::function<void()> ours = [&] {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(reg.ReadInteger(valueName(i)));
        RunLog::Instance().Add("read a value" + label, std::chrono::duration<double>(Clock::now() - start).count());
    };
    const std::function<void()> qt = [&] {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ini.value(valueName(i)).toInt());
        RunLog::Instance().Add("QSettings read" + label, std::chrono::duration<double>(Clock::now() - start).count());
    };
    int run = 0;
    for (auto _ : state) {
        const bool oursFirst = run++ % 2 == 0;
        (oursFirst ? ours : qt)();
        (oursFirst ? qt : ours)();
        i = (i + 7919) % count;
    }
    ini.endGroup();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadValues)
    ->Args({40000, 0})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// range(0) option writes into a settings file whose options key holds 200,000
// values, as a start writes its options: each write saved on its own
// (range(1) == 0), or all of them in one batch and one save. Beside them as
// many copies of the file, each synced to the disk as a save is (one copy
// for the batch), the two taking turns at going first.
void BM_OptionWrites(benchmark::State& state)
{
    const int writes = int(state.range(0));
    const bool batched = state.range(1) != 0;
    ScratchSettings settings(manyValuesFile(200000));
    RegistryHive hive;
    const QString key = QStringLiteral("\\Software\\Velmora\\Morvanta\\Options");
    const QString path = RegistryHive::FilePath();
    QTemporaryDir copies;
    const QString copyPath = copies.filePath(QStringLiteral("copy.reg"));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    const std::string label = "/" + std::to_string(writes) + (batched ? " in one batch" : " each saved");
    using Clock = std::chrono::steady_clock;
    qint32 round = 0;
    const std::function<void()> ours = [&] {
        const auto start = Clock::now();
        std::optional<TRegistryBatch> batch;
        if (batched) batch.emplace(hive);
        for (int i = 0; i < writes; ++i) {
            TRegistry reg(hive);
            reg.OpenKey(key, true);
            reg.WriteInteger(QStringLiteral("Option%1").arg(i), round);
        }
        if (batch) batch->Commit();
        RunLog::Instance().Add("option writes" + label, std::chrono::duration<double>(Clock::now() - start).count());
    };
    const std::function<void()> copy = [&] {
        const auto start = Clock::now();
        for (int n = 0; n < (batched ? 1 : writes); ++n) {
            QFile source(path), target(copyPath);
            source.open(QIODevice::ReadOnly);
            target.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (qint64 got; (got = source.read(buffer.data(), buffer.size())) > 0;)
                target.write(buffer.constData(), got);
            target.flush();
            ::fsync(target.handle());
        }
        RunLog::Instance().Add("synced copies of the file" + label,
                               std::chrono::duration<double>(Clock::now() - start).count());
    };
    for (auto _ : state) {
        ++round; // new values every round, so every write changes the file
        const bool oursFirst = round % 2 == 1;
        (oursFirst ? ours : copy)();
        (oursFirst ? copy : ours)();
    }
    state.counters["saves_per_round"] = double(hive.SaveCount()) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * writes);
}
BENCHMARK(BM_OptionWrites)
    ->ArgNames({"writes", "batched"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A settings file of some 50 MB in the form the program writes: a key of long
// string values beside the program's own keys, as a file grown by some other
// program's writes.
QByteArray largeSettingsFile()
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n\"ShowTips\"=dword:00000001\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Big]\n";
    text.reserve(50 << 20);
    const QByteArray filler(60, 'x');
    for (int i = 0; text.size() < (50 << 20); ++i) text += "\"Value" + QByteArray::number(i) + "\"=\"" + filler + "\"\n";
    return text + '\n';
}

// The exit of the program against a plain copy of its 50 MB settings file,
// side by side in every run: each run copies the file (read and written in
// blocks, as cp does) and saves the exit's change set through the hive, the
// two taking turns at going first from run to run. The change set is the
// one the program writes: the savers' values and those the windows and
// modules write as they are destroyed, some 80 values under a few keys, held in
// one batch from the exit command to the end of the shutdown.
//
// Each run is a session of its own: the file is read as at the start (not
// timed), then comes the exit. The hive's save is safe: its new file is synced
// to the disk before it takes the old one's place; a plain copy is not, so the
// copy is shown both as written and as synced to the disk.
//
// range(0) says what came before the exit (see RegistryHive.h):
// 0 "settled": the file was last written a while ago and read since, as at the
//   end of nearly every session; the exit trusts the file's time stamps.
// 1 "just saved": a save moments before; the time stamps are too recent to
//   trust alone, so the exit relies on the watch set at that save (or, without
//   one, compares the file's whole content).
const char* const kExitCase[] = {"settled", "just saved"};
// Each run's exit time over its own copy's, by case: on a busy machine the
// median of these pairs moves less than the ratio of the two medians.
std::map<std::string, std::vector<double>> pairedRatios;

void BM_ExitAgainstPlainCopy(benchmark::State& state)
{
    const bool justSaved = state.range(0) != 0;
    const std::string label = std::string(" [") + kExitCase[justSaved] + ']';
    ScratchSettings settings(largeSettingsFile());
    const QString path = RegistryHive::FilePath();
    const QString copyPath = path + QStringLiteral(".copy");
    RegistryHive hive;
    TRegistry(hive).KeyExists(QStringLiteral("\\Software")); // the start's reading
    const QStringList keys = {"MainForm", "Options", "RichText\\Colors", "RichText\\Search", "RichText\\Print"};
    const QString product = QStringLiteral("\\Software\\Velmora\\Morvanta\\");
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    static qint32 round = 0;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double copySeconds = 0, syncedCopySeconds = 0, exitSeconds = 0, exitCompares = 0;
    for (auto _ : state) {
        ++round; // new values every run, so every exit changes the file
        if (justSaved) {
            TRegistry reg(hive);
            reg.OpenKey(product + QStringLiteral("Options"), true);
            reg.WriteInteger(QStringLiteral("LastSaved"), round);
        } else {
            // Past the time stamps' granularity; a read of the session then finds
            // the file unchanged and trusts its stamps from then on.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            TRegistry(hive).KeyExists(QStringLiteral("\\Software"));
        }
        // The copy, timed as written and as synced to the disk.
        double copy = 0, syncedCopy = 0;
        const auto copyFile = [&] {
            const auto t0 = Clock::now();
            QFile source(path), target(copyPath);
            source.open(QIODevice::ReadOnly);
            target.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (qint64 n; (n = source.read(buffer.data(), buffer.size())) > 0;) target.write(buffer.constData(), n);
            target.flush();
            copy = seconds(Clock::now() - t0);
            ::fsync(target.handle());
            syncedCopy = seconds(Clock::now() - t0);
        };
        double exit = 0;
        const auto exitSave = [&] {
            const auto t1 = Clock::now();
            const quint64 comparesBefore = hive.CompareCount();
            {
                TRegistryBatch batch(hive);
                for (const QString& key : keys) {
                    TRegistry reg(hive);
                    reg.OpenKey(product + key, true);
                    for (int i = 0; i < 16; ++i)
                        reg.WriteString(QStringLiteral("Setting%1").arg(i), QString::number(round + i));
                }
                batch.Commit();
            }
            exit = seconds(Clock::now() - t1);
            exitCompares += double(hive.CompareCount() - comparesBefore);
        };
        // The two take turns at going first, case by case.
        static int turns[2] = {0, 0};
        if (turns[justSaved]++ % 2 == 0) {
            copyFile();
            exitSave();
        } else {
            exitSave();
            copyFile();
        }
        copySeconds += copy;
        syncedCopySeconds += syncedCopy;
        exitSeconds += exit;
        RunLog::Instance().Add("plain copy" + label, copy);
        RunLog::Instance().Add("synced copy" + label, syncedCopy);
        RunLog::Instance().Add("exit" + label, exit);
        pairedRatios["plain copy" + label].push_back(exit / copy);
        pairedRatios["synced copy" + label].push_back(exit / syncedCopy);
        state.SetIterationTime(exit);
    }
    const double runs = double(state.iterations());
    state.SetLabel(kExitCase[justSaved]);
    state.counters["copy_ms"] = copySeconds * 1e3 / runs;
    state.counters["synced_copy_ms"] = syncedCopySeconds * 1e3 / runs;
    state.counters["exit_ms"] = exitSeconds * 1e3 / runs;
    // Whole-content comparisons of the file the exit made (the check for
    // another program's change within the time stamps' granularity).
    state.counters["exit_compares"] = exitCompares / runs;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
    QFile::remove(copyPath);
}
// One run a session, so every run starts from a freshly read file as an exit
// does; the two cases take turns (interleaved).
BENCHMARK(BM_ExitAgainstPlainCopy)
    ->ArgName("just_saved")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 60 MB of damaged lines read through the hive, as at start; the peak memory of
// the process (a high-water mark, so this benchmark runs on its own: --benchmark_filter).
void BM_ReadDamagedFile(benchmark::State& state)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n";
    text.reserve(60 << 20);
    for (int i = 0; text.size() < (60 << 20); ++i) text += "junk " + QByteArray::number(i) + '\n';
    ScratchSettings settings(text);
    SetRegistryErrorReporter([](const QString&) {});
    for (auto _ : state) {
        RegistryHive hive;
        TRegistry reg(hive);
        benchmark::DoNotOptimize(reg.KeyExists(QStringLiteral("\\Software")));
    }
    SetRegistryErrorReporter({});
    const qint64 problems = RegFile::Parse(text).problemCount;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
    state.counters["file_MB"] = double(text.size()) / (1 << 20);
    state.counters["bad_lines"] = double(problems);
}
BENCHMARK(BM_ReadDamagedFile)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::vector<std::pair<std::string, std::string>> engine;
    for (const int count : {40000, 200000, 400000}) {
        const std::string n = std::to_string(count);
        engine.push_back({"fill hashed/" + n, "fill hashed/10000 (beside " + n + ")"});
        engine.push_back({"fill scanned/10000 (beside " + n + ")", "fill hashed/10000 (beside " + n + ")"});
    }
    for (const char* count : {"40000", "200000"})
        engine.push_back({std::string("parse/") + count, std::string("split into lines/") + count});
    std::erase_if(engine, [](const auto& pair) { return RunLog::Instance().Median(pair.first) <= 0; });
    if (!engine.empty()) RunLog::Instance().Report(engine);
    std::vector<std::pair<std::string, std::string>> reads;
    for (const char* label : {"/40000", "/200000", "/200000 just written"})
        reads.push_back({std::string("read a value") + label, std::string("QSettings read") + label});
    std::erase_if(reads, [](const auto& pair) { return RunLog::Instance().Median(pair.first) <= 0; });
    if (!reads.empty()) {
        std::printf("\nReads of single values (microseconds)\n");
        RunLog::Instance().Report(reads, "us", 1e6);
    }
    std::vector<std::pair<std::string, std::string>> writes;
    for (const char* label : {"/100 each saved", "/100 in one batch"})
        writes.push_back({std::string("option writes") + label, std::string("synced copies of the file") + label});
    std::erase_if(writes, [](const auto& pair) { return RunLog::Instance().Median(pair.first) <= 0; });
    if (!writes.empty()) {
        std::printf("\nOption writes into a file of 200,000 values against synced copies of it\n");
        RunLog::Instance().Report(writes);
    }
    // Every run of the exit beside the copies made just before it.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* exitCase : kExitCase) {
        const std::string label = std::string(" [") + exitCase + ']';
        pairs.push_back({"exit" + label, "plain copy" + label});
        pairs.push_back({"exit" + label, "synced copy" + label});
    }
    if (RunLog::Instance().Median(pairs.front().first) > 0) {
        std::printf("\nThe exit's save of a 50 MB settings file against a copy of the file (synced: and its fsync)\n");
        RunLog::Instance().Report(pairs);
        std::printf("\nmedian of the paired ratios (each exit over the copy of the same run)\n");
        for (const auto& [exitSide, yardstick] : pairs)
            std::printf("  %-22s over %-26s %6.2f\n", exitSide.c_str(), yardstick.c_str(),
                        benchsupport::Median(pairedRatios[yardstick]));
    }
    return 0;
}
