// libdeflate and the C library only: see MszipWriter.h.
#include "platform/cabinet/MszipWriter.h"

#include "platform/cabinet/CabinetSeal.h"

#include <libdeflate.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

namespace gcabbackend {

namespace {

constexpr std::size_t BlockSize = 32768;
// The compressor's level: its default, which compresses text as well as
// zlib's default (gzip -6) does or better.
constexpr int CompressionLevel = 6;
// MSZIP allows a block's compressed data 12 bytes over its 32 KB.
constexpr std::size_t MaxBlockGrowth = 12;
// Blocks read, compressed and written in one round: enough work for every
// thread, little memory (8 MB in, about as much out).
constexpr std::size_t BlocksPerRound = 256;
constexpr std::size_t FolderEntrySize = 8;
constexpr std::size_t FileEntrySize = 16;
constexpr std::size_t DataHeaderSize = 8;
constexpr unsigned CompressionMszip = 1;
constexpr unsigned AttributeArchive = 0x20, AttributeNameIsUtf8 = 0x80;

Status writeFailed(const std::string& what, int error = 0)
{
    return Status{false, error ? what + ": " + std::strerror(error) : what, Fault::WriteFailed};
}

void put16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

bool readAll(int fd, std::uint64_t at, unsigned char* into, std::size_t count)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, into, count, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO; // shorter than it was: it changed meanwhile
            return false;
        }
        into += got;
        at += std::uint64_t(got);
        count -= std::size_t(got);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* from, std::size_t count)
{
    while (count > 0) {
        const ssize_t put = ::write(fd, from, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        from += put;
        count -= std::size_t(put);
    }
    return true;
}

// The date and time fields of a file entry: local time, from 1980 on.
void dosDateTime(std::int64_t seconds, unsigned& date, unsigned& time)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&t, &local) || local.tm_year < 80) {
        date = (1 << 5) | 1; // 1 January 1980
        time = 0;
        return;
    }
    date = unsigned((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    time = unsigned(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

// One data block's record as it goes into the file: its 8-byte head, "CK" and
// the deflate stream of its bytes.
struct Block
{
    std::vector<unsigned char> bytes;
    std::size_t size = 0;
};

// Compresses blocks taken in turn from `next` until none is left; false when
// the compressor failed. Each block is a whole deflate stream of its own, so
// a compressor that takes the block whole at once does it: at the same level
// libdeflate compresses a calendar's blocks a little smaller than zlib, in
// about 60% of zlib's time.
bool compressBlocks(const unsigned char* input, std::size_t inputSize, std::vector<Block>& blocks,
                    std::atomic<std::size_t>& next)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(CompressionLevel);
    if (!compressor) return false;
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, BlockSize);
    bool ok = true;
    for (std::size_t i = next++; ok && i < blocks.size(); i = next++) {
        const std::size_t offset = i * BlockSize;
        const std::size_t length = std::min(BlockSize, inputSize - offset);
        Block& block = blocks[i];
        if (block.bytes.size() < DataHeaderSize + 2 + bound) block.bytes.resize(DataHeaderSize + 2 + bound);
        unsigned char* data = block.bytes.data() + DataHeaderSize;
        data[0] = 'C';
        data[1] = 'K';
        const std::size_t compressed = libdeflate_deflate_compress(compressor, input + offset, length, data + 2, bound);
        // Never more than a stored block's few bytes over the input, which a
        // data block's size field holds.
        ok = compressed > 0 && compressed <= BlockSize + MaxBlockGrowth;
        if (!ok) break;
        const std::size_t dataSize = 2 + compressed;
        unsigned char sizes[4];
        put16(sizes, unsigned(dataSize));
        put16(sizes + 2, unsigned(length));
        put32(block.bytes.data(), BlockChecksum(sizes, sizeof sizes, BlockChecksum(data, dataSize, 0)));
        std::memcpy(block.bytes.data() + 4, sizes, sizeof sizes);
        block.size = DataHeaderSize + dataSize;
    }
    libdeflate_free_compressor(compressor);
    return ok;
}

} // namespace

unsigned DefaultMszipThreads()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors, 1u, 8u);
}

