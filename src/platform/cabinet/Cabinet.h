#pragma once
// Microsoft cabinet files (MSZIP, one folder) for the database backup.
//
// Writing puts one file into a new cabinet; reading lists the items and
// extracts one item to a path the caller chooses. An item's stored name is
// data, never a path on this system: callers judge it with IsSafeItemName and
// ItemFileName. Every failure comes back as a CabinetStatus with an English
// message for the log, its fault and the system error met (the user's words
// are made from those two by the caller) and leaves the target file as it was.
#include <QList>
#include <QString>

#include <functional>

namespace Cabinet {

// Why a cabinet was refused or could not be written: the restore tells the
// user the reason, not only the English detail.
enum class CabinetFault {
    None,
    Unreadable,         // cannot be opened or read
    NotACabinet,        // not a cabinet file at all
    Truncated,          // shorter than the size its header records
    Damaged,            // a file table or data that cannot be decoded
    ItemLargerThanData, // the item states more bytes than its data holds
    DataLargerThanItem, // the data expands beyond the item's stated size
    UnsafeItemName,     // an item name that leads out of the folder
    ItemCount,          // not exactly the one item expected
    NoSpace,            // the item does not fit where it would be extracted
    WriteFailed,        // the writing side: source, target folder, disk
};

struct CabinetStatus
{
    bool ok = true;
    QString error; // English, for the log; empty when ok
    CabinetFault fault = CabinetFault::None;
    int systemError = 0; // the errno of a failed system call, 0 when none

    explicit operator bool() const { return ok; }
    static CabinetStatus Failed(const QString& message, CabinetFault fault, int systemError = 0)
    {
        return {false, message, fault, systemError};
    }
};

struct CabinetItem
{
    QString name; // as stored, folders separated by "\"
    qint64 size = 0;
};

struct CabinetListing
{
    CabinetStatus status;
    QList<CabinetItem> items; // in the cabinet's order
};

enum class ItemNameRule {
    PlainName,    // a bare file name: no folder part at all
    RelativePath, // folders allowed, but no way out: not absolute, no "." or ".." parts
};

// A name that cannot lead a file out of the folder it is extracted to:
// non-empty, no control characters (C0, DEL, C1), no U+FFFD (a stored name that
// was not valid UTF-8), no ":" (drive letters, alternate streams), and
// - PlainName: neither "\" nor "/", and not "." or "..";
// - RelativePath: parts separated by "\" or "/", none empty (so no leading
//   separator), none "." or "..".
// "..x.mrv" is a plain name; "../x.mrv" and "a\..\x.mrv" are refused by both rules.
bool IsSafeItemName(const QString& name, ItemNameRule rule);

// The file-name part of a stored name: the text after its last "\" or "/".
QString ItemFileName(const QString& itemName);

// The name a file is stored under: its absolute, cleaned path less the drive
// ("." and ".." resolved).
// On this system that is the path without its leading "/", with "\" between
// the folders ("/home/ann/calendar.mrv" -> "home\ann\calendar.mrv"); ":" and
// control characters, which IsSafeItemName refuses, become "_".
QString ItemNameForPath(const QString& filePath);

// Writes `cabinetPath` as a cabinet holding `sourcePath` under `itemName`
// (which must pass IsSafeItemName(RelativePath)). The cabinet is written to a
// temporary file in the same folder, private while it is written, given the
// source's mode and renamed over `cabinetPath` only when complete, so an
// existing file there is replaced only by a whole cabinet.
CabinetStatus WriteSingleFileCabinet(const QString& cabinetPath, const QString& sourcePath, const QString& itemName);

// Writes the cabinet into the new file `path` (never over an existing one),
// for this user alone (0600), flushed to disk; removed again on failure.
CabinetStatus WriteSingleFileCabinetNew(const QString& path, const QString& sourcePath, const QString& itemName);

// The items of a cabinet file. Fails for a missing, foreign or truncated file
// and a damaged file table.
CabinetListing ListItems(const QString& cabinetPath);

// The bytes still free for an ordinary user in the file system that holds
// `folder` (statvfs); -1 when that cannot be told.
qint64 FreeSpace(const QString& folder);
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;

// Extracts the only item of `cabinetPath` to exactly `destination` (any
// existing file there is replaced once the item is complete). Refused, with
// nothing written: a cabinet without exactly one item, an item name that
// fails IsSafeItemName(rule), an item whose stated size is more than
// `freeSpace` says the destination's folder has free (a few hundred bytes of
// cabinet may claim gigabytes), damaged data (checksum, size, truncation).
// Never more than the stated size is written. The extracted file is this
// user's alone (0600).
// On success *item, when given, receives the item's name and size.
CabinetStatus ExtractSingleItem(const QString& cabinetPath, const QString& destination, ItemNameRule rule,
                                CabinetItem* item = nullptr, const FreeSpaceProbe& freeSpace = FreeSpace);

} // namespace Cabinet
