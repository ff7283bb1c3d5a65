#pragma once
// The settings tree of this process and its file
// ($XDG_CONFIG_HOME/Velmora/registry.reg, XDG_CONFIG_HOME defaulting to ~/.config).
//
// Other processes (a second copy of the program, the sibling programs) may
// change the file at any time:
// - Before every read the file is checked and re-read when it changed. A size,
//   inode and time stamp check is cheap but misses a rewrite within the file
//   system's time stamp granularity, so while the file's time stamp is recent
//   the content itself is compared.
// - A write takes an flock on "registry.reg.lock" beside the file, re-reads the
//   file if it changed, applies the change to a copy of the tree, saves it
//   atomically (QSaveFile) and only then adopts the copy, so no process loses
//   another's values and a failed save changes nothing.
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
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

class RegistryHive
{
public:
    RegistryHive() = default;
    RegistryHive(const RegistryHive&) = delete;
    RegistryHive& operator=(const RegistryHive&) = delete;

    // The one hive every TRegistry of the process uses.
    static RegistryHive& Instance();

    static QString FilePath();

    // Runs reader on the up-to-date tree.
    void Read(const std::function<void(const RegFile::RegNode& root)>& reader);
    // Lets writer change the tree (HKEY_CURRENT_USER) and saves it when writer
    // returns true. Throws ERegistryException when it cannot be saved; the tree
    // is then left as it was.
    void Write(const std::function<bool(RegFile::RegNode& root)>& writer);

    // A problem found under the lock, told once the lock is released.
    struct Report
    {
        QString file;
        RegistryProblem problem;
        QString message;
    };

private:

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
    void Refresh(bool compareContent);
    void WriteLocked(const std::function<bool(RegFile::RegNode& root)>& writer);
    void Load(const QByteArray& bytes, bool truncated);
    void SetUnreadable(const QString& why);
    void KeepDamagedCopy();
    void Save(const RegFile::RegNode& root);
    [[noreturn]] void Fail(RegistryProblem problem, const QString& message) const;

    std::mutex m_mutex;
    QString m_path;
    bool m_loaded = false;
    RegFile::RegNode m_root;
    Stamp m_stamp;
    QByteArray m_content;       // the file's bytes as last read or written
    bool m_recent = false;      // its time stamp is too recent to trust alone
    bool m_damaged = false;     // m_content is damaged and has no copy yet
    bool m_unreadable = false;
    QList<Report> m_reports;    // handed to the reporter outside the lock
};
