#include "platform/registry/RegistryHive.h"

#include "platform/registry/RegistryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file time stamp older than this is trusted: any later change gives the file a
// newer one, whatever the file system's time stamp granularity.
constexpr qint64 kTrustStampAfterNs = 3'000'000'000;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The writers' lock: an flock on a sidecar file, which is never replaced, unlike
// the settings file itself.
class FileLock
{
public:
    explicit FileLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) fail(path);
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(m_fd);
            errno = error;
            fail(path);
        }
    }
    ~FileLock()
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    [[noreturn]] static void fail(const QString& path)
    {
        throw ERegistryException(QStringLiteral("Cannot lock the settings file \"%1\": %2.")
                                     .arg(path, systemError(errno)));
    }
    int m_fd = -1;
};

// Messages found under the hive's lock go to the reporter once the lock is
// released, so a reporter may use the registry itself.
struct PendingReports
{
    QStringList messages;
    ~PendingReports()
    {
        for (const QString& m : messages) {
            try {
                ReportRegistryError(m);
            } catch (...) {
            }
        }
    }
};

} // namespace

RegistryHive& RegistryHive::Instance()
{
    static RegistryHive hive;
    return hive;
}

QString RegistryHive::FilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/Velmora/registry.reg");
}

RegistryHive::Stamp RegistryHive::StampOf(const QString& path)
{
    Stamp s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        s.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        s.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    }
    return s;
}

qint64 RegistryHive::NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void RegistryHive::Read(const std::function<void(const RegFile::RegNode&)>& reader)
{
    PendingReports reports;
    std::lock_guard lock(m_mutex);
    FollowPath();
    Refresh(false);
    reports.messages.swap(m_reports);
    reader(m_root);
}

void RegistryHive::Write(const std::function<bool(RegFile::RegNode&)>& writer)
{
    PendingReports reports;
    std::lock_guard lock(m_mutex);
    FollowPath();
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        Refresh(false);
        reports.messages.swap(m_reports);
        throw ERegistryException(QStringLiteral("Cannot create the settings folder \"%1\".").arg(folder));
    }
    FileLock fileLock(m_path + QLatin1String(".lock"));
    Refresh(true);
    reports.messages.swap(m_reports);
    if (m_unreadable)
        throw ERegistryException(
            QStringLiteral("The settings file \"%1\" cannot be read, so it is not changed.").arg(m_path));
    RegFile::RegNode changed = m_root;
    if (!writer(changed)) return;
    Save(changed);
    m_root = std::move(changed);
}

// Starts over when the file's location changed (a new XDG_CONFIG_HOME).
void RegistryHive::FollowPath()
{
    const QString path = FilePath();
    if (path == m_path) return;
    m_path = path;
    m_loaded = false;
    m_root = {};
    m_stamp = {};
    m_content.clear();
    m_recent = false;
    m_damaged = false;
    m_reportedDamage.reset();
    m_unreadable = false;
}

void RegistryHive::Refresh(bool compareContent)
{
    const Stamp stamp = StampOf(m_path);
    if (m_loaded && stamp == m_stamp && !m_recent && !compareContent) return;
    const Stamp previous = std::exchange(m_stamp, stamp);
    const bool hadFile = m_loaded && !m_unreadable && previous.error == 0;

    if (stamp.error == ENOENT) { // no settings yet, or removed by another process
        m_root = {};
        m_content.clear();
        m_recent = m_damaged = m_unreadable = false;
        m_loaded = true;
        return;
    }
    if (stamp.error != 0) return SetUnreadable(systemError(stamp.error));

    const qint64 now = NowNs();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return SetUnreadable(file.errorString());
    const bool tooLarge = file.size() > RegFile::kMaxFile;
    const QByteArray bytes = tooLarge ? file.read(RegFile::kMaxFile) : file.readAll();
    if (file.error() != QFileDevice::NoError) return SetUnreadable(file.errorString());
    m_recent = now - std::max(stamp.mtimeNs, stamp.ctimeNs) < kTrustStampAfterNs;
    if (hadFile && bytes == m_content) return;
    Load(bytes, tooLarge);
}

void RegistryHive::Load(const QByteArray& bytes, bool truncated)
{
    RegFile::ParseResult parsed = RegFile::Parse(bytes);
    if (truncated)
        parsed.problems.append(QStringLiteral("the file is larger than %1 MB; the rest is ignored")
                                   .arg(RegFile::kMaxFile >> 20));
    m_root = std::move(parsed.root);
    m_content = bytes;
    m_unreadable = false;
    m_loaded = true;
    m_damaged = !parsed.problems.isEmpty();
    if (!m_damaged) {
        m_reportedDamage.reset();
        return;
    }
    if (bytes == m_reportedDamage) return; // the same damage, already reported
    m_reportedDamage = bytes;
    QStringList shown = parsed.problems.mid(0, 3);
    if (parsed.problems.size() > shown.size())
        shown.append(QStringLiteral("%1 more").arg(parsed.problems.size() - shown.size()));
    m_reports.append(QStringLiteral("The settings file \"%1\" is damaged (%2). The settings that could "
                                    "be read are used; the damaged file is kept as a copy beside it "
                                    "when settings are next saved.")
                         .arg(m_path, shown.join(QLatin1String("; "))));
}

void RegistryHive::SetUnreadable(const QString& why)
{
    m_root = {};
    m_content.clear();
    m_recent = m_damaged = false;
    m_loaded = true;
    if (m_unreadable) return;
    m_unreadable = true;
    m_reports.append(QStringLiteral("Cannot read the settings file \"%1\": %2. Settings cannot be saved "
                                    "until it can be read.")
                         .arg(m_path, why));
}

// The damaged file goes to the first free "registry.reg.damaged[.N]"; QFile::copy
// never replaces an existing file.
void RegistryHive::KeepDamagedCopy()
{
    for (int n = 1; n < 1000; ++n) {
        QString target = m_path + QLatin1String(".damaged");
        if (n > 1) target += u'.' + QString::number(n);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        if (QFile::copy(m_path, target)) {
            m_damaged = false;
            return;
        }
        if (!QFileInfo::exists(target))
            throw ERegistryException(
                QStringLiteral("Cannot keep a copy of the damaged settings file \"%1\", so it is not changed.")
                    .arg(m_path));
    }
    throw ERegistryException(
        QStringLiteral("Too many copies of damaged settings files beside \"%1\"; it is not changed.").arg(m_path));
}

void RegistryHive::Save(const RegFile::RegNode& root)
{
    if (m_damaged) KeepDamagedCopy();
    const QByteArray bytes = RegFile::Serialise(root);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ERegistryException(
            QStringLiteral("Cannot save the settings file \"%1\": %2.").arg(m_path, file.errorString()));
    m_content = bytes;
    m_stamp = StampOf(m_path);
    m_recent = true;
    m_reportedDamage.reset();
}
