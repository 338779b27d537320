/*
 * Gives the installation a device identifier and sends analytics events marked with it. sendEvent
 * builds the JSON body on the caller's thread and hands it to the network manager's thread, where
 * post makes the request and logs its outcome. The identifier comes from cachedDeviceId, which
 * falls back to getDeviceId and the user defaults. getDeviceId itself sends an event when it makes
 * a new identifier, so the two call each other; the cache, guarded by m_deviceIdLock, ends that
 * circle.
 */
#include "AnalyticsManager.h"

#include "InternetDateTime.h"
#include "Logger.h"
#include "UserDefaults.h"
#include "services/HTTPResponse.h"
#include "services/JSONCoding.h"
#include "services/JSONError.h"
#include "services/TransportError.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

namespace {

const QString deviceIdKey = QStringLiteral("analytics_device_id");
constexpr int requestTimeout = 60 * 1000;

// Runs on the network session's thread. Only the outcome is logged; the answer's body is ignored.
void post(QNetworkAccessManager& network, Logger& logger, const QUrl& address, const QString& name,
          const QByteArray& body)
{
    QUrl url = address;
    // The path is read encoded and written back in strict mode, so escapes such as %20 survive;
    // the default mode of setPath would encode the percent sign again. A base path of "/in/"
    // becomes "/in/capture/".
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/capture/"), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = network.post(request, body);
    // The logger is held by reference and must outlive the reply.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, name, &logger] {
        // Qt requires a reply not to be deleted directly inside its finished handler, so deletion
        // waits for the event loop.
        reply->deleteLater();
        try {
            const HTTPResponse response = HTTPResponse::read(*reply);
            QLOG(logger, LogLevel::debug, "sendEvent(_:properties:)",
                 QStringLiteral("📊 Analytics sent (") + QString::number(response.status.value_or(0)) +
                     QStringLiteral("): ") + name);
        } catch (const TransportError& error) {
            QLOG(logger, LogLevel::error, "sendEvent(_:properties:)",
                 QStringLiteral("❌ Analytics error: ") + QString::fromUtf8(error.what()));
        }
    });
}

} // namespace

AnalyticsManager::AnalyticsManager(Logger& logger, UserDefaults& defaults, QNetworkAccessManager& network,
                                   Settings settings)
    : m_logger(logger)
    , m_defaults(defaults)
    , m_network(network)
    , m_settings(std::move(settings))
{
    // This only logs; sendEvent tests the key again for each event.
    if (m_settings.projectKey.isEmpty()) {
        QLOG(m_logger, LogLevel::info, "init()",
             QStringLiteral("📊 No analytics project key is set (QUORBELLE_ANALYTICS_KEY): analytics events are off"));
    }
}

std::optional<QString> AnalyticsManager::storedDeviceId() const
{
    return m_defaults.stringValue(deviceIdKey);
}

QString AnalyticsManager::getDeviceId()
{
    if (const std::optional<QString> stored = storedDeviceId()) {
        QLOG(m_logger, LogLevel::info, "getDeviceId()", QStringLiteral("🔑 Device ID already exists"));
        return *stored;
    }
    QString made;
    {
        // The first look was made without the lock, so another thread may have stored an
        // identifier since. Looking again under the lock makes the second thread return the first
        // one's identifier instead of overwriting it.
        std::unique_lock lock(m_deviceIdLock);
        if (const std::optional<QString> stored = storedDeviceId()) {
            lock.unlock();
            QLOG(m_logger, LogLevel::info, "getDeviceId()", QStringLiteral("🔑 Device ID already exists"));
            return *stored;
        }
        made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_defaults.setString(deviceIdKey, made);
        // An identifier already cached is kept, since it must not change within the process.
        if (!m_cachedDeviceId) {
            m_cachedDeviceId = made;
        }
    }
    QLOG(m_logger, LogLevel::info, "getDeviceId()", QStringLiteral("🔑 New Analytics device ID: ") + made);
    // After the cache is filled and the lock released: the event reads the cache.
    sendEvent(QStringLiteral("new_install"), QJsonObject());
    return made;
}

QString AnalyticsManager::cachedDeviceId()
{
    {
        const std::lock_guard lock(m_deviceIdLock);
        if (m_cachedDeviceId) {
            return *m_cachedDeviceId;
        }
    }
    // Called with the lock released, because getDeviceId takes the same non-recursive mutex.
    const QString identifier = getDeviceId();
    const std::lock_guard lock(m_deviceIdLock);
    // Another thread, or getDeviceId itself, may have filled the cache in between; the first value
    // stays.
    if (!m_cachedDeviceId) {
        m_cachedDeviceId = identifier;
    }
    return *m_cachedDeviceId;
}

bool AnalyticsManager::isClipboardAllowed()
{
    // The comparison is case-sensitive and new identifiers are in upper case, so list entries must
    // be written the same way.
    return m_settings.clipboardDeviceAllowList.contains(cachedDeviceId());
}

void AnalyticsManager::sendEvent(const QString& name, const QJsonObject& properties)
{
    // Tested before the identifier is asked for, so an event that is switched off does not create
    // one.
    if (m_settings.projectKey.isEmpty() || !m_settings.address.isValid() || m_settings.address.isEmpty()) {
        return;
    }
    // Taken here, so the event carries the time of the call and not that of the later request.
    const QString timestamp = InternetDateTime::format(QDateTime::currentDateTimeUtc());
    const QString deviceId = cachedDeviceId();
    QJsonObject allProperties = properties;
    allProperties.insert(QStringLiteral("$lib"), QStringLiteral("quorbelle-macos"));
    allProperties.insert(QStringLiteral("$device_id"), deviceId);
    allProperties.insert(QStringLiteral("platform"), QStringLiteral("desktop"));
    allProperties.insert(QStringLiteral("app_version"), m_settings.appVersion);
    const QJsonObject event{
        {QStringLiteral("api_key"), m_settings.projectKey},
        {QStringLiteral("event"), name},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("properties"), allProperties},
        {QStringLiteral("type"), QStringLiteral("track")},
        {QStringLiteral("distinct_id"), QString(QStringLiteral("desktop_") + deviceId)},
    };
    // An event that can't be written as JSON is logged and dropped; the caller isn't told.
    QByteArray body;
    try {
        body = JSONCoding::compact(event);
    } catch (const JSONError& error) {
        QLOG(m_logger, LogLevel::error, "sendEvent(_:properties:)",
             QStringLiteral("❌ Analytics error: ") + QString::fromUtf8(error.what()));
        return;
    }
    // Requests start on the network session's thread; the caller's thread never waits for it.
    QNetworkAccessManager& network = m_network;
    // The lambda refers to the logger and network objects themselves and copies the rest, so it
    // doesn't need this manager when it runs later. Called on the network's own thread, it runs at
    // once instead of being queued.
    Logger& logger = m_logger;
    QMetaObject::invokeMethod(&network, [&network, &logger, address = m_settings.address, name, body] {
        post(network, logger, address, name, body);
    });
}
