#pragma once

#include "KeyEventTime.h"
#include "ShortcutName.h"
#include "StoredShortcut.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class Logger;
class ShortcutStore;

// Named system-wide shortcuts: each name has a stored binding and key-down and key-up handlers
// that run on the main thread. A name is grabbed from the system only while it has both a
// binding and a handler, and while grabbing is not suspended. A binding that cannot work is
// reported through problem(), never dropped silently.
class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    enum class Problem {
        none,
        // Another application, or an earlier of our names, holds the combination.
        taken,
        // The key is not in the shortcut key table or not on the current keyboard layout.
        notOnThisKeyboard,
        // Neither Ctrl, Alt nor Super (and not a function key): it would swallow a plain key.
        noModifier,
        // This session gives ordinary applications no global shortcuts (Wayland, no display).
        unavailable,
    };

    // The production shortcuts of this desktop session.
    static GlobalHotkeys& shared();

    GlobalHotkeys(ShortcutStore& store, Logger& logger);

    std::optional<StoredShortcut> shortcut(const ShortcutName& name) const;
    // The binding's keys as texts name them ("Alt+C"); none without a binding.
    std::optional<QString> keysText(const ShortcutName& name) const;
    // Stores the binding (none removes it) and grabs it at once.
    void setShortcut(const ShortcutName& name, const std::optional<StoredShortcut>& shortcut);
    // The name other than `except`, among those with a handler, whose binding is `shortcut`.
    std::optional<ShortcutName> nameHolding(const StoredShortcut& shortcut, const ShortcutName& except) const;

    // A handler that is told when the system saw the key go down or up (none where it does not say).
    using TimedHandler = std::function<void(std::optional<KeyEventTime>)>;

    // Installs the name's handler, replacing an earlier one of the same kind.
    void onKeyDown(const ShortcutName& name, std::function<void()> handler);
    void onKeyUp(const ShortcutName& name, std::function<void()> handler);
    void onKeyDown(const ShortcutName& name, TimedHandler handler);
    void onKeyUp(const ShortcutName& name, TimedHandler handler);
    void removeAllHandlers();
    // Removes both handlers of one name (other features keep theirs).
    void removeHandlers(const ShortcutName& name);

    // While a shortcut is being recorded, its keys must reach the recorder instead.
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended; }

    // Runs now the handlers of the key events the system has already sent but the event loop has
    // not read yet: after it, every press and release the system saw before the call has been
    // handled, however late the loop is.
    virtual void deliverPendingKeys() {}

    Problem problem(const ShortcutName& name) const { return m_problems.value(name, Problem::none); }
    // The line shown to users under a binding with that problem; empty for none.
    static QString problemText(Problem problem);

    // The stored key code of the key with that native scan code, read on the current layout's
    // first level (so Shift does not change it); none for keys outside the shortcut key table.
    virtual std::optional<int> carbonKeyCode(quint32 nativeScanCode) const = 0;

Q_SIGNALS:
    // A grabbed shortcut went down, before its handler ran.
    void pressed(const ShortcutName& name);
    void shortcutChanged(const ShortcutName& name);
    void problemChanged(const ShortcutName& name);

protected:
    struct Grab {
        ShortcutName name;
        StoredShortcut shortcut;
    };
    using Problems = QHash<ShortcutName, Problem>;

    // Makes the system's grabs exactly `wanted` (no two share a combination) and answers the
    // problems of those it could not grab.
    virtual Problems updateGrabs(const QList<Grab>& wanted) = 0;

    // Grabs afresh what should be grabbed now (also after the keyboard layout changed).
    void regrab();
    void keyPressed(const ShortcutName& name, std::optional<KeyEventTime> at = std::nullopt);
    void keyReleased(const ShortcutName& name, std::optional<KeyEventTime> at = std::nullopt);

    Logger& logger() const { return m_logger; }

private:
    void install(QHash<ShortcutName, TimedHandler>& handlers, const ShortcutName& name, TimedHandler handler);
    void reportProblems(const Problems& problems);

    ShortcutStore& m_store;
    Logger& m_logger;
    QHash<ShortcutName, TimedHandler> m_downHandlers;
    QHash<ShortcutName, TimedHandler> m_upHandlers;
    // Names with a handler, in the order their first handler came: of two names with one
    // binding, the first keeps it.
    QList<ShortcutName> m_handledNames;
    Problems m_problems;
    bool m_suspended = false;
};
