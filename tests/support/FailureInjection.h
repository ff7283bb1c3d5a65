#pragma once
// Ways to make file operations fail that work when the tests run as root (CI
// does): permission bits do not bind root, so a test that wants a refusal
// either limits the size of files the process may write or drops the
// file-system identity of the calling thread for a while.
#include <QFileDevice>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// The process's umask for a while: files made meanwhile show whether their
// modes depend on it.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};

// Writes past `bytes` fail with EFBIG, the way they fail on a full disk.
// SIGXFSZ is ignored meanwhile.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

// Permission sets for files and folders that an unprivileged test user may
// read (and enter) but not change. Group and others alike: the test user still
// belongs to root's groups.
inline constexpr QFileDevice::Permissions ReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
inline constexpr QFileDevice::Permissions ReadAndEnterOnly = ReadOnly | QFileDevice::ExeOwner |
                                                             QFileDevice::ExeGroup | QFileDevice::ExeOther;

// While it lives, the calling thread opens files as an ordinary user (nobody),
// so permission bits bind even when the tests run as root: a root file system
// uid that turns non-zero loses the capabilities that override permissions.
// Only the calling thread is affected; other users' processes are not.
class ScopedUnprivilegedFiles
{
public:
    static constexpr uid_t Nobody = 65534;
    ScopedUnprivilegedFiles()
    {
        if (geteuid() == 0) {
            m_old = setfsuid(Nobody);
            m_active = true;
        }
    }
    ~ScopedUnprivilegedFiles()
    {
        if (m_active) setfsuid(m_old);
    }
    ScopedUnprivilegedFiles(const ScopedUnprivilegedFiles&) = delete;
    ScopedUnprivilegedFiles& operator=(const ScopedUnprivilegedFiles&) = delete;

private:
    uid_t m_old = 0;
    bool m_active = false;
};

} // namespace testsupport
