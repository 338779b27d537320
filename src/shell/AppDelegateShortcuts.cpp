/*
 * Creates the shortcut objects on first use and offers the entry points that menu and startup code
 * call. makeShortcuts() builds ShortcutActions first and then GlobalShortcuts, which refers to it;
 * callers run it before touching either. The optional features are checked before anything is
 * created for them.
 */
#include "AppDelegate.h"

#include "ShortcutsWindow.h"
#include "core/AuthManager.h"
#include "core/services/APIHealthManager.h"
#include "paste/SpellCaster.h"
#include "tips/UsageAction.h"
#include "tips/UsageTracker.h"

void AppDelegate::makeShortcuts()
{
    if (m_shortcutActions) {
        return;
    }
    // The gates are callbacks, so health and sign-in are read at the moment they are called, not
    // when the shortcuts are made.
    ShortcutGates gates{
        [this] { return m_services.health().status() == APIConnectionStatus::healthy; },
        [this] { return m_services.auth().isAuthCompleted(); },
        [this] { startAuthWindow(); },
    };
    ShortcutFeatures features = shortcutFeatures();
    // Has to be read before the features are moved into ShortcutActions on the next statement.
    const bool canCastSpell = features.canCastSpell();
    m_shortcutActions = std::make_unique<ShortcutActions>(std::move(gates), std::move(features), m_services.sessions(),
                                                          m_services.toasts, m_services.logger);
    // The spell list casts through the same gated cast as the shortcut, once there is one.
    if (canCastSpell) {
        // The callback keeps a plain pointer, so m_shortcutActions must not be replaced or
        // destroyed while the spell caster can still use it.
        m_services.spellCaster.wire(
            [actions = m_shortcutActions.get()](const PromptOverride& spell) { actions->performSpellCast(spell); });
    }
    m_globalShortcuts =
        std::make_unique<GlobalShortcuts>(m_services.hotkeys, *m_shortcutActions, m_services.toasts, m_services.logger);
}

ShortcutFeatures AppDelegate::shortcutFeatures()
{
    // Works on a copy, so the callbacks bound to this delegate do not end up in the shared
    // m_services.shortcutFeatures.
    ShortcutFeatures features = m_services.shortcutFeatures;
    features.openSpellEditor = [this] { openSpellbookEditor(); };
    features.recordAction = [this](const QString& action) {
        // An action text that matches no UsageAction is dropped without being recorded.
        if (const std::optional<UsageAction> usage = usageActionFromRawValue(action)) {
            m_services.usageTracker().recordAction(*usage);
        }
    };
    return features;
}

void AppDelegate::registerGlobalShortcuts()
{
    setActivationPolicy(ActivationPolicy::regular);
    makeShortcuts();
    m_globalShortcuts->registerGlobalShortcuts();
}

void AppDelegate::showShortcuts()
{
    m_services.shortcutsWindow().show();
}

void AppDelegate::magicCopyScrolling()
{
    if (!m_services.shortcutFeatures.canScrollingMagicCopy()) {
        return;
    }
    makeShortcuts();
    m_shortcutActions->magicCopyScrolling();
}

// An empty mode is passed on as it is, meaning that no particular mode is requested. The names
// used below, "Ask", "Write" and "Agent", are the same ones the global shortcuts pass.
void AppDelegate::showHintPopupWithMode(const std::optional<QString>& mode)
{
    if (!m_services.shortcutFeatures.canShowHintPopup()) {
        return;
    }
    makeShortcuts();
    m_shortcutActions->showHintPopup(mode);
}

void AppDelegate::showAskModeFromMenu()
{
    showHintPopupWithMode(QStringLiteral("Ask"));
}

void AppDelegate::showWriteModeFromMenu()
{
    showHintPopupWithMode(QStringLiteral("Write"));
}

void AppDelegate::showAgentModeFromMenu()
{
    showHintPopupWithMode(QStringLiteral("Agent"));
}
