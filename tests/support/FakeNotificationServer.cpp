/*
 * Answers notification calls over a private session-bus connection and keeps each accepted one for
 * inspection. Qt exports the slots and signals under the interface named in the header, so D-Bus
 * calls land directly in them. Owning the name is separate from the exported object, which lets a
 * server vanish and return with its records intact.
 */
#include "FakeNotificationServer.h"

#include <QDBusMessage>
#include <atomic>

namespace {

// Qt shares connections by name, so each instance needs its own.
QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-notification-server-%1").arg(++counter);
}

} // namespace

FakeNotificationServer::FakeNotificationServer(const QString& serviceName)
    : m_serviceName(serviceName)
    , m_connectionName(newConnectionName())
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    // Exported before the name is taken, so whoever finds the name also finds the object.
    m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    takeName();
}

FakeNotificationServer::~FakeNotificationServer()
{
    releaseName();
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeNotificationServer::takeName()
{
    m_nextId = 1;
    return m_connection.registerService(m_serviceName);
}

void FakeNotificationServer::releaseName()
{
    m_connection.unregisterService(m_serviceName);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expireTimeout)
{
    if (failsNotify) {
        // The error replaces the normal reply; nothing is recorded and no id is used up.
        sendErrorReply(QDBusError::Failed, QStringLiteral("the fake server refuses"));
        return 0;
    }
    // Replacing 5 returns 5, leaves the counter alone and appends a new record.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_notifications.append({id, appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    Q_EMIT notified();
    return id;
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) const
{
    vendor = QStringLiteral("Quorbelle tests");
    version = QStringLiteral("1.0");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}
