// The capture upload: one magic copy sent for analysis into the user's clipboard session.
#include "APIClient.h"

#include "APICall.h"
#include "APIError.h"
#include "JSONCoding.h"
#include "MultipartBody.h"

#include <QJsonDocument>
#include <QStringList>

namespace {

// The metadata's key and value pairs as the log shows them: ["key": "value", ...].
QString printed(const QMap<QString, QString>& metadata)
{
    // Without this case an empty map would print as [], the form of an empty list.
    if (metadata.isEmpty()) {
        return QStringLiteral("[:]");
    }
    QStringList pairs;
    // QMap iterates in ascending key order, so equal metadata prints the same text whatever the
    // insertion order. Keys "b" and "a" with values "2" and "1" give ["a": "1", "b": "2"]. Quotes
    // inside a value are not escaped: the text is for reading, not for parsing.
    for (auto entry = metadata.cbegin(); entry != metadata.cend(); ++entry) {
        pairs << QLatin1Char('"') + entry.key() + QStringLiteral("\": \"") + entry.value() + QLatin1Char('"');
    }
    return QLatin1Char('[') + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Each value stays a JSON string, so "3" is sent as "3" and not as a number.
QJsonObject toJson(const QMap<QString, QString>& metadata)
{
    QJsonObject object;
    for (auto entry = metadata.cbegin(); entry != metadata.cend(); ++entry) {
        object.insert(entry.key(), entry.value());
    }
    return object;
}

} // namespace

// Sends one multipart form and needs two things from the answer: a "session" object and a string
// "request_id". A failure inside the try marks the backend unreachable, is logged with the elapsed
// time and is rethrown unchanged.
QCoro::Task<ScreenshotAnalysis> APIClient::analyzeScreenshot(std::optional<QByteArray> imageData, QString deviceId,
                                                             QString sessionId, QMap<QString, QString> metadata,
                                                             QString path)
{
    APICall call(*this, QStringLiteral("analyzeScreenshot(imageData:deviceId:sessionId:metadata:path:)"));
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: analyzeScreenshot - deviceId: ") + deviceId +
                                  QStringLiteral(", sessionId: ") + sessionId + QStringLiteral(", path: ") + path);
    // Formed before the try, so a failure to build the URL says nothing about the backend and sets
    // no mark.
    const QUrl url = call.url(QStringLiteral("/analysis/screenshot"));
    try {
        call.logRequest("POST", url);
        MultipartBody body;
        // The content type names the boundary between the parts, so it has to come from the same
        // MultipartBody whose finish() supplies the payload.
        const QNetworkRequest request = call.request(url, standardTimeout(), body.contentType());
        // Without an image the part is left out altogether. An image that is present but has zero
        // bytes still gets its part.
        if (imageData) {
            body.appendScreenshot(*imageData);
            call.log(LogLevel::debug, QStringLiteral("📤 Attaching screenshot: ") + QString::number(imageData->size()) +
                                          QStringLiteral(" bytes"));
        } else {
            call.log(LogLevel::debug, QStringLiteral("📤 No screenshot data attached"));
        }
        body.appendText(QStringLiteral("device_id"), deviceId);
        body.appendText(QStringLiteral("session_id"), sessionId);
        // The whole map travels as one text field holding compact JSON, so an empty map is sent as
        // {}.
        body.appendText(QStringLiteral("metadata"), QString::fromUtf8(JSONCoding::compact(toJson(metadata))));
        call.log(LogLevel::debug, QStringLiteral("📤 Metadata: ") + printed(metadata));
        body.appendText(QStringLiteral("path"), path);
        call.log(LogLevel::debug, QStringLiteral("📤 Attaching path: ") + path);

        // finish() closes the form, so each part has to be appended before this call.
        const HTTPResponse response = co_await call.send(request, "POST", body.finish());
        call.logResponseTime();
        // A missing status is tested first, because dereferencing an empty optional is undefined.
        // The uses of *response.status after this block rely on the check.
        if (!response.status || !HTTPResponse::isSuccess(*response.status)) {
            call.markUnhealthy();
            call.log(LogLevel::error,
                     QStringLiteral("❌ Request failed with status: ") +
                         (response.status ? QString::number(*response.status) : QStringLiteral("nil")));
            throw APIError::requestFailed();
        }
        call.log(LogLevel::debug, QStringLiteral("📥 Response status: ") + QString::number(*response.status));
        call.markHealthy();
        call.logResponseData(response.body);

        // No parse error is asked for: malformed JSON gives a null document, its object is empty,
        // and both values come out undefined, so the next check covers that case too.
        const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
        const QJsonValue session = answer.value(QStringLiteral("session"));
        const QJsonValue requestId = answer.value(QStringLiteral("request_id"));
        // Both fields are checked by type, so {"session":{},"request_id":7} is refused because of
        // the number.
        if (!session.isObject() || !requestId.isString()) {
            call.markUnhealthy();
            call.log(LogLevel::error, QStringLiteral("❌ Failed to decode response structure"));
            // Bytes that are not valid UTF-8 are left out of the log, as fromUtf8 would only show
            // replacement characters for them.
            if (JSONCoding::isValidUTF8(response.body)) {
                call.log(LogLevel::error, QStringLiteral("Response data: ") + QString::fromUtf8(response.body));
            }
            throw APIError::decodingError(QStringLiteral("Failed to decode response structure"));
        }
        // An exception raised while the session is read also goes to the catch block below, which
        // replaces the healthy mark made above with an unhealthy one.
        ScreenshotAnalysis analysis{Session::fromJson(session, QStringLiteral("session")), requestId.toString()};
        call.log(LogLevel::debug,
                 QStringLiteral("✅ Successfully analyzed screenshot, requestId: ") + analysis.requestId);
        co_return analysis;
    } catch (...) {
        call.markUnhealthy();
        call.logFailure(QStringLiteral("❌ Screenshot analysis error after "), std::current_exception());
        throw;
    }
}
