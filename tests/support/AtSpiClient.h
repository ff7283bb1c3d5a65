#pragma once
// A small AT-SPI client over D-Bus, as a screen reader talks to the program:
// it reads the accessibility tree this very process publishes (Qt's AT-SPI
// bridge, on the bus tests/support/with-accessibility-bus starts) and
// activates its items. Every call waits in a local event loop, so the bridge,
// which answers from this process's main thread, keeps answering meanwhile.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

namespace testsupport {

class AtSpiClient
{
public:
    AtSpiClient();
    ~AtSpiClient();
    AtSpiClient(const AtSpiClient&) = delete;
    AtSpiClient& operator=(const AtSpiClient&) = delete;

    // Connected to the accessibility bus, and this program's bridge is on it
    // (it connects a moment after start-up: waited for up to timeoutMs).
    bool Ready(int timeoutMs = 20000);
    // Why Ready is false.
    QString Error() const { return m_error; }

    // The path the bridge publishes an object of this process under.
    static QString PathOf(QObject* object);

    // The children of a node, by path.
    QStringList Children(const QString& path);
    QString Name(const QString& path);
    // The node reached from `path` by names, each found below the one before
    // (a menu item under its menu: {"File", "Backup..."}); empty when one
    // is missing.
    QString Find(const QString& path, const QStringList& names);
    // The names of the node's actions, in their order.
    QStringList Actions(const QString& path);
    // Runs the action of that name; true when the program answered within
    // timeoutMs (the bridge answers once the action has run).
    bool DoAction(const QString& path, const QString& action, int timeoutMs = 10000);

    // One method call to the bridge; an error reply when none came in time.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {}, int timeoutMs = 10000);

private:
    QString m_connectionName;
    QString m_application; // the bridge's unique name on the bus
    QString m_error;
};

} // namespace testsupport
