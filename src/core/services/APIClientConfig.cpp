// The backend's copy of the device's configuration: fetch and replace.
#include "APIClient.h"

#include "APICall.h"
#include "APIError.h"
#include "JSONCoding.h"

// The answer is either the stored object or, for a 404, an empty one, so a caller cannot tell a
// device with no stored configuration from one whose configuration is {}. Every other outcome that
// is not a JSON object with status 200 is a failure.
QCoro::Task<QJsonObject> APIClient::fetchDeviceConfig(QString deviceId)
{
    APICall call(*this, QStringLiteral("fetchDeviceConfig(deviceId:)"));
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: fetchDeviceConfig - deviceId: ") + deviceId);
    const QUrl url = call.url(QStringLiteral("/config/user/"), deviceId);
    call.logRequest("GET", url);
    const HTTPResponse response = co_await call.send(call.request(url, standardTimeout()), "GET");
    call.logResponseTime();
    const int status = call.httpStatus(response);
    // Tested before the general check below, which would turn a new device's 404 into a server
    // error. This path returns without the healthy mark.
    if (status == 404) {
        call.log(LogLevel::debug, QStringLiteral("📥 Device config not found (404) - normal for new devices"));
        co_return QJsonObject();
    }
    if (status != 200) {
        call.failWithServerError(status);
    }
    call.markHealthy();
    call.logResponseData(response.body);
    const QJsonDocument document = JSONCoding::parse(response.body);
    // Valid JSON that is not an object, such as [], ends here. The healthy mark already made
    // stays, since the backend did answer.
    if (!document.isObject()) {
        call.log(LogLevel::error, QStringLiteral("❌ Failed to decode device config"));
        throw APIError::decodingError(QStringLiteral("Failed to decode device config"));
    }
    call.log(LogLevel::debug, QStringLiteral("✅ Successfully fetched device config with ") +
                                  QString::number(document.object().size()) + QStringLiteral(" keys"));
    co_return document.object();
}

QCoro::Task<> APIClient::updateDeviceConfig(QString deviceId, QJsonObject config)
{
    APICall call(*this, QStringLiteral("updateDeviceConfig(deviceId:config:)"));
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: updateDeviceConfig - deviceId: ") + deviceId);
    call.log(LogLevel::debug, QStringLiteral("📤 Config keys: ") + config.keys().join(QStringLiteral(", ")));
    const QUrl url = call.url(QStringLiteral("/config/user"));
    call.logRequest("PUT", url);
    // Comes after the key log, so the log lists the caller's keys only: a config with just "theme"
    // logs "theme" but sends two keys. insert replaces a "device_id" already in the config, so the
    // argument wins, and config is a by-value copy, so the caller's object is untouched.
    config.insert(QStringLiteral("device_id"), deviceId);
    const QByteArray json = JSONCoding::compact(config);
    call.logRequestBody(json);
    const HTTPResponse response = co_await call.send(call.jsonRequest(url), "PUT", json);
    call.logResponseTime();
    call.requireStatus200(response);
    call.markHealthy();
    call.log(LogLevel::debug, QStringLiteral("✅ Successfully updated device config"));
}
