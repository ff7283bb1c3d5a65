// Backup cabinets of database files, read back by cabextract.
#include "DatabasesTestSupport.h"

#include "platform/core/TDateTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace {

using namespace storetest;

// Tests what BackupDatabase leaves on disk: the names of the cabinets in the backup folder, their
// content, and the state of the scratch folder and the main connection. The cabinets are checked
// in two independent ways, by unpacking them with the external cabextract program and by reading
// fixed offsets of the cabinet header. Folders are compared through a name-sorted listing that
// includes hidden entries, so a stray work file shows up as a difference. The backup folder has to
// exist before a backup can succeed, so the tests create it first.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The one item of a cabinet as cabextract (another implementation than ours)
// extracts it: its stored path and its bytes.
struct Extracted
{
    QString item;
    QByteArray bytes;
    // Stays false when cabextract fails or the cabinet does not hold exactly one file; item and
    // bytes are then empty.
    bool ok = false;
};

Extracted extractWithCabextract(const QString& cabinet)
{
    Extracted result;
    QTemporaryDir out;
    QProcess process;
    process.start("cabextract", {"-q", "-d", out.path(), cabinet});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without cabextract fails here with a message. The limit is 60000 ms, one minute.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "cabextract failed: " << process.readAllStandardError().toStdString();
        return result;
    }
    QStringList all;
    // The stored path has folders in it, so the item lies some levels below the output folder and
    // the search has to descend. The type is std::function because a lambda declared with auto
    // could not call itself by name.
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir())
                walk(info.absoluteFilePath());
            else
                all << QDir(out.path()).relativeFilePath(info.absoluteFilePath());
        }
    };
    walk(out.path());
    if (all.size() != 1) {
        ADD_FAILURE() << "expected one item, got " << all.join(", ").toStdString();
        return result;
    }
    result.item = all[0];
    // Read before the return: QTemporaryDir deletes the extracted tree when out goes out of scope.
    result.bytes = testsupport::readFile(out.path() + "/" + all[0]);
    result.ok = true;
    return result;
}

// Compression type of the first folder and the set ID from the cabinet header.
struct CabinetHeader
{
    int compression = -1; // 1 = MSZIP
    int setId = -1;
    int folders = -1;
};

CabinetHeader readHeader(const QString& cabinet)
{
    const QByteArray b = testsupport::readFile(cabinet);
    CabinetHeader header;
    // 44 bytes are the 36 of the fixed header plus the 8 of the first folder entry. A file refused
    // here keeps the -1 values, which match none of the expected ones.
    if (b.size() < 44 || !b.startsWith("MSCF")) return header;
    // Numbers in a cabinet are little-endian. The cast to uchar comes first because a char of 0x80
    // or more can be negative and would spoil the upper bits: the bytes 0x90 0x01 have to give
    // 400.
    auto u16 = [&](int at) { return static_cast<uchar>(b[at]) | (static_cast<uchar>(b[at + 1]) << 8); };
    const int flags = u16(30);
    header.folders = u16(26);
    header.setId = u16(32);
    int folderAt = 36;
    // With 20 reserved header bytes, for example, the first folder entry moves from 36 to 36 + 4 +
    // 20 = 60, and its compression field is read at 66.
    if (flags & 0x0004) folderAt += 4 + u16(36); // reserved areas
    header.compression = u16(folderAt + 6) & 0x000f;
    return header;
}

class BackupTest : public DatabasesTest
{
protected:
    QString backups() const { return home.path("Backups"); }
};

TEST_F(BackupTest, ThreeBackupsOnOneDayAreNumberedAndEachHoldsTheDatabase)
{
    MakeCalendarFile(home.calendar(), 150);
    ASSERT_TRUE(OpenMain());
    QDir().mkpath(backups());
    // With the clock fixed the three backups get the same date, and the number in parentheses is
    // what keeps a later one from replacing an earlier one.
    ScopedClock clock(TDateTime::FromDateTime(2024, 3, 5, 12, 0));
    const QString item = QFileInfo(home.calendar()).absoluteFilePath().mid(1);
    const QStringList names = {"calendar2024-03-05.mrv.copy", "calendar2024-03-05(1).mrv.copy",
                               "calendar2024-03-05(2).mrv.copy"};

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each backup copies the file as it is now.
        AddRows(dm->ADOConnection1(), 10, 1000 + 10 * i);
        // Planted so that the check for an empty TmpFiles below proves that the backup clears the
        // folder, not merely that it left nothing of its own.
        ASSERT_TRUE(testsupport::writeFile(home.path("TmpFiles/leftover.tmp"), "x"));

        EXPECT_TRUE(dm->BackupDatabase(home.calendar(), backups()));

        QStringList expected = names.mid(0, i + 1);
        // The listing is sorted by name, and "(" sorts before ".": after the second backup the
        // numbered file comes first although it is the newer one.
        expected.sort();
        EXPECT_EQ(folderEntries(backups()), expected);
        const QString cabinet = backups() + "/" + names[i];
        const Extracted extracted = extractWithCabextract(cabinet);
        ASSERT_TRUE(extracted.ok);
        EXPECT_EQ(extracted.item, item) << "the full path less the leading \"/\"";
        EXPECT_TRUE(extracted.bytes == testsupport::readFile(home.calendar())) << "byte for byte";
        const CabinetHeader header = readHeader(cabinet);
        EXPECT_EQ(header.compression, 1) << "MSZIP";
        EXPECT_EQ(header.setId, 0);
        EXPECT_EQ(header.folders, 1);
        EXPECT_TRUE(folderEntries(home.path("TmpFiles")).isEmpty());

        ASSERT_TRUE(dm->ADOConnection1().IsOpen());
        EXPECT_EQ(TryOpenFromOtherProcess(home.calendar()), "error 3045");
    }
    // The one reload comes from OpenMain; backing up the open file must not load the entries
    // again.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(BackupTest, AClosedFileIsBackedUpUnderItsOwnName)
{
    const QString other = home.path("Import/work.mrv");
    QDir().mkpath(home.path("Import"));
    MakeCalendarFile(other, 20);
    QDir().mkpath(backups());
    ScopedClock clock(TDateTime::FromDate(2023, 12, 31));

    EXPECT_TRUE(dm->BackupDatabase(other, backups()));

    EXPECT_EQ(folderEntries(backups()), QStringList{"work2023-12-31.mrv.copy"});
    const Extracted extracted = extractWithCabextract(backups() + "/work2023-12-31.mrv.copy");
    EXPECT_TRUE(extracted.bytes == testsupport::readFile(other));
    EXPECT_EQ(TryOpenFromOtherProcess(other), "opened");
}

