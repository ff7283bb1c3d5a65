// The restore procedure without its dialog: which backups it refuses and
// where it stops, the swap with the old file kept until the new one opens,
// putting the old file back after a failure, and the recovery at start.
#include "RestoreTestSupport.h"

#include "transfer/RestoreDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

using namespace restoretest;
using restore::TRestoreFault;
using restore::TRestoreStep;

// A little-endian field of a cabinet image.
quint32 le(const QByteArray& image, qsizetype at, int bytes)
{
    // The lowest byte comes first: the bytes 34 12 (hex) give 0x1234. The cast to uchar keeps a
    // byte of 0x80 or more from being sign-extended into the higher bits. At most four bytes fit,
    // and the caller keeps the field inside the image.
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) value |= quint32(uchar(image[at + i])) << (8 * i);
    return value;
}

// The program's database as a plain connection; opening can be refused.
class FakeTarget : public restore::IRestoreTarget
{
public:
    // Opens the database directly and not through OpenDatabase, so the counters start at zero and
    // count only calls made through the interface.
    explicit FakeTarget(const QString& path) : m_path(path) { db = Database::Open(path); }
    void CloseDatabase() override
    {
        ++closes;
        db.Close();
    }
    // Refused attempts are counted too. The refusal is used up before the file is touched, so with
    // refuseOpens at 1 the first open fails and the next goes through, which is what putting the
    // old file back relies on.
    bool OpenDatabase() override
    {
        ++opens;
        if (refuseOpens > 0) {
            --refuseOpens;
            return false;
        }
        // Database::Open reports failure by an exception, while the interface answers with a bool,
        // so the exception is turned into false here.
        try {
            db = Database::Open(m_path);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    // Public so that the tests can read rows through the same connection the restore opened.
    Database db;
    int opens = 0, closes = 0;
    int refuseOpens = 0;

private:
    QString m_path;
};

// GoogleTest builds a new fixture for each test, so each one starts with its own home folder, a
// current database of 20 rows and another of 35 rows to restore from.
class RestoreDatabaseTest : public ::testing::Test
{
protected:
    RestoreDatabaseTest()
    {
        // The members are built before this body runs, so the home folder already exists. The
        // differing row counts make it plain which of the two databases a test ends up with.
        MakeCalendarFile(calendar(), 20);
        MakeCalendarFile(home.path("source/other.mrv"), 35, 100);
        // Taken once before any restore, as the measure for "the database was not touched".
        oldBytes = testsupport::readFile(calendar());
    }

    QString calendar() const { return home.path("calendar.mrv"); }
    // Spelled out here instead of asking KeptDatabasePath, so the tests fix the name on their own.
    QString kept() const { return calendar() + ".bak"; }
    QString scratch() const { return home.path("TmpFiles"); }

    // Runs the checks as the dialog does, up to the first that fails.
    restore::TRestoreStatus checkAndExtract(restore::TDatabaseRestore& restorer, const QString& backup)
    {
        // A status converts to true when it holds no fault, so the first failure skips the
        // remaining stages and is what the caller receives. The scratch folder gets its file in
        // the second stage; the database is left alone until Replace is called separately.
        restore::TRestoreStatus status = restorer.CheckBackup(backup, &itemNames);
        if (status) status = restorer.Extract(backup);
        if (status) status = restorer.CheckExtracted();
        return status;
    }

    testsupport::ScopedTestHome home;
    QByteArray oldBytes;
    QStringList itemNames;
};

TEST_F(RestoreDatabaseTest, ABackupReplacesTheDatabaseUnderItsOwnNameWithEveryRowAndNote)
{
    const QString backup = MakeBackup(home.path("source/other.mrv"), home.path("Backups"));
    const QList<StoredRow> expected = ReadRows(home.path("source/other.mrv"));
    // Guards the comparison below: had reading the source failed and given an empty list, a
    // restored empty database would pass.
    ASSERT_EQ(expected.size(), 35);
    FakeTarget target(calendar());
    restore::TDatabaseRestore restorer(calendar(), scratch());
    QList<TRestoreStep> steps;
    // The check runs inside the callback because the kept file exists only while Replace is at
    // work. It must be absent at Extracted, present for the two steps of the swap, and gone again
    // when NewFileOpened is reported.
    restorer.OnStep = [&](TRestoreStep step) {
        steps << step;
        // The old file stays until the new one has opened.
        EXPECT_EQ(QFileInfo(kept()).isFile(),
                  step == TRestoreStep::OldFileKept || step == TRestoreStep::NewFileInPlace);
    };

    ASSERT_TRUE(checkAndExtract(restorer, backup));
    // The cabinet carries the source's file name, which differs from calendar.mrv on purpose:
    // neither the extracted copy nor the restored database may take it over.
    EXPECT_EQ(itemNames, QStringList{"other.mrv"});
    EXPECT_EQ(FolderEntries(scratch()), QStringList{"restore.mrv"}) << "a fixed name, never the item's";
    EXPECT_EQ(testsupport::readFile(calendar()), oldBytes) << "nothing is replaced by the checks";
    ASSERT_TRUE(restorer.Replace(target));

    EXPECT_EQ(steps, (QList<TRestoreStep>{TRestoreStep::Extracted, TRestoreStep::OldFileKept,
                                          TRestoreStep::NewFileInPlace, TRestoreStep::NewFileOpened}));
    ASSERT_TRUE(target.db.IsOpen());
    EXPECT_EQ(ReadRows(target.db), expected);
    // The rows are those of the other file, but the path is still the program's own.
    EXPECT_EQ(target.db.Path(), QFileInfo(calendar()).absoluteFilePath());
    // The full listing also rules out leftovers nobody thought of, such as a kept file or a
    // journal beside the database.
    EXPECT_EQ(FolderEntries(home.home()), (QStringList{"Backups", "TmpFiles", "calendar.mrv", "source"}));
    EXPECT_TRUE(FolderEntries(scratch()).isEmpty());
}

// Each case builds one faulty backup and sends it through the checks. They range from a file that
// is no cabinet to a database damaged inside, so each stage has something to refuse.
TEST_F(RestoreDatabaseTest, RefusedBackupsLeaveTheDatabaseAsItWas)
{
    const QString work = home.path("work");
    QDir().mkpath(work);
    struct Case
    {
        const char* name;
        // A function and not a path, so that the files are made when the case's turn comes and
        // their checks fall under its trace.
        std::function<QString()> make; // the backup file
        TRestoreFault fault;
        // True means that the cabinet was accepted and the refusal came from CheckExtracted; false
        // means that no file reached the scratch folder.
        bool extracted; // whether it got as far as the scratch folder
        // Stays None where the cabinet itself is in order and only its item's name or contents are
        // refused.
        Cabinet::CabinetFault cabinet = Cabinet::CabinetFault::None; // the reason told to the user
    };
    const QString source = home.path("source/other.mrv");
    const Case cases[] = {
        {"damaged data",
         [&] {
             const QString backup = MakeBackup(source, work + "/damaged");
             QByteArray bytes = testsupport::readFile(backup);
             // Flips bits in 64 bytes in the middle. XOR with a value other than zero changes each
             // byte, whatever it held before.
             for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = char(bytes[i] ^ 0x5a);
             testsupport::writeFile(backup, bytes);
             return backup;
         },
         TRestoreFault::CabinetError, false, Cabinet::CabinetFault::Damaged},
        {"cut short",
         [&] {
             const QString backup = MakeBackup(source, work + "/short");
             testsupport::writeFile(backup, testsupport::readFile(backup).left(200));
             return backup;
         },
         TRestoreFault::CabinetError, false, Cabinet::CabinetFault::Truncated},
        {"no cabinet at all",
         [&] {
             testsupport::writeFile(work + "/text.mrv.copy", "calendar entries, but plain text\n");
             return work + "/text.mrv.copy";
         },
         TRestoreFault::CabinetError, false, Cabinet::CabinetFault::NotACabinet},
        {"two items",
         [&] {
             MakeCalendarFile(work + "/a.mrv", 3);
             MakeCalendarFile(work + "/b.mrv", 3);
             return MakeCabinetWithGcab(work + "/two.mrv.copy", work, {"a.mrv", "b.mrv"});
         },
         TRestoreFault::NotABackup, false, Cabinet::CabinetFault::ItemCount},
        {"an item leading out of the folder",
         [&] {
             MakeCalendarFile(work + "/xyzw.mrv", 3);
             const QString backup = MakeCabinetWithGcab(work + "/out.mrv.copy", work, {"xyzw.mrv"});
             // Both names are eight characters long, so the replacement shifts nothing and the
             // cabinet's offsets stay right. The gcab tool first packs a harmless name, and the
             // leading "../" appears only afterwards.
             EXPECT_TRUE(ReplaceInFile(backup, "xyzw.mrv", "../x.mrv"));
             return backup;
         },
         TRestoreFault::NotABackup, false, Cabinet::CabinetFault::UnsafeItemName},
        {"an item larger than its data",
         [&] {
             const QString backup = MakeBackup(source, work + "/larger");
             QByteArray bytes = testsupport::readFile(backup);
             // Despite its name this is a position, not a size. The header field at 16 holds the
             // offset of the file table, whose first four bytes are the item's size.
             const qsizetype FirstItemSize = le(bytes, 16, 4); // the first CFFILE entry, its size field first
             const quint32 size = quint32(uchar(bytes[FirstItemSize])) | quint32(uchar(bytes[FirstItemSize + 1])) << 8 |
                                  quint32(uchar(bytes[FirstItemSize + 2])) << 16 |
                                  quint32(uchar(bytes[FirstItemSize + 3])) << 24;
             // Claims 4096 bytes more than the data blocks give. The new value is written back
             // lowest byte first, as it was read.
             const quint32 larger = size + 4096;
             for (int i = 0; i < 4; ++i) bytes[FirstItemSize + i] = char((larger >> (8 * i)) & 0xFF);
             testsupport::writeFile(backup, bytes);
             return backup;
         },
         TRestoreFault::CabinetError, false, Cabinet::CabinetFault::ItemLargerThanData},
        {"an item in capitals",
         [&] {
             // The extension is compared with its case, so the item is refused before extraction
             // although the cabinet is sound.
             MakeCalendarFile(work + "/CAL.MRV", 3);
             return MakeCabinetWithGcab(work + "/caps.mrv.copy", work, {"CAL.MRV"});
         },
         TRestoreFault::NotABackup, false},
        {"not a database",
         [&] {
             // Packs and extracts without trouble, because the cabinet's checks say nothing about
             // the item's contents. Only opening it as a database shows the fault.
             testsupport::writeFile(work + "/note.mrv", QByteArray(4096, 'x'));
             return MakeCabinetWithGcab(work + "/note.mrv.copy", work, {"note.mrv"});
         },
         TRestoreFault::DatabaseError, true},
        {"a database without table Calendar",
         [&] {
             MakeOtherDatabaseFile(work + "/contacts.mrv");
             return MakeCabinetWithGcab(work + "/contacts.mrv.copy", work, {"contacts.mrv"});
         },
         TRestoreFault::NotABackup, true},
        {"table Calendar without its columns",
         [&] {
             // This one opens as a database and does have the table, so it is refused as not being
             // a backup, not as a database error.
             MakeShortCalendarFile(work + "/short.mrv");
             return MakeCabinetWithGcab(work + "/shortcal.mrv.copy", work, {"short.mrv"});
         },
         TRestoreFault::NotABackup, true},
        {"a damaged database",
         [&] {
             // Sixty rows make the file long enough for the damage below, which covers the bytes
             // from 4196 up to 16483.
             MakeCalendarFile(work + "/broken.mrv", 60);
             QFile file(work + "/broken.mrv");
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(4096 + 100); // inside the table's pages, the schema page intact
             file.write(QByteArray(3 * 4096, '\xA5'));
             // Closing writes out what QFile still buffers; the cabinet is packed from the file on
             // disk right after.
             file.close();
             return MakeCabinetWithGcab(work + "/broken.mrv.copy", work, {"broken.mrv"});
         },
         TRestoreFault::DatabaseError, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString backup = c.make();
        // An empty path means that the backup could not be made. Stopping here keeps that from
        // counting as a refusal.
        ASSERT_FALSE(backup.isEmpty());
        FakeTarget target(calendar());
        restore::TDatabaseRestore restorer(calendar(), scratch());

        const restore::TRestoreStatus status = checkAndExtract(restorer, backup);

        EXPECT_EQ(status.fault, c.fault) << status.error.Text().toStdString();
        EXPECT_EQ(status.cabinet, c.cabinet) << status.error.Text().toStdString();
        EXPECT_FALSE(status.error.IsEmpty());
        // Compares both ways: a file that should not have been extracted fails the case just as a
        // missing one does.
        EXPECT_EQ(QFileInfo(restorer.ExtractedPath()).isFile(), c.extracted);
        EXPECT_TRUE(target.db.IsOpen());
        EXPECT_EQ(target.closes, 0);
        EXPECT_FALSE(QFileInfo::exists(kept()));
        // This is where "../x.mrv" would land, one level above the scratch folder.
        EXPECT_FALSE(QFileInfo::exists(home.path("x.mrv")));
        // The connection is closed before the file is compared, so that the bytes are read with no
        // one holding the database.
        target.db.Close();
        EXPECT_EQ(testsupport::readFile(calendar()), oldBytes) << "byte for byte";
        // The cases share the scratch folder. A copy left here could be mistaken for one extracted
        // by a later case that expects none.
        QFile::remove(restorer.ExtractedPath());
    }
}

namespace {

// Offsets of every part of a cabinet of one folder and one item, as the
// cabinet format lays them out: each header field, the reserved area, the
// folder and file entries, each data block's header and the first, middle
// and last byte of its payload, and the last byte of the file.
QList<std::pair<QString, qsizetype>> CabinetLandmarks(const QByteArray& image)
{
    QList<std::pair<QString, qsizetype>> at;
    const char* header[] = {"signature", "reserved 1", "cabinet size", "reserved 2", "file table offset",
                            "reserved 3"};
    // The first six fields are four bytes each, at the offsets 0, 4, 8 and so on up to 20.
    for (int i = 0; i < 6; ++i) at.append({header[i], 4 * i});
    at.append({"version", 24});
    at.append({"folder count", 26});
    at.append({"file count", 28});
    at.append({"flags", 30});
    at.append({"set ID", 32});
    at.append({"cabinet number", 34});
    // The fixed header ends here. The folder entry follows at once unless a reserved area comes
    // between.
    qsizetype next = 36;
    // Flag bit 4 says that the header has a reserved area. Its length stands at 36, two one-byte
    // sizes follow, and the area itself begins at 40. With a length of 20 the landmarks are 40, 50
    // and 59, and the folder entry starts at 60.
    if (le(image, 30, 2) & 0x4) {
        const qsizetype reserve = le(image, 36, 2);
        at.append({"reserved area size", 36});
        at.append({"folder reserve size", 38});
        at.append({"block reserve size", 39});
        at.append({"reserved area start", 40});
        at.append({"reserved area middle", 40 + reserve / 2});
        at.append({"reserved area end", 40 + reserve - 1});
        next = 40 + reserve;
    }
    // Right only for a cabinet that does not continue another, since the names of neighbouring
    // cabinets would otherwise stand before this entry.
    const qsizetype folder = next;
    at.append({"folder data offset", folder});
    at.append({"folder block count", folder + 4});
    at.append({"folder compression", folder + 6});
    // The file table is found by the header's own offset, not by counting on from the folder
    // entry.
    const qsizetype file = le(image, 16, 4);
    at.append({"item size", file});
    at.append({"item offset", file + 4});
    at.append({"item folder", file + 8});
    at.append({"item date", file + 10});
    at.append({"item time", file + 12});
    at.append({"item attributes", file + 14});
    at.append({"item name start", file + 16});
    // This is the zero byte that ends the name, so damaging it makes the name run on into what
    // follows. If none were found the offset would be -1, which the range check of the
    // sealed-backup test catches.
    at.append({"item name end", image.indexOf('\0', file + 16)});
    // The folder entry gives only the first block's offset and the number of blocks. The others
    // are reached by stepping from block to block.
    qsizetype block = le(image, folder, 4);
    const int blocks = int(le(image, folder + 4, 2));
    for (int b = 0; b < blocks; ++b) {
        // The compressed size in the block's header decides where the payload ends and the next
        // block begins. The payload is taken to start 8 bytes in, which holds while blocks have no
        // reserved bytes of their own.
        const qsizetype length = le(image, block + 4, 2);
        const QString name = QStringLiteral("block %1 ").arg(b + 1);
        at.append({name + "checksum", block});
        at.append({name + "compressed size", block + 4});
        at.append({name + "expanded size", block + 6});
        at.append({name + "payload start", block + 8});
        at.append({name + "payload middle", block + 8 + length / 2});
        at.append({name + "payload end", block + 8 + length - 1});
        block += 8 + length;
    }
    at.append({"last byte", image.size() - 1});
    return at;
}

} // namespace

// libgcab checks no data block's checksum, and damaged MSZIP data often
// still inflates: without the backup's seal a damaged backup could pass
// whole into the database check, and pass that too. Every byte counts.
TEST_F(RestoreDatabaseTest, ADamagedBackupIsRefusedAtEveryDamagedByte)
{
    const QString backup = MakeBackup(home.path("source/other.mrv"), home.path("Backups"));
    const QByteArray good = testsupport::readFile(backup);
    const QList<std::pair<QString, qsizetype>> landmarks = CabinetLandmarks(good);
    // Makes sure that the walk reached the data. With a reserved area there are 30 landmarks
    // besides the blocks and 6 more for each block, so one block gives 36 and two give 42.
    ASSERT_GE(landmarks.size(), 40);
    for (const auto& [name, offset] : landmarks) {
        // One mask flips four bits, the other only the lowest, so both coarse and slight damage
        // are tried at each place.
        for (const char mask : {'\x5a', '\x01'}) {
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(offset) + ", mask " + std::to_string(int(mask)));
            ASSERT_TRUE(offset >= 0 && offset < good.size());
            // Starts from the intact bytes each time, so exactly one byte is wrong and the damage
            // does not pile up.
            QByteArray damaged = good;
            damaged[offset] = char(damaged[offset] ^ mask);
            ASSERT_TRUE(testsupport::writeFile(backup, damaged));
            FakeTarget target(calendar());
            restore::TDatabaseRestore restorer(calendar(), scratch());

            const restore::TRestoreStatus status = checkAndExtract(restorer, backup);

            EXPECT_FALSE(status) << "restored";
            // Refused by the cabinet's own checks, not by luck in the database check.
            EXPECT_TRUE(status.fault == TRestoreFault::CabinetError || status.fault == TRestoreFault::NotABackup)
                << int(status.fault) << " " << status.error.Text().toStdString();
            // The refusal has to come before extraction, so no damaged database is ever laid in
            // the scratch folder.
            EXPECT_FALSE(QFileInfo::exists(restorer.ExtractedPath()));
            EXPECT_EQ(target.closes, 0);
            target.db.Close();
            EXPECT_EQ(testsupport::readFile(calendar()), oldBytes);
        }
    }
    // The same backup undamaged restores: the refusals were the damage's.
    ASSERT_TRUE(testsupport::writeFile(backup, good));
    // Without this control the test would also pass if the restore refused everything.
    restore::TDatabaseRestore restorer(calendar(), scratch());
    const restore::TRestoreStatus status = checkAndExtract(restorer, backup);
    EXPECT_TRUE(status) << status.error.Text().toStdString();
}

// A backup written before backups were sealed has none: the checksums of its
// data blocks still refuse damaged data, and an intact one restores.
TEST_F(RestoreDatabaseTest, AnUnsealedBackupIsCheckedByItsBlockChecksums)
{
    QDir().mkpath(home.path("work"));
    // The item keeps the name other.mrv, since the cabinet is packed from the work folder by file
    // name.
    QFile::copy(home.path("source/other.mrv"), home.path("work/other.mrv"));
    const QString backup = MakeCabinetWithGcab(home.path("work/old.mrv.copy"), home.path("work"), {"other.mrv"});
    const QByteArray good = testsupport::readFile(backup);
    // Confirms the premise: with the flag unset there is no reserved area in the header. It also
    // keeps the name filter below exact, because "block reserve size" is listed only when that
    // area exists.
    ASSERT_FALSE(le(good, 30, 2) & 0x4) << "gcab writes no reserved area";
    {
        restore::TDatabaseRestore restorer(calendar(), scratch());
        const restore::TRestoreStatus status = checkAndExtract(restorer, backup);
        EXPECT_TRUE(status) << status.error.Text().toStdString();
        // Removed so that the loop's check for a missing extracted file is not answered by this
        // intact one.
        QFile::remove(restorer.ExtractedPath());
    }
    for (const auto& [name, offset] : CabinetLandmarks(good)) {
        // Only the blocks are covered by checksums, so the header, folder and file entries are
        // left out here. The checksum field itself is included: a wrong sum over good data is
        // refused as well.
        if (!name.startsWith("block")) continue;
        SCOPED_TRACE(name.toStdString());
        QByteArray damaged = good;
        damaged[offset] = char(damaged[offset] ^ 0x5a);
        ASSERT_TRUE(testsupport::writeFile(backup, damaged));
        restore::TDatabaseRestore restorer(calendar(), scratch());
        const restore::TRestoreStatus status = checkAndExtract(restorer, backup);
        EXPECT_EQ(status.fault, TRestoreFault::CabinetError) << status.error.Text().toStdString();
        EXPECT_FALSE(QFileInfo::exists(restorer.ExtractedPath()));
    }
}

TEST_F(RestoreDatabaseTest, WhatAnEarlierRunLeftInTheScratchFolderIsReplaced)
{
    const QString backup = MakeBackup(home.path("source/other.mrv"), home.path("Backups"));
    restore::TDatabaseRestore restorer(calendar(), scratch());
    // The leftovers take the very names the restore uses, so a mere extraction beside them is not
    // possible.
    ASSERT_TRUE(testsupport::writeFile(restorer.ExtractedPath(), "left over"));
    ASSERT_TRUE(testsupport::writeFile(restorer.ExtractedPath() + "-journal", QByteArray(2048, '\x11')));

    ASSERT_TRUE(checkAndExtract(restorer, backup));
    // The listing proves that the journal is gone too. Left under the new copy's name, it could be
    // taken by SQLite for that copy's own.
    EXPECT_EQ(FolderEntries(scratch()), QStringList{"restore.mrv"});
    EXPECT_EQ(ReadRows(restorer.ExtractedPath()), ReadRows(home.path("source/other.mrv")));
}

// A journal left under the database's name belongs to the old file; SQLite
// would roll it into the new one at its first open.
TEST_F(RestoreDatabaseTest, AStaleJournalBesideTheDatabaseIsNotRolledIntoTheNewFile)
{
    // A real hot journal of the old file: a large change spilled to disk in
    // a process that then stopped mid-transaction, taken as it stood.
    const QString copy = home.path("crashed/calendar.mrv");
    QDir().mkpath(home.path("crashed"));
    ASSERT_TRUE(QFile::copy(calendar(), copy));
    QByteArray journal;
    {
        // Works on a copy, so that the calendar itself keeps its old contents while the journal is
        // produced.
        Database db = Database::Open(copy);
        // With room for only two pages, SQLite must write changed pages to the file before the
        // commit, and for that it has to put the original pages into the journal first.
        db.Exec("PRAGMA cache_size = 2");
        db.BeginTransaction();
        db.Exec("UPDATE Calendar SET Description = zeroblob(5000), Title = 'changed'");
        // Read while the transaction is still open, because the rollback below does away with the
        // journal.
        journal = testsupport::readFile(copy + "-journal");
        db.Rollback();
    }
    // Shows that the journal holds page contents and not just a header; an empty one would be
    // ignored and the test would prove nothing.
    ASSERT_GT(journal.size(), 4096);

    const QString backup = MakeBackup(home.path("source/other.mrv"), home.path("Backups"));
    FakeTarget target(calendar());
    restore::TDatabaseRestore restorer(calendar(), scratch());
    ASSERT_TRUE(checkAndExtract(restorer, backup));
    // Placed after the checks and before the swap, so that it lies beside the database at the
    // moment Replace works.
    ASSERT_TRUE(testsupport::writeFile(calendar() + "-journal", journal));

    ASSERT_TRUE(restorer.Replace(target));
    EXPECT_EQ(ReadRows(target.db), ReadRows(home.path("source/other.mrv")));
    Query check = target.db.Prepare("PRAGMA quick_check");
    ASSERT_TRUE(check.Next());
    EXPECT_EQ(check.Value(0).AsString(), "ok");
}

TEST_F(RestoreDatabaseTest, AFailedSwapPutsTheOldFileBackAndOpensIt)
{
    const QString backup = MakeBackup(home.path("source/other.mrv"), home.path("Backups"));
    const QList<StoredRow> oldRows = ReadRows(calendar());
    struct Case
    {
        const char* name;
        // Sets the obstacle after the checks have passed, so that Replace is the only stage to
        // meet it.
        std::function<void(FakeTarget&)> arrange;
        TRestoreFault fault;
        // The steps reported before the failure; they show how far the swap got before it was
        // undone.
        QList<TRestoreStep> steps;
    };
    const Case cases[] = {
        {"the old file cannot be kept",
         [&](FakeTarget&) {
             // A folder that is not empty cannot be renamed over.
             QDir().mkpath(kept() + "/inside");
         },
         TRestoreFault::ReplaceFailed, {TRestoreStep::Extracted}},
        {"the new file does not open",
         [&](FakeTarget& target) { target.refuseOpens = 1; },
         TRestoreFault::OpenFailed,
         {TRestoreStep::Extracted, TRestoreStep::OldFileKept, TRestoreStep::NewFileInPlace}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTarget target(calendar());
        restore::TDatabaseRestore restorer(calendar(), scratch());
        QList<TRestoreStep> steps;
        restorer.OnStep = [&](TRestoreStep step) { steps << step; };
        ASSERT_TRUE(checkAndExtract(restorer, backup));
        c.arrange(target);

        const restore::TRestoreStatus status = restorer.Replace(target);

        EXPECT_EQ(status.fault, c.fault) << status.error.Text().toStdString();
        // NewFileOpened is in neither list, since that step is reported only once the new database
        // is open.
        EXPECT_EQ(steps, c.steps);
        ASSERT_TRUE(target.db.IsOpen()) << "the old database is open again";
        // Read through the target's own connection, so this shows that the reopened database is
        // the old one and not merely that some file opened.
        EXPECT_EQ(ReadRows(target.db), oldRows);
        EXPECT_TRUE(QFileInfo(restorer.ExtractedPath()).isFile()) << "the extracted copy stays in the scratch folder";
        target.db.Close();
        EXPECT_EQ(testsupport::readFile(calendar()), oldBytes);
        // Clears the folder the first case put in the way, so that the second can keep its file
        // under that name. It does not delete a plain file, so the check below still notices a
        // kept file that was left behind.
        QDir(kept()).removeRecursively();
        EXPECT_FALSE(QFileInfo::exists(kept()));
    }
}

// Sets up by hand each state a killed restore can leave under the database's name and the kept
// name, then calls the recovery once. The rule is that a usable database stays, and the kept file
// takes its place only when there is none or it is damaged.
TEST_F(RestoreDatabaseTest, AtStartWhatAKilledRestoreLeftIsSettled)
{
    const QList<StoredRow> oldRows = ReadRows(calendar());
    const QByteArray otherBytes = testsupport::readFile(home.path("source/other.mrv"));
    const QList<StoredRow> otherRows = ReadRows(home.path("source/other.mrv"));
    // What lies under the database's own name when the program starts: nothing, the complete new
    // file or only the first half of it.
    enum class Left { None, Restored, Damaged };
    struct Case
    {
        const char* name;
        Left database;
        // The kept name can be taken by a file or by a folder; only a file can be put back.
        bool keptFile, keptFolder;
        bool recovered;         // the kept file was put back
        QList<StoredRow> rows;        // what the database holds afterwards; empty: no database
        bool keptDamaged = false; // the kept file is damaged: it stays as "<database>.damaged"
    };
    const Case cases[] = {
        {"only the kept file", Left::None, true, false, true, oldRows},
        // The restore stopped after the new file took its place: it stays.
        {"the restored file and the kept one", Left::Restored, true, false, false, otherRows},
        // A damaged old file is not thrown away: it may still be saved.
        {"the restored file and a damaged kept one", Left::Restored, true, false, false, otherRows, true},
        // ... unless it is not one the program can use.
        {"a damaged file and the kept one", Left::Damaged, true, false, true, oldRows},
        {"only the database", Left::Restored, false, false, false, otherRows},
        {"neither", Left::None, false, false, false, {}},
        {"a folder under the kept name", Left::None, false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home folder, so the previous outcome is cleared first. The kept name
        // needs both calls, since it may hold a file or a folder.
        QFile::remove(calendar());
        QFile::remove(kept());
        QDir(kept()).removeRecursively();
        if (c.database == Left::Restored) testsupport::writeFile(calendar(), otherBytes);
        if (c.database == Left::Damaged) testsupport::writeFile(calendar(), otherBytes.left(otherBytes.size() / 2));
        QFile::remove(calendar() + ".damaged");
        // Half of the old file stands for a damaged one. The bytes are remembered, because that
        // file must later be found unchanged under its new name.
        const QByteArray keptBytes = c.keptDamaged ? oldBytes.left(oldBytes.size() / 2) : oldBytes;
        if (c.keptFile) testsupport::writeFile(kept(), keptBytes);
        if (c.keptFolder) QDir().mkpath(kept());
        // A journal under the database's name is stale once its file is gone.
        if (c.database == Left::None) testsupport::writeFile(calendar() + "-journal", QByteArray(4096, '\x22'));

        // True only if the kept file went back into place. Setting a damaged one aside or dropping
        // one no longer needed gives false.
        EXPECT_EQ(restore::RecoverInterruptedRestore(calendar()), c.recovered);

        EXPECT_EQ(QFileInfo::exists(calendar()), !c.rows.isEmpty());
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(ReadRows(calendar()), c.rows);
            // Checked only where a database exists. In the first case the stale journal lay there
            // before the old file returned, and would have been applied to it when opened.
            EXPECT_FALSE(QFileInfo::exists(calendar() + "-journal"));
        }
        // Asks for a file and not for mere existence, because the folder in the last case may
        // stay.
        EXPECT_FALSE(QFileInfo(kept()).isFile()) << "no kept file stays behind";
        EXPECT_EQ(QFileInfo::exists(calendar() + ".damaged"), c.keptDamaged);
        if (c.keptDamaged) EXPECT_EQ(testsupport::readFile(calendar() + ".damaged"), keptBytes);
        // Where no database came back the journal may still be there, and it must not reach the
        // next case.
        QFile::remove(calendar() + "-journal");
    }
}

TEST_F(RestoreDatabaseTest, AtStartTheWorkFilesOfAKilledRestoreAreRemoved)
{
    restore::TDatabaseRestore restorer(calendar(), scratch());
    ASSERT_TRUE(testsupport::writeFile(restorer.ExtractedPath(), "extracted"));
    ASSERT_TRUE(testsupport::writeFile(restorer.ExtractedPath() + "-journal", "journal"));
    // The extractor's private folder, as a kill in the middle leaves it.
    ASSERT_TRUE(testsupport::writeFile(scratch() + "/.restore.mrv.Ab12Cd/item", "half an item"));
    // What is not the restore's stays.
    ASSERT_TRUE(testsupport::writeFile(scratch() + "/other.txt", "other"));
    // The name differs from the extractor's folder above only in its ending, which has four
    // characters instead of six. It shows that the removal goes by the exact pattern and not just
    // by the beginning of the name.
    ASSERT_TRUE(testsupport::writeFile(scratch() + "/.restore.mrv.keep/item", "not the extractor's"));

    // No kept file exists, so the answer is false although work files are removed: the result
    // speaks of the database only.
    EXPECT_FALSE(restore::RecoverInterruptedRestore(calendar(), scratch()));
    EXPECT_EQ(FolderEntries(scratch()), (QStringList{".restore.mrv.keep", "other.txt"}));
    EXPECT_EQ(testsupport::readFile(calendar()), oldBytes);
}

TEST(RestoreNames, BackupAndItemNamesAreJudgedExactly)
{
    // Case counts, the dot before "mrv" is required, and nothing may follow ".copy", not even a
    // slash. A bare ".mrv.copy" still passes, as no name is demanded before the extension.
    const struct { const char* path; bool backup; } backups[] = {
        {"/b/calendar2024-03-05.mrv.copy", true}, {"/b/x.mrv.copy", true},      {".mrv.copy", true},
        {"/b/calendar.MRV.COPY", false},          {"/b/calendarmrv.copy", false}, {"/b/mrv.copy", false},
        {"/b/x.mrv.copy/", false},                {"/b/x.mrv.copy.bak", false},
    };
    for (const auto& c : backups) EXPECT_EQ(restore::IsBackupFileName(c.path), c.backup) << c.path;
    // The same strictness for the item inside the cabinet: ".mrv" alone is accepted, while "mrv"
    // without its dot is not. Both functions agree on each name listed.
    const struct { const char* name; bool item; bool extension; } items[] = {
        {"calendar.mrv", true, true}, {".mrv", true, true},     {"a.b.mrv", true, true}, {"calendar.MRV", false, false},
        {"calendarmrv", false, false}, {"mrv", false, false},    {"x.mrv.bak", false, false},
    };
    for (const auto& c : items) {
        EXPECT_EQ(restore::IsDatabaseItemName(c.name), c.item) << c.name;
        EXPECT_EQ(restore::HasDatabaseExtension(c.name), c.extension) << c.name;
    }
    // The ending is added after the full name and does not replace ".mrv".
    EXPECT_EQ(restore::KeptDatabasePath("/home/a/calendar.mrv"), "/home/a/calendar.mrv.bak");
}

} // namespace
