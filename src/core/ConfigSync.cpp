/*
 * Compares this device's settings with the backend's copy, sends the whole local record when they
 * disagree, then makes the one-time upload of prompt overrides. A request hops to the object's
 * thread through start(), passes the checks in syncToBackend() and runs one or more passes of
 * syncOnce(). Two plain flags order overlapping requests; they have no lock and rely on the
 * coroutines running on the main thread.
 */
#include "ConfigSync.h"

#include "AnalyticsManager.h"
#include "ConfigManager.h"
#include "Logger.h"
#include "ToastPresenter.h"
#include "services/APIClient.h"
#include "services/APIError.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString promptManagerKey = QStringLiteral("prompt_manager");

// A value as the log shows it: a text as it is, anything else as compact JSON.
QString describe(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString();
    }
    // A QJsonDocument takes only an array or an object at its top level, so the value is wrapped
    // in an array and the brackets are cut off again: true becomes [true], then true.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

ConfigSync::ConfigSync(ConfigManager& config, APIClient& apiClient, AnalyticsManager& analytics, ToastPresenter& toasts,
                       Logger& logger)
    : m_config(config)
    , m_apiClient(apiClient)
    , m_analytics(analytics)
    , m_toasts(toasts)
    , m_logger(logger)
{
}

void ConfigSync::start()
{
    // The backend calls belong to the main thread; a request from there starts at once.
    QMetaObject::invokeMethod(this, [this] { syncToBackend(); });
}

QJsonObject ConfigSync::localSyncRecord(const QJsonObject& config, const QList<PromptOverride>& overrides)
{
    QJsonObject record;
    const QJsonObject defaults = ConfigManager::defaultConfig();
    // The defaults decide which configuration keys are sent: a key that only the user's file has
    // is left out.
    for (auto member = defaults.begin(); member != defaults.end(); ++member) {
        record.insert(member.key(), config.contains(member.key()) ? config.value(member.key()) : member.value());
    }
    QJsonArray prompts;
    for (const PromptOverride& prompt : overrides) {
        prompts.append(QJsonObject{{QStringLiteral("name"), prompt.name},
                                   {QStringLiteral("copy_prompt"), prompt.copyPrompt},
                                   {QStringLiteral("paste_prompt"), prompt.pastePrompt}});
    }
    record.insert(promptManagerKey, prompts);
    return record;
}

QCoro::Task<> ConfigSync::syncToBackend()
{
    // Nothing suspends between this test and setting the flag below, so two calls on the main
    // thread cannot both get past it.
    if (m_syncing) {
        QLOG(m_logger, LogLevel::debug, "syncToBackend()",
             QStringLiteral("🔁 A sync is already running, syncing again after it"));
        // A flag and not a count: three requests during one pass lead to a single further pass.
        m_syncAgain = true;
        co_return;
    }
    if (m_config.usesDefaultsForBrokenFile()) {
        QLOG(m_logger, LogLevel::warning, "syncToBackend()",
             QStringLiteral(
                 "⚠️ Not syncing with backend: config.json could not be used, so this run has only defaults"));
        co_return;
    }
    const PromptOverrideList prompts = m_config.promptOverrideList();
    if (!prompts.isComplete()) {
        QLOG(m_logger, LogLevel::warning, "syncToBackend()",
             QStringLiteral("⚠️ Not syncing with backend: ") + QString::number(prompts.unreadable.size()) +
                 QStringLiteral(" prompt(s) in config.json could not be read, and the backend's copy would lose them"));
        co_return;
    }
    // Set only after the checks above, whose early returns would otherwise leave it set and block
    // later syncs.
    m_syncing = true;
    do {
        // Cleared before the pass, not after it, so that a request made while the pass is
        // suspended survives to the loop's test.
        m_syncAgain = false;
        co_await syncOnce();
    } while (m_syncAgain);
    // Reached after a failed pass too, since syncOnce() catches what its calls throw.
    m_syncing = false;
}

