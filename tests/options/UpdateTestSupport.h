#pragma once
// A small HTTP server on 127.0.0.1 for the update check's tests, run inside
// the test's own event loop: it records each request's head and answers with
// what the test's handler says (a status and body, a redirect, or nothing at
// all). The same server serves as an HTTP proxy: a proxied request's line
// names the whole address.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace updatetest {

struct THttpAnswer
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<QByteArray> headers;  // whole header lines, without CRLF
    bool silent = false;        // never answers; the connection stays open
    bool withLength = true;     // sends Content-Length
};

inline THttpAnswer Answer(int status, const QByteArray& reason, const QByteArray& body = {},
                          const QList<QByteArray>& headers = {})
{
    THttpAnswer answer;
    answer.status = status;
    answer.reason = reason;
    answer.body = body;
    answer.headers = headers;
    return answer;
}
inline THttpAnswer Ok(const QByteArray& body) { return Answer(200, "OK", body); }
// A body sent without its length, up to the end of the connection.
inline THttpAnswer Unannounced(int status, const QByteArray& reason, const QByteArray& body)
{
    THttpAnswer answer = Answer(status, reason, body);
    answer.withLength = false;
    return answer;
}
inline THttpAnswer NoAnswer()
{
    THttpAnswer answer;
    answer.silent = true;
    return answer;
}

class TLocalHttpServer : public QObject
{
public:
    explicit TLocalHttpServer(std::function<THttpAnswer(const QByteArray& requestLine)> handler)
        : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
    }
    // The heads of the requests received, in order.
    const QList<QByteArray>& Requests() const { return m_requests; }
    QList<QByteArray> RequestLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray& head : m_requests) lines << head.left(head.indexOf("\r\n"));
        return lines;
    }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = pending.left(end);
        pending.clear();
        m_requests << head;
        const THttpAnswer answer = m_handler(head.left(head.indexOf("\r\n")));
        if (answer.silent) return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        for (const QByteArray& header : answer.headers) reply += header + "\r\n";
        if (answer.withLength) reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    std::function<THttpAnswer(const QByteArray&)> m_handler;
    QTcpServer m_server;
    QList<QByteArray> m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// A version file with the given number and text; extra goes inside the root.
inline QByteArray VersionFile(int number, const QByteArray& text = "v9.0", const QByteArray& extra = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VersionInfo><Title>Morvanta</Title><VersionNumber>" +
           QByteArray::number(number) + "</VersionNumber><VersionText>" + text + "</VersionText>" + extra +
           "</VersionInfo>";
}

} // namespace updatetest
