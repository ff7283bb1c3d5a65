// A large settings file read through a mapping of it: the mapping itself when
// its file is cut short or written in place, and the store reading and saving
// such a file while another program changes it in place.
#include "RegistryTestSupport.h"
#include "platform/registry/FileMapping.h"
#include "platform/registry/RegFile.h"

#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kBigKey = kProductKey + QStringLiteral("\\Big");

// A file stays "recent" (compared with its content, so never mapped) for a
// while after it was written; this outwaits that on file systems with fine
// time stamps.
void letTheStampAge()
{
    QThread::msleep(250);
}

// Changes a file in place, as a program that does not replace it does: the
// same inode, cut to `size` (unless -1) and `bytes` written at `offset`.
bool changeInPlace(const QString& path, qint64 size, qint64 offset = 0, const QByteArray& bytes = {})
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = size < 0 || ::ftruncate(fd, size) == 0;
    if (ok && !bytes.isEmpty()) ok = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) == bytes.size();
    ::close(fd);
    return ok;
}

// ---- the mapping ----------------------------------------------------------------

class FileMappingTest : public RegistryFixture
{
protected:
    QString path() const { return home.configDir() + QStringLiteral("/mapped.bin"); }
    // Three pages and a half of numbered bytes.
    QByteArray content() const
    {
        QByteArray bytes(3 * 4096 + 2048, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i % 26);
        return bytes;
    }
    std::shared_ptr<FileMapping> map()
    {
        const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        std::shared_ptr<FileMapping> mapping = FileMapping::Map(fd, content().size());
        ::close(fd);
        return mapping;
    }
};

// Cut short anywhere, the mapping reads as far as the file still goes and NULs
// after it, instead of ending the process; it then tells it lost bytes. A file
// written in place is changed but lost nothing; one renamed over (its old
// bytes still there for the mapping) is neither.
TEST_F(FileMappingTest, ACutOrRewrittenFileIsToldAndReadsWithoutAFault)
{
    const struct
    {
        const char* what;
        qint64 cutTo;        // -1: not cut
        QByteArray written;  // at the start, in place
        bool renamedOver;
        bool lost, changed;
    } cases[] = {
        {"unchanged", -1, {}, false, false, false},
        {"cut to nothing", 0, {}, false, true, true},
        {"cut inside a page", 4096 + 100, {}, false, true, true},
        {"cut at a page's end", 2 * 4096, {}, false, true, true},
        {"written in place", -1, "XYZ", false, false, true},
        {"renamed over", -1, {}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray original = content();
        ASSERT_TRUE(testsupport::writeFile(path(), original));
        const std::shared_ptr<FileMapping> mapping = map();
        ASSERT_NE(mapping, nullptr);
        ASSERT_TRUE(mapping->Bytes() == original);
        EXPECT_FALSE(mapping->Changed());
        QThread::msleep(20); // a change gets a time stamp of its own

        QByteArray expected = original;
        if (c.cutTo >= 0) {
            ASSERT_TRUE(changeInPlace(path(), c.cutTo));
            expected = original.first(c.cutTo) + QByteArray(original.size() - c.cutTo, '\0');
        }
        if (!c.written.isEmpty()) {
            ASSERT_TRUE(changeInPlace(path(), original.size(), 0, c.written));
            expected.replace(0, c.written.size(), c.written);
        }
        if (c.renamedOver) {
            const QString other = path() + QStringLiteral(".new");
            ASSERT_TRUE(testsupport::writeFile(other, "other"));
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path()).constData()), 0);
        }
        // Read byte by byte through the mapping, as the parser reads it.
        QByteArray read(original.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < read.size(); ++i) read[i] = mapping->Bytes().constData()[i];
        EXPECT_TRUE(read == expected);
        EXPECT_EQ(mapping->Lost(), c.lost);
        EXPECT_EQ(mapping->Changed(), c.changed);
        EXPECT_EQ(mapping->OffsetOf(QByteArrayView(mapping->Bytes()).sliced(100, 10)), 100);
        EXPECT_EQ(mapping->OffsetOf(QByteArrayView(original).sliced(100, 10)), -1);
    }
}

