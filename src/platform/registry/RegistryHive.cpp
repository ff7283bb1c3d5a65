#include "platform/registry/RegistryHive.h"

#include "platform/registry/FileChangeWatch.h"
#include "platform/registry/FileMapping.h"
#include "platform/registry/RegistryError.h"
#include "platform/registry/RegistryTexts.h"
#include "platform/core/HugePages.h"
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file time stamp older than this is trusted: any later change gives the file a
// newer one, whatever the file system's time stamp granularity.
constexpr qint64 kTrustStampAfterNs = 3'000'000'000;
// The same for a file system that keeps time stamps finer than a millisecond
// (ext4, XFS, Btrfs, tmpfs): it takes them from the kernel's clock, which moves
// on at every timer tick (10 ms at the longest), so a change more than a few
// ticks later always shows.
constexpr qint64 kTrustFineStampAfterNs = 100'000'000;

// Whether a file last changed at these times may, at nowNs, still hide another
// change from its time stamps. Stamps of a coarser file system (FAT, older ext
// formats, some network file systems) are whole milliseconds or seconds, always.
bool stampTooRecent(qint64 mtimeNs, qint64 ctimeNs, qint64 nowNs)
{
    const bool fine = mtimeNs % 1'000'000 != 0 && ctimeNs % 1'000'000 != 0;
    return nowNs - std::max(mtimeNs, ctimeNs) < (fine ? kTrustFineStampAfterNs : kTrustStampAfterNs);
}

// Whether the file open at fd holds exactly content; read in blocks into buffer,
// so comparing a large file costs no memory of its size.
bool sameContent(int fd, const RegFile::FileText& content, QByteArray& buffer)
{
    buffer.resize(1 << 16);
    qint64 offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), size_t(buffer.size()), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return offset == content.size();
        if (!content.matches(offset, QByteArrayView(buffer.constData(), n))) return false;
        offset += n;
    }
}

// Room for `size` bytes that starts on a huge-page boundary, every huge page
// of it advised: an ordinary allocation of tens of megabytes starts and ends
// in part of one, and its first and last stretch would be paged in 4 KiB at a
// time, each page costing a fault (and in a virtual machine a second one in
// the host). Dropping the bytes before the boundary only moves the array's
// start.
QByteArray hugePageBuffer(qsizetype size)
{
    constexpr auto huge = qsizetype(HugePageSize);
    if (size < 2 * huge) return QByteArray(size, Qt::Uninitialized);
    QByteArray bytes(size + 2 * huge, Qt::Uninitialized);
    const auto at = reinterpret_cast<quintptr>(bytes.constData());
    bytes.remove(0, qsizetype(((at + huge - 1) & ~quintptr(huge - 1)) - at));
    bytes.truncate(size);
    AdviseHugePages(bytes.data(), size_t((size + huge - 1) / huge * huge));
    return bytes;
}

// The file's bytes, at most `limit` of them (-1: all), into one buffer of
// the size the file has when it is opened, in huge pages. The end is then
// found with a small read of its own: growing the buffer only to learn that
// nothing follows would copy the whole file into new memory. A file that grew
// meanwhile is read on in blocks. False when a read fails.
bool readWhole(QFile& file, qint64 limit, QByteArray& bytes)
{
    const qint64 size = limit >= 0 ? std::min(file.size(), limit) : file.size();
    bytes = hugePageBuffer(qsizetype(std::max<qint64>(size, 0)));
    qint64 got = 0;
    bool ended = false;
    while (!ended && got < bytes.size()) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) return false;
        ended = n == 0;
        got += n;
    }
    bytes.truncate(qsizetype(got));
    if (!ended) {
        char block[8192];
        for (;;) {
            const qint64 want = limit >= 0 ? std::min<qint64>(qint64(sizeof block), limit - bytes.size())
                                           : qint64(sizeof block);
            if (want <= 0) break;
            const qint64 n = file.read(block, want);
            if (n < 0) return false;
            if (n == 0) break;
            bytes.append(block, qsizetype(n));
        }
    }
    return file.error() == QFileDevice::NoError;
}

