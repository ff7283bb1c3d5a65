#pragma once
// Writes a cabinet of one MSZIP folder holding one file. Plain C++ over
// libdeflate (no Qt, no GLib), like GcabBackend.
//
// Every 32 KB data block of MSZIP is its own deflate stream ("CK" and the
// compressed bytes), so the blocks are compressed side by side on several
// threads and written in order; the result is the cabinet a single-threaded
// writer makes, block for block.
#include "platform/cabinet/GcabBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gcabbackend {

struct MszipSource
{
    int fd = -1;                 // read from offset 0 with pread
    std::uint64_t size = 0;      // the bytes the item holds (at most MaxItemSize)
    std::string itemName;        // stored as given (UTF-8); flagged as UTF-8 when not ASCII
    std::int64_t modified = 0;   // seconds since 1970, stored as local DOS date and time
};

// Writes the whole cabinet to `out` (a new, empty file, written from its
// start), `headerReserve` going into the header's reserved area (none when
// empty). Fails with WriteFailed when the source cannot be read in full or the
// file cannot be written.
Status WriteMszipCabinet(int out, const MszipSource& source, const std::vector<unsigned char>& headerReserve,
                         unsigned threads = 0);

// The threads WriteMszipCabinet uses when told 0: the processors there are,
// at most 8.
unsigned DefaultMszipThreads();

} // namespace gcabbackend
