#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification server of our own on the session bus, on a connection of its own: it
// records every Notify and sends the server's signals when a test says so. It takes the standard
// name unless told another.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit FakeNotificationServer(const QString& serviceName = QStringLiteral("org.freedesktop.Notifications"));
    ~FakeNotificationServer() override;

    // Owns the name; the numbering of notifications starts again at 1, as a restarted server's does.
    bool takeName();
    void releaseName();

    QList<Notification> notifications() const { return m_notifications; }
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
                             QStringLiteral("sound")};
    // While set, Notify answers with an error.
    bool failsNotify = false;

    // The user chooses an action (or clicks the body: "default").
    void invokeAction(uint id, const QString& actionKey) { Q_EMIT ActionInvoked(id, actionKey); }
    // 1 expired, 2 dismissed by the user, 3 closed by a call, 4 other.
    void closeNotification(uint id, uint reason) { Q_EMIT NotificationClosed(id, reason); }

    QString uniqueName() const { return m_connection.baseService(); }
    QString serviceName() const { return m_serviceName; }

public Q_SLOTS:
    // The server's D-Bus interface.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities() const { return capabilities; }
    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) const;

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
    // A Notify call was recorded.
    void notified();

private:
    QString m_serviceName;
    QString m_connectionName;
    QDBusConnection m_connection;
    QList<Notification> m_notifications;
    uint m_nextId = 1;
};
