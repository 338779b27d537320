#pragma once

#include "LoopbackClient.h"
#include "core/AnalyticsManager.h"
#include "core/UserDefaults.h"

#include <QStringList>
#include <functional>
#include <memory>

// The backend client and the device identity for tests of the services built on them: the
// FakeBackend also takes the analytics events. The device identifier is stored beforehand, so no
// "new_install" event is sent.
class BackendTestBed : public LoopbackClient {
public:
    static inline const QString deviceId = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");

    BackendTestBed();

    // A client of the fake backend whose marks go to `marks` instead of `reachability`.
    std::unique_ptr<APIClient> clientWith(ReachabilityMarks& marks,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // A client of an address where nothing listens: every request is refused.
    std::unique_ptr<APIClient> refusedClient();

    // The requests made to `path` so far (the query left aside), in order.
    QList<FakeBackend::Request> requestsTo(const QByteArray& path) const;
    // The names of the analytics events received so far, in order.
    QStringList analyticsEvents() const;
    // Runs the event loop until `done` holds or the time is up; whether it held.
    static bool waitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));

    UserDefaults defaults;
    std::unique_ptr<AnalyticsManager> analytics;
    // Marks go to `reachability`.
    std::unique_ptr<APIClient> client;
};
