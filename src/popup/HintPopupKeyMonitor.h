#pragma once

#include <QObject>
#include <functional>

class Logger;
class QKeyEvent;

// The popup's keys while it is open, for every window of this application: Escape closes the
// popup when it has the focus, Return and keypad Enter run the Enter action, Alt+Return starts a
// paste whose results are queued for their window. Return with Shift, Control or Super is left to
// the input field, Return on a focused button or link to that control, and keys meant for an open
// menu go to the menu.
class HintPopupKeyMonitor : public QObject {
    Q_OBJECT
public:
    enum class Action { passOn, close, enter, queuedPaste };

    struct Hooks {
        std::function<bool()> isPopupActive;
        std::function<bool()> lastTurnHasResponse;
        std::function<bool()> isSaveSpellPopoverVisible;
        // A focused control of the popup acts on Return itself; none: none does.
        std::function<bool()> focusTakesReturn = {};
        // Each runs after the handler has returned.
        std::function<void()> close;
        std::function<void()> enter;
        std::function<void()> queuedPaste;
    };

    HintPopupKeyMonitor(Logger& logger, Hooks hooks, QObject* parent = nullptr);
    ~HintPopupKeyMonitor() override;

    // Watches the application's key presses; a second install replaces the first.
    void install();
    void uninstall();
    bool isInstalled() const { return m_installed; }

    // What a key press does; whether it is swallowed follows from it.
    Action decide(const QKeyEvent& event) const;
    static bool swallows(Action action) { return action == Action::close || action == Action::enter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Logger& m_logger;
    Hooks m_hooks;
    bool m_installed = false;
};
