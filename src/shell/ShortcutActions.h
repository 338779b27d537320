#pragma once

#include "ShortcutFeatures.h"
#include "ShortcutGates.h"
#include "core/PromptOverride.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class Logger;
class SessionManager;
class ToastPresenter;

// The actions the global shortcuts and the menu's shortcut rows start, each behind its gates.
// Lives on the main thread; each action runs as a task of its own, so a second one may start
// before the first ended.
class ShortcutActions : public QObject {
    Q_OBJECT
public:
    // The spell a plain cast-spell press casts.
    static PromptOverride automaticSpell();

    ShortcutActions(ShortcutGates gates, ShortcutFeatures features, SessionManager& sessions, ToastPresenter& toasts,
                    Logger& logger);

    const ShortcutFeatures& features() const { return m_features; }

    QCoro::Task<> magicCopy();
    // Applies the sign-up gate at once and starts the capture task; no reachability gate.
    void magicCopyScrolling();
    // The enriched paste's key is down: the capture its release may start is prepared, when the
    // paste would pass its gates.
    void prepareEnrichedPaste();
    QCoro::Task<> enrichedPaste();
    void castSpell();
    // Never gated: the clipboard session is the user's, whatever the backend's state.
    QCoro::Task<> flushCurrentSession();
    QCoro::Task<> performSpellCast(PromptOverride spell);
    // mode: none, "Ask", "Write" or "Agent".
    void showHintPopup(std::optional<QString> mode);

private:
    // Whether the feature may run now; opens the sign-in flow when only the sign-up is missing.
    bool passesGates();
    void recordAction(const QString& action);
    // Makes a session when there is none; false (with `failure` logged) when none came.
    QCoro::Task<bool> ensureSession(const char* failure, const char* function);
    QCoro::Task<> scrollingMagicCopy();
    QCoro::Task<> showHintPopupTask(std::optional<QString> mode);

    ShortcutGates m_gates;
    ShortcutFeatures m_features;
    SessionManager& m_sessions;
    ToastPresenter& m_toasts;
    Logger& m_logger;
};
