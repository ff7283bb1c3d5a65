// The watch that spares the settings store a compare of the whole file after
// its own save: every outside change of the file must show, and nothing else.
#include "platform/registry/FileChangeWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool saveAs(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Writes bytes over the start of the file in its place, keeping its size.
bool writeInPlace(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == ssize_t(bytes.size());
    ::close(fd);
    return ok;
}

class FileChangeWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("registry.reg"));
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(FileChangeWatchTest, UntouchedAfterOurOwnReplacementWhetherTheFileWasThereOrNot)
{
    FileChangeWatch watch(path);
    ASSERT_TRUE(watch.IsValid());
    EXPECT_FALSE(watch.Untouched()) << "before any save of ours nothing is known";
    for (const char* content : {"first", "second, longer", "third"}) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(saveAs(path, content));
        watch.ReplacedByUs();
        EXPECT_TRUE(watch.Untouched());
        // Reading the file, and the store's lock and temporary files beside it,
        // change nothing.
        QFile read(path);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), QByteArray(content));
        QFile lock(path + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("x");
        lock.close();
        ASSERT_TRUE(saveAs(path + QStringLiteral(".damaged"), "other"));
        EXPECT_TRUE(watch.Untouched());
    }
}

TEST_F(FileChangeWatchTest, EveryOutsideChangeOfTheFileShowsAndStaysUntilOurNextSave)
{
    const struct
    {
        const char* what;
        std::function<bool(const QString&, const QString&)> change; // (file, its folder)
    } changes[] = {
        {"a same-size write in place", [](const QString& file, const QString&) { return writeInPlace(file, "B"); }},
        {"another program's save by rename",
         [](const QString& file, const QString&) { return saveAs(file, "another program's"); }},
        {"an append", [](const QString& file, const QString&) {
             QFile f(file);
             return f.open(QIODevice::Append) && f.write("\n") == 1;
         }},
        {"a truncation", [](const QString& file, const QString&) { return ::truncate(QFile::encodeName(file).constData(), 0) == 0; }},
        {"new times only", [](const QString& file, const QString&) {
             return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0) == 0;
         }},
        {"a new mode", [](const QString& file, const QString&) { return ::chmod(QFile::encodeName(file).constData(), 0644) == 0; }},
        {"removal", [](const QString& file, const QString&) { return QFile::remove(file); }},
        {"renamed away", [](const QString& file, const QString&) { return QFile::rename(file, file + QStringLiteral(".old")); }},
        {"its folder renamed", [](const QString&, const QString& folder) {
             return QDir().rename(folder, folder + QStringLiteral("-moved"));
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString folder = base.filePath(QStringLiteral("Velmora"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/registry.reg");
        FileChangeWatch watch(file);
        ASSERT_TRUE(saveAs(file, "A settings file"));
        watch.ReplacedByUs();
        ASSERT_TRUE(watch.Untouched());
        ASSERT_TRUE(change.change(file, folder));
        EXPECT_FALSE(watch.Untouched());
        EXPECT_FALSE(watch.Untouched()) << "a change once seen is not forgotten";
    }
}

TEST_F(FileChangeWatchTest, AnotherSaveBetweenOursAndItsCheckIsNotTakenForOurs)
{
    // Another program replaces the file between our rename and the moment we
    // take in what happened: two replacements, so not ours alone.
    FileChangeWatch watch(path);
    ASSERT_TRUE(saveAs(path, "ours"));
    ASSERT_TRUE(saveAs(path, "theirs"));
    watch.ReplacedByUs();
    EXPECT_FALSE(watch.Untouched());
    // Our next save, seen alone, is trusted again.
    ASSERT_TRUE(saveAs(path, "ours again"));
    watch.ReplacedByUs();
    EXPECT_TRUE(watch.Untouched());
}

TEST_F(FileChangeWatchTest, ManyChangesBeyondTheEventQueueStillShow)
{
    FileChangeWatch watch(path);
    ASSERT_TRUE(saveAs(path, "ours"));
    watch.ReplacedByUs();
    // More events than the kernel queues: the overflow itself counts as a
    // change. Two files take turns, as the kernel merges repeated events.
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    const int queued = limit.readAll().trimmed().toInt();
    ASSERT_GT(queued, 0);
    QFile one(dir.filePath(QStringLiteral("one"))), two(dir.filePath(QStringLiteral("two")));
    ASSERT_TRUE(one.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_TRUE(two.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (int i = 0; i <= queued; ++i) {
        one.write("x", 1);
        two.write("x", 1);
    }
    EXPECT_FALSE(watch.Untouched());
}

} // namespace
