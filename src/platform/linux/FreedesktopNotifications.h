#pragma once

#include "platform/UserNotifications.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class Logger;

// Notifications through the desktop's notification server (org.freedesktop.Notifications), on
// X11 and Wayland alike. There is no permission to ask for: the service is authorized when a
// server owns its name or can be started for it. Answers are taken only from the server that
// owns the name and only for notifications this object showed; a server that goes away takes its
// notifications with it.
class FreedesktopNotifications : public UserNotifications {
    Q_OBJECT
public:
    static inline const QString standardServiceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
    // The freedesktop name of the default notification sound.
    static inline const QString defaultSoundName = QStringLiteral("message-new-instant");

    FreedesktopNotifications(const QDBusConnection& bus, Logger& logger, const QString& appName,
                             const QString& serviceName = standardServiceName);
    ~FreedesktopNotifications() override;

    bool isAvailable() const override;
    QCoro::Task<Settings> notificationSettings() override;
    QCoro::Task<bool> requestAuthorization(int options) override;
    void setNotificationCategories(const QList<Category>& categories) override;
    QCoro::Task<> add(const Request& request) override;
    int pendingCount() const override { return static_cast<int>(m_pending.size()); }
    int deliveredCount() const override { return static_cast<int>(m_shown.size()); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Pending {
        Request request;
        std::unique_ptr<QTimer> timer;
    };
    struct Shown {
        QString requestIdentifier;
        QString categoryIdentifier;
        QVariantMap userInfo;
        bool answered = false;
    };

    QCoro::Task<> show(Request request);
    QCoro::Task<QStringList> serverCapabilities();
    QCoro::Task<bool> serviceIsReachable();
    QStringList actionsFor(const Request& request) const;
    QVariantMap hintsFor(const Request& request) const;
    uint shownIdOf(const QString& requestIdentifier) const;
    void forgetServer();

    QDBusConnection m_bus;
    Logger& m_logger;
    QString m_appName;
    QString m_serviceName;
    QDBusServiceWatcher m_ownerWatcher;
    QHash<QString, Category> m_categories;
    std::map<QString, Pending> m_pending;
    QHash<uint, Shown> m_shown;
    // The current server's answer to GetCapabilities, asked once per server.
    std::optional<QStringList> m_capabilities;
    // Counts the servers seen, so that an answer from one that has gone since is not taken.
    quint64 m_serverGeneration = 0;
    bool m_reportedDroppedFields = false;
};
