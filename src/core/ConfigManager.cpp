/*
 * Loads the configuration into memory, answers reads from copies of it and writes it back whole
 * after a change. What the load finds decides whether saving is allowed: a file that could neither
 * be read nor copied aside blocks every save until another load. One mutex guards the object in
 * memory and a second one orders the saves; a save takes the second first, so no caller may hold
 * the first when it saves. The three flags at the end bypass all this and live in the user
 * defaults.
 */
#include "ConfigManager.h"

#include "AnalyticsManager.h"
#include "BoolText.h"
#include "ConfigFile.h"
#include "ConfigSync.h"
#include "Logger.h"
#include "PrivateFile.h"
#include "QuorbellePaths.h"
#include "ToastPresenter.h"
#include "UserDefaults.h"
#include "services/APIClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

const QString screenshotModelKey = QStringLiteral("preferred_screenshot_model");
const QString predictionModelKey = QStringLiteral("preferred_prediction_model");
const QString featuresKey = QStringLiteral("features");
const QString promptManagerKey = QStringLiteral("prompt_manager");
const QString activeStickyHintKey = QStringLiteral("active_sticky_hint");

const QString enablePastePreviewKey = QStringLiteral("enablePastePreview");
const QString spellsUpdatedOnlineKey = QStringLiteral("spellsUpdatedOnline");
const QString hasTrackedPermissionsGrantedKey = QStringLiteral("hasTrackedPermissionsGranted");

LLMModel defaultScreenshotModel()
{
    return LLMModel::gemini(QStringLiteral("gemini-1.5-flash"));
}

LLMModel defaultPredictionModel()
{
    return LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514"));
}

} // namespace

ConfigManager::ConfigManager(const QString& folder, UserDefaults& userDefaults, Logger& logger, ToastPresenter& toasts,
                             SyncStarter startSync)
    : m_configPath(folder + QStringLiteral("/config.json"))
    , m_userDefaults(userDefaults)
    , m_logger(logger)
    , m_toasts(toasts)
    , m_startSync(std::move(startSync))
{
    // The order matters: the load may write the defaults into this folder, and the sync is handed
    // this object, so it starts only once the configuration is loaded. A folder that cannot be
    // made is logged and the start goes on.
    makeFolder(folder);
    loadLocalConfig();
    QLOG(m_logger, LogLevel::debug, "init()",
         QStringLiteral("📝 Local config loaded: ") +
             QString::fromUtf8(QJsonDocument(config()).toJson(QJsonDocument::Compact)));
    m_startSync(*this);
}

void ConfigManager::makeFolder(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (QuorbellePaths::makePrivateFolder(folder, &error, &m_logger)) {
        // Nanoseconds to milliseconds: 1234567 ns becomes 1.234567 and is logged as 1.235ms.
        const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
        QLOG(m_logger, LogLevel::info, "init()",
             QStringLiteral("\uFFFD\uFFFD Directory creation took ") + QString::number(milliseconds, 'f', 3) +
                 QStringLiteral("ms"));
    } else {
        QLOG(m_logger, LogLevel::warning, "init()",
             QStringLiteral("⚠️ Failed to create .quorbelle directory: ") + error);
    }
}

QJsonObject ConfigManager::config() const
{
    // The lock covers only the copy. Callers work on their own object, so changing it does not
    // reach m_config.
    std::lock_guard lock(m_configMutex);
    return m_config;
}

QJsonObject ConfigManager::defaultConfig()
{
    return QJsonObject{{screenshotModelKey, defaultScreenshotModel().identifier()},
                       {predictionModelKey, defaultPredictionModel().identifier()},
                       {featuresKey, QJsonObject()}};
}

