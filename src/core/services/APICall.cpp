/*
 * Turns one backend operation into a checked address, a request, a reply and its log lines. The
 * url() overloads percent-encode a segment or query and meet in address(), which joins the result
 * to the base address; request() and jsonRequest() wrap that, and send(), start() or startStream()
 * put it on the network. The answer's status then passes through httpStatus() or
 * requireStatus200(), which log, mark and throw. The client is held by reference and must outlive
 * the call.
 */
#include "APICall.h"

#include "APIClient.h"
#include "APIError.h"
#include "HttpStreamReply.h"
#include "JSONCoding.h"
#include "ReachabilityMarks.h"
#include "core/Logger.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <memory>

namespace {

// Slashes, question marks and the like are escaped too: "a/b?c" becomes "a%2Fb%3Fc". The result is
// pure ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Leaves the deletion to the event loop: a coroutine awaiting a reply is resumed from the reply's
// own signal, and deleting the sender at that point would pull it away under the emission.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

APICall::APICall(const APIClient& client, const QString& logName, Reachability reachability)
    : m_client(client)
    , m_logName(logName)
    , m_reachability(reachability)
{
    m_started.start();
}

QUrl APICall::url(const QString& path) const
{
    return address(path, QString());
}

QUrl APICall::url(const QString& path, const QString& segment) const
{
    // Dot segments survive percent-encoding (URLs decode %2E) and the network layer folds them,
    // so they would address another endpoint.
    if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral("..")) {
        log(LogLevel::error,
            QStringLiteral("❌ Invalid URL: \"") + segment + QStringLiteral("\" cannot be a path segment"));
        throw APIError::invalidURL();
    }
    // Nothing is put between the two parts, so `path` has to end with "/": "/items/" and "a b"
    // give "/items/a%20b".
    return address(path + encoded(segment), QString());
}

QUrl APICall::url(const QString& path, const QList<QPair<QString, QString>>& query) const
{
    QStringList items;
    for (const auto& [name, value] : query) {
        // Names and values are encoded before they are joined, so a value "a&b=c" goes out as
        // "a%26b%3Dc" and cannot add an item of its own.
        items << encoded(name) + QLatin1Char('=') + encoded(value);
    }
    return address(path, items.join(QLatin1Char('&')));
}

QUrl APICall::address(const QString& encodedPath, const QString& encodedQuery) const
{
    const QUrl base = m_client.baseURL();
    if (base.isEmpty() || !base.isValid()) {
        log(LogLevel::error, QStringLiteral("❌ Invalid URL: no backend address is configured"));
        throw APIError::invalidURL();
    }
    QUrl url = base;
    // Both parts are already encoded and are set as such. Decoded mode would escape the percent
    // signs again, turning "%2F" into "%252F". Strict mode does not repair a malformed path but
    // makes the URL invalid, which the check below catches.
    url.setPath(base.path(QUrl::FullyEncoded) + encodedPath, QUrl::StrictMode);
    if (!encodedQuery.isEmpty()) {
        url.setQuery(encodedQuery, QUrl::StrictMode);
    }
    if (!url.isValid()) {
        log(LogLevel::error, QStringLiteral("❌ Invalid URL: ") + encodedPath);
        throw APIError::invalidURL();
    }
    return url;
}

QNetworkRequest APICall::request(const QUrl& url, std::chrono::milliseconds timeout,
                                 const QByteArray& contentType) const
{
    QNetworkRequest request(url);
    // Qt counts this time from the last progress, not from the start, so a long answer that keeps
    // arriving is not cut off.
    request.setTransferTimeout(int(timeout.count()));
    if (!contentType.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    }
    return request;
}

QNetworkRequest APICall::jsonRequest(const QUrl& url) const
{
    return request(url, m_client.standardTimeout(), QByteArrayLiteral("application/json"));
}

QCoro::Task<HTTPResponse> APICall::send(QNetworkRequest request, QByteArray method, QByteArray body) const
{
    // Owned by the coroutine's frame, so the reply is released on a throw as well as on a return.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(start(request, method, body));
    co_await reply.get();
    co_return HTTPResponse::read(*reply);
}

