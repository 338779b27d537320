#pragma once

#include "CapturedLog.h"
#include "FakeBackend.h"
#include "core/services/APIClient.h"
#include "core/services/NetworkSession.h"
#include "fakes/RecordingReachability.h"

#include <chrono>
#include <memory>

// What a test of backend calls needs: a FakeBackend, a captured log, recorded reachability marks
// and clients that reach the backend over loopback.
struct LoopbackClient {
    // A client of `baseURL` (the FakeBackend's API address when empty) with both time-outs set to
    // `timeout`.
    std::unique_ptr<APIClient> clientAt(QUrl baseURL = QUrl(),
                                        std::chrono::milliseconds timeout = std::chrono::seconds(2))
    {
        return std::make_unique<APIClient>(log.logger(), baseURL.isEmpty() ? backend.apiURL() : baseURL, reachability,
                                           *network, APITimeouts{timeout, timeout});
    }

    FakeBackend backend;
    CapturedLog log;
    RecordingReachability reachability;
    std::unique_ptr<QNetworkAccessManager> network = NetworkSession::make();
};