TEST_F(BackupTest, NothingIsWrittenWithoutAFileOrAFolder)
{
    MakeCalendarFile(home.calendar(), 5);
    ASSERT_TRUE(OpenMain());
    QDir().mkpath(backups());
    ASSERT_TRUE(testsupport::writeFile(home.path("plain.txt"), "a file, not a folder"));
    struct Case
    {
        const char* name;
        QString path;
        QString folder;
    };
    // Where the path is bad the folder is good, and the other way round, so a refusal can be put
    // down to one cause.
    const Case cases[] = {
        {"empty path", QString(), backups()},
        {"missing file", home.path("missing.mrv"), backups()},
        {"a folder as the file", home.path("Templates"), backups()},
        {"missing folder", home.calendar(), home.path("NoSuchFolder")},
        {"a file as the folder", home.calendar(), home.path("plain.txt")},
        {"empty folder", home.calendar(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(dm->BackupDatabase(c.path, c.folder));
        EXPECT_TRUE(folderEntries(backups()).isEmpty());
        EXPECT_TRUE(dm->ADOConnection1().IsOpen());
    }
    EXPECT_FALSE(QFileInfo::exists(home.path("NoSuchFolder")));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(BackupTest, AFailedCabinetLeavesNoFileUnderTheBackupName)
{
    // Larger than one cabinet folder can hold: the write fails before any
    // name is taken. The file is sparse, so it takes no disk space.
    const QString huge = home.path("huge.mrv");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The qint64 factor comes first so that the product, 3221225472, is computed in 64 bits;
        // it does not fit a 32-bit int.
        ASSERT_TRUE(file.resize(qint64(3) * 1024 * 1024 * 1024));
    }
    QDir().mkpath(backups());
    ASSERT_TRUE(testsupport::writeFile(home.path("TmpFiles/leftover.tmp"), "x"));

    EXPECT_FALSE(dm->BackupDatabase(huge, backups()));

    EXPECT_TRUE(folderEntries(backups()).isEmpty());
    EXPECT_TRUE(folderEntries(home.path("TmpFiles")).isEmpty());
    EXPECT_TRUE(boxes.Shown().isEmpty()) << "the backup dialog reports it";
}

TEST_F(BackupTest, TheWorkFileOfAKilledBackupIsRemovedAtTheNextStart)
{
    // What a backup killed while it wrote leaves: a hidden work file beside
    // the backups (never anything under a backup's name) and the record of
    // it in the scratch folder.
    QDir().mkpath(backups());
    ASSERT_TRUE(OpenMain());
    ASSERT_TRUE(dm->BackupDatabase(home.calendar(), backups()));
    const QStringList done = folderEntries(backups());
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(home.path("TmpFiles/backup-work"))) << "a finished backup leaves no record";

    // A leading dot hides the file, and the finished backup's name follows it. folderEntries lists
    // hidden entries, so the comparison below notices the file if it stays.
    const QString work = backups() + "/." + done.front() + ".4242-0badcafe.tmp";
    ASSERT_TRUE(testsupport::writeFile(work, "half a cabinet"));
    // The record holds the work file's path, encoded as a file name. The cleanup gets no
    // arguments, so this is what leads it to a file outside the scratch folder.
    ASSERT_TRUE(testsupport::writeFile(home.path("TmpFiles/backup-work"), QFile::encodeName(work)));

    TDatabasesDM::RemoveAbandonedBackupWork();

    EXPECT_EQ(folderEntries(backups()), done);
    EXPECT_FALSE(QFileInfo::exists(home.path("TmpFiles/backup-work")));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

} // namespace
