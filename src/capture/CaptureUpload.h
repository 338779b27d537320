#pragma once

#include "core/Session.h"
#include "platform/RunningApplication.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

class APIClient;
class AnalyticsManager;
class ConfigManager;
class Logger;
class NotificationCenter;
class SessionManager;
class ToastPresenter;

// Sends one magic-copy capture with its context to the backend for analysis into a clipboard
// session, and takes the session the backend returns into the store. It tells the user only when
// the upload fails.
class CaptureUpload {
public:
    struct Collaborators {
        APIClient& apiClient;
        SessionManager& sessionManager;
        AnalyticsManager& analytics;
        ConfigManager& configManager;
        ToastPresenter& toasts;
        NotificationCenter& notifications;
        Logger& logger;
    };

    explicit CaptureUpload(const Collaborators& collaborators);

    // Uploads the capture file at `path` (PNG bytes only for a ".png" file) into `session`, or
    // into the current session when none is given. Answers the backend's request identifier;
    // none after any failure. Never throws.
    QCoro::Task<std::optional<QString>> processScreenshot(std::optional<QString> path,
                                                          std::optional<RunningApplication> app,
                                                          QVariantMap additionalMetadata,
                                                          std::optional<Session> session = std::nullopt);

    // The metadata as the backend takes it, all text: a record becomes compact JSON (left out
    // when JSON cannot hold it, such as a NaN), a list becomes a compact JSON array under the same
    // rule, a text stays as it is, and any other value is its QVariant text ("true", "42", "0.5").
    static QMap<QString, QString> flattenMetadata(const QVariantMap& metadata);

private:
    std::optional<QByteArray> readImage(const std::optional<QString>& path);

    APIClient& m_apiClient;
    SessionManager& m_sessionManager;
    AnalyticsManager& m_analytics;
    ConfigManager& m_configManager;
    ToastPresenter& m_toasts;
    NotificationCenter& m_notifications;
    Logger& m_logger;
};
