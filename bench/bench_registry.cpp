// The settings store with very large files: filling, reading and writing a key
// of very many values, and a file of millions of damaged lines.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"
#include "platform/registry/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <optional>
#include <sys/resource.h>
#include <thread>

namespace {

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
void fillKey(benchmark::State& state)
{
    const int count = int(state.range(0));
    QStringList names;
    for (int i = 0; i < count; ++i) names << valueName(i);
    const QByteArray data(4, '\1');
    for (auto _ : state) {
        Key key;
        for (const QString& name : names) key.setValue({name, RegFile::REG_DWORD, data});
        benchmark::DoNotOptimize(key);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FillKeyHashed(benchmark::State& state)
{
    fillKey<RegFile::RegNode>(state);
}
BENCHMARK(BM_FillKeyHashed)->Arg(10000)->Arg(40000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_FillKeyScanned(benchmark::State& state)
{
    fillKey<ScannedKey>(state);
}
BENCHMARK(BM_FillKeyScanned)->Arg(10000)->Unit(benchmark::kMillisecond);

QByteArray manyValuesFile(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0')
                + '\n';
    return text;
}

// What the start costs for the settings file alone: reading it.
void BM_ParseManyValues(benchmark::State& state)
{
    const QByteArray text = manyValuesFile(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(RegFile::Parse(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseManyValues)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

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
// in a file written seconds ago (range(1) == 0) or just now by this process.
void BM_ReadValues(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool justWritten = state.range(1) != 0;
    ScratchSettings settings(manyValuesFile(count));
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
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg.ReadInteger(valueName(i)));
        i = (i + 7919) % count;
    }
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
// (range(1) == 0), or all of them in one batch and one save.
void BM_OptionWrites(benchmark::State& state)
{
    const int writes = int(state.range(0));
    const bool batched = state.range(1) != 0;
    ScratchSettings settings(manyValuesFile(200000));
    RegistryHive hive;
    const QString key = QStringLiteral("\\Software\\Velmora\\Morvanta\\Options");
    qint32 round = 0;
    for (auto _ : state) {
        ++round; // new values every round, so every write changes the file
        std::optional<TRegistryBatch> batch;
        if (batched) batch.emplace(hive);
        for (int i = 0; i < writes; ++i) {
            TRegistry reg(hive);
            reg.OpenKey(key, true);
            reg.WriteInteger(QStringLiteral("Option%1").arg(i), round);
        }
        if (batch) batch->Commit();
    }
    state.counters["saves_per_round"] = double(hive.SaveCount()) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * writes);
}
BENCHMARK(BM_OptionWrites)
    ->ArgNames({"writes", "batched"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(3)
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
// blocks, as cp does) and then saves the exit's change set through the hive,
// as the program writes it: the savers' values and those the windows and
// modules write as they are destroyed, some 80 values under a few keys, held in
// one batch from the exit command to the end of the shutdown. New values every
// run, so every exit changes the file. The time shown is the exit's; the copy
// is shown as written and as synced to the disk.
void BM_ExitAgainstPlainCopy(benchmark::State& state)
{
    ScratchSettings settings(largeSettingsFile());
    const QString path = RegistryHive::FilePath();
    const QString copyPath = path + QStringLiteral(".copy");
    RegistryHive hive;
    TRegistry(hive).KeyExists(QStringLiteral("\\Software")); // the start's reading, not timed
    const QStringList keys = {"MainForm", "Options", "RichText\\Colors", "RichText\\Search", "RichText\\Print"};
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    static qint32 round = 0;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double copyMs = 0, syncedCopyMs = 0, exitMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Clock::time_point copied;
        {
            QFile source(path), target(copyPath);
            source.open(QIODevice::ReadOnly);
            target.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (qint64 n; (n = source.read(buffer.data(), buffer.size())) > 0;) target.write(buffer.constData(), n);
            target.flush();
            copied = Clock::now();
            // A save that must survive a crash syncs the file before it takes
            // the old one's place; the hive's save does, a plain copy does not.
            ::fsync(target.handle());
        }
        const auto t1 = Clock::now();
        ++round;
        {
            TRegistryBatch batch(hive);
            for (const QString& key : keys) {
                TRegistry reg(hive);
                reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Morvanta\\") + key, true);
                for (int i = 0; i < 16; ++i) reg.WriteString(QStringLiteral("Setting%1").arg(i), QString::number(round + i));
            }
            batch.Commit();
        }
        const auto t2 = Clock::now();
        copyMs += ms(copied - t0);
        syncedCopyMs += ms(t1 - t0);
        exitMs += ms(t2 - t1);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double runs = double(state.iterations());
    state.counters["copy_ms"] = copyMs / runs;
    state.counters["exit_ms"] = exitMs / runs;
    state.counters["exit_per_copy"] = exitMs / copyMs;
    state.counters["synced_copy_ms"] = syncedCopyMs / runs;
    state.counters["exit_per_synced_copy"] = exitMs / syncedCopyMs;
    state.counters["saves_per_exit"] = double(hive.SaveCount()) / runs;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_ExitAgainstPlainCopy)
    ->Iterations(1)
    ->Repetitions(7)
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

BENCHMARK_MAIN();
