/*
 * Turns key presses in this application's windows into popup actions through an event filter on
 * the application object. install() and uninstall() add and remove the filter, and m_installed
 * keeps the two in step. For a press that reaches a window, decide() picks an action from the key,
 * its modifiers and the hooks, and eventFilter() carries it out: close and enter are put off until
 * the event loop runs again, while the queued paste runs at once.
 */
#include "popup/HintPopupKeyMonitor.h"

#include "core/Logger.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

HintPopupKeyMonitor::HintPopupKeyMonitor(Logger& logger, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_logger(logger)
    , m_hooks(std::move(hooks))
{
}

HintPopupKeyMonitor::~HintPopupKeyMonitor()
{
    uninstall();
}

void HintPopupKeyMonitor::install()
{
    uninstall();
    QLOG(m_logger, LogLevel::debug, "registerKeyMonitor()",
         QStringLiteral("Attempting to register key monitor (Escape, Enter, Option+Enter)."));
    // Without an application object there is nothing to filter; m_installed stays false, so a
    // later uninstall() does nothing.
    if (!qApp) {
        QLOG(m_logger, LogLevel::error, "registerKeyMonitor()",
             QStringLiteral("⌨️ FAILED to register key monitor."));
        return;
    }
    qApp->installEventFilter(this);
    m_installed = true;
    QLOG(m_logger, LogLevel::debug, "registerKeyMonitor()",
         QStringLiteral("⌨️ Registered key monitor successfully."));
}

void HintPopupKeyMonitor::uninstall()
{
    if (!m_installed) {
        return;
    }
    // The application object may already be gone at shutdown; the flag is lowered all the same.
    if (qApp) {
        qApp->removeEventFilter(this);
    }
    m_installed = false;
    QLOG(m_logger, LogLevel::debug, "unregisterKeyMonitor()", QStringLiteral("⌨️ Unregistered key monitor."));
}

// The first matching rule wins, so the order matters: an open menu outranks Escape, and Alt is
// tested before the other modifiers, which makes Alt+Shift+Return a queued paste and not a key for
// the input field.
HintPopupKeyMonitor::Action HintPopupKeyMonitor::decide(const QKeyEvent& event) const
{
    if (QApplication::activePopupWidget()) {
        return Action::passOn;
    }
    if (event.key() == Qt::Key_Escape) {
        return m_hooks.isPopupActive() ? Action::close : Action::passOn;
    }
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) {
        return Action::passOn;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::AltModifier) {
        QLOG(m_logger, LogLevel::debug, "registerKeyMonitor()",
             QStringLiteral("🎯 Local Option+Enter/Return key detected by monitor. (Action pending)"));
        if (m_hooks.lastTurnHasResponse()) {
            QLOG(m_logger, LogLevel::debug, "registerKeyMonitor()",
                 QStringLiteral("Ignoring Option+Enter/Return: In follow-up mode."));
            return Action::passOn;
        }
        return Action::queuedPaste;
    }
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier)) {
        return Action::passOn;
    }
    if (m_hooks.focusTakesReturn && m_hooks.focusTakesReturn()) {
        return Action::passOn;
    }
    if (m_hooks.isSaveSpellPopoverVisible()) {
        QLOG(m_logger, LogLevel::error, "registerKeyMonitor()",
             QStringLiteral("⌨️ Enter detected, but save-spell popover is active. The popover handles the key."));
        return Action::passOn;
    }
    return Action::enter;
}

bool HintPopupKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window first and then each widget it is passed to: act on it once.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched)) {
        return false;
    }
    const Action action = decide(*static_cast<QKeyEvent*>(event));
    const QPointer<HintPopupKeyMonitor> self(this);
    const auto later = [self](std::function<void()> HintPopupKeyMonitor::Hooks::*hook) {
        // self is the timer's context, so a destroyed monitor gets no call; the test inside also
        // covers a hook that was not set.
        QTimer::singleShot(0, self, [self, hook] {
            if (self && (self->m_hooks.*hook)) {
                (self->m_hooks.*hook)();
            }
        });
    };
    switch (action) {
    case Action::passOn:
        break;
    case Action::close:
        later(&Hooks::close);
        break;
    case Action::enter:
        later(&Hooks::enter);
        break;
    case Action::queuedPaste:
        // The hint is read now, before the popup's input is cleared by the close.
        m_hooks.queuedPaste();
        break;
    }
    // A queued paste is carried out but not swallowed, so Alt+Return still goes on to the window
    // that received it.
    return swallows(action);
}