// The handler stands in only for faults within a mapping: any other bus error
// still ends the process (as a signal, or as the sanitizers' report).
TEST_F(FileMappingTest, AnyOtherBusErrorStillEndsTheProcess)
{
    ASSERT_TRUE(testsupport::writeFile(path(), content()));
    const std::shared_ptr<FileMapping> mapping = map();
    ASSERT_NE(mapping, nullptr);
    const auto endedByTheFault = [](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
    // The child runs the test anew instead of forking this threaded process.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int fd = ::open(QFile::encodeName(path()).constData(), O_RDWR | O_CLOEXEC);
            auto* other = static_cast<volatile char*>(::mmap(nullptr, 4096 * 3, PROT_READ, MAP_SHARED, fd, 0));
            (void)::ftruncate(fd, 0);
            const char c = other[4096];
            std::_Exit(c == 0 ? 0 : 3);
        },
        endedByTheFault, "");
    EXPECT_EXIT(
        {
            ::raise(SIGBUS);
            std::_Exit(0);
        },
        endedByTheFault, "");
    GTEST_FLAG_SET(death_test_style, style);
}

// ---- the store ------------------------------------------------------------------

class RegistryMapped : public RegistryFixture
{
protected:
    // Settings of some megabytes, as the store writes them: a small key, a
    // large one and a last one.
    void writeLargeSettings()
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteString(QStringLiteral("First"), QStringLiteral("a"));
        ASSERT_TRUE(reg.OpenKey(kBigKey, true));
        TRegistryBatch batch;
        for (int i = 0; i < 16000; ++i) reg.WriteString(QStringLiteral("Value%1").arg(i), QString(60, u'x'));
        batch.Commit();
        ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Last"), true));
        reg.WriteString(QStringLiteral("Z"), QStringLiteral("z"));
        letTheStampAge();
    }

    // What the store shows of the file now, checked against the file's own text.
    static void expectSeen(TRegistry& reg, const QByteArray& text)
    {
        const RegFile::RegNode outside = RegFile::Parse(text).root;
        const RegFile::RegNode* big = outside.find({"Software", "Velmora", "Morvanta", "Big"});
        const RegFile::RegNode* options = outside.find({"Software", "Velmora", "Morvanta", "Options"});
        EXPECT_EQ(reg.OpenKey(kBigKey, false), big != nullptr);
        if (big) {
            EXPECT_EQ(reg.GetValueNames().size(), big->values().size());
            for (const char* name : {"Value0", "Value12345", "Value15999"}) {
                SCOPED_TRACE(name);
                const RegFile::RegValue* v = big->value(QLatin1String(name));
                EXPECT_EQ(reg.TryReadString(QLatin1String(name)),
                          v ? std::optional<QString>(RegFile::DecodeString(v->data)) : std::nullopt);
            }
        }
        EXPECT_EQ(reg.OpenKey(kOptionsKey, false), options != nullptr);
        if (options && options->value("First"))
            EXPECT_EQ(reg.ReadString(QStringLiteral("First")), RegFile::DecodeString(options->value("First")->data));
    }
};

