// GLib only, no Qt header: see GcabBackend.h.
#include "platform/cabinet/CabinetSeal.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace gcabbackend {

namespace {

// With a fixed header of 36 bytes this is offset 40, so the digest begins at 44, and the whole
// seal of 36 bytes ends just before offset 76.
constexpr std::size_t ReserveAt = CabinetHeaderSize + 4; // after cbCFHeader, cbCFFolder, cbCFData
constexpr std::size_t DigestSize = 32;
constexpr std::size_t SealSize = 4 + DigestSize;
constexpr std::size_t DigestAt = ReserveAt + 4;
constexpr char Magic[4] = {'M', 'V', 'S', '1'};
constexpr unsigned FlagPrevious = 0x1, FlagNext = 0x2;

Status damaged(const std::string& why) { return Status{false, "the cabinet is damaged: " + why, Fault::Damaged}; }

unsigned le16(const unsigned char* p) { return unsigned(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p)
{
    // The top byte is widened before the shift: as a plain int, a value of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
}

// A file read by offset; closes itself.
class File
{
public:
    // Non-blocking, so that opening a FIFO for reading returns at once instead of waiting for a
    // writer. A failed open is not reported here: callers ask ok() first, while errno still tells
    // the reason.
    File(const std::string& path, int flags) : m_fd(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK)) {}
    ~File() { if (m_fd >= 0) ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    std::uint64_t size() const
    {
        struct stat info{};
        // Anything but a regular file counts as empty, as does a failed fstat.
        return ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) ? std::uint64_t(info.st_size) : 0;
    }
    // All or nothing: true means that `count` bytes were read, and reaching the end of the file
    // early is a failure. pread takes its own offset, so reads may come in any order; a count of 0
    // succeeds without touching the file.
    bool read(std::uint64_t at, unsigned char* into, std::size_t count) const
    {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(m_fd, into + done, count - done, off_t(at + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += std::size_t(got);
        }
        return true;
    }

private:
    int m_fd;
};

// SHA-256 of the whole file with the digest's bytes taken as zero.
bool fileDigest(const File& file, std::array<unsigned char, DigestSize>& digest)
{
    // Seal calls this before the digest is stored and Verify afterwards; both get the same result
    // because bytes 44 to 75 are blanked in memory before hashing. The test uses file offsets, not
    // chunk offsets, so the digest may fall anywhere in a chunk. A size of 0 succeeds with the
    // digest of no data.
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    std::vector<unsigned char> chunk(1 << 16);
    const std::uint64_t size = file.size();
    bool ok = true;
    for (std::uint64_t at = 0; ok && at < size;) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(chunk.size(), size - at));
        ok = file.read(at, chunk.data(), count);
        for (std::size_t i = 0; ok && i < count; ++i)
            if (at + i >= DigestAt && at + i < DigestAt + DigestSize) chunk[i] = 0;
        if (ok) g_checksum_update(sum, chunk.data(), gssize(count));
        at += count;
    }
    gsize length = digest.size();
    if (ok) g_checksum_get_digest(sum, digest.data(), &length);
    g_checksum_free(sum);
    return ok && length == digest.size();
}

} // namespace

// For the bytes 01 02 03 04 05 06 and seed 0, the full word is 0x04030201, the two bytes left over
// give 0x0506, and the result is 0x04030707.
std::uint32_t BlockChecksum(const unsigned char* data, std::size_t size, std::uint32_t seed)
{
    std::uint32_t sum = seed;
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) sum ^= le32(data + i);
    std::uint32_t last = 0;
    switch (size - i) {
    case 3: last = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2]; break;
    case 2: last = std::uint32_t(data[i]) << 8 | data[i + 1]; break;
    case 1: last = data[i]; break;
    default: break;
    }
    return sum ^ last;
}

std::vector<unsigned char> SealReserve()
{
    std::vector<unsigned char> reserve(SealSize, 0);
    std::memcpy(reserve.data(), Magic, sizeof Magic);
    return reserve;
}

// Has to be the last change to the cabinet's content: a byte altered afterwards no longer fits the
// digest, and Verify refuses the file.
Status Seal(const std::string& path)
{
    File file(path, O_RDWR);
    unsigned char header[DigestAt] = {};
    if (!file.ok() || !file.read(0, header, sizeof header))
        return Status{false, std::string("cannot seal the cabinet: ") + std::strerror(errno), Fault::WriteFailed};
    // Without this check the digest could overwrite folder entries or data in a cabinet that
    // reserved no space at offset 44.
    if (!(le16(header + 30) & CabinetFlagReserve) || le16(header + CabinetHeaderSize) != SealSize ||
        std::memcmp(header + ReserveAt, Magic, sizeof Magic) != 0)
        return Status{false, "cannot seal the cabinet: it has no room for the seal", Fault::WriteFailed};
    std::array<unsigned char, DigestSize> digest{};
    if (!fileDigest(file, digest) ||
        ::pwrite(file.fd(), digest.data(), digest.size(), off_t(DigestAt)) != ssize_t(digest.size()))
        return Status{false, std::string("cannot seal the cabinet: ") + std::strerror(errno), Fault::WriteFailed};
    return {};
}

