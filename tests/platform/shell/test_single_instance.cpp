#include "platform/shell/NamedMutex.h"
#include "platform/shell/SingleInstance.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SingleInstance::SendResult;

// Runs the event loop until done() holds or a generous deadline passes.
bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
{
    return testsupport::WaitFor(done, milliseconds, 5);
}

int connectRaw(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a crashed instance leaves behind: a bound socket file nobody listens on.
void makeStaleSocket(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

class InstanceSocket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        path = m_dir.path() + "/instance";
    }

    void listen(TInstanceServer& server)
    {
        ASSERT_TRUE(server.ListenAt(path));
        QObject::connect(&server, &TInstanceServer::MessageReceived, [this](quint32 m) { received.append(m); });
    }

    QTemporaryDir m_dir;
    QString path;
    QList<quint32> received;
};

TEST_F(InstanceSocket, SecondStartHandsItsMessageToTheRunningOne)
{
    TInstanceServer server;
    ASSERT_NO_FATAL_FAILURE(listen(server));
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::Delivered);
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8035), SendResult::Delivered);
    ASSERT_TRUE(waitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QList<quint32> {8033, 8035}));
}

TEST_F(InstanceSocket, SeveralMessagesOnOneConnectionAndSplitWrites)
{
    TInstanceServer server;
    ASSERT_NO_FATAL_FAILURE(listen(server));
    const int fd = connectRaw(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "8033\n80", 7), 7);
    ASSERT_TRUE(waitFor([&] { return received.size() == 1; }));
    ASSERT_EQ(::write(fd, "35\n", 3), 3);
    ASSERT_TRUE(waitFor([&] { return received.size() == 2; }));
    ::close(fd);
    EXPECT_EQ(received, (QList<quint32> {8033, 8035}));
}

TEST_F(InstanceSocket, ForeignTalkIsDroppedWithoutAMessage)
{
    const QByteArray cases[] = {
        "show\n",
        "-8033\n",
        "99999999999\n",            // beyond 32 bits
        QByteArray(4096, '7'),      // no end of line in sight
        QByteArray("80\x00" "33\n", 6),
    };
    TInstanceServer server;
    ASSERT_NO_FATAL_FAILURE(listen(server));
    for (const QByteArray& talk : cases) {
        SCOPED_TRACE(talk.left(20).toStdString());
        const int fd = connectRaw(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, talk.constData(), size_t(talk.size()), MSG_NOSIGNAL), talk.size());
        // The server hangs up on the peer: a read sees the end of the stream.
        char byte;
        bool hungUp = waitFor([&] {
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        });
        ::close(fd);
        EXPECT_TRUE(hungUp);
    }
    // A proper message afterwards still gets through, and nothing else did.
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::Delivered);
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<quint32> {8033});
}

TEST_F(InstanceSocket, NoInstanceWhenNothingListens)
{
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::NoInstance); // no file
    makeStaleSocket(path);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::NoInstance); // left by a crash
}

TEST_F(InstanceSocket, StaleSocketIsTakenOver)
{
    makeStaleSocket(path);
    TInstanceServer server;
    ASSERT_NO_FATAL_FAILURE(listen(server));
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::Delivered);
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
}

