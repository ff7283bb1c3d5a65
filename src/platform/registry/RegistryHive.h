#pragma once
// The settings tree of this process and its file
// ($XDG_CONFIG_HOME/Velmora/registry.reg, XDG_CONFIG_HOME defaulting to ~/.config).
//
// Other processes (a second copy of the program, the sibling programs) may
// change the file at any time:
// - Before every read the file is checked and re-read when it changed. A size,
//   inode and time stamp check is cheap but misses a rewrite within the file
//   system's time stamp granularity, so while the file's time stamp is recent
//   (a tenth of a second on a file system with fine time stamps, seconds on
//   others) the content itself is compared, block by block.
// - A write takes an flock on "registry.reg.lock" beside the file, re-reads the
//   file if it changed (checked as before a read), applies the change to the
//   tree and saves it atomically (QSaveFile, synced to the disk before it takes
//   the old file's place), so no process loses another's values. After its own
//   save the process watches the file's folder (FileChangeWatch.h): while
//   nothing has touched the file since, its content is known without a compare. The save
//   writes the keys' text piece by piece, the unchanged keys' as the file had
//   it. When the save fails, the tree is read back from the bytes of the file
//   as it still is, so a failed save changes nothing.
// - A large file is read through a mapping of it (FileMapping.h), which the
//   tree and the content then keep. The long runs of a key's value lines are
//   only looked at, by reading them from the file into a small buffer (the
//   first read of each mapped page costs more than copying it), so the
//   mapped bytes are touched only when the values are read: a save copies
//   them by the kernel. A change made to that very file (the same
//   inode) shows in the mapping too, so it is never compared with the file but
//   read anew, and a save that copied from a mapping whose file changed
//   meanwhile fails as any other failed save does.
// - A write batch (TRegistryBatch) holds that lock from its start to its end:
//   the file is re-read once at the start, the writes in between change only
//   the tree, and the file is saved once at the end. A batch belongs to the
//   thread that opened it; other threads wait for its end. Problems found
//   meanwhile are told after the end, once the lock is released.
// - Every file is checked to be a regular file before it is opened, and opened
//   so that it cannot block: a FIFO or device in its place is unreadable.
// - A damaged file is read as far as it is valid and reported once; before the
//   first save replaces it, it is kept as "registry.reg.damaged" (or
//   "registry.reg.damaged.2" and so on: an older copy is never overwritten).
// - A file or folder that cannot be read is reported and every write throws,
//   so settings that could not be read are never replaced by defaults.
// - Each problem is reported once per run (see RegistryError.h); the
//   exceptions writes throw for it say so.
#include "platform/registry/RegFile.h"
#include "platform/registry/RegistryError.h"

#include <QByteArray>
class FileChangeWatch;
class FileMapping;
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

class RegistryHive
{
public:
    RegistryHive();
    ~RegistryHive();
    RegistryHive(const RegistryHive&) = delete;
    RegistryHive& operator=(const RegistryHive&) = delete;

    // The one hive every TRegistry of the process uses.
    static RegistryHive& Instance();

    static QString FilePath();

    // Runs reader on the up-to-date tree.
    void Read(const std::function<void(const RegFile::RegNode& root)>& reader);
    // Lets writer change the tree (HKEY_CURRENT_USER) and saves it when writer
    // returns true. Throws ERegistryException when it cannot be saved; the tree
    // is then left as it was. Inside a batch the save waits for its end.
    void Write(const std::function<bool(RegFile::RegNode& root)>& writer);

    // A write batch; TRegistryBatch is the way to use these. BeginBatch joins the
    // open batch of this thread or opens one, and returns false when none can be
    // opened (the settings cannot be read or locked): the writes then go one by
    // one and each meets the problem as it would without a batch. Every true
    // BeginBatch is paired with one EndBatch; the outermost saves the changes.
    // A failed save leaves the file and the tree as they were before the batch
    // and is reported; with `rethrow` it is also thrown, as by a failing write.
    bool BeginBatch();
    void EndBatch(bool rethrow);
    // Completed saves of the file by this hive, for tests and benchmarks.
    quint64 SaveCount() const { return m_saves; }
    // Times the file's whole content was compared with what it last held.
    quint64 CompareCount() const { return m_compares; }
    // Whether the tree was last read through a mapping of the file.
    bool ReadThroughMapping() const { return m_mapping != nullptr; }

    // A problem found under the lock, told once the lock is released.
    struct Report
    {
        QString file;
        RegistryProblem problem;
        TPlatformMessage message;
    };

private:
    class FileLock;
    struct PendingReports;

    struct Stamp
    {
        int error = 0; // errno of stat (or kNotRegularFile), 0 when the file is there
        quint64 device = 0, inode = 0;
        qint64 size = -1, mtimeNs = 0, ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& path);
    static qint64 NowNs();

    void FollowPath();
    void Refresh(bool mayMap = true);
    void WriteLocked(const std::function<bool(RegFile::RegNode& root)>& writer);
    void Load(const QByteArray& bytes, bool truncated);
    void Load(RegFile::ParseResult parsed, const QByteArray& bytes, bool truncated,
              std::shared_ptr<FileMapping> mapping);
    void SetUnreadable(const TPlatformMessage& why);
    void KeepDamagedCopy();
    std::unique_ptr<FileLock> LockFile();
    void Save();
    void Restore();
    [[noreturn]] void Fail(RegistryProblem problem, const TPlatformMessage& message) const;
    QList<Report> TakeReports();

    // Recursive: a batch holds it from start to end, and the writes and reads
    // of its thread take it again.
    std::recursive_mutex m_mutex;
    QString m_path;
    bool m_loaded = false;
    RegFile::RegNode m_root;
    Stamp m_stamp;
    RegFile::FileText m_content; // the file's bytes as last read or written
    std::shared_ptr<FileMapping> m_mapping; // of the file last read, when it was mapped
    QByteArray m_buffer;         // for comparing the file with m_content
    bool m_recent = false;      // its time stamp is too recent to trust alone
    bool m_damaged = false;     // m_content is damaged and has no copy yet
    bool m_unreadable = false;
    QList<Report> m_reports;    // handed to the reporter outside the lock
    std::unique_ptr<FileLock> m_batchLock; // held while a batch is open
    int m_batchDepth = 0;       // the open batch and those nested in it
    bool m_batchChanged = false; // the tree has changes the file lacks
    std::unique_ptr<FileChangeWatch> m_watch; // on the folder, from the first save on
    quint64 m_saves = 0;
    quint64 m_compares = 0;
};
