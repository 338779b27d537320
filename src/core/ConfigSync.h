#pragma once

#include "PromptOverride.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>

class APIClient;
class AnalyticsManager;
class ConfigManager;
class Logger;
class ToastPresenter;

// Mirrors the local configuration to the backend's copy for this device, one way: the backend
// gets the local models, features and prompt overrides, and nothing comes back. Once per
// installation it also uploads the prompt overrides as spells. One sync runs at a time: a sync
// asked for while one runs runs once after it, so two overlapping requests never upload the
// overrides twice. Lives on the main thread.
class ConfigSync : public QObject {
    Q_OBJECT
public:
    ConfigSync(ConfigManager& config, APIClient& apiClient, AnalyticsManager& analytics, ToastPresenter& toasts,
               Logger& logger);

    // Asks for a sync from any thread and returns at once.
    void start();

    // Syncs, or, while a sync runs, asks it to sync once more and returns at once. Never throws:
    // a failure ends its sync with one warning line and is tried again by the next sync. Sends
    // nothing while the configuration holds only defaults because the user's file was unusable, or
    // while a prompt of the file could not be read: the backend would take what is left for the
    // user's settings, and the one-time upload would be marked done without it.
    QCoro::Task<> syncToBackend();

    // What the backend is sent: the three configuration members (their defaults where the file has
    // none) and the prompt overrides.
    static QJsonObject localSyncRecord(const QJsonObject& config, const QList<PromptOverride>& overrides);

private:
    QCoro::Task<> syncOnce();
    // Whether the backend's copy differs from `local` on a key both have, or is empty; logs why.
    bool backendNeedsUpdate(const QJsonObject& local, const QJsonObject& backend) const;
    QCoro::Task<> uploadSpellsOnce(QString deviceId);

    ConfigManager& m_config;
    APIClient& m_apiClient;
    AnalyticsManager& m_analytics;
    ToastPresenter& m_toasts;
    Logger& m_logger;
    bool m_syncing = false;
    bool m_syncAgain = false;
};
