#pragma once

#include "LLMModel.h"
#include "PromptOverride.h"
#include "PromptOverrideList.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class Logger;
class ToastPresenter;
class UserDefaults;

// The user's configuration file ~/.quorbelle/config.json (preferred models, prompt overrides,
// the active sticky hint and any other members, kept as they are) and three flags kept in the
// user defaults. Any thread may read it; it is written whole on every change.
class ConfigManager {
public:
    // Starts one sync of the configuration with the backend and returns without waiting for it.
    using SyncStarter = std::function<void(ConfigManager&)>;

    // Makes `folder` (0700), loads `folder`/config.json and starts a sync.
    ConfigManager(const QString& folder, UserDefaults& userDefaults, Logger& logger, ToastPresenter& toasts,
                  SyncStarter startSync);
    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

    QString configPath() const { return m_configPath; }
    // A copy of the whole configuration as it is in memory.
    QJsonObject config() const;

    void loadLocalConfig();
    // Whether a successful save tells the user: only a change the user made is confirmed, while
    // the app's own saves (the defaults written at first start) stay silent. A failure always shows.
    enum class SaveConfirmation { silent, shown };
    // Writes the whole configuration over the file; refuses (a failed save) while the file holds
    // what the load could neither read nor keep aside.
    void saveLocalConfig(SaveConfirmation confirmation = SaveConfirmation::silent);

    LLMModel preferredScreenshotModel() const;
    LLMModel preferredPredictionModel() const;
    // Stores the model's identifier, saves the file and starts a sync.
    void setPreferredPredictionModel(const LLMModel& model);

    // The entries of "prompt_manager" that read as overrides, in file order.
    QList<PromptOverride> promptOverrides() const;
    // All of "prompt_manager" as read: the overrides and the entries that could not be read.
    PromptOverrideList promptOverrideList() const;
    // The override named by "active_sticky_hint".
    std::optional<PromptOverride> activeStickyHint() const;

    bool enablePastePreview() const;
    void setEnablePastePreview(bool enabled);
    bool spellsUpdatedOnline() const;
    void setSpellsUpdatedOnline(bool updated);
    bool hasTrackedPermissionsGranted() const;
    void setHasTrackedPermissionsGranted(bool tracked);

    // The file was there but could not be read or was not a JSON object, so this run uses the
    // defaults: they say nothing about the user's settings and must not reach the backend.
    bool usesDefaultsForBrokenFile() const { return m_usesDefaultsForBrokenFile; }

    static QJsonObject defaultConfig();

private:
    void makeFolder(const QString& folder);
    // Keeps the bytes of a file that is not a JSON object beside it, under a name no earlier copy
    // has; false when they could not be kept.
    bool keepUnusableFile(const QByteArray& bytes, const QString& why);
    void reportUnreadablePrompts();
    LLMModel knownModelAt(const QString& key, const LLMModel& fallback) const;

    const QString m_configPath;
    UserDefaults& m_userDefaults;
    Logger& m_logger;
    ToastPresenter& m_toasts;
    const SyncStarter m_startSync;

    mutable std::mutex m_configMutex;
    QJsonObject m_config;
    // The load found a file it could not read, or bytes it could not parse nor keep aside: they may
    // be the user's prompts, so no save of this run replaces them.
    std::atomic<bool> m_fileMustStay{false};
    std::atomic<bool> m_usesDefaultsForBrokenFile{false};
    std::mutex m_saveMutex; // saves reach the disk in the order they were made
};
