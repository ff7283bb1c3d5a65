#pragma once
// The libgcab side of the cabinet layer. GLib's headers and Qt's cannot meet in
// one translation unit, so this interface speaks plain std::string (file names
// in the local 8-bit encoding, item names in UTF-8) and Cabinet.cpp turns it
// into the Qt-facing API.
#include <cstdint>
#include <string>
#include <vector>

namespace gcabbackend {

// What kind of failure a Status reports.
enum class Fault {
    None,
    Unreadable,         // the cabinet cannot be opened or read
    NotACabinet,        // no cabinet signature, or not a regular file
    Truncated,          // shorter than the size its header records
    Damaged,            // a file table or data that cannot be decoded
    ItemLargerThanData, // an item states more bytes than its data holds
    DataLargerThanItem, // the data expands beyond the item's stated size
    NoSuchItem,
    WriteFailed,        // the side that writes: source, target folder, disk
};

struct Status
{
    bool ok = true;
    std::string error; // English, for the log; empty when ok
    Fault fault = Fault::None;
    int systemError = 0; // the errno of a failed system call, 0 when none
};

struct Entry
{
    std::string name; // raw stored name (UTF-8 when the writer flagged it so)
    std::uint32_t size = 0;
};

// The largest file one MSZIP folder can hold: the folder counts its 32 KB data
// blocks in 16 bits.
inline constexpr std::uint64_t MaxItemSize = 65535ull * 32768ull - 1;

// Writes a cabinet with one MSZIP folder holding the one file `source` under
// `itemName` (MszipWriter.h), sealed (CabinetSeal.h), into the new file `path`: created here
// for this user alone (it never replaces anything), written and flushed to
// disk. On failure it is removed again.
Status WriteNew(const std::string& path, const std::string& source, const std::string& itemName);

// The same into a new file beside `target`, which is given `mode` and renamed
// over `target` only when complete; on failure no temporary file is left and
// `target` is as it was.
Status WriteSingle(const std::string& target, const std::string& source, const std::string& itemName,
                   unsigned mode);

// Reads the cabinet's header and file table. Refuses a file that is not a
// cabinet and one shorter than its header's recorded size (truncated).
Status List(const std::string& cabinet, std::vector<Entry>& entries);

// Extracts the item at `index` (in List's order) to exactly `destination`:
// checked first (CabinetSeal's Verify: the seal, or every data block's
// checksum), decompressed into a private folder beside it (libgcab writes no
// more than the stored size), its size compared with the stored one, made
// this user's alone (0600), then renamed into place. The only item of a
// cabinet whose data expands beyond the stored size, or falls short of it, is
// refused before writing. On failure nothing is left and `destination` is as
// it was.
Status ExtractOne(const std::string& cabinet, std::size_t index, const std::string& destination);

} // namespace gcabbackend
