// The device check and the registration: the two calls that carry the installation's sign-in state.
#include "APIClient.h"

#include "APICall.h"
#include "APIError.h"
#include "JSONCoding.h"

// Supplies the path, the name of the optional field and the label for the failure log;
// postForStatus does the exchange, the marks and the validation. An absent email is a normal
// result here, not an error.
QCoro::Task<DeviceCheck> APIClient::checkDevice(QString deviceId)
{
    APICall call(*this, QStringLiteral("checkDevice(deviceId:)"));
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: checkDevice - deviceId: ") + deviceId);
    const QJsonObject body{{QStringLiteral("device_id"), deviceId}};
    // call is passed by reference and lives in this coroutine's frame, which stays suspended until
    // postForStatus has finished, so the reference remains valid throughout.
    const StatusAnswer answer = co_await postForStatus(call, QStringLiteral("/auth/check-device"), body,
                                                       QStringLiteral("email"), QStringLiteral("Device check"));
    call.log(LogLevel::debug, QStringLiteral("✅ Device check complete - status: ") + answer.status +
                                  QStringLiteral(", email: ") + answer.detail.value_or(QStringLiteral("nil")));
    co_return DeviceCheck{answer.status, answer.detail};
}

// Takes the same route as checkDevice, but the optional text is the backend's "message". The
// returned status is passed on as received, so the caller has to interpret it.
QCoro::Task<DeviceRegistration> APIClient::registerDevice(QString email, QString deviceId)
{
    APICall call(*this, QStringLiteral("registerDevice(email:deviceId:)"));
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: registerDevice - email: ") + email +
                                  QStringLiteral(", deviceId: ") + deviceId);
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("device_id"), deviceId}};
    const StatusAnswer answer = co_await postForStatus(
        call, QStringLiteral("/auth/register"), body, QStringLiteral("message"), QStringLiteral("Device registration"));
    call.log(LogLevel::debug, QStringLiteral("✅ Device registration complete - status: ") + answer.status +
                                  QStringLiteral(", message: ") + answer.detail.value_or(QStringLiteral("nil")));
    co_return DeviceRegistration{answer.status, answer.detail};
}

// Posts `body` and reads an object with a required string "status" and an optional string
// `detailKey`. Every failure after the request is formed marks the backend unreachable (after the
// reachable mark of an accepted status) and is logged with the elapsed time before it is rethrown.
QCoro::Task<APIClient::StatusAnswer> APIClient::postForStatus(APICall& call, QString path, QJsonObject body,
                                                              QString detailKey, QString failureName)
{
    // The URL and the request are formed outside the try, so an exception from either leaves the
    // reachability mark alone and skips the failure log below.
    const QUrl url = call.url(path);
    const QNetworkRequest request = call.jsonRequest(url);
    call.logRequest("POST", url);
    try {
        const QByteArray json = JSONCoding::compact(body);
        call.logRequestBody(json);
        const HTTPResponse response = co_await call.send(request, "POST", json);
        call.logResponseTime();
        call.requireStatus200(response);
        // The mark goes by the HTTP status alone, before the body is read. A 200 with an unusable
        // body is therefore marked healthy here and unhealthy in the catch block, and the later
        // mark stands.
        call.markHealthy();
        call.logResponseData(response.body);
        const QJsonDocument document = JSONCoding::parse(response.body);
        // Reading the value before isObject() is checked does no harm: object() of a document that
        // is not an object is empty, so status is undefined and the test below rejects it.
        const QJsonValue status = document.object().value(QStringLiteral("status"));
        if (!document.isObject() || !status.isString()) {
            call.log(LogLevel::error, QStringLiteral("❌ Invalid response format"));
            throw APIError::decodingError(QStringLiteral("Invalid response format"));
        }
        const QJsonValue detail = document.object().value(detailKey);
        // Only a string counts as detail. With detailKey "email", {"status":"ok","email":null}
        // gives "ok" and no detail, while "email":"" gives a detail that is present but empty.
        co_return StatusAnswer{status.toString(), detail.isString() ? std::optional(detail.toString()) : std::nullopt};
    } catch (...) {
        // Catches everything, including the decoding error thrown above, and rethrows the same
        // exception, so callers still see its original type. C++ allows no co_await inside a
        // handler, so the work done here has to stay synchronous.
        call.markUnhealthy();
        call.logFailure(QStringLiteral("❌ ") + failureName + QStringLiteral(" error after "), std::current_exception());
        throw;
    }
}
