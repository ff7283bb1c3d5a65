#pragma once
// The libgcab side of the cabinet layer. GLib's headers and Qt's cannot meet in
// one translation unit, so this interface speaks plain std::string (file names
// in the local 8-bit encoding, item names in UTF-8) and Cabinet.cpp turns it
// into the Qt-facing API.
#include <cstdint>
#include <string>
#include <vector>

namespace gcabbackend {

struct Status
{
    bool ok = true;
    std::string error; // English, for the user; empty when ok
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
// `itemName`. The cabinet is written to a new file beside `target` and renamed
// over it only when complete; on failure no temporary file is left and
// `target` is as it was.
Status WriteSingle(const std::string& target, const std::string& source, const std::string& itemName);

// Reads the cabinet's header and file table. Refuses a file that is not a
// cabinet and one shorter than its header's recorded size (truncated).
Status List(const std::string& cabinet, std::vector<Entry>& entries);

// Extracts the item at `index` (in List's order) to exactly `destination`:
// decompressed into a private folder beside it (libgcab checks every data
// block's checksum and writes no more than the stored size), its size compared
// with the stored one, then renamed into place. The only item of a cabinet
// whose data expands beyond the stored size is refused before writing. On
// failure nothing is left and `destination` is as it was.
Status ExtractOne(const std::string& cabinet, std::size_t index, const std::string& destination);

} // namespace gcabbackend
