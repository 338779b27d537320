#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The desktop's notification service: notifications with a category of buttons, shown after a
// short delay, and the user's answer to one of them.
class UserNotifications : public QObject {
    Q_OBJECT
public:
    enum class AuthorizationStatus { notDetermined = 0, denied = 1, authorized = 2, provisional = 3 };
    // How far one kind of presentation is available.
    enum class Setting { notSupported = 0, disabled = 1, enabled = 2 };

    struct Settings {
        AuthorizationStatus authorizationStatus = AuthorizationStatus::notDetermined;
        Setting alertSetting = Setting::notSupported;
        Setting badgeSetting = Setting::notSupported;
        Setting soundSetting = Setting::notSupported;
        Setting notificationCenterSetting = Setting::notSupported;
    };

    struct Action {
        QString identifier;
        QString title;
        // 4: choosing it brings the application to the front.
        int options = 0;
    };

    struct Category {
        QString identifier;
        QList<Action> actions;
        int options = 0;
    };

    struct Request {
        QString identifier;
        QString title;
        QString body;
        bool playsDefaultSound = false;
        QString categoryIdentifier;
        QVariantMap userInfo;
        int badge = 0;
        QString threadIdentifier;
        // Seconds from the add until it is shown.
        double triggerInterval = 0;
    };

    // The user's answer to one of our notifications, with the request it answers.
    struct Response {
        QString actionIdentifier;
        QString requestIdentifier;
        QString categoryIdentifier;
        QVariantMap userInfo;
    };

    // The answer's action identifier when the user clicked the notification itself.
    static inline const QString defaultActionIdentifier = QStringLiteral("default");
    // The answer's action identifier when the user closed the notification without choosing.
    static inline const QString dismissActionIdentifier = QStringLiteral("dismiss");

    using QObject::QObject;

    // Whether this process can reach a notification service at all; fixed for the run.
    virtual bool isAvailable() const = 0;

    virtual QCoro::Task<Settings> notificationSettings() = 0;
    // Asks for permission with these options (badge 1, sound 2, alert 4); throws DomainError when
    // the request itself fails.
    virtual QCoro::Task<bool> requestAuthorization(int options) = 0;
    // Replaces the categories known so far.
    virtual void setNotificationCategories(const QList<Category>& categories) = 0;
    // Completes once the notification is scheduled; a request with the identifier of one that is
    // still pending or shown replaces it. Throws DomainError when it cannot be scheduled.
    virtual QCoro::Task<> add(const Request& request) = 0;
    // Notifications scheduled and not yet shown.
    virtual int pendingCount() const = 0;
    // Notifications shown and still on screen or in the list.
    virtual int deliveredCount() const = 0;

Q_SIGNALS:
    // The user acted on one of our notifications: an action of its category, the default action
    // or the dismiss action. Each notification's sender picks the answers to its own requests.
    void responseReceived(const UserNotifications::Response& response);
};

Q_DECLARE_METATYPE(UserNotifications::Response)
