// libgcab lives here alone: this file must include no Qt header.
#include "platform/cabinet/GcabBackend.h"

#include "platform/cabinet/CabinetSeal.h"
#include "platform/cabinet/MszipWriter.h"

#include <libgcab.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace gcabbackend {

namespace {

struct ObjectUnref
{
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
template <typename T>
using GObj = std::unique_ptr<T, ObjectUnref>;

// Owns a GError and gives its message, or a fallback when libgcab failed
// without saying why (it does so for some damaged data blocks).
class Error
{
public:
    ~Error() { if (m_error) g_error_free(m_error); }
    GError** out() { return &m_error; }
    std::string message(const char* fallback) const
    {
        return m_error && m_error->message && *m_error->message ? m_error->message : fallback;
    }

private:
    GError* m_error = nullptr;
};

Status fail(std::string message, Fault fault) { return Status{false, std::move(message), fault}; }

std::string dirName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A failed system call: its English text for the log, its errno for the user's message.
Status failSystem(const std::string& what, int error, Fault fault)
{
    Status status = fail(what + ": " + std::strerror(error), fault);
    status.systemError = error;
    return status;
}

// Flushes a written file to the disk; a delayed write error shows up here.
bool syncFile(const std::string& path, int* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) { *error = errno; return false; }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) *error = errno;
    ::close(fd);
    return ok;
}

void syncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: the rename itself has already succeeded
    ::close(fd);
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

// Removes a scratch folder this code created, with whatever libgcab put in it.
void removeTree(const std::string& path)
{
    ::nftw(path.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
}

// A cabinet loaded from a file: header and file table read, data not yet.
struct Loaded
{
    GObj<GCabCabinet> cabinet;
    GObj<GFileInputStream> stream;
    std::vector<GCabFile*> files; // owned by the cabinet, in folder order
};

// libgcab trusts the header's sizes; a cheap look at the header first gives
// clear messages for foreign and truncated files.
Status checkHeader(const std::string& path)
{
    // Non-blocking, so a FIFO given as the backup file cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failSystem("cannot open the file", errno, Fault::Unreadable);
    struct stat info{};
    unsigned char header[12] = {};
    const bool stated = ::fstat(fd, &info) == 0;
    const ssize_t got = stated && S_ISREG(info.st_mode) ? ::pread(fd, header, sizeof header, 0) : -1;
    ::close(fd);
    if (!stated || !S_ISREG(info.st_mode)) return fail("not a regular file", Fault::NotACabinet);
    // 36 bytes is the smallest header (signature to the cabinet number).
    if (got != static_cast<ssize_t>(sizeof header) || info.st_size < 36 || std::memcmp(header, "MSCF", 4) != 0)
        return fail("not a cabinet file", Fault::NotACabinet);
    const std::uint32_t recorded = header[8] | header[9] << 8 | header[10] << 16 | std::uint32_t(header[11]) << 24;
    if (static_cast<std::uint64_t>(info.st_size) < recorded)
        return fail("the cabinet file is truncated (" + std::to_string(info.st_size) + " of " +
                        std::to_string(recorded) + " bytes)",
                    Fault::Truncated);
    return {};
}

// What the data blocks of the first folder expand to, as their headers state
// it (libgcab takes them at their word); false when the blocks cannot be
// walked, which libgcab then reports in its own terms.
bool firstFolderDataSize(const std::string& path, std::uint64_t& total)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const auto readAt = [fd](off_t at, unsigned char* into, std::size_t size) {
        return ::pread(fd, into, size, at) == static_cast<ssize_t>(size);
    };
    const auto le16 = [](const unsigned char* p) { return unsigned(p[0] | p[1] << 8); };
    const auto le32 = [](const unsigned char* p) {
        return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
    };
    bool ok = false;
    total = 0;
    unsigned char header[36], sizes[4], folder[8], data[8];
    if (readAt(0, header, sizeof header) && (le16(header + 30) & 0x3) == 0) { // no neighbouring cabinets
        off_t at = sizeof header;
        unsigned dataReserve = 0;
        bool reserveRead = true;
        if (le16(header + 30) & 0x4) { // reserved areas: header, per folder, per block
            reserveRead = readAt(at, sizes, sizeof sizes);
            at += off_t(sizeof sizes) + le16(sizes);
            dataReserve = sizes[3];
        }
        if (reserveRead && readAt(at, folder, sizeof folder)) {
            off_t block = le32(folder);
            const unsigned blocks = le16(folder + 4);
            ok = true;
            for (unsigned i = 0; ok && i < blocks; ++i) {
                ok = readAt(block, data, sizeof data);
                total += le16(data + 6);
                block += off_t(sizeof data) + dataReserve + le16(data + 4);
            }
        }
    }
    ::close(fd);
    return ok;
}

