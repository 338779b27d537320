#pragma once

#include "LongPress.h"
#include "platform/ShortcutName.h"
#include "platform/StoredShortcut.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class GlobalHotkeys;
class Logger;
class ShortcutActions;
class ToastPresenter;

// The eight global shortcuts of the shell: their launch defaults, the handlers that turn key
// presses into the shortcut actions, and the long-press rule of the paste and cast-spell keys.
class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds longPressThreshold{200};

    // Each name with the binding it gets at registration when none is stored, in registration order.
    static const QList<std::pair<ShortcutName, StoredShortcut>>& launchDefaults();

    // `makeTimer` gives the two long-press timers (tests pass timers they fire themselves).
    GlobalShortcuts(GlobalHotkeys& hotkeys, ShortcutActions& actions, ToastPresenter& toasts, Logger& logger,
                    std::function<std::unique_ptr<LongPressTimer>()> makeTimer = &LongPressTimer::make);

    // Replaces every handler: stores the launch default of each unbound name, then installs the
    // handlers of the shortcuts whose features are wired. Callers run it once per run.
    void registerGlobalShortcuts();

    // Whether `key` is bound with Alt alone to one of the names a restored default must not take.
    static bool isOptionShortcutInUse(const GlobalHotkeys& hotkeys, int key);
    // The lower-case letter of a letter key; empty for every other key and for none.
    static QString keyEquivalentString(std::optional<int> key);
    // What a menu row of the shortcut shows: its binding when the key is a letter, else nothing.
    static QKeySequence keyEquivalent(const GlobalHotkeys& hotkeys, const ShortcutName& name);

    // The paste key's hold (longPressTimer, hintPopupShown) and the cast-spell key's hold
    // (spellLongPressTimer, promptEditorShown).
    const LongPress& enrichedPasteLongPress() const { return m_enrichedPasteLongPress; }
    const LongPress& spellLongPress() const { return m_spellLongPress; }

private:
    void holdEnrichedPaste();

    GlobalHotkeys& m_hotkeys;
    ShortcutActions& m_actions;
    ToastPresenter& m_toasts;
    Logger& m_logger;
    LongPress m_enrichedPasteLongPress;
    LongPress m_spellLongPress;
};
