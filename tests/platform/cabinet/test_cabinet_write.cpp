// The cabinet writer, judged by independent readers: cabextract (libmspack)
// must list and extract what we write; our reader must read what gcab writes.
#include "platform/cabinet/Cabinet.h"
#include "CabinetTestSupport.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Cabinet;
using namespace cabtest;
using testsupport::readFile;
using testsupport::writeFile;

class CabinetWriteTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    QTemporaryDir dir;
};

TEST_F(CabinetWriteTest, CabextractListsAndExtractsOurCabinetByteForByte)
{
    struct Case
    {
        const char* label;
        QByteArray content;
    };
    const Case cases[] = {
        {"small", "Morvanta calendar database\n"},
        {"empty", QByteArray()},
        {"exactly one data block", mixedContent(32768, 1)},
        {"few MB, random and compressible", mixedContent(3 * 1024 * 1024 + 17, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(writeFile(path("db/calendar.mrv"), c.content));
        const QString cab = path("out.cab");
        const CabinetStatus status = WriteSingleFileCabinet(cab, path("db/calendar.mrv"), "data\\calendar.mrv");
        ASSERT_TRUE(status.ok) << status.error.toStdString();

        const QList<ListedItem> listed = cabextractList(cab);
        EXPECT_EQ(listed, (QList<ListedItem>{{"data/calendar.mrv", c.content.size()}}));
        const QString extracted = cabextractAll(cab, dir.path());
        ASSERT_FALSE(extracted.isEmpty());
        EXPECT_TRUE(readFile(extracted + "/data/calendar.mrv") == c.content);

        // Sealed: the header's reserved area holds the seal, nothing else is reserved.
        const QByteArray sealed = readFile(cab);
        EXPECT_EQ(readLe16(sealed, layout::Flags), 0x4);
        EXPECT_EQ(sealed.mid(36, 8), QByteArray::fromHex("240000004d565331"));
        // One cabinet (set 0, no neighbours), one folder, MSZIP.
        const QByteArray image = withoutSeal(sealed);
        EXPECT_EQ(image.left(4), "MSCF");
        EXPECT_EQ(readLe16(image, layout::Folders), 1);
        EXPECT_EQ(readLe16(image, layout::Files), 1);
        EXPECT_EQ(readLe16(image, layout::Flags), 0);
        EXPECT_EQ(readLe16(image, layout::SetId), 0);
        EXPECT_EQ(readLe16(image, layout::FolderCompression), 1);
        if (c.content.size() > 4096) {
            EXPECT_LT(image.size(), c.content.size()); // it did compress
        }
        EXPECT_EQ(folderEntries(dir.path()), (QStringList{"cabextract-out", "db", "out.cab"}));
    }
}

TEST_F(CabinetWriteTest, OurReaderReadsACabinetMadeByGcab)
{
    const QByteArray content = mixedContent(400 * 1024, 3);
    ASSERT_TRUE(writeFile(path("in/calendar.mrv"), content));
    const ProcessResult gcab = run("gcab", {"-c", "-z", path("made-by-gcab.cab"), "calendar.mrv"}, path("in"));
    ASSERT_TRUE(gcab.finished && gcab.exitCode == 0) << gcab.err.toStdString();

    const CabinetListing listing = ListItems(path("made-by-gcab.cab"));
    ASSERT_TRUE(listing.status.ok) << listing.status.error.toStdString();
    ASSERT_EQ(listing.items.size(), 1);
    EXPECT_EQ(listing.items[0].name, "calendar.mrv");
    EXPECT_EQ(listing.items[0].size, content.size());

    ASSERT_TRUE(QDir().mkpath(path("restore")));
    CabinetItem item;
    const CabinetStatus status =
        ExtractSingleItem(path("made-by-gcab.cab"), path("restore/tmp.bin"), ItemNameRule::PlainName, &item);
    ASSERT_TRUE(status.ok) << status.error.toStdString();
    EXPECT_EQ(item.name, "calendar.mrv");
    EXPECT_TRUE(readFile(path("restore/tmp.bin")) == content);
    EXPECT_EQ(folderEntries(path("restore")), QStringList{"tmp.bin"});
}

TEST_F(CabinetWriteTest, RefusedWritesLeaveNothingBehind)
{
    ASSERT_TRUE(writeFile(path("calendar.mrv"), "database"));
    ASSERT_TRUE(writeFile(path("plain.txt"), "a file, not a folder"));
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    struct Case
    {
        const char* label;
        QString target, source, item;
    };
    QList<Case> cases = {
        {"missing source", path("out.cab"), path("missing.mrv"), "calendar.mrv"},
        {"source is a folder", path("out.cab"), path("folder"), "calendar.mrv"},
        {"target folder missing", path("nowhere/out.cab"), path("calendar.mrv"), "calendar.mrv"},
        {"target folder is a file", path("plain.txt/out.cab"), path("calendar.mrv"), "calendar.mrv"},
        {"item name leaves its folder", path("out.cab"), path("calendar.mrv"), "..\\calendar.mrv"},
        {"empty item name", path("out.cab"), path("calendar.mrv"), ""},
    };
    if (::geteuid() != 0) { // permissions do not stop root
        ASSERT_TRUE(QDir().mkpath(path("readonly")));
        QFile::setPermissions(path("readonly"), QFile::ReadOwner | QFile::ExeOwner);
        cases.append({"target folder not writable", path("readonly/out.cab"), path("calendar.mrv"), "calendar.mrv"});
    }
    const QStringList before = folderEntries(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CabinetStatus status = WriteSingleFileCabinet(c.target, c.source, c.item);
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(status.error.startsWith("Cannot write the cabinet file")) << status.error.toStdString();
        EXPECT_EQ(folderEntries(dir.path()), before);
        EXPECT_TRUE(folderEntries(path("folder")).isEmpty());
    }
    QFile::setPermissions(path("readonly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(CabinetWriteTest, FullDiskKeepsThePreviousCabinetAndNoTemporaryFile)
{
    ASSERT_TRUE(writeFile(path("calendar.mrv"), mixedContent(2 * 1024 * 1024, 4)));
    ASSERT_TRUE(writeFile(path("out.cab"), "previous cabinet"));
    CabinetStatus status;
    {
        ScopedFileSizeLimit limit(64 * 1024);
        status = WriteSingleFileCabinet(path("out.cab"), path("calendar.mrv"), "calendar.mrv");
    }
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.isEmpty());
    EXPECT_EQ(readFile(path("out.cab")), "previous cabinet");
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"calendar.mrv", "out.cab"}));

    // Once there is room, the same call replaces it with a whole cabinet.
    status = WriteSingleFileCabinet(path("out.cab"), path("calendar.mrv"), "calendar.mrv");
    ASSERT_TRUE(status.ok) << status.error.toStdString();
    EXPECT_EQ(cabextractList(path("out.cab")), (QList<ListedItem>{{"calendar.mrv", 2 * 1024 * 1024}}));
}

TEST(CabinetItemName, IsThePathLessTheRoot)
{
    struct Case
    {
        QString path, item;
    };
    const Case cases[] = {
        {"/home/ann/.local/share/Morvanta/calendar.mrv", "home\\ann\\.local\\share\\Morvanta\\calendar.mrv"},
        {"/home/ann/../bob/./calendar.mrv", "home\\bob\\calendar.mrv"},
        {"//srv//calendar.mrv", "srv\\calendar.mrv"},
        {"/media/Backup: old/calendar.mrv", "media\\Backup_ old\\calendar.mrv"},
        {"/tmp/a\tb/calendar.mrv", "tmp\\a_b\\calendar.mrv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemNameForPath(c.path), c.item) << c.path.toStdString();
        EXPECT_TRUE(IsSafeItemName(ItemNameForPath(c.path), ItemNameRule::RelativePath)) << c.path.toStdString();
    }
    EXPECT_EQ(ItemNameForPath("calendar.mrv"), ItemNameForPath(QDir::currentPath() + "/calendar.mrv"));
}

} // namespace
