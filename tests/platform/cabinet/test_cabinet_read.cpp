// The cabinet reader: a backup file may be damaged or hostile. Every refusal
// must leave the chosen destination exactly as it was and no stray files.
#include "platform/cabinet/Cabinet.h"
#include "platform/cabinet/CabinetSeal.h"
#include "platform/core/PrivateFiles.h"
#include "CabinetTestSupport.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Cabinet;
using namespace cabtest;
using testsupport::readFile;
using testsupport::ScopedUmask;
using testsupport::writeFile;

class CabinetReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content = mixedContent(300 * 1024, 7);
        ASSERT_TRUE(writeFile(path("calendar.mrv"), content));
        ASSERT_TRUE(QDir().mkpath(path("restore")));
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }

    // A cabinet of ours holding the test content under `item`, as bytes.
    QByteArray cabinet(const QString& item)
    {
        const CabinetStatus status = WriteSingleFileCabinet(path("made.cab"), path("calendar.mrv"), item);
        EXPECT_TRUE(status.ok) << status.error.toStdString();
        const QByteArray image = readFile(path("made.cab"));
        QFile::remove(path("made.cab"));
        return image;
    }

    QTemporaryDir dir;
    QByteArray content;
};

TEST_F(CabinetReadTest, ExtractsToTheChosenPathWhateverTheItemName)
{
    ASSERT_TRUE(writeFile(path("backup.cab"), cabinet("home\\ann\\calendar.mrv")));
    ASSERT_TRUE(writeFile(path("restore/tmp.mrv"), "previous"));

    // The folder part makes it no plain name.
    EXPECT_FALSE(ExtractSingleItem(path("backup.cab"), path("restore/tmp.mrv"), ItemNameRule::PlainName).ok);
    EXPECT_EQ(readFile(path("restore/tmp.mrv")), "previous");

    CabinetItem item;
    CabinetStatus status;
    {
        ScopedUmask umask(0); // the extracted database is this user's alone anyway
        status = ExtractSingleItem(path("backup.cab"), path("restore/tmp.mrv"), ItemNameRule::RelativePath, &item);
    }
    ASSERT_TRUE(status.ok) << status.error.toStdString();
    EXPECT_EQ(PrivateFiles::ModeOf(path("restore/tmp.mrv")), 0600u);
    EXPECT_EQ(item.name, "home\\ann\\calendar.mrv");
    EXPECT_EQ(item.size, content.size());
    EXPECT_TRUE(readFile(path("restore/tmp.mrv")) == content);
    EXPECT_EQ(folderEntries(path("restore")), QStringList{"tmp.mrv"}); // no "home" folder, no scratch
}

TEST_F(CabinetReadTest, ListsItemsInOrderWithTheirSizes)
{
    ASSERT_TRUE(writeFile(path("in/sub/data.mrv"), content));
    ASSERT_TRUE(writeFile(path("in/empty.mrv"), {}));
    const ProcessResult gcab = run("gcab", {"-c", "-z", path("two.cab"), "sub/data.mrv", "empty.mrv"}, path("in"));
    ASSERT_TRUE(gcab.finished && gcab.exitCode == 0) << gcab.err.toStdString();

    const CabinetListing listing = ListItems(path("two.cab"));
    ASSERT_TRUE(listing.status.ok) << listing.status.error.toStdString();
    ASSERT_EQ(listing.items.size(), 2);
    EXPECT_EQ(listing.items[0].name, "sub\\data.mrv");
    EXPECT_EQ(listing.items[0].size, content.size());
    EXPECT_EQ(listing.items[1].name, "empty.mrv");
    EXPECT_EQ(listing.items[1].size, 0);
    EXPECT_EQ(ItemFileName(listing.items[0].name), "data.mrv");
}

