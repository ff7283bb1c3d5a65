// Write batches: many writes, one save of the settings file; what a failed save
// leaves behind; other processes writing before, during and after a batch.
#include "support/FailureInjection.h"
#include "RegistryTestSupport.h"
#include "platform/registry/RegFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

namespace {

QString name(int i)
{
    return QStringLiteral("Value%1").arg(i);
}

// Writes Value<from>..Value<to-1> = from..to-1, each through a registry object
// of its own, as the settings routines do.
void writeValues(RegistryHive& hive, int from, int to)
{
    for (int i = from; i < to; ++i) {
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(name(i), i);
    }
}

// The value names of the options key in the file on disk.
QStringList namesOnDisk()
{
    FreshReader fresh;
    if (!fresh.reg.OpenKey(kOptionsKey, false)) return {};
    return fresh.reg.GetValueNames();
}

QStringList names(int from, int to)
{
    QStringList list;
    for (int i = from; i < to; ++i) list << name(i);
    return list;
}

std::unique_ptr<QProcess> startWriter(const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(REGISTRY_WRITER), args);
    return p;
}

void finish(QProcess& p)
{
    ASSERT_TRUE(p.waitForFinished(300000)) << "writer did not finish";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

// Whether process pid waits for an flock, as /proc/locks shows a blocked waiter.
bool waitsForALock(qint64 pid)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields[1] == "->" && fields[2] == "FLOCK" && fields[5] == QByteArray::number(pid))
            return true;
    }
    return false;
}

using RegistryBatch = RegistryFixture;

TEST_F(RegistryBatch, SavesOnceAtTheEndOfTheOutermostBatch)
{
    RegistryHive hive;
    {
        TRegistryBatch outer(hive);
        writeValues(hive, 0, 40);
        {
            TRegistryBatch inner(hive);
            writeValues(hive, 40, 60);
            inner.Commit();
        }
        // Inside the batch the writes are seen; the file has none of them yet.
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
        EXPECT_EQ(reg.GetValueNames(), names(0, 60));
        EXPECT_EQ(reg.ReadInteger(name(59)), 59);
        EXPECT_EQ(hive.SaveCount(), 0u);
        EXPECT_FALSE(QFile::exists(hivePath()));
        outer.Commit();
        EXPECT_EQ(hive.SaveCount(), 1u);
        EXPECT_EQ(namesOnDisk(), names(0, 60));
    }
    EXPECT_EQ(hive.SaveCount(), 1u) << "a committed batch is not saved again";

    {
        TRegistryBatch unchanged(hive);
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(name(3), 3); // the same value: nothing changes
        EXPECT_EQ(reg.ReadInteger(name(3)), 3);
    }
    EXPECT_EQ(hive.SaveCount(), 1u) << "a batch without changes saves nothing";

    writeValues(hive, 60, 63);
    EXPECT_EQ(hive.SaveCount(), 4u) << "outside a batch every write saves";
    EXPECT_EQ(namesOnDisk(), names(0, 63));
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

// A batch whose changes end where they began (a list emptied and written
// again, a key deleted and made anew, a value set and set back) leaves the
// file untouched: the same bytes, the same inode and time stamp. One that
// ends elsewhere saves.
TEST_F(RegistryBatch, ChangesThatEndWhereTheyBeganLeaveTheFileUntouched)
{
    RegistryHive hive;
    writeValues(hive, 0, 5);
    {
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(kOptionsKey + "\\List", true));
        reg.WriteString("String0", "a");
        reg.WriteString("String1", "b");
    }
    const quint64 saves = hive.SaveCount();
    const QByteArray bytes = testsupport::readFile(hivePath());
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(hivePath()).constData(), &before), 0);
    QThread::msleep(20); // a new time stamp would differ

    struct Case
    {
        const char* name;
        std::function<void(TRegistry&)> change;
        bool changes;
    };
    const Case cases[] = {
        {"list emptied and written again",
         [](TRegistry& reg) {
             ASSERT_TRUE(reg.OpenKey(kOptionsKey + "\\List", true));
             reg.DeleteAllValues();
             reg.WriteString("String0", "a");
             reg.WriteString("String1", "b");
         },
         false},
        {"key deleted and made anew",
         [](TRegistry& reg) {
             ASSERT_TRUE(reg.DeleteKey(kOptionsKey + "\\List"));
             ASSERT_TRUE(reg.OpenKey(kOptionsKey + "\\List", true));
             reg.WriteString("String0", "a");
             reg.WriteString("String1", "b");
         },
         false},
        {"value set and set back",
         [](TRegistry& reg) {
             ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
             reg.WriteInteger(name(2), 99);
             reg.WriteInteger(name(2), 2);
         },
         false},
        {"list written in another order",
         [](TRegistry& reg) {
             ASSERT_TRUE(reg.OpenKey(kOptionsKey + "\\List", true));
             reg.DeleteAllValues();
             reg.WriteString("String1", "b");
             reg.WriteString("String0", "a");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TRegistryBatch batch(hive);
            TRegistry reg(hive);
            c.change(reg);
            batch.Commit();
        }
        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(hivePath()).constData(), &after), 0);
        if (c.changes) {
            EXPECT_EQ(hive.SaveCount(), saves + 1);
            EXPECT_NE(testsupport::readFile(hivePath()), bytes);
            continue;
        }
        EXPECT_EQ(hive.SaveCount(), saves);
        EXPECT_EQ(testsupport::readFile(hivePath()), bytes);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        // What the batch left is what the file holds, for this process too.
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(kOptionsKey + "\\List", false));
        EXPECT_EQ(reg.GetValueNames(), (QStringList{"String0", "String1"}));
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