Status Verify(const std::string& path)
{
    File file(path, O_RDONLY);
    if (!file.ok()) {
        // Saved first, because building the message may itself change errno.
        const int error = errno;
        return Status{false, std::string("cannot open the file: ") + std::strerror(error), Fault::Unreadable, error};
    }
    const std::uint64_t size = file.size();
    unsigned char header[CabinetHeaderSize];
    if (!file.read(0, header, sizeof header)) return damaged("its header cannot be read");
    const unsigned flags = le16(header + 30);
    if (flags & (FlagPrevious | FlagNext)) return damaged("it claims to be one of a set of cabinets");
    // Must match exactly, so bytes appended after the cabinet are refused as well as missing ones.
    if (le32(header + 8) != size) return damaged("its size is not the one its header records");

    std::uint64_t at = CabinetHeaderSize;
    unsigned folderReserve = 0, dataReserve = 0;
    if (flags & CabinetFlagReserve) {
        unsigned char sizes[4];
        if (!file.read(at, sizes, sizeof sizes)) return damaged("its header cannot be read");
        // Moves to the folder table: 36 + 4 + 36 = 76 in a sealed cabinet. Names of neighbouring
        // cabinets would come in between, but those flags were refused above.
        at += sizeof sizes + le16(sizes);
        folderReserve = sizes[2];
        dataReserve = sizes[3];
        // Some writers add the reserve fields with nothing reserved; only the
        // seal is ever written into a header's reserved area.
        if (le16(sizes) != 0) {
            unsigned char magic[sizeof Magic];
            if (le16(sizes) != SealSize || folderReserve != 0 || dataReserve != 0 ||
                !file.read(CabinetHeaderSize + sizeof sizes, magic, sizeof magic) ||
                std::memcmp(magic, Magic, sizeof Magic) != 0)
                return damaged("its reserved area is not the program's seal");
            std::array<unsigned char, DigestSize> stored{}, digest{};
            if (!file.read(DigestAt, stored.data(), stored.size()) || !fileDigest(file, digest))
                return damaged("it cannot be read whole");
            if (stored != digest)
                return damaged("its content is not the one that was written (the SHA-256 differs)");
        }
    }

    // Every data block of every folder lies whole inside the file and matches
    // its checksum.
    const unsigned folders = le16(header + 26);
    // Sealed cabinets go through the block checks too; a matching digest does not end the work.
    if (folders == 0) return damaged("it has no folder");
    // A block's length field has 16 bits, so one buffer allocated here holds whatever length a
    // block states.
    std::vector<unsigned char> block(8 + 0xFFFF);
    for (unsigned f = 0; f < folders; ++f, at += 8 + folderReserve) {
        unsigned char folder[8];
        if (!file.read(at, folder, sizeof folder)) return damaged("its folder table cannot be read");
        // The low four bits hold the method: 0 is stored, 1 is MSZIP.
        const unsigned compression = le16(folder + 6) & 0xF;
        if (compression != 0 && compression != 1) return damaged("a folder names an unknown compression");
        // Only the first block's offset is recorded; each later block starts where the one before
        // it ends. A block at 100 with 50 data bytes and no reserve has its data at 108, and the
        // next block is at 158.
        std::uint64_t blockAt = le32(folder);
        for (unsigned b = 0, blocks = le16(folder + 4); b < blocks; ++b) {
            unsigned char head[8];
            // The sums are 64-bit, so a large recorded offset cannot wrap round and appear to lie
            // inside the file.
            if (blockAt + 8 + dataReserve > size || !file.read(blockAt, head, sizeof head))
                return damaged("a data block lies beyond the end of the file");
            const unsigned length = le16(head + 4);
            const std::uint64_t dataAt = blockAt + 8 + dataReserve;
            if (dataAt + length > size || !file.read(dataAt, block.data(), length))
                return damaged("a data block lies beyond the end of the file");
            const std::uint32_t stored = le32(head);
            // The data's sum seeds the sum over the two size fields, so a changed length shows up
            // as well as changed data.
            if (stored != 0 && BlockChecksum(head + 4, 4, BlockChecksum(block.data(), length, 0)) != stored)
                return damaged("data block " + std::to_string(b + 1) + " does not match its checksum");
            blockAt = dataAt + length;
        }
    }
    return {};
}

} // namespace gcabbackend