// The structural checks, on a cabinet without the seal (which would refuse
// each of these before anything else looks).
TEST_F(CabinetReadTest, DamagedOrForeignFilesAreRefusedWithoutWriting)
{
    const QByteArray good = withoutSeal(cabinet("abcx.mrv"));
    const qsizetype data = readLe32(good, layout::FolderDataOffset);
    ASSERT_GT(good.size(), data + 2000);

    // A cut that the header's size field does not give away: libgcab must notice.
    const auto cutAndPatched = [&good](qsizetype size) {
        QByteArray image = good.left(size);
        writeLe32(image, 8, quint32(size));
        return image;
    };
    QByteArray flipped = good;
    flipped[data + 8 + 500] = char(flipped[data + 8 + 500] ^ 0x10); // inside the first block's compressed bytes
    QByteArray oversized = good, undersized = good;
    writeLe32(oversized, layout::FirstFile, readLe32(good, layout::FirstFile) + 1000);
    // Stated smaller than its data: it would come out cut short.
    writeLe32(undersized, layout::FirstFile, readLe32(good, layout::FirstFile) / 2);
    // The same with the (empty) reserved-area fields some writers add after the header.
    const auto withReserveFields = [](QByteArray image) {
        writeLe16(image, layout::Flags, readLe16(image, layout::Flags) | 0x4);
        image.insert(36, QByteArray(4, '\0'));
        writeLe32(image, 8, readLe32(image, 8) + 4);                                             // cabinet size
        writeLe32(image, 16, readLe32(image, 16) + 4);                                           // file table
        writeLe32(image, layout::FolderDataOffset + 4, readLe32(image, layout::FolderDataOffset + 4) + 4); // data
        return image;
    };
    QByteArray noItems = good;
    writeLe16(noItems, layout::Files, 0);
    QByteArray escaping = good, control = good;
    ASSERT_TRUE(replaceOnce(escaping, "abcx.mrv", "../x.mrv"));
    ASSERT_TRUE(replaceOnce(control, "abcx.mrv", "ab\x01x.mrv"));
    ASSERT_TRUE(writeFile(path("in/a.mrv"), "one"));
    ASSERT_TRUE(writeFile(path("in/b.mrv"), "two"));
    const ProcessResult gcab = run("gcab", {"-c", "-z", path("two.cab"), "a.mrv", "b.mrv"}, path("in"));
    ASSERT_TRUE(gcab.finished && gcab.exitCode == 0);

    struct Case
    {
        const char* label;
        QByteArray image;
        const char* reason;
        CabinetFault fault;
    };
    const Case cases[] = {
        {"truncated in the header", good.left(10), "not a cabinet file", CabinetFault::NotACabinet},
        {"truncated in the folder entry", good.left(40), "truncated", CabinetFault::Truncated},
        {"truncated in the item name", good.left(layout::FirstFile + 16 + 4), "truncated", CabinetFault::Truncated},
        {"truncated after the file table", good.left(data), "truncated", CabinetFault::Truncated},
        {"truncated inside the data", good.left(data + 1000), "truncated", CabinetFault::Truncated},
        {"one byte short", good.left(good.size() - 1), "truncated", CabinetFault::Truncated},
        {"cut in the item name, size patched", cutAndPatched(layout::FirstFile + 16 + 4), "the cabinet is damaged",
         CabinetFault::Damaged},
        {"cut inside the data, size patched", cutAndPatched(data + 1000), "the cabinet is damaged",
         CabinetFault::Damaged},
        {"last byte cut, size patched", cutAndPatched(good.size() - 1), "the cabinet is damaged",
         CabinetFault::Damaged},
        {"flipped byte in compressed data", flipped, "checksum", CabinetFault::Damaged},
        {"item larger than its data", oversized, "more than the", CabinetFault::ItemLargerThanData},
        {"item smaller than its data", undersized, "its data holds", CabinetFault::DataLargerThanItem},
        {"item smaller than its data, reserve fields", withReserveFields(undersized), "its data holds",
         CabinetFault::DataLargerThanItem},
        {"no items", noItems, "0 items", CabinetFault::ItemCount},
        {"two items", readFile(path("two.cab")), "2 items", CabinetFault::ItemCount},
        {"item named ../x.mrv", escaping, "not allowed", CabinetFault::UnsafeItemName},
        {"control character in the name", control, "not allowed", CabinetFault::UnsafeItemName},
        {"plain text file", "calendar2024-03-05.mrv.copy is just text\n", "not a cabinet file",
         CabinetFault::NotACabinet},
        {"empty file", QByteArray(), "not a cabinet file", CabinetFault::NotACabinet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(writeFile(path("damaged.cab"), c.image));
        for (const bool destinationExists : {false, true}) {
            QFile::remove(path("restore/tmp.mrv"));
            if (destinationExists) {
                ASSERT_TRUE(writeFile(path("restore/tmp.mrv"), "previous"));
            }
            const QStringList before = folderEntries(path("restore"));
            // The lax rule: these must fail for what they are, not for a folder part.
            const CabinetStatus status =
                ExtractSingleItem(path("damaged.cab"), path("restore/tmp.mrv"), ItemNameRule::RelativePath);
            EXPECT_FALSE(status.ok);
            EXPECT_TRUE(status.error.contains(c.reason)) << status.error.toStdString();
            EXPECT_EQ(status.fault, c.fault) << status.error.toStdString();
            EXPECT_EQ(folderEntries(path("restore")), before);
            if (destinationExists) {
                EXPECT_EQ(readFile(path("restore/tmp.mrv")), "previous");
            }
        }
    }
    // The good ones pass the same way, so the refusals above are the damage's.
    for (const QByteArray& image : {good, withReserveFields(good), cabinet("abcx.mrv")}) {
        ASSERT_TRUE(writeFile(path("good.cab"), image));
        QFile::remove(path("restore/tmp.mrv"));
        const CabinetStatus status = ExtractSingleItem(path("good.cab"), path("restore/tmp.mrv"), ItemNameRule::PlainName);
        EXPECT_TRUE(status.ok) << status.error.toStdString();
        EXPECT_TRUE(readFile(path("restore/tmp.mrv")) == content);
    }
}

// The data block checksum as gcab computes it when it writes (libgcab does
// not check it when it reads, so the reader relies on this one).
TEST_F(CabinetReadTest, BlockChecksumsAreTheOnesGcabWrites)
{
    ASSERT_TRUE(writeFile(path("in/data.mrv"), mixedContent(200 * 1024 + 3, 11)));
    const ProcessResult gcab = run("gcab", {"-c", "-z", path("made.cab"), "data.mrv"}, path("in"));
    ASSERT_TRUE(gcab.finished && gcab.exitCode == 0) << gcab.err.toStdString();
    const QByteArray image = readFile(path("made.cab"));
    qsizetype block = readLe32(image, layout::FolderDataOffset);
    const int blocks = readLe16(image, layout::FolderBlocks);
    ASSERT_GE(blocks, 7);
    for (int b = 0; b < blocks; ++b) {
        SCOPED_TRACE(b);
        const auto* head = reinterpret_cast<const unsigned char*>(image.constData() + block);
        const quint16 length = readLe16(image, block + 4);
        const quint32 data = gcabbackend::BlockChecksum(head + 8, length, 0);
        EXPECT_EQ(gcabbackend::BlockChecksum(head + 4, 4, data), readLe32(image, block));
        block += 8 + length;
    }
    EXPECT_EQ(block, image.size());
}

TEST_F(CabinetReadTest, MissingFileOrFolderIsRefused)
{
    for (const QString& name : {path("missing.cab"), path("restore")}) {
        const CabinetListing listing = ListItems(name);
        EXPECT_FALSE(listing.status.ok);
        EXPECT_TRUE(listing.status.error.startsWith("Cannot read the cabinet file")) << listing.status.error.toStdString();
        EXPECT_FALSE(ExtractSingleItem(name, path("restore/tmp.mrv"), ItemNameRule::PlainName).ok);
        EXPECT_TRUE(folderEntries(path("restore")).isEmpty());
    }
}

TEST_F(CabinetReadTest, FullDiskDuringExtractionLeavesNothing)
{
    ASSERT_TRUE(writeFile(path("backup.cab"), cabinet("calendar.mrv")));
    CabinetStatus status;
    {
        ScopedFileSizeLimit limit(64 * 1024);
        status = ExtractSingleItem(path("backup.cab"), path("restore/tmp.mrv"), ItemNameRule::PlainName);
    }
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.isEmpty());
    EXPECT_TRUE(folderEntries(path("restore")).isEmpty());
}

