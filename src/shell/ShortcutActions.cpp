/*
 * Runs the shortcut actions as coroutines on top of the session manager and the wired features. A
 * typical action checks its gates, records its use, makes sure of a session if it needs one, and
 * then awaits the feature. The object can be destroyed during a wait, so code that touches members
 * afterwards first checks a QPointer or the result of ensureSession. The recordAction and
 * prepareCapture features may be empty; the others are called without a check and must be set
 * before their action starts.
 */
#include "ShortcutActions.h"

#include "capture/SessionManager.h"
#include "core/Logger.h"
#include "core/ToastPresenter.h"

#include <QHash>
#include <QPointer>

PromptOverride ShortcutActions::automaticSpell()
{
    const QString name = QStringLiteral("qrb-auto");
    return {name, name, name};
}

ShortcutActions::ShortcutActions(ShortcutGates gates, ShortcutFeatures features, SessionManager& sessions,
                                 ToastPresenter& toasts, Logger& logger)
    : m_gates(std::move(gates))
    , m_features(std::move(features))
    , m_sessions(sessions)
    , m_toasts(toasts)
    , m_logger(logger)
{
}

bool ShortcutActions::passesGates()
{
    // Reachability comes first: with the backend down the action ends silently, and a signed-out
    // user is not sent to a sign-in window.
    if (!m_gates.isBackendReachable()) {
        return false;
    }
    if (!m_gates.isSignedUp()) {
        m_gates.startAuthWindow();
        return false;
    }
    return true;
}

void ShortcutActions::recordAction(const QString& action)
{
    if (m_features.recordAction) {
        m_features.recordAction(action);
    }
}