TEST_F(InstanceSocket, LiveInstanceIsNeverTakenOver)
{
    TInstanceServer first;
    ASSERT_NO_FATAL_FAILURE(listen(first));
    TInstanceServer second;
    QString error;
    EXPECT_FALSE(second.ListenAt(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::Delivered);
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
}

TEST_F(InstanceSocket, OnlySocketFilesAreRemoved)
{
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    TInstanceServer server;
    EXPECT_FALSE(server.ListenAt(path));
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(InstanceSocket, ClosingTheServerRemovesTheSocket)
{
    {
        TInstanceServer server;
        ASSERT_NO_FATAL_FAILURE(listen(server));
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::NoInstance);
}

// The receiver of a message may open a nested event loop (a message box) or
// end the program, which frees the server and its connections. Neither may
// happen while the connection is still inside its own signal, and no message
// is lost or delivered by a server that is gone.
TEST_F(InstanceSocket, ReceiverMayRunANestedLoopOrFreeTheServer)
{
    struct Case { const char* label; bool nestedLoop, deleteServer; QList<quint32> handled; };
    const Case cases[] = {
        // The next message arrives under the box, as a later start's would.
        {"a message box waits until the peer has gone", true, false, {8035, 8033}},
        {"the exit command frees the server at once", false, true, {8035}},
        {"a message box, then the server is freed", true, true, {8035, 8033}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* server = new TInstanceServer;
        ASSERT_TRUE(server->ListenAt(path));
        const QPointer<TInstanceServer> serverAlive(server);
        QList<quint32> handled;
        int connectionsGoneInside = 0;
        QObject::connect(server, &TInstanceServer::MessageReceived, server, [&, server](quint32 message) {
            handled.append(message);
            if (message != 8035) return;
            if (c.nestedLoop) {
                // The peer has written and hung up: its connection goes away
                // while the nested loop runs, as it did under an error box.
                QList<QPointer<QLocalSocket>> connections;
                for (QLocalSocket* socket : server->findChildren<QLocalSocket*>()) connections.append(socket);
                const auto gone = [&] {
                    return int(std::count_if(connections.begin(), connections.end(),
                                             [](const auto& s) { return s.isNull(); }));
                };
                QEventLoop nested;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
                    if (gone() == connections.size()) nested.quit();
                });
                poll.start(5);
                QTimer::singleShot(5000, &nested, &QEventLoop::quit);
                nested.exec();
                connectionsGoneInside = gone();
            }
            if (c.deleteServer) delete server;
        });
        // The exit request, then one more on the same connection.
        const int fd = connectRaw(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "8035\n8033\n", 10), 10);
        ::close(fd);
        ASSERT_TRUE(waitFor([&] { return handled.size() >= c.handled.size() && (!c.deleteServer || !serverAlive); }));
        waitFor([] { return false; }, 200); // a late or doubled delivery would run now
        EXPECT_EQ(handled, c.handled);
        if (c.nestedLoop) {
            EXPECT_GE(connectionsGoneInside, 1); // the nested loop did free the connection
        }
        delete serverAlive.data();
    }
}

// Another user who binds the name first must neither swallow later starts
// nor keep this user's instance from being reached.
TEST_F(InstanceSocket, ListenerOfAnotherUserIsIgnored)
{
    if (::getuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    constexpr uid_t Nobody = 65534;
    int ready[2], report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);
    const QByteArray encoded = QFile::encodeName(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Plain system calls only: the child of a threaded process. Bound as
        // root in the private test folder, listening as the other user (the
        // credentials a peer sees are those of listen()). It reports, per
        // connection, whether anything was written to it.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) ::_exit(2);
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0 || ::listen(fd, 8) != 0) ::_exit(3);
        if (::write(ready[1], "L", 1) != 1) ::_exit(4);
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            if (peer < 0) ::_exit(5);
            char buffer[64];
            ssize_t total = 0, n;
            while ((n = ::read(peer, buffer, sizeof buffer)) > 0) total += n;
            ::close(peer);
            if (::write(report[1], total > 0 ? "D" : "0", 1) != 1) ::_exit(6);
        }
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() { ::kill(pid, SIGKILL); ::waitpid(pid, nullptr, 0); }
    } reaper {child};
    ::close(ready[1]);
    ::close(report[1]);
    const auto readByte = [](int fd) {
        pollfd p {fd, POLLIN, 0};
        char byte = '?';
        if (::poll(&p, 1, 10000) != 1 || ::read(fd, &byte, 1) != 1) return '?';
        return byte;
    };
    ASSERT_EQ(readByte(ready[0]), 'L');
    uid_t owner = 0;
    ASSERT_TRUE(waitFor([&] {
        const int fd = connectRaw(path);
        const bool got = fd >= 0 && SingleInstance::PeerUid(fd, &owner);
        if (fd >= 0) ::close(fd);
        return got;
    }));
    ASSERT_EQ(owner, Nobody);
    ASSERT_EQ(readByte(report[0]), '0');

    // A later start does not hand its message to the stranger...
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::NoInstance);
    EXPECT_EQ(readByte(report[0]), '0');
    // ...and this user's instance takes the name over while the stranger still listens.
    TInstanceServer server;
    ASSERT_NO_FATAL_FAILURE(listen(server));
    EXPECT_EQ(readByte(report[0]), '0'); // only looked at
    EXPECT_EQ(SingleInstance::SendMessageTo(path, 8033), SendResult::Delivered);
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<quint32> {8033});
    ::close(ready[0]);
    ::close(report[0]);
}

