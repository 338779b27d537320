#pragma once

#include "AgentChatRequest.h"
#include "PredictionRequest.h"
#include "ScreenshotAnalysis.h"
#include "StreamConsumer.h"
#include "StreamRequest.h"
#include "SurveyResponse.h"
#include "core/PromptOverride.h"
#include "core/SpellSummary.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <stop_token>

class Logger;
class QNetworkAccessManager;
class ReachabilityMarks;

// The answer of the device check: the backend's status text, uninterpreted, and the e-mail address
// the device is linked to, when the backend sent one.
struct DeviceCheck {
    QString status;
    std::optional<QString> email;
};

// The answer of the device registration: the backend's status text and its optional message.
struct DeviceRegistration {
    QString status;
    std::optional<QString> message;
};

struct APITimeouts {
    // Every request but the long ones.
    std::chrono::milliseconds standard{std::chrono::seconds(60)};
    // The calls that wait on generation or on a long list.
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(120)};
};

// The one client of the backend. Every operation is a coroutine run on the main thread; it fails
// with APIError for what the backend answered, and lets TransportError (no connection, time-out)
// and JSONError (a body that does not parse) through unchanged. Each operation reports its outcome
// to the reachability monitor as its own rules say. Coroutine arguments are taken by value: a
// caller may keep the task and await it later.
//
// The operations live in files named after their area (APIClientDevice.cpp, ...) and are built
// from APICall, which holds what all calls share.
class APIClient {
public:
    // `baseURL`: the backend API's address ("…/api/v1", no trailing slash); empty when none is
    // configured, and then every call fails with APIError::invalidURL.
    APIClient(Logger& logger, const QUrl& baseURL, ReachabilityMarks& reachability, QNetworkAccessManager& network,
              APITimeouts timeouts = APITimeouts());
    virtual ~APIClient();
    APIClient(const APIClient&) = delete;
    APIClient& operator=(const APIClient&) = delete;

    Logger& logger() const { return m_logger; }
    QUrl baseURL() const { return m_baseURL; }
    ReachabilityMarks& reachability() const { return m_reachability; }
    QNetworkAccessManager& network() const { return m_network; }
    std::chrono::milliseconds standardTimeout() const { return m_timeouts.standard; }
    std::chrono::milliseconds requestTimeout() const { return m_timeouts.requestTimeout; }

    // The backend's copy of the device's configuration; empty when it has none (status 404).
    virtual QCoro::Task<QJsonObject> fetchDeviceConfig(QString deviceId);
    // Replaces the backend's copy with `config` plus "device_id".
    virtual QCoro::Task<> updateDeviceConfig(QString deviceId, QJsonObject config);
    virtual QCoro::Task<DeviceCheck> checkDevice(QString deviceId);
    virtual QCoro::Task<DeviceRegistration> registerDevice(QString email, QString deviceId);

    // Decodes the answer whatever its status; logs nothing and makes no reachability mark.
    QCoro::Task<SurveyResponse> submitOnboardingSurvey(QString deviceId, QString survey);

    // Streamed answers (APIClientStreams.cpp, APIClientAgent.cpp). How chunks reach `onChunk`, and
    // what a stop request on `stop` does, is told in StreamConsumer.h. Status 200 to 299 is
    // accepted; any other status, or an answer that is not HTTP, throws APIError::invalidResponse
    // before the body is read.
    //
    // Sends a prepared request and hands each data line's JSON object to `onChunk`; lines that are
    // not data lines and payloads that are not JSON objects are skipped. Makes no reachability mark.
    virtual QCoro::Task<> processStream(StreamRequest request, ChunkConsumer onChunk, std::stop_token stop = {});
    // The enriched paste's prediction, read through processStream. Makes no reachability mark.
    virtual QCoro::Task<> predictStream(PredictionRequest request, ChunkConsumer onChunk, std::stop_token stop = {});
    // One agent chat turn: hands each data line's payload to `onChunk`, unparsed, and returns the
    // answer's "X-Request-ID" (empty when it has none) once the body has ended. Marks the backend
    // reachable or unreachable by the status; a transport failure makes no mark.
    QCoro::Task<QString> agentChatStream(AgentChatRequest request, PayloadConsumer onChunk, std::stop_token stop = {});

    // Uploads one capture for analysis into the session `sessionId`: the PNG when there is one, the
    // metadata (sent as a JSON object of texts) and the capture file's local path (may be empty).
    QCoro::Task<ScreenshotAnalysis> analyzeScreenshot(std::optional<QByteArray> imageData, QString deviceId,
                                                      QString sessionId, QMap<QString, QString> metadata, QString path);

    // The device's spells in the backend's order; an empty body is an empty list, and one entry
    // that does not read fails the whole list.
    QCoro::Task<QList<SpellSummary>> fetchSpellSummaries(QString deviceId);
    // Stores each override as an inactive spell, one request after the other; the first failure
    // ends the upload (the spells before it stay stored).
    QCoro::Task<> pushSpellsToBackend(QString deviceId, QList<PromptOverride> spells);

private:
    struct StatusAnswer {
        QString status;
        std::optional<QString> detail;
    };
    QCoro::Task<StatusAnswer> postForStatus(class APICall& call, QString path, QJsonObject body, QString detailKey,
                                            QString failureName);

    Logger& m_logger;
    QUrl m_baseURL;
    ReachabilityMarks& m_reachability;
    QNetworkAccessManager& m_network;
    APITimeouts m_timeouts;
};