// A few hundred bytes of cabinet may state an item of gigabytes (zeros
// compress a thousandfold): an item larger than the free space where it is
// written is refused before anything is written.
TEST_F(CabinetReadTest, ItemLargerThanTheFreeSpaceIsRefusedBeforeWriting)
{
    constexpr qint64 itemSize = 24 * 1024 * 1024;
    ASSERT_TRUE(writeFile(path("zeros.mrv"), QByteArray(itemSize, '\0')));
    ASSERT_TRUE(WriteSingleFileCabinet(path("bomb.cab"), path("zeros.mrv"), "zeros.mrv").ok);
    ASSERT_TRUE(QFile::remove(path("zeros.mrv")));
    ASSERT_LT(QFileInfo(path("bomb.cab")).size(), itemSize / 100);
    // The same cabinet stating 4 GB: refused on its word, never decompressed.
    QByteArray image = withoutSeal(readFile(path("bomb.cab")));
    ASSERT_EQ(readLe32(image, layout::FirstFile), quint32(itemSize));
    writeLe32(image, layout::FirstFile, 0xFFFFFF00u);
    ASSERT_TRUE(writeFile(path("huge.cab"), image));

    QStringList asked;
    const auto freeBytes = [&asked](qint64 bytes) {
        return [&asked, bytes](const QString& folder) {
            asked << folder;
            return bytes;
        };
    };
    struct Case { const char* label; const char* cabinet; qint64 free; };
    const Case refused[] = {
        {"far too little room", "bomb.cab", 1024 * 1024},
        {"one byte short", "bomb.cab", itemSize - 1},
        {"stated 4 GB", "huge.cab", 1024 * 1024 * 1024},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(writeFile(path("restore/tmp.mrv"), "previous"));
        asked.clear();
        const CabinetStatus status = ExtractSingleItem(path(c.cabinet), path("restore/tmp.mrv"),
                                                       ItemNameRule::PlainName, nullptr, freeBytes(c.free));
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(status.error.startsWith("Cannot extract from the cabinet file")) << status.error.toStdString();
        EXPECT_TRUE(status.error.contains("bytes free")) << status.error.toStdString();
        EXPECT_EQ(status.fault, CabinetFault::NoSpace);
        EXPECT_EQ(asked, QStringList {path("restore")}); // the folder it is written in
        EXPECT_EQ(folderEntries(path("restore")), QStringList {"tmp.mrv"});
        EXPECT_EQ(readFile(path("restore/tmp.mrv")), "previous");
    }

    // Exactly enough room, and the real free space of the test folder.
    for (const FreeSpaceProbe& probe : {FreeSpaceProbe(freeBytes(itemSize)), FreeSpaceProbe(FreeSpace)}) {
        QFile::remove(path("restore/tmp.mrv"));
        CabinetItem item;
        const CabinetStatus status =
            ExtractSingleItem(path("bomb.cab"), path("restore/tmp.mrv"), ItemNameRule::PlainName, &item, probe);
        ASSERT_TRUE(status.ok) << status.error.toStdString();
        EXPECT_EQ(item.size, itemSize);
        EXPECT_EQ(QFileInfo(path("restore/tmp.mrv")).size(), itemSize);
        EXPECT_EQ(folderEntries(path("restore")), QStringList {"tmp.mrv"});
    }
}