// A file at least this large is read through a mapping of it (FileMapping.h).
constexpr qint64 kMapFrom = 1 << 20;

// Stamp::error of a path that is there but is neither a regular file nor a folder.
constexpr int kNotRegularFile = -1;

TPlatformMessage systemError(int error)
{
    if (error == kNotRegularFile) return TPlatformMessage(RegistryTexts::NotRegularFile);
    return TPlatformMessage::SystemError(error);
}

// Qt's text of a file's error: the C library's text, in the chosen language.
// Where Qt knows no more than "Unknown error" (a flush cut short by a limit),
// the errno the failed call left, when given, says it.
TPlatformMessage fileError(const QFileDevice& file, int error = 0)
{
    return TPlatformMessage::SystemErrorText(file.errorString(), error);
}

// One problem that reading the file found, as the reader words it (English).
TPlatformMessage readingProblem(const QString& english)
{
    QString what = english;
    QString line;
    static const QRegularExpression atLine(QStringLiteral("^line (\\d+): (.*)$"));
    if (const QRegularExpressionMatch m = atLine.match(english); m.hasMatch()) {
        line = m.captured(1);
        what = m.captured(2);
    }
    TPlatformMessage problem(what);
    for (const TPlatformTextRow& row : RegistryTexts::Problems)
        if (what == QLatin1String(row.english)) problem = TPlatformMessage(row);
    static const QRegularExpression tooLarge = [] {
        QStringList parts = QString::fromUtf8(RegistryTexts::TooLarge.english).split(QLatin1String("%s"));
        for (QString& part : parts) part = QRegularExpression::escape(part);
        return QRegularExpression(u'^' + parts.join(QLatin1String("(\\d+)")) + u'$');
    }();
    if (const QRegularExpressionMatch m = tooLarge.match(what); m.hasMatch())
        problem = TPlatformMessage(RegistryTexts::TooLarge, {m.captured(1)});
    return line.isEmpty() ? problem : TPlatformMessage(RegistryTexts::ProblemAtLine, {line, problem});
}

// Opens path only when it is a regular file: the path is checked first, so a FIFO
// or device is never opened, and opened without blocking, with the check
// repeated on what was opened in case the path was replaced in between. Returns
// the descriptor, or -1 with errno set (kNotRegularFile for another kind of file).
int openRegularFile(const QString& path, int flags, mode_t mode = 0)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        return -1;
    }
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Reads and writes of a regular file never block anyway; the flag only kept
    // the open itself from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

// The writers' lock: an flock on a sidecar file, which is never replaced, unlike
// the settings file itself.
class RegistryHive::FileLock
{
public:
    FileLock(const QString& path, const QString& settingsFile) : m_settingsFile(settingsFile)
    {
        m_fd = openRegularFile(path, O_RDWR | O_CREAT, 0600);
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
    [[noreturn]] void fail(const QString& path) const
    {
        throw ERegistryException(TPlatformMessage(RegistryTexts::CannotLock, {path, systemError(errno)}),
                                 m_settingsFile, RegistryProblem::NotSaved);
    }
    QString m_settingsFile;
    int m_fd = -1;
};

// Messages found under the hive's lock go to the reporter once the lock is
// released, so a reporter may use the registry itself. Declared before the lock,
// it outlives it; Collect (declared after the lock) hands it the hive's messages
// while the lock is still held, on every way out. While a batch is open they
// stay with the hive until its end.
struct RegistryHive::PendingReports
{
    QList<RegistryHive::Report> reports;
    PendingReports() = default;
    PendingReports(const PendingReports&) = delete;
    PendingReports& operator=(const PendingReports&) = delete;
    ~PendingReports()
    {
        for (const RegistryHive::Report& r : reports) {
            try {
                ReportRegistryProblem(r.file, r.problem, r.message);
            } catch (...) {
            }
        }
    }

