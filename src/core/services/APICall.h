#pragma once

#include "HTTPResponse.h"
#include "core/LogLevel.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <source_location>

class APIClient;

// What every backend call shares, one instance per call: its log name and start time, the
// request's address and form, the transport, the common log lines and the reachability marks.
// A call reads like its steps: form the address, log the request, send, check the status, mark,
// decode. Every log line carries the call's log name and the caller's file and line.
class APICall {
public:
    enum class Reachability {
        marked,   // the call reports its outcome to the reachability monitor
        unmarked, // it never does (the marks below do nothing)
    };

    // Notes the start time.
    APICall(const APIClient& client, const QString& logName, Reachability reachability = Reachability::marked);

    const APIClient& client() const { return m_client; }

    // Addresses: the backend base address followed by `path` (which begins with "/"). An
    // identifier read from outside (the device identifier lives in an editable file) goes in only
    // through `segment` or `query`, percent-encoded, so it can never change which endpoint is
    // addressed. Throws APIError::invalidURL, after an ERROR line, when no backend address is
    // configured or the identifier cannot be a path segment ("", "." or "..").
    QUrl url(const QString& path) const;
    QUrl url(const QString& path, const QString& segment) const;
    QUrl url(const QString& path, const QList<QPair<QString, QString>>& query) const;

    // A request with the default cache policy, the given time-out and, for requests with a body,
    // the one header "Content-Type". No other header is set.
    QNetworkRequest request(const QUrl& url, std::chrono::milliseconds timeout,
                            const QByteArray& contentType = QByteArray()) const;
    // A request for a JSON body with the standard time-out.
    QNetworkRequest jsonRequest(const QUrl& url) const;

    // Sends the request and waits for the whole answer. Throws TransportError when none arrives.
    QCoro::Task<HTTPResponse> send(QNetworkRequest request, QByteArray method, QByteArray body = QByteArray()) const;
    // Sends the request; the caller owns the reply and reads the answer as it arrives.
    QNetworkReply* start(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body) const;
    // As start() for an answer read as a stream, whose chunked body must be read only in complete
    // chunks: an http or https request goes over a connection of its own (HttpStreamReply).
    QNetworkReply* startStream(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body) const;

    // The common log lines (DEBUG: written only in verbose mode).
    void logRequest(const QByteArray& method, const QUrl& url,
                    std::source_location where = std::source_location::current()) const; // "📤 Request: "
    void logRequestBody(const QByteArray& body,
                        std::source_location where = std::source_location::current()) const; // "📤 Request body: "
    void
    logResponseTime(std::source_location where = std::source_location::current()) const; // "⏱️ Response time: "
    void logResponseData(const QByteArray& body,
                         std::source_location where = std::source_location::current()) const; // "📥 Response data: "

    // The plain calls' reading of an answer. A non-HTTP answer marks the backend unreachable, logs
    // "❌ Invalid response type received" and throws APIError::invalidResponse; otherwise the
    // status is logged and returned.
    int httpStatus(const HTTPResponse& response, std::source_location where = std::source_location::current()) const;
    // A status the call does not accept: marks unreachable, logs "❌ Server error: " and throws
    // APIError::serverError.
    [[noreturn]] void failWithServerError(int status,
                                          std::source_location where = std::source_location::current()) const;
    // Both of the above for the calls that accept exactly 200.
    void requireStatus200(const HTTPResponse& response,
                          std::source_location where = std::source_location::current()) const;

    void markHealthy() const;
    void markUnhealthy() const;

    qint64 elapsedMilliseconds() const { return m_started.elapsed(); }
    // `prefix`, the elapsed milliseconds, "ms: " and the error's printed form, at ERROR.
    void logFailure(const QString& prefix, const std::exception_ptr& error,
                    std::source_location where = std::source_location::current()) const;

    void log(LogLevel level, const QString& message,
             std::source_location where = std::source_location::current()) const;

private:
    QUrl address(const QString& encodedPath, const QString& encodedQuery) const;

    const APIClient& m_client;
    QString m_logName;
    Reachability m_reachability;
    QElapsedTimer m_started;
};