Status WriteMszipCabinet(int out, const MszipSource& source, const std::vector<unsigned char>& headerReserve,
                         unsigned threads)
{
    if (source.size > MaxItemSize) return writeFailed("the file is too large for a cabinet (2 GB at most)");
    if (headerReserve.size() > 60000) return writeFailed("the reserved area is too large");
    if (threads == 0) threads = DefaultMszipThreads();

    const std::size_t blockCount = std::size_t((source.size + BlockSize - 1) / BlockSize);
    const bool reserve = !headerReserve.empty();
    const std::size_t folderAt = CabinetHeaderSize + (reserve ? 4 + headerReserve.size() : 0);
    const std::size_t fileAt = folderAt + FolderEntrySize;
    const std::size_t dataAt = fileAt + FileEntrySize + source.itemName.size() + 1;

    // Everything before the data; the cabinet's size goes in once it is known.
    std::vector<unsigned char> head(dataAt, 0);
    std::memcpy(head.data(), "MSCF", 4);
    put32(head.data() + 16, std::uint32_t(fileAt));
    head[24] = 3; // format version 1.3
    head[25] = 1;
    put16(head.data() + 26, 1); // one folder
    put16(head.data() + 28, 1); // one file
    put16(head.data() + 30, reserve ? CabinetFlagReserve : 0);
    if (reserve) {
        put16(head.data() + CabinetHeaderSize, unsigned(headerReserve.size())); // nothing reserved per folder or block
        std::memcpy(head.data() + CabinetHeaderSize + 4, headerReserve.data(), headerReserve.size());
    }
    put32(head.data() + folderAt, std::uint32_t(dataAt));
    put16(head.data() + folderAt + 4, unsigned(blockCount));
    put16(head.data() + folderAt + 6, CompressionMszip);
    unsigned date = 0, time = 0;
    dosDateTime(source.modified, date, time);
    bool ascii = true;
    for (const char c : source.itemName) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    put32(head.data() + fileAt, std::uint32_t(source.size));
    put16(head.data() + fileAt + 10, date);
    put16(head.data() + fileAt + 12, time);
    put16(head.data() + fileAt + 14, AttributeArchive | (ascii ? 0 : AttributeNameIsUtf8));
    std::memcpy(head.data() + fileAt + FileEntrySize, source.itemName.data(), source.itemName.size());
    if (!writeAll(out, head.data(), head.size())) return writeFailed("cannot write the cabinet", errno);

    std::uint64_t written = head.size();
    std::vector<unsigned char> input;
    std::vector<Block> blocks;
    std::vector<unsigned char> output;
    for (std::size_t first = 0; first < blockCount; first += BlocksPerRound) {
        const std::size_t count = std::min(BlocksPerRound, blockCount - first);
        const std::uint64_t from = std::uint64_t(first) * BlockSize;
        const std::size_t length = std::size_t(std::min<std::uint64_t>(std::uint64_t(count) * BlockSize, source.size - from));
        input.resize(length);
        if (!readAll(source.fd, from, input.data(), length)) return writeFailed("cannot read the file", errno);

        blocks.resize(count);
        std::atomic<std::size_t> next{0};
        const unsigned helpers = unsigned(std::min<std::size_t>(threads, count)) - 1;
        std::vector<std::thread> pool;
        std::vector<char> results(helpers, 0);
        pool.reserve(helpers);
        for (unsigned t = 0; t < helpers; ++t)
            pool.emplace_back([&, t] { results[t] = compressBlocks(input.data(), length, blocks, next); });
        bool ok = compressBlocks(input.data(), length, blocks, next);
        for (std::thread& thread : pool) thread.join();
        for (const char result : results) ok = ok && result;
        if (!ok) return writeFailed("cannot compress the file");

        output.clear();
        for (const Block& block : blocks) output.insert(output.end(), block.bytes.begin(), block.bytes.begin() + long(block.size));
        if (!writeAll(out, output.data(), output.size())) return writeFailed("cannot write the cabinet", errno);
        written += output.size();
    }
    if (written > 0xFFFFFFFFull) return writeFailed("the cabinet would be larger than 4 GB");

    unsigned char size[4];
    put32(size, std::uint32_t(written));
    if (::pwrite(out, size, sizeof size, 8) != ssize_t(sizeof size)) return writeFailed("cannot write the cabinet", errno);
    return {};
}

} // namespace gcabbackend