// Both text pointers are read after the wait, so they must outlive it; the callers pass string
// literals.
QCoro::Task<bool> ShortcutActions::ensureSession(const char* failure, const char* function)
{
    if (!m_sessions.currentSession()) {
        const QPointer<ShortcutActions> self(this);
        co_await m_sessions.createNewSessionFromMenu();
        if (!self) {
            co_return false;
        }
    }
    // The session manager is asked again because the wait itself gives no result here; a current
    // session is the only sign of success.
    if (!m_sessions.currentSession()) {
        m_logger.log(QString::fromUtf8(failure), LogLevel::error, __FILE__, QString::fromLatin1(function), __LINE__);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ShortcutActions::magicCopy()
{
    if (!passesGates()) {
        co_return;
    }
    recordAction(QStringLiteral("magic_copy"));
    const bool hasSession = co_await ensureSession("Failed to create session for magic copy", "magicCopy()");
    // False can also mean that this object was destroyed during the wait, so no member may be
    // touched after it.
    if (!hasSession) {
        co_return;
    }
    co_await m_features.magicCopy(true, false);
}

void ShortcutActions::magicCopyScrolling()
{
    if (!m_gates.isSignedUp()) {
        m_gates.startAuthWindow();
        return;
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
    // without its handle.
    scrollingMagicCopy();
}

QCoro::Task<> ShortcutActions::scrollingMagicCopy()
{
    // Recorded under the same name as the plain copy, and before the session is made, so an
    // attempt that fails to get one is still recorded.
    recordAction(QStringLiteral("magic_copy"));
    const bool hasSession =
        co_await ensureSession("Failed to create session for scrolling magic copy", "magicCopyScrolling()");
    if (!hasSession) {
        co_return;
    }
    co_await m_features.magicCopy(false, true);
}

void ShortcutActions::prepareEnrichedPaste()
{
    // The gates are asked directly instead of through passesGates, so that merely pressing the key
    // never opens the sign-in window; enrichedPaste does that when it runs.
    if (m_features.prepareCapture && m_gates.isBackendReachable() && m_gates.isSignedUp()) {
        m_features.prepareCapture();
    }
}

QCoro::Task<> ShortcutActions::enrichedPaste()
{
    if (!passesGates()) {
        co_return;
    }
    recordAction(QStringLiteral("magic_paste"));
    co_await m_features.performEnrichedPaste(std::nullopt, QStringLiteral("basic"), std::nullopt, std::nullopt);
}

void ShortcutActions::castSpell()
{
    if (!m_gates.isBackendReachable()) {
        QLOG(m_logger, LogLevel::debug, "castSpell()", QStringLiteral("castSpell shortcut ignored: API unhealthy"));
        return;
    }
    // A signed-out press opens the sign-in window here, whereas performSpellCast, which checks
    // both gates again for its direct callers, only shows a toast.
    if (m_gates.isSignedUp()) {
        performSpellCast(automaticSpell());
        return;
    }
    QLOG(m_logger, LogLevel::debug, "castSpell()", QStringLiteral("castSpell shortcut triggered auth window"));
    m_gates.startAuthWindow();
}

QCoro::Task<> ShortcutActions::flushCurrentSession()
{
    const QPointer<ShortcutActions> self(this);
    const bool cleared = co_await m_sessions.flushCurrentSession();
    // The toast presenter is reached through this object, which may have gone while the session
    // was being flushed.
    if (!self) {
        co_return;
    }
    // Saying "cleared" when no new session came would leave the user pasting the old context.
    if (cleared) {
        m_toasts.show(QStringLiteral("Quorbelle clipboard cleared"), ToastKind::info, 5);
    } else {
        m_toasts.show(QStringLiteral("Failed to clear clipboard. Please try again."), ToastKind::error, 5);
    }
}

QCoro::Task<> ShortcutActions::performSpellCast(PromptOverride spell)
{
    if (!m_gates.isBackendReachable()) {
        QLOG(m_logger, LogLevel::warning, "performSpellCast(spell:)",
             QStringLiteral("Cannot cast spell '") + spell.name + QStringLiteral("': API unhealthy."));
        co_return;
    }
    if (!m_gates.isSignedUp()) {
        const QString message =
            QStringLiteral("Cannot cast spell '") + spell.name + QStringLiteral("': Not authenticated.");
        QLOG(m_logger, LogLevel::warning, "performSpellCast(spell:)", message);
        m_toasts.show(message, ToastKind::warning, 5);
        co_return;
    }
    recordAction(QStringLiteral("cast_spell"));
    const std::optional<QString> hintJson = m_features.createHintJson(std::nullopt, spell.name);
    // Going on without a hint would call performEnrichedPaste with the same arguments as a plain
    // enriched paste, and the spell would be silently lost.
    if (!hintJson) {
        QLOG(m_logger, LogLevel::error, "performSpellCast(spell:)",
             QStringLiteral("Failed to create hint JSON for spell cast: ") + spell.name);
        co_return;
    }
    co_await m_features.performEnrichedPaste(hintJson, QStringLiteral("basic"), std::nullopt, std::nullopt);
}

void ShortcutActions::showHintPopup(std::optional<QString> mode)
{
    QLOG(m_logger, LogLevel::debug, "showHintPopup(mode:)",
         QStringLiteral("showHintPopup called with mode: ") + mode.value_or(QStringLiteral("nil")));
    showHintPopupTask(std::move(mode));
}

QCoro::Task<> ShortcutActions::showHintPopupTask(std::optional<QString> mode)
{
    QLOG(m_logger, LogLevel::debug, "showHintPopup(mode:)",
         QStringLiteral("showHintPopup called with mode: ") + mode.value_or(QStringLiteral("nil")));
    if (!passesGates()) {
        co_return;
    }
    static const QHash<QString, QString> usageOfMode = {
        {QStringLiteral("Write"), QStringLiteral("write_mode")},
        {QStringLiteral("Ask"), QStringLiteral("ask_mode")},
        {QStringLiteral("Agent"), QStringLiteral("agent_mode")},
    };
    // "Ask" is recorded as ask_mode; no mode or an unknown one records nothing, but the popup
    // still opens.
    if (mode && usageOfMode.contains(*mode)) {
        recordAction(usageOfMode.value(*mode));
    }
    const QPointer<ShortcutActions> self(this);
    co_await m_features.showHintPopup(mode);
    if (!self) {
        co_return;
    }
    // Read after the popup's wait, so the paths belong to the session that is current by then.
    // Without a session an empty list is passed, which replaces the call being skipped.
    const std::optional<Session> current = m_sessions.currentSession();
    m_features.updateCurrentSessionContextPaths(current ? current->contentPaths : QStringList());
}