void ConfigManager::loadLocalConfig()
{
    const ConfigFile file = ConfigFile::read(m_configPath);
    // Both flags are decided anew by each load, so an earlier broken file does not keep blocking
    // saves after a good one is read.
    m_fileMustStay = false;
    m_usesDefaultsForBrokenFile = false;
    switch (file.state) {
    case ConfigFile::State::object: {
        {
            // The inner block releases the mutex before the report, which calls config() and would
            // otherwise lock the same mutex twice and hang.
            std::lock_guard lock(m_configMutex);
            m_config = file.object;
        }
        reportUnreadablePrompts();
        return;
    }
    case ConfigFile::State::unreadable: {
        // Never write over a file we could not read: it may hold the user's prompts.
        QLOG(m_logger, LogLevel::warning, "loadLocalConfig()",
             QStringLiteral("⚠️ Could not read config, using defaults without saving: ") + file.error);
        // Without this the next changed setting would write the defaults over the unread file.
        m_fileMustStay = true;
        m_usesDefaultsForBrokenFile = true;
        std::lock_guard lock(m_configMutex);
        m_config = defaultConfig();
        return;
    }
    case ConfigFile::State::notObject:
    case ConfigFile::State::unparsable: {
        // Stays set even when the bytes are kept aside and saving goes on, because the values in
        // memory are still not the user's.
        m_usesDefaultsForBrokenFile = true;
        const QString why = file.state == ConfigFile::State::notObject
                                ? QStringLiteral("not a JSON object")
                                : QStringLiteral("not valid JSON: ") + file.error;
        // The copy must exist before the defaults are written over config.json. If it fails, the
        // original is the only one left, so the load returns without saving.
        if (!keepUnusableFile(file.bytes, why)) {
            m_fileMustStay = true;
            std::lock_guard lock(m_configMutex);
            m_config = defaultConfig();
            return;
        }
        break;
    }
    case ConfigFile::State::missing:
        break;
    }
    QLOG(m_logger, LogLevel::info, "loadLocalConfig()", QStringLiteral("📝 No existing config found, using defaults"));
    {
        std::lock_guard lock(m_configMutex);
        m_config = defaultConfig();
    }
    // Reached for a missing file and for one whose bytes were kept aside, so the next start finds
    // a valid object. The lock above has ended, since the save takes it again.
    saveLocalConfig();
}

// An earlier kept copy may be the only one of the user's prompts, so each copy gets a name of its own.
bool ConfigManager::keepUnusableFile(const QByteArray& bytes, const QString& why)
{
    const QString base = m_configPath + QStringLiteral(".invalid");
    QString keptPath = base;
    // Tries config.json.invalid, then config.json.invalid-1, and so on: with those two taken, the
    // copy goes to config.json.invalid-2. The link test also skips a name held by a dangling link,
    // which exists does not see.
    for (int number = 1; QFileInfo(keptPath).exists() || QFileInfo(keptPath).isSymLink(); ++number) {
        keptPath = base + QStringLiteral("-") + QString::number(number);
    }
    const QString keptName = QFileInfo(keptPath).fileName();
    QString error;
    // Only the copy is written here; config.json itself is not touched.
    if (PrivateFile::writeAtomically(keptPath, bytes, &error)) {
        QLOG(m_logger, LogLevel::warning, "loadLocalConfig()",
             QStringLiteral("⚠️ Config is ") + why + QStringLiteral(", keeping it as ") + keptName);
        return true;
    }
    QLOG(m_logger, LogLevel::warning, "loadLocalConfig()",
         QStringLiteral("⚠️ Config is ") + why + QStringLiteral(", and keeping it as ") + keptName +
             QStringLiteral(" failed, so defaults are used without saving: ") + error);
    return false;
}

void ConfigManager::saveLocalConfig(SaveConfirmation confirmation)
{
    // Held from the snapshot to the end of the write. Otherwise a save with an older snapshot
    // could finish last and undo a newer one.
    std::lock_guard saving(m_saveMutex);
    QString error;
    if (m_fileMustStay) {
        error = QStringLiteral("config.json could not be read or kept aside at start, so it is left as it is");
    } else {
        // config() holds its lock only for the copy, so readers do not wait for the disk.
        const QByteArray data = QJsonDocument(config()).toJson(QJsonDocument::Indented);
        if (PrivateFile::writeAtomically(m_configPath, data, &error)) {
            if (confirmation == SaveConfirmation::shown) {
                m_toasts.show(QStringLiteral("Settings saved successfully"), ToastKind::success, 5);
            }
            return;
        }
    }
    // Reached both when saving is blocked and when the write failed; the change stays in memory in
    // either case.
    QLOG(m_logger, LogLevel::warning, "saveLocalConfig()",
         QStringLiteral("⚠️ Failed to save local config: ") + error);
    m_toasts.show(QStringLiteral("Failed to save settings"), ToastKind::error, 5);
}

