// The MSZIP writer compresses its blocks on several threads: whatever the
// number of threads and however the blocks fall into its rounds, the cabinet
// is the same, byte for byte, and cabextract (an independent reader) gets the
// file back whole.
#include "platform/cabinet/MszipWriter.h"
#include "CabinetTestSupport.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace cabtest;
using testsupport::readFile;
using testsupport::writeFile;

// The cabinet of `source` written with `threads` threads; empty on failure.
QByteArray cabinetOf(const QString& source, const QString& target, unsigned threads, const std::string& name)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) return {};
    const gcabbackend::MszipSource item{in, std::uint64_t(QFile(source).size()), name, 1700000000};
    const gcabbackend::Status status = gcabbackend::WriteMszipCabinet(out, item, {}, threads);
    ::close(in);
    ::close(out);
    EXPECT_TRUE(status.ok) << status.error;
    return status.ok ? readFile(target) : QByteArray();
}

TEST(MszipWriter, TheSameCabinetOnAnyNumberOfThreadsAndCabextractReadsIt)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* label;
        qsizetype size;
    };
    // A round is 256 blocks of 32 KB: a round and a bit, several rounds with
    // a short last block.
    const Case cases[] = {
        {"a round and one byte", 256 * 32768 + 1},
        {"three rounds, short last block", 2 * 256 * 32768 + 1000 * 13 + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray content = mixedContent(c.size, quint32(c.size));
        ASSERT_TRUE(writeFile(dir.filePath("calendar.mrv"), content));
        const QByteArray one = cabinetOf(dir.filePath("calendar.mrv"), dir.filePath("one.cab"), 1, "Календарь.mrv");
        ASSERT_FALSE(one.isEmpty());
        for (const unsigned threads : {3u, 8u}) {
            SCOPED_TRACE(threads);
            EXPECT_TRUE(cabinetOf(dir.filePath("calendar.mrv"), dir.filePath("many.cab"), threads,
                                  "Календарь.mrv") == one);
        }
        EXPECT_EQ(readLe16(one, 26), 1);                                  // one folder
        EXPECT_EQ(readLe32(one, 8), quint32(one.size()));                 // its size recorded
        EXPECT_EQ(readLe16(one, 36 + 4), (c.size + 32767) / 32768);       // every block counted
        EXPECT_LT(one.size(), c.size);
        EXPECT_EQ(cabextractList(dir.filePath("one.cab")), (QList<ListedItem>{{"Календарь.mrv", c.size}}));
        const QString extracted = cabextractAll(dir.filePath("one.cab"), dir.path());
        ASSERT_FALSE(extracted.isEmpty());
        EXPECT_TRUE(readFile(extracted + "/Календарь.mrv") == content);
    }
}

// A source shorter than the size it was given (cut while written) fails and
// says so; it never makes a cabinet whose data falls short of its item.
TEST(MszipWriter, ASourceShorterThanItsSizeFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("calendar.mrv"), mixedContent(100000, 9)));
    const int in = ::open(QFile::encodeName(dir.filePath("calendar.mrv")).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(dir.filePath("out.cab")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    const gcabbackend::MszipSource item{in, 300000, "calendar.mrv", 0};
    const gcabbackend::Status status = gcabbackend::WriteMszipCabinet(out, item, {}, 3);
    ::close(in);
    ::close(out);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.fault, gcabbackend::Fault::WriteFailed);
    EXPECT_NE(status.error.find("cannot read"), std::string::npos) << status.error;
}

} // namespace