Status load(const std::string& path, Loaded& loaded)
{
    if (Status header = checkHeader(path); !header.ok) return header;
    GObj<GFile> file(g_file_new_for_path(path.c_str()));
    Error error;
    loaded.stream.reset(g_file_read(file.get(), nullptr, error.out()));
    if (!loaded.stream) return fail("cannot open the file: " + error.message("unknown error"), Fault::Unreadable);
    loaded.cabinet.reset(gcab_cabinet_new());
    if (!gcab_cabinet_load(loaded.cabinet.get(), G_INPUT_STREAM(loaded.stream.get()), nullptr, error.out()))
        return fail("the cabinet is damaged: " + error.message("unreadable file table"), Fault::Damaged);
    GPtrArray* folders = gcab_cabinet_get_folders(loaded.cabinet.get());
    for (guint i = 0; i < folders->len; ++i) {
        GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
        for (GSList* l = files; l; l = l->next) loaded.files.push_back(GCAB_FILE(l->data));
        g_slist_free(files);
    }
    return {};
}

gboolean acceptOnly(GCabFile* file, gpointer chosen) { return file == chosen; }

} // namespace

namespace {

// WriteNew; *exists tells that `path` was taken already.
Status writeNew(const std::string& path, const std::string& source, const std::string& itemName, bool* exists)
{
    *exists = false;
    struct stat info{};
    if (::stat(source.c_str(), &info) != 0) return failSystem("cannot read " + source, errno, Fault::WriteFailed);
    if (!S_ISREG(info.st_mode)) return fail(source + " is not a file", Fault::WriteFailed);
    if (static_cast<std::uint64_t>(info.st_size) > MaxItemSize)
        return fail(source + " is too large for a cabinet (2 GB at most)", Fault::WriteFailed);

    // Read through one descriptor from start to end: what is stored is what
    // this descriptor saw.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return failSystem("cannot read " + source, errno, Fault::WriteFailed);
    struct stat opened{};
    if (::fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(in);
        return fail(source + " is not a file", Fault::WriteFailed);
    }
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        *exists = error == EEXIST;
        return failSystem("cannot create a file in the folder " + dirName(path), error, Fault::WriteFailed);
    }
    const std::uint64_t storedSize = std::uint64_t(opened.st_size);
    MszipSource item{in, storedSize, itemName, std::int64_t(opened.st_mtime)};
    // Room for the seal, written once the cabinet is complete.
    Status status = WriteMszipCabinet(out, item, SealReserve());
    ::close(in);
    if (::close(out) != 0 && status.ok) status = failSystem("cannot write the cabinet", errno, Fault::WriteFailed);
    if (!status.ok) status.error = "cannot write the cabinet: " + status.error;
    int code = 0;
    if (status.ok) {
        // The stored size was taken before the data was read; a file that
        // changed in between would make a cabinet that cannot be extracted.
        struct stat after{};
        if (::stat(source.c_str(), &after) != 0 || static_cast<std::uint64_t>(after.st_size) != storedSize)
            status = fail(source + " changed while it was being copied", Fault::WriteFailed);
        else if (Status sealed = Seal(path); !sealed.ok)
            status = sealed;
        else if (!syncFile(path, &code))
            status = failSystem("cannot write the cabinet", code, Fault::WriteFailed);
    }
    if (!status.ok) ::unlink(path.c_str());
    return status;
}

} // namespace

Status WriteNew(const std::string& path, const std::string& source, const std::string& itemName)
{
    bool exists = false;
    return writeNew(path, source, itemName, &exists);
}

