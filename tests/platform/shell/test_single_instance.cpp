#include "platform/shell/NamedMutex.h"
#include "platform/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using SingleInstance::SendResult;

// Runs the event loop until done() holds or a generous deadline passes.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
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
    }
    void TearDown() override
    {
        if (m_had) qputenv("XDG_RUNTIME_DIR", m_old); else qunsetenv("XDG_RUNTIME_DIR");
    }
    static int mode(const QString& path)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

    QTemporaryDir m_dir;
    bool m_had = false;
    QByteArray m_old;
};

TEST_F(RuntimeFolder, SessionFolderOrPrivateFallback)
{
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    EXPECT_EQ(SingleInstance::RuntimeDir(), m_dir.path());
    EXPECT_EQ(SingleInstance::SocketPath("x"), m_dir.path() + "/x");

    const QString fallback = QStringLiteral("/tmp/morvanta-%1").arg(::getuid());
    for (const QByteArray& value : {QByteArray(), QByteArray("relative/run"), (m_dir.path() + "/missing").toUtf8()}) {
        if (value.isEmpty()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(SingleInstance::RuntimeDir(), fallback) << value.constData();
        EXPECT_EQ(mode(fallback), 0700);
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