    struct Collect
    {
        PendingReports& to;
        RegistryHive& from;
        ~Collect() { to.reports.append(from.TakeReports()); }
    };
};

RegistryHive::RegistryHive() = default;

RegistryHive::~RegistryHive() = default;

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
        s.error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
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

QList<RegistryHive::Report> RegistryHive::TakeReports()
{
    if (m_batchLock) return {};
    return std::exchange(m_reports, {});
}

void RegistryHive::Read(const std::function<void(const RegFile::RegNode&)>& reader)
{
    PendingReports reports;
    std::lock_guard lock(m_mutex);
    const PendingReports::Collect collect{reports, *this};
    // Inside a batch the tree is the truth: the file is locked and lacks the
    // batch's changes.
    if (!m_batchLock) {
        FollowPath();
        Refresh();
    }
    reader(m_root);
}

void RegistryHive::Write(const std::function<bool(RegFile::RegNode&)>& writer)
{
    PendingReports reports;
    std::lock_guard lock(m_mutex);
    const PendingReports::Collect collect{reports, *this};
    if (m_batchLock) {
        if (writer(m_root)) m_batchChanged = true;
        return;
    }
    try {
        WriteLocked(writer);
    } catch (const ERegistryException& e) {
        // Told once per run; the caller still learns that this write failed.
        if (e.Reported()) m_reports.append({e.File(), e.Problem(), e.Told()});
        throw;
    }
}

// Takes the writers' lock and brings the tree up to date under it. Throws when
// the folder cannot be made, the lock cannot be taken or the file cannot be read.
std::unique_ptr<RegistryHive::FileLock> RegistryHive::LockFile()
{
    FollowPath();
    const auto failUnreadable = [&] {
        Fail(RegistryProblem::Unreadable, TPlatformMessage(RegistryTexts::UnreadableNotChanged, {m_path}));
    };
    std::unique_ptr<FileLock> fileLock;
    try {
        const QString folder = QFileInfo(m_path).absolutePath();
        if (!PrivateFiles::MakeFolder(folder))
            Fail(RegistryProblem::NotSaved, TPlatformMessage(RegistryTexts::CannotCreateFolder, {folder}));
        fileLock = std::make_unique<FileLock>(m_path + QLatin1String(".lock"), m_path);
    } catch (const ERegistryException&) {
        // A file that cannot even be read is the problem to tell (its report says
        // that nothing can be saved), not the save it keeps from starting.
        Refresh();
        if (m_unreadable) failUnreadable();
        throw;
    }
    Refresh();
    if (m_unreadable) failUnreadable();
    return fileLock;
}

void RegistryHive::WriteLocked(const std::function<bool(RegFile::RegNode&)>& writer)
{
    std::unique_ptr<FileLock> fileLock;
    try {
        fileLock = LockFile();
    } catch (const ERegistryException& e) {
        // Without the lock nothing can be saved, but a write that changes
        // nothing in the tree as the file has it loses nothing: it is not told.
        if (e.Problem() != RegistryProblem::NotSaved) throw;
        bool changed = true;
        try {
            changed = writer(m_root);
        } catch (...) {
        }
        if (changed) {
            Restore();
            throw;
        }
        return;
    }
    // The tree is changed in place: copying a large tree for every write would
    // cost more than the save. A failed change or save reads it back instead.
    try {
        if (writer(m_root)) Save();
    } catch (...) {
        Restore();
        throw;
    }
}

bool RegistryHive::BeginBatch()
{
    PendingReports reports;
    std::unique_lock hold(m_mutex); // kept until the matching EndBatch when the batch opens
    const PendingReports::Collect collect{reports, *this};
    if (!m_batchLock) {
        try {
            m_batchLock = LockFile();
        } catch (const ERegistryException&) {
            // Not told here: the writes that follow meet the same problem one by
            // one and tell it as they would without a batch.
            return false;
        }
        m_batchDepth = 0;
        m_batchChanged = false;
    }
    ++m_batchDepth;
    hold.release();
    return true;
}

void RegistryHive::EndBatch(bool rethrow)
{
    PendingReports reports;
    std::lock_guard lock(m_mutex);
    m_mutex.unlock(); // BeginBatch's hold; the guard above keeps it until the end
    const PendingReports::Collect collect{reports, *this};
    if (!m_batchLock || --m_batchDepth > 0) return;
    const std::unique_ptr<FileLock> fileLock = std::move(m_batchLock); // released on every way out
    if (!std::exchange(m_batchChanged, false)) return;
    try {
        Save();
    } catch (const ERegistryException& e) {
        Restore();
        // Told once per run, as a failing write is.
        if (e.Reported()) m_reports.append({e.File(), e.Problem(), e.Told()});
        if (rethrow) throw;
    } catch (...) {
        Restore();
        throw;
    }
}

void RegistryHive::Fail(RegistryProblem problem, const TPlatformMessage& message) const
{
    throw ERegistryException(message, m_path, problem);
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
    m_mapping.reset();
    m_recent = false;
    m_damaged = false;
    m_unreadable = false;
    m_watch.reset();
}

// An unchanged stamp is trusted once the content was found the same while the
// stamp was already old enough (see RegistryHive.h): any change since would
// have given the file a newer one. Until then the content is compared.
// mayMap: false once a mapping of the file changed while it was read.
void RegistryHive::Refresh(bool mayMap)
{
    const Stamp stamp = StampOf(m_path);
    if (m_loaded && stamp == m_stamp && !m_recent) return;
    // The file as this process saved it, and nobody has touched it since.
    if (m_loaded && stamp == m_stamp && m_watch && m_watch->Untouched()) {
        m_recent = stampTooRecent(stamp.mtimeNs, stamp.ctimeNs, NowNs());
        return;
    }
    const Stamp previous = std::exchange(m_stamp, stamp);
    const bool hadFile = m_loaded && !m_unreadable && previous.error == 0;
    // Content read through a mapping of this very file shows what was
    // written to it since: comparing the two tells nothing.
    const bool comparable = !(m_mapping && m_mapping->Device() == stamp.device && m_mapping->Inode() == stamp.inode);

    if (stamp.error == ENOENT) { // no settings yet, or removed by another process
        m_root = {};
        m_content.clear();
        m_mapping.reset();
        m_recent = m_damaged = m_unreadable = false;
        m_loaded = true;
        return;
    }
    if (stamp.error != 0) return SetUnreadable(systemError(stamp.error));

    const qint64 now = NowNs();
    const int fd = openRegularFile(m_path, O_RDONLY);
    if (fd < 0) return SetUnreadable(systemError(errno));
    const bool recent = stampTooRecent(stamp.mtimeNs, stamp.ctimeNs, now);
    if (hadFile && comparable) ++m_compares;
    if (hadFile && comparable && sameContent(fd, m_content, m_buffer)) {
        ::close(fd);
        m_recent = recent;
        return;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SetUnreadable(fileError(file));
    }
    const bool tooLarge = file.size() > RegFile::kMaxFile;
    // A large file whose time stamp can be trusted (so that it is not compared
    // with itself at the next read) is mapped; what is read of it is checked
    // to be what the file still holds once the tree is made.
    if (mayMap && !tooLarge && !recent && file.size() >= kMapFrom) {
        if (std::shared_ptr<FileMapping> mapping = FileMapping::Map(file.handle(), file.size())) {
            file.close();
            RegFile::ParseResult parsed = RegFile::Parse(mapping->Bytes(), mapping, mapping);
            if (mapping->Changed()) {
                m_stamp = {}; // so that it is read again, whatever its stamp
                return Refresh(false);
            }
            m_recent = recent;
            const QByteArray bytes = mapping->Bytes();
            Load(std::move(parsed), bytes, false, std::move(mapping));
            return;
        }
    }
    QByteArray bytes;
    if (!readWhole(file, tooLarge ? RegFile::kMaxFile : -1, bytes)) return SetUnreadable(fileError(file));
    m_recent = recent;
    if (hadFile && comparable && m_content == bytes) return; // changed back in between
    Load(bytes, tooLarge);
}

void RegistryHive::Load(const QByteArray& bytes, bool truncated)
{
    Load(RegFile::Parse(bytes), bytes, truncated, nullptr);
}

void RegistryHive::Load(RegFile::ParseResult parsed, const QByteArray& bytes, bool truncated,
                        std::shared_ptr<FileMapping> mapping)
{
    if (truncated)
        parsed.addProblem(QString::fromUtf8(RegistryTexts::TooLarge.english)
                              .replace(QLatin1String("%s"), QString::number(RegFile::kMaxFile >> 20)));
    m_root = std::move(parsed.root);
    m_content = RegFile::FileText(bytes, mapping);
    m_mapping = std::move(mapping);
    m_unreadable = false;
    m_loaded = true;
    m_damaged = parsed.problemCount > 0;
    if (!m_damaged) return;
    QList<TPlatformMessage> shown;
    for (const QString& problem : parsed.problems.mid(0, 3)) shown << readingProblem(problem);
    if (parsed.problemCount > shown.size())
        shown << TPlatformMessage(RegistryTexts::MoreProblems, {QString::number(parsed.problemCount - shown.size())});
    m_reports.append({m_path, RegistryProblem::Damaged, TPlatformMessage(RegistryTexts::Damaged, {m_path, TPlatformMessage::Joined(shown, QStringLiteral("; "))})});
}

void RegistryHive::SetUnreadable(const TPlatformMessage& why)
{
    m_root = {};
    m_content.clear();
    m_mapping.reset();
    m_recent = m_damaged = false;
    m_loaded = true;
    if (m_unreadable) return;
    m_unreadable = true;
    m_reports.append({m_path, RegistryProblem::Unreadable, TPlatformMessage(RegistryTexts::CannotRead, {m_path, why})});
}

// The damaged file goes to the first free "registry.reg.damaged[.N]"; a copy is
// only ever written to a new file, never over an existing one or through a link.
void RegistryHive::KeepDamagedCopy()
{
    const auto cannotCopy = [&](const TPlatformMessage& why) {
        Fail(RegistryProblem::NotSaved, TPlatformMessage(RegistryTexts::CannotKeepCopy, {m_path, why}));
    };
    QFile source;
    const int sourceFd = openRegularFile(m_path, O_RDONLY);
    if (sourceFd < 0) cannotCopy(systemError(errno));
    if (!source.open(sourceFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(sourceFd);
        cannotCopy(fileError(source));
    }
    for (int n = 1; n < 1000; ++n) {
        QString target = m_path + QLatin1String(".damaged");
        if (n > 1) target += u'.' + QString::number(n);
        const int fd = ::open(QFile::encodeName(target).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            cannotCopy(systemError(errno));
        }
        QFile copy;
        if (!copy.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            QFile::remove(target);
            cannotCopy(fileError(copy));
        }
        TPlatformMessage why;
        source.seek(0);
        while (why.IsEmpty() && !source.atEnd()) {
            const QByteArray block = source.read(1 << 20);
            if (source.error() != QFileDevice::NoError) why = fileError(source);
            else if (copy.write(block) != block.size()) why = fileError(copy);
        }
        if (why.IsEmpty() && !copy.flush()) why = fileError(copy);
        copy.close();
        if (!why.IsEmpty()) {
            QFile::remove(target);
            cannotCopy(why);
        }
        m_damaged = false;
        return;
    }
    Fail(RegistryProblem::NotSaved, TPlatformMessage(RegistryTexts::TooManyCopies, {m_path}));
}

void RegistryHive::Save()
{
    if (m_damaged) KeepDamagedCopy();
    // Written piece by piece: the unchanged keys' text as the file had it, never
    // joined into one string. QSaveFile gathers the small pieces into its buffer
    // and writes the large ones straight to the file, a megabyte at a time as
    // cp does: a single write of tens of megabytes was measured several times
    // slower than the same bytes in such blocks.
    const RegFile::FileText text = RegFile::SerialisePieces(m_root);
    // Changes that end where they began (a list emptied and written again
    // with the same items, a value set and set back) leave the file as it
    // is: it is not touched, so its time stamp tells other readers nothing
    // changed, and a large file costs no write. The file is the one just read
    // under the lock; a damaged one still gets its copy and a clean rewrite.
    if (!m_damaged && !m_unreadable && m_stamp.error == 0 && text == m_content) return;
    // Set before the file is replaced, so that nothing after it goes unseen.
    if (!m_watch) m_watch = std::make_unique<FileChangeWatch>(m_path);
    QSaveFile file(m_path);
    // A new settings file is this user's alone whatever the umask; an existing
    // one keeps its mode (QSaveFile carries it over).
    const bool created = !QFileInfo::exists(m_path);
    // Every few megabytes the kernel is told to start writing what it has, so
    // the disk works while the rest is written and the sync before the rename
    // only waits for the tail: a large file is saved about as fast as it is
    // copied, and still reaches the disk before it replaces the old one.
    //
    // The large keys' text that is a part of a mapped file is copied from that
    // file by the kernel, as cp copies, without being read into this process
    // again.
    const FileMapping* const mapping = m_mapping.get();
    bool fromMapping = false;
    const auto writeAll = [&] {
        constexpr qsizetype kBlock = 1 << 20;
        constexpr qint64 kWriteBehind = 4 << 20;
        qint64 written = 0, started = 0;
        const auto wrote = [&](qint64 n) {
            written += n;
            if (written - started < kWriteBehind) return true;
            if (!file.flush()) return false;
            ::sync_file_range(file.handle(), started, written - started, SYNC_FILE_RANGE_WRITE);
            started = written;
            return true;
        };
        for (const RegFile::TextPiece& piece : text.pieces()) {
            qsizetype at = 0;
            off_t from = mapping ? mapping->OffsetOf(piece.bytes) : -1;
            fromMapping = fromMapping || from >= 0;
            // A small piece costs less written from memory than copied apart.
            if (from >= 0 && piece.bytes.size() >= kBlock) {
                if (!file.flush()) return false;
                // At the file's own position, which the file is then moved on to.
                off_t to = file.pos();
                while (at < piece.bytes.size()) {
                    const ssize_t n = ::copy_file_range(mapping->Handle(), &from, file.handle(), &to,
                                                        size_t(std::min<qint64>(kWriteBehind, piece.bytes.size() - at)), 0);
                    if (n < 0 && errno == EINTR) continue;
                    // Not offered between these files (or the file was cut
                    // short): the rest goes from the mapping.
                    if (n <= 0) break;
                    at += n;
                    if (!file.seek(to) || !wrote(n)) return false;
                }
            }
            for (; at < piece.bytes.size(); at += kBlock) {
                const qsizetype n = std::min(kBlock, piece.bytes.size() - at);
                if (file.write(piece.bytes.data() + at, n) != n) return false;
                if (!wrote(n)) return false;
            }
        }
        return true;
    };
    // The flush is checked on its own: commit() does not fail for a write error
    // met only while flushing (a full disk, a file-size limit), and would put a
    // cut-off file in place of the settings. commit() syncs the new file to the
    // disk before it replaces the old one.
    // A copy from a mapped file that changed meanwhile may hold a part of the
    // change, and it is not known which.
    TPlatformMessage why;
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || (created && !PrivateFiles::SetMode(file.handle(), PrivateFiles::FileMode))
        || !writeAll() || !file.flush() || file.error() != QFileDevice::NoError)
        why = fileError(file, errno);
    else if (fromMapping && mapping->Changed())
        why = TPlatformMessage(RegistryTexts::ChangedWhileSaved);
    else if (!file.commit())
        why = fileError(file, errno);
    if (!why.IsEmpty()) {
        file.cancelWriting();
        Fail(RegistryProblem::NotSaved, TPlatformMessage(RegistryTexts::CannotSave, {m_path, why}));
    }
    m_content = text;
    m_stamp = StampOf(m_path);
    m_recent = true;
    if (m_watch) m_watch->ReplacedByUs();
    ++m_saves;
}

// After a change that could not be saved: the tree as the file still has it.
// m_content holds the file's bytes as last read or written (none when there is
// no file, or it cannot be read), and the tree was read from just those.
void RegistryHive::Restore()
{
    // The mapped file changed under it: the tree is read anew at the next use.
    if (m_mapping && m_mapping->Changed()) {
        m_root = {};
        m_content.clear();
        m_mapping.reset();
        m_stamp = {};
        m_loaded = false;
        return;
    }
    m_root = m_content.isEmpty() ? RegFile::RegNode() : RegFile::Parse(m_content.joined()).root;
}