QCoro::Task<> ConfigSync::syncOnce()
{
    QElapsedTimer started;
    started.start();
    try {
        const QString deviceId = m_analytics.getDeviceId();
        const QJsonObject backend = co_await m_apiClient.fetchDeviceConfig(deviceId);
        // Read after the fetch, so a setting changed while that was waiting is part of the
        // comparison and of what is sent.
        const QJsonObject local = localSyncRecord(m_config.config(), m_config.promptOverrides());
        if (backendNeedsUpdate(local, backend)) {
            co_await m_apiClient.updateDeviceConfig(deviceId, local);
            QLOG(m_logger, LogLevel::info, "syncToBackend()", QStringLiteral("✅ Backend config updated from local"));
        }
        // Runs also when the record already matched, as the upload has its own done mark; a throw
        // in an earlier step skips it until the next sync.
        co_await uploadSpellsOnce(deviceId);
    } catch (...) {
        QLOG(m_logger, LogLevel::warning, "syncToBackend()",
             QStringLiteral("⚠️ Failed to sync with backend: ") + printedForm(std::current_exception()) +
                 QStringLiteral(" after ") + QString::number(started.elapsed()) + QStringLiteral("ms"));
    }
}

bool ConfigSync::backendNeedsUpdate(const QJsonObject& local, const QJsonObject& backend) const
{
    // Keys only one side has are never a reason: the backend may keep settings of its own.
    bool differs = false;
    for (auto member = local.begin(); member != local.end(); ++member) {
        const auto backendValue = backend.constFind(member.key());
        if (backendValue == backend.constEnd() || *backendValue == member.value()) {
            continue;
        }
        differs = true;
        QLOG(m_logger, LogLevel::info, "syncToBackend()",
             QStringLiteral("💡 Backend update needed: Value differs for key '") + member.key() + QLatin1Char('\''));
        QLOG(m_logger, LogLevel::info, "syncToBackend()",
             QStringLiteral("   Backend value: ") + describe(*backendValue));
        QLOG(m_logger, LogLevel::info, "syncToBackend()",
             QStringLiteral("   Local value: ") + describe(member.value()));
    }
    if (differs) {
        return true;
    }
    // An empty backend object shares no key with the local one, so the loop finds no difference
    // and this case needs its own test.
    if (backend.isEmpty()) {
        QLOG(m_logger, LogLevel::info, "syncToBackend()",
             QStringLiteral("💡 Backend update needed: No existing backend config found"));
        return true;
    }
    return false;
}

// The device id is taken by value so that the coroutine's frame holds its own copy, valid while
// the push is suspended.
QCoro::Task<> ConfigSync::uploadSpellsOnce(QString deviceId)
{
    if (m_config.spellsUpdatedOnline()) {
        co_return;
    }
    const QList<PromptOverride> overrides = m_config.promptOverrides();
    if (overrides.isEmpty()) {
        m_config.setSpellsUpdatedOnline(true);
        QLOG(m_logger, LogLevel::info, "syncToBackend()",
             QStringLiteral("✅ No local spells to sync, marked as updated"));
        co_return;
    }
    QLOG(m_logger, LogLevel::info, "syncToBackend()",
         QStringLiteral("💡 Spells not yet synced to backend, pushing ") + QString::number(overrides.size()) +
             QStringLiteral(" spells"));
    co_await m_apiClient.pushSpellsToBackend(deviceId, overrides);
    // Marked only once the push has returned; if it throws, the mark stays unset and the next sync
    // pushes again.
    m_config.setSpellsUpdatedOnline(true);
    QLOG(m_logger, LogLevel::info, "syncToBackend()", QStringLiteral("✅ All spells successfully synced to backend"));
    m_toasts.show(QStringLiteral("Spells are managed differenly now, they have all been synced to the backend, please "
                                 "open the spellbook to activate them!"),
                  ToastKind::warning, 10);
}
