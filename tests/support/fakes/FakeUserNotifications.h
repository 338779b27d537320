#pragma once

#include "platform/UserNotifications.h"

#include <QList>
#include <QMap>
#include <optional>

// A notification service that records what it is asked. Its permission answers are set by the
// test; an add can be held until released, or fail.
class FakeUserNotifications : public UserNotifications {
    Q_OBJECT
public:
    bool available = true;
    Settings settings{AuthorizationStatus::authorized, Setting::enabled, Setting::notSupported, Setting::enabled,
                      Setting::enabled};
    // The user's answer to a permission request; the status follows it.
    bool grantsPermission = true;
    // When set, a permission request fails with this text.
    std::optional<QString> authorizationFailure;
    // When set, adds fail with this text.
    std::optional<QString> addFailure;
    // While true, an add waits until releaseAdds().
    bool holdsAdds = false;

    QList<int> authorizationRequests;
    QList<Category> categories;
    QList<Request> addedRequests;
    // Scheduled and not shown: a request replaces a waiting one of the same identifier.
    QMap<QString, Request> pending;
    int delivered = 0;

    bool isAvailable() const override { return available; }
    QCoro::Task<Settings> notificationSettings() override;
    QCoro::Task<bool> requestAuthorization(int options) override;
    void setNotificationCategories(const QList<Category>& newCategories) override { categories = newCategories; }
    QCoro::Task<> add(const Request& request) override;
    int pendingCount() const override { return static_cast<int>(pending.size()); }
    int deliveredCount() const override { return delivered; }

    void releaseAdds();
    // The user acts on a notification made from `request`.
    void respond(const QString& actionIdentifier, const Request& request)
    {
        Q_EMIT responseReceived(
            Response{actionIdentifier, request.identifier, request.categoryIdentifier, request.userInfo});
    }

Q_SIGNALS:
    void addsReleased();
};