Status WriteSingle(const std::string& target, const std::string& source, const std::string& itemName,
                   unsigned mode)
{
    // A new name beside the target, never one that exists.
    const std::string prefix = dirName(target) + "/." + baseName(target) + ".";
    std::string temporary;
    Status status = fail("cannot find a free temporary file name in the folder " + dirName(target), Fault::WriteFailed);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%ld-%08x.tmp", static_cast<long>(::getpid()), g_random_int());
        temporary = prefix + suffix;
        bool exists = false;
        status = writeNew(temporary, source, itemName, &exists);
        if (!exists) break;
    }
    if (!status.ok) return status;
    if (::chmod(temporary.c_str(), mode_t(mode & 07777)) != 0)
        status = failSystem("cannot set the permissions of " + temporary, errno, Fault::WriteFailed);
    else if (::rename(temporary.c_str(), target.c_str()) != 0)
        status = failSystem("cannot replace " + target, errno, Fault::WriteFailed);
    if (!status.ok) {
        ::unlink(temporary.c_str());
        return status;
    }
    syncFolder(dirName(target));
    return status;
}

Status List(const std::string& cabinet, std::vector<Entry>& entries)
{
    entries.clear();
    Loaded loaded;
    if (Status status = load(cabinet, loaded); !status.ok) return status;
    for (GCabFile* file : loaded.files) {
        const char* name = gcab_file_get_name(file);
        entries.push_back(Entry{name ? name : "", gcab_file_get_size(file)});
    }
    return {};
}

Status ExtractOne(const std::string& cabinet, std::size_t index, const std::string& destination)
{
    Loaded loaded;
    if (Status status = load(cabinet, loaded); !status.ok) return status;
    if (index >= loaded.files.size()) return fail("the cabinet has no such item", Fault::NoSuchItem);
    GCabFile* chosen = loaded.files[index];
    // libgcab writes the stated size and no more. When the only item's data
    // expands beyond that, the size was altered: the item would come out cut.
    // When it states more, its data is missing: it would come out cut too.
    std::uint64_t dataSize = 0;
    if (loaded.files.size() == 1 && gcab_cabinet_get_folders(loaded.cabinet.get())->len == 1 &&
        firstFolderDataSize(cabinet, dataSize)) {
        const std::uint64_t stated = gcab_file_get_size(chosen);
        if (dataSize > stated)
            return fail("the cabinet is damaged: its data holds " + std::to_string(dataSize) + " bytes for an item of " +
                            std::to_string(stated) + " bytes",
                        Fault::DataLargerThanItem);
        if (dataSize < stated)
            return fail("the cabinet is damaged: the item states " + std::to_string(stated) +
                            " bytes, more than the " + std::to_string(dataSize) + " bytes of its data",
                        Fault::ItemLargerThanData);
    }

    // libgcab checks neither the data blocks' checksums nor anything of the
    // header: the seal or, in a cabinet without one, the checksums are
    // checked here.
    if (Status verified = Verify(cabinet); !verified.ok) return verified;

    // libgcab writes items by name below a folder; a private folder and a
    // fixed name there keep the stored name away from the file system.
    std::string scratch = dirName(destination) + "/." + baseName(destination) + ".XXXXXX";
    if (!::mkdtemp(scratch.data()))
        return failSystem("cannot write to the folder " + dirName(destination), errno, Fault::WriteFailed);
    const std::string extracted = scratch + "/item";
    gcab_file_set_extract_name(chosen, "item");

    Status status;
    GObj<GFile> folder(g_file_new_for_path(scratch.c_str()));
    Error error;
    if (!gcab_cabinet_extract_simple(loaded.cabinet.get(), folder.get(), acceptOnly, chosen, nullptr, error.out())) {
        // Damaged data and a failed write both end here; libgcab's message tells which.
        status = fail("cannot extract the item: " + error.message("damaged data block"), Fault::Damaged);
    } else {
        struct stat info{};
        int code = 0;
        if (::stat(extracted.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<std::uint64_t>(info.st_size) != gcab_file_get_size(chosen))
            status = fail("the cabinet is damaged: the extracted item has the wrong size", Fault::Damaged);
        else if (::chmod(extracted.c_str(), 0600) != 0 || !syncFile(extracted, &code))
            status = failSystem("cannot write " + destination, code != 0 ? code : errno, Fault::WriteFailed);
        else if (::rename(extracted.c_str(), destination.c_str()) != 0)
            status = failSystem("cannot write " + destination, errno, Fault::WriteFailed);
    }
    removeTree(scratch);
    if (status.ok) syncFolder(dirName(destination));
    return status;
}

} // namespace gcabbackend