QNetworkReply* APICall::start(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body) const
{
    QNetworkAccessManager& network = m_client.network();
    // get() takes no body, so a `body` given with "GET" is dropped.
    return method == "GET" ? network.get(request) : network.sendCustomRequest(request, method, body);
}

QNetworkReply* APICall::startStream(const QNetworkRequest& request, const QByteArray& method,
                                    const QByteArray& body) const
{
    const QString scheme = request.url().scheme();
    // QUrl keeps schemes in lower case, so "HTTPS" in the configured address matches too. Other
    // schemes go through the shared network manager.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return new HttpStreamReply(request, method, body, m_client.network());
    }
    return start(request, method, body);
}

void APICall::logRequest(const QByteArray& method, const QUrl& url, std::source_location where) const
{
    log(LogLevel::debug,
        QStringLiteral("📤 Request: ") + QString::fromLatin1(method) + QLatin1Char(' ') +
            url.toString(QUrl::FullyEncoded),
        where);
}

void APICall::logRequestBody(const QByteArray& body, std::source_location where) const
{
    // A body that is not text, such as an upload with image bytes, leaves no line at all.
    if (JSONCoding::isValidUTF8(body)) {
        log(LogLevel::debug, QStringLiteral("📤 Request body: ") + QString::fromUtf8(body), where);
    }
}

void APICall::logResponseTime(std::source_location where) const
{
    log(LogLevel::debug,
        QStringLiteral("⏱️ Response time: ") + QString::number(elapsedMilliseconds()) + QStringLiteral("ms"),
        where);
}

void APICall::logResponseData(const QByteArray& body, std::source_location where) const
{
    if (JSONCoding::isValidUTF8(body)) {
        log(LogLevel::debug, QStringLiteral("📥 Response data: ") + QString::fromUtf8(body), where);
    }
}

int APICall::httpStatus(const HTTPResponse& response, std::source_location where) const
{
    if (!response.status) {
        markUnhealthy();
        log(LogLevel::error, QStringLiteral("❌ Invalid response type received"), where);
        throw APIError::invalidResponse();
    }
    log(LogLevel::debug, QStringLiteral("📥 Response status: ") + QString::number(*response.status), where);
    // A status that arrives makes no mark here, whatever its number: the caller decides whether it
    // counts as healthy.
    return *response.status;
}

void APICall::failWithServerError(int status, std::source_location where) const
{
    markUnhealthy();
    log(LogLevel::error, QStringLiteral("❌ Server error: ") + QString::number(status), where);
    throw APIError::serverError(status);
}

void APICall::requireStatus200(const HTTPResponse& response, std::source_location where) const
{
    const int status = httpStatus(response, where);
    // Other success codes fail as well: 204 throws serverError(204). On 200 nothing is marked, so
    // the caller still has to call markHealthy().
    if (status != 200) {
        failWithServerError(status, where);
    }
}

void APICall::markHealthy() const
{
    if (m_reachability == Reachability::marked) {
        m_client.reachability().markHealthy();
    }
}

void APICall::markUnhealthy() const
{
    if (m_reachability == Reachability::marked) {
        m_client.reachability().markUnhealthy();
    }
}

void APICall::logFailure(const QString& prefix, const std::exception_ptr& error, std::source_location where) const
{
    // The prefix must bring its own trailing space: "Failed after " and 350 elapsed milliseconds
    // give "Failed after 350ms: " and the error.
    log(LogLevel::error, prefix + QString::number(elapsedMilliseconds()) + QStringLiteral("ms: ") + printedForm(error),
        where);
}

void APICall::log(LogLevel level, const QString& message, std::source_location where) const
{
    // A default `where` is evaluated at the place of the call, so a helper that takes one must
    // hand it on; otherwise the line would name the helper's position instead of the operation's.
    m_client.logger().log(message, level, where.file_name(), m_logName, int(where.line()));
}
