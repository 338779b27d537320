/*
 * Starts a loopback FakeBackend and builds an analytics manager and an API client against it, so
 * that one server records both kinds of traffic. Tests then read that record back: requestsTo()
 * filters it by path, and analyticsEvents() decodes the bodies posted to /capture/.
 */
#include "BackendTestBed.h"

#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

BackendTestBed::BackendTestBed()
    : defaults(TestEnvironment::home() + QStringLiteral("/Quorbelle.conf"))
{
    // Must come first, because the analytics settings and the client below are built from the
    // backend's address.
    backend.listen();
    defaults.setString(QStringLiteral("analytics_device_id"), deviceId);
    analytics = std::make_unique<AnalyticsManager>(
        log.logger(), defaults, *network,
        AnalyticsManager::Settings{backend.rootURL(), QStringLiteral("test-project-key"), QStringLiteral("1.0.0"), {}});
    client = clientAt();
}

std::unique_ptr<APIClient> BackendTestBed::clientWith(ReachabilityMarks& marks, std::chrono::milliseconds timeout)
{
    return std::make_unique<APIClient>(log.logger(), backend.apiURL(), marks, *network, APITimeouts{timeout, timeout});
}

std::unique_ptr<APIClient> BackendTestBed::refusedClient()
{
    return clientAt(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeBackend::unusedPort())));
}

QList<FakeBackend::Request> BackendTestBed::requestsTo(const QByteArray& path) const
{
    QList<FakeBackend::Request> matching;
    for (const FakeBackend::Request& request : backend.requests()) {
        if (request.path() == path) {
            matching << request;
        }
    }
    return matching;
}

QStringList BackendTestBed::analyticsEvents() const
{
    QStringList names;
    for (const FakeBackend::Request& request : requestsTo("/capture/")) {
        // A body that is not a JSON object still adds an entry, an empty name.
        names << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("event")).toString();
    }
    return names;
}

bool BackendTestBed::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The condition is checked before the deadline, so it is tried at least once, and once more
    // after the last wait.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}