// Another program changes the mapped file in place (the same inode) in any
// part of it: the next read sees the file as it now is, not the mapping's
// view of it taken for unchanged, and the next write saves the change with
// the rest of the file as it now is.
TEST_F(RegistryMapped, AMappedFileChangedInPlaceIsReadAnew)
{
    writeLargeSettings();
    const QByteArray original = testsupport::readFile(hivePath());
    ASSERT_GT(original.size(), 1 << 20); // read through a mapping
    const qsizetype bigValue = original.indexOf("\"Value12345\"");
    const qsizetype first = original.indexOf("\"First\"=\"a\"");
    ASSERT_GT(bigValue, 0);
    ASSERT_GT(first, 0);
    const struct
    {
        const char* what;
        qint64 size;
        qint64 offset;
        QByteArray bytes;
    } changes[] = {
        {"a small value, the same size", original.size(), first, "\"First\"=\"b\""},
        {"a value name deep in the large key", original.size(), bigValue, "\"Value1234X\""},
        {"a value name deep in the large key made another's", original.size(), bigValue, "\"VALUE12346\""},
        {"cut short within the large key", bigValue + 3, 0, {}},
        {"cut to nothing", 0, 0, {}},
        {"grown at the end", -1, original.size(), "[HKEY_CURRENT_USER\\More]\n\"M\"=\"m\"\n\n"},
        {"not changed", -1, 0, {}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(testsupport::writeFile(hivePath(), original));
        letTheStampAge();
        RegistryHive hive;
        TRegistry reg(hive);
        expectSeen(reg, original);
        ASSERT_TRUE(hive.ReadThroughMapping());

        ASSERT_TRUE(changeInPlace(hivePath(), change.size, change.offset, change.bytes));
        const QByteArray text = testsupport::readFile(hivePath());
        expectSeen(reg, text);

        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteString(QStringLiteral("Written"), QStringLiteral("w"));
        const QByteArray saved = testsupport::readFile(hivePath());
        const RegFile::ParseResult parsed = RegFile::Parse(saved);
        EXPECT_EQ(parsed.problemCount, 0) << parsed.problems.join('\n').toStdString();
        expectSeen(reg, saved);
        const RegFile::ParseResult before = RegFile::Parse(text);
        const RegFile::RegNode* bigBefore = before.root.find({"Software", "Velmora", "Morvanta", "Big"});
        const RegFile::RegNode* bigSaved = parsed.root.find({"Software", "Velmora", "Morvanta", "Big"});
        EXPECT_EQ(bigSaved ? bigSaved->values().size() : -1, bigBefore ? bigBefore->values().size() : -1);
        FreshReader fresh;
        expectSeen(fresh.reg, saved);
        ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
        EXPECT_EQ(fresh.reg.ReadString(QStringLiteral("Written")), QStringLiteral("w"));
        // An undamaged file is saved with the rest of its text as it was, but
        // for a name there twice: the key is then written as its values give.
        if (before.problemCount == 0) {
            QByteArray expected = text;
            expected.insert(expected.indexOf('\n', first) + 1, "\"Written\"=\"w\"\n");
            RegFile::RegNode tree = RegFile::Parse(text).root;
            tree.find({"Software", "Velmora", "Morvanta", "Options"})
                ->setValue({"Written", RegFile::REG_SZ, RegFile::EncodeString("w")});
            if (change.bytes.contains("VALUE")) {
                EXPECT_FALSE(saved == expected);
                EXPECT_EQ(saved.count("\"VALUE12346\"") + saved.count("\"Value12346\""), 1);
            }
            EXPECT_TRUE(saved == (change.bytes.contains("VALUE") ? RegFile::Serialise(tree) : expected));
        }
        reports.clear(); // a cut file is damaged, and reported so
    }
}

// Within a batch the file is locked and the tree is the truth; a program that
// ignores the lock cuts the mapped file short meanwhile. The batch's save then
// fails, rather than writing NULs or a part of the change in place of the
// large key, and leaves the file as that program left it; the next read sees
// that file.
TEST_F(RegistryMapped, ASaveFromAMappedFileCutShortMeanwhileFails)
{
    writeLargeSettings();
    const QByteArray original = testsupport::readFile(hivePath());
    const QByteArray cut = original.first(original.indexOf("\"Value12345\""));
    RegistryHive hive;
    TRegistry reg(hive);
    expectSeen(reg, original);
    ASSERT_TRUE(hive.ReadThroughMapping());
    {
        TRegistryBatch batch(hive);
        ASSERT_TRUE(changeInPlace(hivePath(), cut.size()));
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteString(QStringLiteral("Written"), QStringLiteral("w"));
        EXPECT_THROW(batch.Commit(), ERegistryException);
    }
    EXPECT_TRUE(testsupport::readFile(hivePath()) == cut);
    EXPECT_EQ(reportsWith(QStringLiteral("Cannot save the settings file")), 1) << reports.join('\n').toStdString();
    reports.clear();
    expectSeen(reg, cut);
}

} // namespace
