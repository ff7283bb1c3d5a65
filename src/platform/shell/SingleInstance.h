#pragma once
// One running copy per user. The running program listens on a local socket in
// the user's private runtime folder; a later start connects, hands over one
// message number and ends. Only processes of the same user are heard.
//
// Wire format: the message number in ASCII digits followed by "\n"; several
// messages may share a connection.
#include <QObject>
#include <QString>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace SingleInstance {

// $XDG_RUNTIME_DIR when it names a private folder (IsPrivateDir), else
// /tmp/morvanta-<uid> (created 0700). Empty, with *error set, when no private
// folder can be had.
QString RuntimeDir(QString* error = nullptr);

// A folder (not a link to one) of the current user with mode 0700.
bool IsPrivateDir(const QString& path);

// Creates path as a folder only its owner can enter, or accepts an existing
// one that belongs to the current user (tightening its mode to 0700). A
// symbolic link, a non-folder or a folder of another user is refused.
bool EnsurePrivateDir(const QString& path, QString* error = nullptr);

// The socket file of a name inside the runtime folder; empty without one.
QString SocketPath(const QString& name);

// The credential rule of the server: only the user's own processes.
bool PeerAllowed(uid_t peerUid, uid_t ownUid);
// The user id of the process at the other end of a connected local socket.
bool PeerUid(int socketDescriptor, uid_t* uid);

enum class SendResult { Delivered, NoInstance };

// Connects to the socket at path and writes one message. NoInstance when
// nothing listens there (no file, or a file left by a crashed process) or the
// listener belongs to another user (it hears nothing).
// Works without an application object.
SendResult SendMessageTo(const QString& socketPath, quint32 message);
// The same for a socket name in the runtime folder.
SendResult SendMessage(const QString& name, quint32 message);

} // namespace SingleInstance

// The listening side: owned by the running instance for as long as it can be
// reached.
class TInstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit TInstanceServer(QObject* parent = nullptr);
    ~TInstanceServer() override;

    // Listens on the socket at path. A socket file that nobody answers (left by
    // a crashed instance) or that another user listens on is removed and taken
    // over. False, with *error set, when another process of this user already
    // listens there or the socket cannot be made.
    bool ListenAt(const QString& socketPath, QString* error = nullptr);
    // The same for a socket name in the runtime folder.
    bool Listen(const QString& name, QString* error = nullptr);
    QString SocketPath() const;

Q_SIGNALS:
    // One message from a peer of the same user, emitted from the event loop
    // after the connection's own signal has returned (never inside it), in the
    // order the messages arrived.
    void MessageReceived(quint32 message);

private:
    void acceptConnections();
    void readMessages(QLocalSocket* socket);
    static void dropPeer(QLocalSocket* socket);

    QLocalServer* m_server;
};
