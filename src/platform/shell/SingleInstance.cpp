#include "platform/shell/SingleInstance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SingleInstance {

namespace {

// A message is at most ten digits; anything longer is not ours to read.
constexpr qint64 MaxLineLength = 16;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool fillAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof(address->sun_path))) return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

enum class Probe { Listening, Nobody, Error };

// Tries to connect; an open connection that is dropped at once costs the
// server nothing (it reads an empty stream).
Probe probe(const QString& path, int* connectedFd = nullptr)
{
    sockaddr_un address;
    if (!fillAddress(path, &address)) return Probe::Error;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Probe::Error;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        if (connectedFd) *connectedFd = fd; else ::close(fd);
        return Probe::Listening;
    }
    const int error = errno;
    ::close(fd);
    return (error == ECONNREFUSED || error == ENOENT) ? Probe::Nobody : Probe::Error;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Digits only, within 32 bits.
bool parseMessage(QByteArray line, quint32* message)
{
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.size() > 10) return false;
    for (char c : line)
        if (c < '0' || c > '9') return false;
    bool ok = false;
    const qulonglong value = line.toULongLong(&ok);
    if (!ok || value > 0xFFFFFFFFull) return false;
    *message = quint32(value);
    return true;
}

} // namespace

bool EnsurePrivateDir(const QString& path, QString* error)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = QStringLiteral("Cannot create the folder %1: %2").arg(path, errnoText(errno));
        return false;
    }
    struct stat info;
    if (::lstat(encoded.constData(), &info) != 0) {
        if (error) *error = QStringLiteral("Cannot read the folder %1: %2").arg(path, errnoText(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        if (error) *error = QStringLiteral("%1 is not a private folder of this user.").arg(path);
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(encoded.constData(), 0700) != 0) {
        if (error) *error = QStringLiteral("Cannot make the folder %1 private: %2").arg(path, errnoText(errno));
        return false;
    }
    return true;
}

bool IsPrivateDir(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

QString RuntimeDir(QString* error)
{
    // A session folder that others may enter or write would let them bind
    // our socket name first; the fallback is ours alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateDir(runtime))
        return QDir::cleanPath(runtime);
    const QString fallback = QStringLiteral("/tmp/morvanta-%1").arg(::getuid());
    return EnsurePrivateDir(fallback, error) ? fallback : QString();
}

QString SocketPath(const QString& name)
{
    const QString dir = RuntimeDir();
    return dir.isEmpty() ? QString() : dir + "/" + name;
}

bool PeerAllowed(uid_t peerUid, uid_t ownUid) { return peerUid == ownUid; }

bool PeerUid(int socketDescriptor, uid_t* uid)
{
    struct ucred credentials;
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    if (length != sizeof(credentials)) return false;
    *uid = credentials.uid;
    return true;
}

SendResult SendMessageTo(const QString& socketPath, quint32 message)
{
    int fd = -1;
    if (socketPath.isEmpty() || probe(socketPath, &fd) != Probe::Listening) return SendResult::NoInstance;
    // Whoever listens there must be this user: another user who bound the
    // name first would otherwise hear every start and answer none.
    uid_t listener = 0;
    if (!PeerUid(fd, &listener) || !PeerAllowed(listener, ::getuid())) {
        ::close(fd);
        return SendResult::NoInstance;
    }
    const bool written = writeAll(fd, QByteArray::number(message) + '\n');
    ::close(fd);
    return written ? SendResult::Delivered : SendResult::NoInstance;
}

SendResult SendMessage(const QString& name, quint32 message) { return SendMessageTo(SocketPath(name), message); }

} // namespace SingleInstance

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::acceptConnections);
}

TInstanceServer::~TInstanceServer() = default; // closing the server removes its socket file

bool TInstanceServer::Listen(const QString& name, QString* error)
{
    QString why;
    const QString dir = SingleInstance::RuntimeDir(&why);
    if (dir.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    return ListenAt(dir + "/" + name, error);
}

bool TInstanceServer::ListenAt(const QString& socketPath, QString* error)
{
    using namespace SingleInstance;
    // Bound directly (no access options: Qt would then bind elsewhere and
    // rename over whatever file is here, a live instance's socket included).
    // The folder is private, so the file needs no mode of its own.
    m_server->setSocketOptions(QLocalServer::NoOptions);
    if (m_server->listen(socketPath)) return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        const QByteArray encoded = QFile::encodeName(socketPath);
        struct stat info;
        int fd = -1;
        uid_t listener = 0;
        switch (probe(socketPath, &fd)) {
        case Probe::Listening: {
            const bool ours = PeerUid(fd, &listener) && PeerAllowed(listener, ::getuid());
            ::close(fd);
            if (ours) {
                if (error) *error = QStringLiteral("Another instance listens at %1.").arg(socketPath);
                return false;
            }
            // Another user's listener is no instance of ours (later starts
            // ignore it too): take the name over like a stale one.
            [[fallthrough]];
        }
        case Probe::Nobody:
            // Left by a process that ended without closing it. Only a socket is
            // ever removed here.
            if (::lstat(encoded.constData(), &info) == 0 && S_ISSOCK(info.st_mode)) {
                ::unlink(encoded.constData());
                if (m_server->listen(socketPath)) return true;
            }
            break;
        case Probe::Error:
            break;
        }
    }
    if (error) *error = QStringLiteral("Cannot listen at %1: %2").arg(socketPath, m_server->errorString());
    return false;
}

QString TInstanceServer::SocketPath() const { return m_server->fullServerName(); }

void TInstanceServer::dropPeer(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

void TInstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        uid_t peer = 0;
        if (!SingleInstance::PeerUid(int(socket->socketDescriptor()), &peer)
            || !SingleInstance::PeerAllowed(peer, ::getuid())) {
            dropPeer(socket);
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessages(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readMessages(socket); // bytes may have arrived with the connection
    }
}

void TInstanceServer::readMessages(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(SingleInstance::MaxLineLength + 1);
        quint32 message = 0;
        if (!line.endsWith('\n') || !SingleInstance::parseMessage(line, &message)) {
            dropPeer(socket); // not one of ours: stop listening to it
            return;
        }
        // Handed on once this socket's signal has returned: the receiver may
        // open a message box (a nested event loop in which the peer's hang-up
        // frees the socket) or end the program and free this server, and
        // neither may happen under a socket that is still in its own signal.
        // Messages pending for a server that is gone die with it.
        QMetaObject::invokeMethod(this, [this, message] { Q_EMIT MessageReceived(message); }, Qt::QueuedConnection);
    }
    if (socket->bytesAvailable() > SingleInstance::MaxLineLength) dropPeer(socket);
}
