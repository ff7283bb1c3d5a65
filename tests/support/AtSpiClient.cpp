/*
 * Talks to this program's own accessibility bridge over D-Bus, the way an assistive tool would
 * from outside. The constructor finds the accessibility bus and opens a named connection; Ready
 * then looks for the bridge's bus name, which the other requests are addressed to, so it has to
 * succeed first. Objects are handled as path strings that lead from one request to the next.
 * Client and bridge share one process, so waiting for a reply must keep the event loop running.
 * Failed requests come back as empty results or false.
 */
#include "support/AtSpiClient.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace testsupport {

namespace {

const QString AccessiblePrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString ActionInterface = QStringLiteral("org.a11y.atspi.Action");

// A blocking call would stall the bridge that has to answer it, so a local loop runs until the
// reply is in. The loop needs no timer of its own: after timeoutMs the call finishes with an error
// message, which is why callers check for ReplyMessage.
QDBusMessage Await(QDBusConnection connection, const QDBusMessage& message, int timeoutMs)
{
    QDBusPendingCallWatcher watcher(connection.asyncCall(message, timeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

} // namespace

AtSpiClient::AtSpiClient() : m_connectionName(QStringLiteral("morvanta-test-atspi"))
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Blocking is fine here, as the accessibility bus service answers this and not the program
    // itself.
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
    if (!address.isValid()) {
        m_error = QStringLiteral("no accessibility bus: ") + address.error().message();
        return;
    }
    // Qt keeps the connection under its name, so the other methods fetch it again by that name
    // instead of storing it.
    QDBusConnection connection = QDBusConnection::connectToBus(address.value(), m_connectionName);
    if (!connection.isConnected()) m_error = QStringLiteral("cannot connect to ") + address.value();
}

AtSpiClient::~AtSpiClient() { QDBusConnection::disconnectFromBus(m_connectionName); }

bool AtSpiClient::Ready(int timeoutMs)
{
    if (!m_application.isEmpty()) return true;
    QDBusConnection connection(m_connectionName);
    // The reason is already in m_error, set by the constructor.
    if (!connection.isConnected()) return false;
    QDBusConnectionInterface* bus = connection.interface();
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QDBusReply<QStringList> names = bus->registeredServiceNames();
        for (const QString& name : names.value()) {
            // Only unique names, which start with a colon, are looked at. This client's own
            // connection has the same process ID as the bridge, so it must be skipped or it would
            // be taken for it.
            if (!name.startsWith(QLatin1Char(':')) || name == connection.baseService()) continue;
            if (bus->servicePid(name).value() != uint(QCoreApplication::applicationPid())) continue;
            // Set before the bridge has proved itself, because Call sends to m_application; it is
            // cleared again if no proper reply comes.
            m_application = name;
            // The bridge answers for the application object.
            if (Call(AccessiblePrefix + QStringLiteral("root"), AccessibleInterface, QStringLiteral("GetRole"))
                    .type() == QDBusMessage::ReplyMessage)
                return true;
            m_application.clear();
        }
        // Gives the bridge, which lives in this thread's event loop, a chance to register before
        // the names are read again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    m_error = QStringLiteral("the program's accessibility bridge did not appear on the bus");
    return false;
}

// The bridge names its objects by Qt's accessible ID, so an ID of 7 gives a path ending in "/7".
// An object without an accessible interface gives an empty path.
QString AtSpiClient::PathOf(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? AccessiblePrefix + QString::number(QAccessible::uniqueId(face)) : QString();
}

QDBusMessage AtSpiClient::Call(const QString& path, const QString& interface, const QString& method,
                               const QList<QVariant>& arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_application, path, interface, method);
    message.setArguments(arguments);
    return Await(QDBusConnection(m_connectionName), message, timeoutMs);
}

QStringList AtSpiClient::Children(const QString& path)
{
    QStringList children;
    const QDBusMessage reply = Call(path, AccessibleInterface, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
    // Const matters: on a non-const QDBusArgument, beginStructure would be the overload that
    // writes.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath child;
        list.beginStructure();
        // Each child is a pair of bus name and path. Only the path is kept, so later calls look
        // for the child in this same application.
        list >> service >> child;
        list.endStructure();
        children << child.path();
    }
    list.endArray();
    return children;
}

// Name is a property and not a method, so it is read through the standard Properties interface and
// arrives wrapped in a variant.
QString AtSpiClient::Name(const QString& path)
{
    const QDBusMessage reply = Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {AccessibleInterface, QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return QString();
    return reply.arguments().at(0).value<QDBusVariant>().variant().toString();
}

// Each name is searched for below the match of the one before, level by level, so the nearest
// match at any depth wins. There is no going back: for {"A", "B"}, if the first "A" has no "B"
// below it, the result is empty even if a second "A" has one. With no names the path itself is
// returned.
QString AtSpiClient::Find(const QString& path, const QStringList& names)
{
    QString found = path;
    for (const QString& name : names) {
        QStringList below = Children(found);
        found.clear();
        while (!below.isEmpty() && found.isEmpty()) {
            const QString node = below.takeFirst();
            if (Name(node) == name) found = node;
            else below << Children(node);
        }
        if (found.isEmpty()) return {};
    }
    return found;
}

// The order is kept as received, because DoAction uses a name's position as the action's number.
QStringList AtSpiClient::Actions(const QString& path)
{
    QStringList names;
    const QDBusMessage reply = Call(path, ActionInterface, QStringLiteral("GetActions"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return names;
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name, description, keys;
        list.beginStructure();
        list >> name >> description >> keys;
        list.endStructure();
        names << name;
    }
    list.endArray();
    return names;
}

bool AtSpiClient::DoAction(const QString& path, const QString& action, int timeoutMs)
{
    const qsizetype index = Actions(path).indexOf(action);
    if (index < 0) return false;
    // True means that the bridge replied without an error; the value inside the reply is not
    // looked at.
    return Call(path, ActionInterface, QStringLiteral("DoAction"), {int(index)}, timeoutMs).type() ==
           QDBusMessage::ReplyMessage;
}

} // namespace testsupport
