/*
 * Permission requests and adds are recorded first and then succeed or fail as the test's fields
 * say, so failed ones are listed too.
 */
#include "FakeUserNotifications.h"

#include "core/DomainError.h"

#include <QCoro/QCoroSignal>

QCoro::Task<UserNotifications::Settings> FakeUserNotifications::notificationSettings()
{
    co_return settings;
}

QCoro::Task<bool> FakeUserNotifications::requestAuthorization(int options)
{
    authorizationRequests.append(options);
    if (authorizationFailure)
        throw DomainError(QStringLiteral("FakeUserNotifications"), 1, *authorizationFailure);
    settings.authorizationStatus = grantsPermission ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
    co_return grantsPermission;
}

QCoro::Task<> FakeUserNotifications::add(const Request& request)
{
    // The coroutine may be suspended below while the caller's object goes away, so it works on its
    // own copy.
    const Request copy = request;
    addedRequests.append(copy);
    if (holdsAdds)
        co_await qCoro(this, &FakeUserNotifications::addsReleased);
    if (addFailure)
        throw DomainError(QStringLiteral("FakeUserNotifications"), 2, *addFailure);
    pending.insert(copy.identifier, copy);
}

void FakeUserNotifications::releaseAdds()
{
    // Cleared before the signal, so an add made by a resumed caller does not wait again.
    holdsAdds = false;
    Q_EMIT addsReleased();
}