LLMModel ConfigManager::knownModelAt(const QString& key, const LLMModel& fallback) const
{
    const QJsonValue identifier = config().value(key);
    // A missing key gives an undefined value, which is not a string either. The fallback also
    // serves for an identifier that knownModel does not recognise, and the stored value is left as
    // it is.
    if (!identifier.isString()) {
        return fallback;
    }
    return LLMModel::knownModel(identifier.toString()).value_or(fallback);
}

LLMModel ConfigManager::preferredScreenshotModel() const
{
    return knownModelAt(screenshotModelKey, defaultScreenshotModel());
}

LLMModel ConfigManager::preferredPredictionModel() const
{
    return knownModelAt(predictionModelKey, defaultPredictionModel());
}

void ConfigManager::setPreferredPredictionModel(const LLMModel& model)
{
    {
        // The lock ends before the save, which locks the same mutex to copy the configuration.
        std::lock_guard lock(m_configMutex);
        m_config.insert(predictionModelKey, model.identifier());
    }
    saveLocalConfig(SaveConfirmation::shown);
    // The sync starts whether or not the save succeeded, and sees the new model through config().
    m_startSync(*this);
}

QList<PromptOverride> ConfigManager::promptOverrides() const
{
    return promptOverrideList().overrides;
}

PromptOverrideList ConfigManager::promptOverrideList() const
{
    return PromptOverrideList::read(config().value(promptManagerKey));
}

// The entries stay in the file as they are; the user learns here which ones the app cannot use.
void ConfigManager::reportUnreadablePrompts()
{
    // The loop's reference to the member keeps the whole temporary list alive until the loop ends.
    for (const QString& why : promptOverrideList().unreadable) {
        QLOG(m_logger, LogLevel::warning, "loadLocalConfig()",
             QStringLiteral("⚠️ A prompt in config.json is left out, ") + why);
    }
}

std::optional<PromptOverride> ConfigManager::activeStickyHint() const
{
    const QJsonValue name = config().value(activeStickyHintKey);
    if (!name.isString()) {
        return std::nullopt;
    }
    // The first override in file order wins when two share a name. A name that matches none, or
    // only an entry that could not be read, gives no hint.
    for (const PromptOverride& prompt : promptOverrides()) {
        if (prompt.name == name.toString()) {
            return prompt;
        }
    }
    return std::nullopt;
}

bool ConfigManager::enablePastePreview() const
{
    // On until the user turns it off, unlike the two flags below, which start as false.
    return m_userDefaults.boolValue(enablePastePreviewKey, true);
}

void ConfigManager::setEnablePastePreview(bool enabled)
{
    m_userDefaults.setBool(enablePastePreviewKey, enabled);
    QLOG(m_logger, LogLevel::debug, "enablePastePreview",
         QStringLiteral("Setting enablePastePreview to ") + boolText(enabled));
}

bool ConfigManager::spellsUpdatedOnline() const
{
    return m_userDefaults.boolValue(spellsUpdatedOnlineKey, false);
}

void ConfigManager::setSpellsUpdatedOnline(bool updated)
{
    m_userDefaults.setBool(spellsUpdatedOnlineKey, updated);
    QLOG(m_logger, LogLevel::debug, "spellsUpdatedOnline",
         QStringLiteral("Setting spellsUpdatedOnline to ") + boolText(updated));
}

bool ConfigManager::hasTrackedPermissionsGranted() const
{
    return m_userDefaults.boolValue(hasTrackedPermissionsGrantedKey, false);
}

void ConfigManager::setHasTrackedPermissionsGranted(bool tracked)
{
    m_userDefaults.setBool(hasTrackedPermissionsGrantedKey, tracked);
}
