#pragma once

#include "FeatureTipPayload.h"
#include "platform/UserNotifications.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class Logger;
class UserDefaults;
class Workspace;

// Shows a due feature tip as a desktop notification with "Learn More" and "Dismiss", and answers
// the user's reaction: opens the tip's page or remembers the dismissal. Inert for the whole run
// when no notification service can be reached. Main thread only.
class FeatureNotificationManager : public QObject {
    Q_OBJECT
public:
    static inline const QString categoryIdentifier = QStringLiteral("FEATURE_REMINDER");
    static inline const QString learnMoreActionIdentifier = QStringLiteral("LEARN_MORE_ACTION");
    static inline const QString dismissActionIdentifier = QStringLiteral("DISMISS_ACTION");
    static inline const QString threadIdentifier = QStringLiteral("quorbelle_tips");
    static inline const QString testNotificationIdentifier = QStringLiteral("test_feature_notification");
    // Seconds from scheduling a tip to its showing.
    static constexpr double triggerInterval = 1.0;

    // The documentation pages the tips lead to.
    struct Pages {
        QUrl userNotes;
        QUrl onlineManual;
    };

    // Decides availability once, from `center`, and registers the tip category when available.
    FeatureNotificationManager(
        UserNotifications& center, UserDefaults& defaults, Workspace& workspace, Logger& logger, Pages pages,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

    bool isNotificationAvailable() const { return m_isNotificationAvailable; }
    // The notification service, or none when notifications are not available.
    UserNotifications* notificationCenter();
    QUrl userNotesURL() const { return m_pages.userNotes; }

    // Asks for permission; true only when granted.
    QCoro::Task<bool> requestPermission();
    // Schedules one tip when permitted; completes once it was scheduled or refused. Failures are
    // only logged.
    QCoro::Task<> sendFeatureNotification(QString title, QString body, QString feature, QString url,
                                          QString reminderType);
    // Schedules the sample tip and logs the notification settings.
    QCoro::Task<> sendTestNotification();

private:
    void setupNotificationCategories();
    // Whether a notification may be scheduled now, asking the user when not yet decided.
    QCoro::Task<bool> passesPermissionGate();
    // A tip with the fields every tip shares.
    static UserNotifications::Request tipRequest(const QString& identifier, const QString& title, const QString& body,
                                                 const FeatureTipPayload& tip);
    // Hands the request to the notification center; the failure's description, null when scheduled.
    QCoro::Task<QString> schedule(UserNotifications::Request request);
    // Answers to the application's other notifications are left to their senders.
    void didReceiveResponse(const UserNotifications::Response& response);
    void handleLearnMoreAction(const FeatureTipPayload& tip);
    void handleDismissAction(const QString& feature);
    void handleDefaultAction(const FeatureTipPayload& tip);

    UserNotifications& m_center;
    UserDefaults& m_defaults;
    Workspace& m_workspace;
    Logger& m_logger;
    const Pages m_pages;
    const std::function<QDateTime()> m_now;
    const bool m_isNotificationAvailable;
    bool m_hasReadNotificationCenter = false;
    UserNotifications* m_notificationCenter = nullptr;
};
