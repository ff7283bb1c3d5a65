#pragma once
// The seal of a backup cabinet and the checks a cabinet passes before its
// item is extracted. Plain C++ over GLib's checksums, like GcabBackend.
//
// libgcab neither refuses a data block whose checksum does not match nor
// covers the header and file table with any checksum, and MSZIP data with a
// few changed bytes often still inflates. So a cabinet this program writes
// carries in its header's reserved area the SHA-256 of the whole file (the
// digest's own bytes counted as zero):
//   offset 36: cbCFHeader = 36, cbCFFolder = 0, cbCFData = 0
//   offset 40: "MVS1"
//   offset 44: 32 bytes of SHA-256
// Any changed byte makes the digest differ. A cabinet without a reserved
// area (a backup written before the seal, or by another writer) is checked
// block by block against the checksums of its data blocks.
#include "platform/cabinet/GcabBackend.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gcabbackend {

// The size of a cabinet header's fixed part, which a reserved area follows,
// and the header flag that says a reserved area is there.
inline constexpr std::size_t CabinetHeaderSize = 36;
inline constexpr unsigned CabinetFlagReserve = 0x4;

// The reserved area to give a new cabinet: the magic, the digest still zero.
std::vector<unsigned char> SealReserve();

// Writes the digest into a cabinet written with SealReserve.
Status Seal(const std::string& path);

// Refuses (Damaged) a cabinet whose seal does not match, whose reserved area
// is not a seal, whose data blocks do not lie whole inside the file, or one
// of whose data blocks does not match its checksum (a checksum of 0 means
// none was computed). Spanning cabinets are refused too: backups never span.
Status Verify(const std::string& path);

// The checksum of a cabinet's data block, as the cabinet format defines it:
// the block's bytes XORed as little-endian 32-bit words (a last partial word
// taking its bytes high to low), starting from `seed`. A block's stored
// checksum is BlockChecksum(its 4 size bytes, 4, BlockChecksum(data, n, 0)).
std::uint32_t BlockChecksum(const unsigned char* data, std::size_t size, std::uint32_t seed);

} // namespace gcabbackend
