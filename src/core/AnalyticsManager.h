#pragma once

#include "LLMModel.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <mutex>
#include <optional>

class Logger;
class QNetworkAccessManager;
class UserDefaults;

// The installation's identity and its product-analytics events. The device identifier is made
// once per installation and kept in the user defaults; events go one by one, as they happen, to
// the analytics service's capture endpoint, sent and forgotten. Every operation may be called
// from any thread.
class AnalyticsManager {
public:
    struct Settings {
        // The analytics service's address; events go to "/capture/" under it. Empty: no events.
        QUrl address;
        // Sent in every event body; never logged. Empty: no events (one log line says so).
        QString projectKey;
        QString appVersion;
        QSet<QString> clipboardDeviceAllowList;
    };

    // Where an error reported with "update_technical_event" came from.
    struct ErrorInfo {
        QString description;
        QString domain;
        qint64 code = 0;
    };

    struct EnrichedPaste {
        double duration = 0; // seconds
        LLMModel model;
        bool success = false;
        QString mode;
        bool cancelled = false;
        std::optional<QString> hint;
        std::optional<QString> targetBundleId;
        std::optional<QString> targetAppName;
        std::optional<QString> targetWindowTitle;
        std::optional<QString> requestId;
    };

    struct AgenticQuery {
        QString source;
        QString mode;
        std::optional<QString> bundleId;
        std::optional<QString> appName;
        std::optional<QString> windowTitle;
        QString query;
        QString agentRequestId;
        bool webSearchEnabled = false;
    };

    struct PasteToApp {
        QString source;
        QString mode;
        std::optional<QString> bundleId;
        std::optional<QString> appName;
        std::optional<QString> windowTitle;
        QString pasteText;
        QString agentRequestId;
    };

    // The events go through `network`, whose thread (the main thread) starts every request.
    AnalyticsManager(Logger& logger, UserDefaults& defaults, QNetworkAccessManager& network, Settings settings);
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    // The device identifier, made, stored and announced with "new_install" when the installation
    // has none yet. However many threads ask at once, one identifier is made.
    QString getDeviceId();
    // The identifier as this process first obtained it; it never changes within the process.
    QString cachedDeviceId();
    // Whether this device may send the clipboard's text with its predictions.
    bool isClipboardAllowed();

    // Sends one event with the caller's properties and the four common ones ("$lib",
    // "$device_id", "platform", "app_version"), which replace same-named properties of the
    // caller. Returns at once; nothing is reported back.
    void sendEvent(const QString& name, const QJsonObject& properties);

    void trackEnrichedPaste(const EnrichedPaste& paste);
    void trackPasteComplete(const QString& targetAppName, const QString& bundleId, const QString& method);
    void trackUserDeviceRegister(const QString& email, const QString& deviceId);
    void trackSurveyCompleted(const std::optional<QString>& answer);
    void trackPermissionsGranted(bool accessibilityGranted, bool screenRecordingGranted, bool allPermissionsGranted);
    void trackAgenticQuery(const AgenticQuery& query);
    void trackPasteToApp(const PasteToApp& paste);
    // Without a current version the running one is sent.
    void trackUpdateUserAction(const QString& action, const QString& updateVersion,
                               const std::optional<QString>& currentVersion = std::nullopt);
    // An entry of `extra` replaces a same-named property.
    void trackUpdateTechnicalEvent(const QString& eventType, const std::optional<QString>& updateVersion = std::nullopt,
                                   const std::optional<ErrorInfo>& error = std::nullopt,
                                   const std::optional<QJsonObject>& extra = std::nullopt);
    // The properties found in a capture's metadata.
    void trackEnrichedCopy(const QJsonObject& metadata);

private:
    std::optional<QString> storedDeviceId() const;

    Logger& m_logger;
    UserDefaults& m_defaults;
    QNetworkAccessManager& m_network;
    Settings m_settings;
    std::mutex m_deviceIdLock;
    std::optional<QString> m_cachedDeviceId;
};