TEST_F(RegistryBatch, AnExceptionLeavingTheBatchStillSavesWhatWasWritten)
{
    RegistryHive hive;
    try {
        TRegistryBatch outer(hive);
        writeValues(hive, 0, 5);
        TRegistryBatch inner(hive);
        writeValues(hive, 5, 10);
        throw std::runtime_error("a saver failed half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(hive.SaveCount(), 1u);
    EXPECT_EQ(namesOnDisk(), names(0, 10));

    // A refused write (a read-only key) inside a batch: what came before it stays.
    try {
        TRegistryBatch batch(hive);
        writeValues(hive, 10, 12);
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kOptionsKey));
        reg.WriteInteger(QStringLiteral("Refused"), 1);
        batch.Commit();
        ADD_FAILURE() << "the write through a read-only key did not throw";
    } catch (const ERegistryException& e) {
        EXPECT_FALSE(e.Reported());
    }
    EXPECT_EQ(namesOnDisk(), names(0, 12));
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

// A save that fails, whether of one write, at a batch's commit or at the end of
// a batch an exception leaves: the file stays as it was, the settings in memory
// match it again, the failure is told once and the next writes work.
TEST_F(RegistryBatch, AFailedSaveLeavesFileAndMemoryAsTheyWere)
{
    enum class Way { SingleWrite, Commit, Exception };
    const struct
    {
        const char* what;
        Way way;
    } cases[] = {
        {"one write", Way::SingleWrite},
        {"a batch committed", Way::Commit},
        {"a batch left by an exception", Way::Exception},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedTestHome caseHome;
        SetRegistryErrorReporter([this](const QString& message) { reports.append(message); }); // a new run
        reports.clear();
        RegistryHive hive;
        writeValues(hive, 0, 200);
        const QString path = caseHome.configDir() + "/Velmora/registry.reg";
        const QByteArray before = testsupport::readFile(path);
        ASSERT_FALSE(before.isEmpty());
        bool thrown = false;
        {
            // Any larger file cannot be written.
            testsupport::ScopedFileSizeLimit limit(rlim_t(before.size()));
            try {
                if (c.way == Way::SingleWrite) {
                    writeValues(hive, 200, 201);
                } else {
                    TRegistryBatch batch(hive);
                    writeValues(hive, 200, 260);
                    TRegistry reg(hive);
                    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
                    ASSERT_TRUE(reg.DeleteValue(name(0)));
                    if (c.way == Way::Exception) throw std::runtime_error("leaves the batch");
                    batch.Commit();
                }
            } catch (const ERegistryException& e) {
                thrown = true;
                EXPECT_TRUE(e.Reported()) << "a problem of the file, told by the store";
                EXPECT_TRUE(e.Message().contains("Cannot save the settings file")) << e.what();
            } catch (const std::runtime_error&) {
                EXPECT_EQ(c.way, Way::Exception);
            }
        }
        EXPECT_EQ(thrown, c.way != Way::Exception) << "only a destructor keeps the failure to itself";
        EXPECT_EQ(testsupport::readFile(path), before);
        EXPECT_EQ(reports.filter("Cannot save the settings file").size(), 1) << reports.join('\n').toStdString();

        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
        EXPECT_EQ(reg.GetValueNames(), names(0, 200)) << "memory matches the file";
        EXPECT_EQ(reg.ReadInteger(name(0)), 0);

        writeValues(hive, 300, 301);
        EXPECT_EQ(namesOnDisk(), names(0, 200) + names(300, 301));
    }
}

TEST_F(RegistryBatch, WithoutReadableSettingsWritesFailOneByOneAsWithoutABatch)
{
    ASSERT_TRUE(QDir().mkpath(hivePath())); // a folder where the file belongs
    RegistryHive hive;
    for (int attempt = 0; attempt < 2; ++attempt) {
        TRegistryBatch batch(hive);
        TRegistry reg(hive);
        EXPECT_FALSE(reg.OpenKey(kOptionsKey, true));
        EXPECT_THROW(reg.WriteInteger(name(1), 1), ERegistryException);
        EXPECT_NO_THROW(batch.Commit());
    }
    EXPECT_EQ(reportsWith("Cannot read the settings file"), 1) << reports.join('\n').toStdString();
    EXPECT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
    EXPECT_EQ(hive.SaveCount(), 0u);
}

TEST_F(RegistryBatch, OtherProcessesWritingBeforeDuringAndAfterABatchLoseNothing)
{
    RegistryHive hive;
    {
        TRegistryBatch first(hive);
        writeValues(hive, 0, 3);
    }
    // Between two batches: the next one starts from the file as it is now.
    finish(*startWriter({"set-string", kOptionsKey, "Between", "x"}));
    {
        TRegistryBatch second(hive);
        writeValues(hive, 3, 6);
        // During a batch another writer waits for its end, and then adds to
        // what the batch saved.
        auto during = startWriter({"set-string", kOptionsKey, "During", "y"});
        ASSERT_TRUE(during->waitForStarted());
        QDeadlineTimer deadline(60000);
        while (!waitsForALock(during->processId()) && during->state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(waitsForALock(during->processId())) << "the other writer was not held back";
        EXPECT_EQ(namesOnDisk(), names(0, 3) + QStringList{"Between"}) << "readers see the old file meanwhile";
        second.Commit();
        finish(*during);
    }
    writeValues(hive, 6, 7);
    EXPECT_EQ(namesOnDisk(), names(0, 3) + QStringList{"Between"} + names(3, 6) + QStringList{"During"} + names(6, 7));
    EXPECT_EQ(hive.SaveCount(), 3u);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

} // namespace