TEST(InstanceCredentials, OnlyTheSameUserIsHeard)
{
    struct Case { uid_t peer, own; bool allowed; };
    const Case cases[] = {
        {1000, 1000, true},
        {0, 0, true},
        {0, 1000, false},    // not even the administrator
        {1001, 1000, false},
        {1000, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleInstance::PeerAllowed(c.peer, c.own), c.allowed) << c.peer << " -> " << c.own;
}

TEST(InstanceCredentials, PeerUidOfAConnectedSocket)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    uid_t uid = 12345;
    EXPECT_TRUE(SingleInstance::PeerUid(fds[0], &uid));
    EXPECT_EQ(uid, ::getuid());
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_FALSE(SingleInstance::PeerUid(-1, &uid));
}

class RuntimeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_old = qgetenv("XDG_RUNTIME_DIR");
        m_fallbackExisted = QFileInfo::exists(fallbackPath());
    }
    void TearDown() override
    {
        if (m_had) qputenv("XDG_RUNTIME_DIR", m_old); else qunsetenv("XDG_RUNTIME_DIR");
        // The fallback folder these tests made goes again; one that was there
        // before belongs to somebody else.
        if (!m_fallbackExisted) QDir(fallbackPath()).removeRecursively();
    }
    static QString fallbackPath() { return QStringLiteral("/tmp/morvanta-%1").arg(::getuid()); }
    static int mode(const QString& path)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

    QTemporaryDir m_dir;
    bool m_had = false;
    bool m_fallbackExisted = false;
    QByteArray m_old;
};

TEST_F(RuntimeFolder, SessionFolderOrPrivateFallback)
{
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    EXPECT_EQ(SingleInstance::RuntimeDir(), m_dir.path());
    EXPECT_EQ(SingleInstance::SocketPath("x"), m_dir.path() + "/x");

    // A session folder others may enter or write, or one that is not this
    // user's folder at all, is passed over and left as it is.
    const auto folder = [this](const char* name, int folderMode) {
        const QString path = m_dir.path() + "/" + name;
        EXPECT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(folderMode)), 0);
        return path;
    };
    struct Case { const char* label; QString value; };
    QList<Case> cases = {
        {"unset", QString()},
        {"relative", "relative/run"},
        {"missing", m_dir.path() + "/missing"},
        {"world-writable", folder("open", 0777)},
        {"shared like /tmp", folder("sticky", 01777)},
        {"others may enter", folder("readable", 0755)},
        {"group may enter", folder("group", 0710)},
        {"a file", m_dir.path() + "/file"},
        {"a link to a private folder", m_dir.path() + "/link"},
    };
    ASSERT_TRUE(QFile(m_dir.path() + "/file").open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(folder("private", 0700), m_dir.path() + "/link"));
    if (::getuid() == 0) {
        const QString foreign = folder("foreign", 0700);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        cases.append({"another user's private folder", foreign});
    }

    const QString fallback = QStringLiteral("/tmp/morvanta-%1").arg(::getuid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.value.isEmpty()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", c.value.toUtf8());
        const int before = mode(c.value);
        EXPECT_EQ(SingleInstance::RuntimeDir(), fallback);
        EXPECT_EQ(SingleInstance::SocketPath("x"), fallback + "/x");
        EXPECT_EQ(mode(fallback), 0700);
        EXPECT_EQ(mode(c.value), before);
    }
}

TEST_F(RuntimeFolder, PrivateFolderRules)
{
    const QString fresh = m_dir.path() + "/fresh";
    EXPECT_TRUE(SingleInstance::EnsurePrivateDir(fresh));
    EXPECT_EQ(mode(fresh), 0700);

    const QString open = m_dir.path() + "/open";
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_TRUE(SingleInstance::EnsurePrivateDir(open));
    EXPECT_EQ(mode(open), 0700);

    const QString link = m_dir.path() + "/link";
    ASSERT_TRUE(QFile::link(fresh, link));
    QString error;
    EXPECT_FALSE(SingleInstance::EnsurePrivateDir(link, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString file = m_dir.path() + "/file";
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    EXPECT_FALSE(SingleInstance::EnsurePrivateDir(file));
}

TEST_F(RuntimeFolder, NamedMutexLivesWithItsHolder)
{
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    {
        TNamedMutex first("Morvanta_Mutex");
        TNamedMutex second("Morvanta_Mutex"); // never refused: nothing waits on it
        EXPECT_TRUE(first.IsValid());
        EXPECT_TRUE(second.IsValid());
        EXPECT_EQ(first.Path(), m_dir.path() + "/Morvanta_Mutex");
        EXPECT_EQ(mode(first.Path()), 0600);
    }
}

} // namespace