// The free space as the system reports it for ordinary users (df's "Avail").
TEST(CabinetFreeSpace, MatchesTheSystemsCount)
{
    QTemporaryDir dir;
    const ProcessResult df = run("stat", {"-f", "-c", "%a %S", dir.path()});
    ASSERT_TRUE(df.finished && df.exitCode == 0);
    const QList<QByteArray> fields = df.out.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 2);
    const qint64 expected = fields[0].toLongLong() * fields[1].toLongLong();
    const qint64 measured = FreeSpace(dir.path());
    // Other tests write meanwhile: equal within a margin.
    EXPECT_NEAR(double(measured), double(expected), 256.0 * 1024 * 1024);
    EXPECT_GT(measured, 0);
    EXPECT_EQ(FreeSpace(dir.path() + "/missing"), -1);
}

TEST(CabinetItemNames, SafeNamesByRule)
{
    struct Case
    {
        QString name;
        bool plain, relative;
    };
    const Case cases[] = {
        {"calendar.mrv", true, true},
        {"..calendar.mrv", true, true},
        {"calendar..mrv", true, true},
        {"home\\ann\\calendar.mrv", false, true},
        {"home/ann/calendar.mrv", false, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../x.mrv", false, false},
        {"..\\x.mrv", false, false},
        {"home\\..\\x.mrv", false, false},
        {"home\\.\\x.mrv", false, false},
        {"\\home\\x.mrv", false, false},
        {"/home/x.mrv", false, false},
        {"home\\\\x.mrv", false, false},
        {"home\\", false, false},
        {"C:\\x.mrv", false, false},
        {"C:x.mrv", false, false},
        {"x.mrv:stream", false, false},
        {"a\tb.mrv", false, false},
        {"a\nb.mrv", false, false},
        {QString("a") + QChar(0x7f) + "b.mrv", false, false},
        {QString("a") + QChar(0x85) + "b.mrv", false, false},
        {QString("a") + QChar::ReplacementCharacter + "b.mrv", false, false},
        {QString::fromUtf8("календарь.mrv"), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeItemName(c.name, ItemNameRule::PlainName), c.plain) << c.name.toStdString();
        EXPECT_EQ(IsSafeItemName(c.name, ItemNameRule::RelativePath), c.relative) << c.name.toStdString();
    }
}

TEST(CabinetItemNames, FileNamePart)
{
    EXPECT_EQ(ItemFileName("home\\ann\\calendar.mrv"), "calendar.mrv");
    EXPECT_EQ(ItemFileName("home/ann/calendar.mrv"), "calendar.mrv");
    EXPECT_EQ(ItemFileName("calendar.mrv"), "calendar.mrv");
    EXPECT_EQ(ItemFileName("home\\"), "");
}

} // namespace
