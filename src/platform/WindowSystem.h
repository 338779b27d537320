#pragma once

#include "RunningApplication.h"
#include "WindowActivations.h"
#include "WindowDescription.h"

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QRect>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <optional>

// The window that has the keyboard focus, with its application.
struct FocusedWindow {
    quint64 id = 0;
    // The window's title; absent when it has none.
    std::optional<QString> title;
    RunningApplication application;
};

// Where a window is on screen, as the user sees it: with the window manager's title bar and
// borders, without the invisible shadow margins a window that draws its own decorations has.
struct WindowFrame {
    QRect rect;
    // Stretched across the screen's width by the window manager; such a window keeps its width
    // until that is undone.
    bool maximizedHorizontally = false;

    bool operator==(const WindowFrame&) const = default;
};

// The desktop's applications and windows: which application is in front and which windows are on
// screen, front to back.
class WindowSystem {
public:
    // The production window system of this desktop session.
    static WindowSystem& shared();

    WindowSystem() = default;
    // Observers stay with the window system they observe: a copy starts without any.
    WindowSystem(const WindowSystem&) {}
    WindowSystem& operator=(const WindowSystem&) { return *this; }
    virtual ~WindowSystem() = default;

    // The application whose window has the keyboard focus; absent when none can be told.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // The window with the keyboard focus; absent when none can be told.
    virtual std::optional<FocusedWindow> focusedWindow() = 0;

    // The applications that have a window, each once, in no particular order.
    virtual QList<RunningApplication> runningApplications() = 0;

    // Whether the process still runs (and is the same process, not a new one with its identifier).
    virtual bool isRunning(const RunningApplication& application) = 0;

    // Asks for the window (or, without one, the application's front-most window) to come to the
    // front and take the keyboard focus. The request is not granted at once: callers wait until
    // focusedWindow() shows it. False when there is no such window to ask for.
    virtual bool activate(const RunningApplication& application, std::optional<quint64> window) = 0;

    // Calls `handler` on the main thread each time the window manager makes another window the
    // active one (focusedWindow() then names it), until the returned connection is disconnected or
    // `context` is destroyed. An invalid connection where the desktop does not announce it.
    QMetaObject::Connection observeActivations(QObject* context, std::function<void()> handler)
    {
        if (!watchActivations()) {
            return {};
        }
        return QObject::connect(&m_activations, &WindowActivations::windowActivated, context, std::move(handler));
    }
    // Ends an observation begun by observeActivations(). Once none is left the desktop is no longer
    // followed, so an idle application is not woken by other windows coming and going.
    void endObservation(QMetaObject::Connection& observation)
    {
        QObject::disconnect(observation);
        observation = {};
        if (!m_activations.isObserved()) {
            unwatchActivations();
        }
    }

    // Waits until the application behind the window has handled the events that reached it before
    // the call (the keys sent to it among them), by a question it answers from its event queue,
    // asked twice so that what it read together with the first one has been handled too. Tells
    // too when it opened a window of its own meanwhile (a dialog, which takes the next keys even
    // before it has the focus). noAnswer when the application takes no such question or did not
    // answer within `limit`.
    enum class EventQueueAnswer { handled, noAnswer, openedWindow };
    virtual QCoro::Task<EventQueueAnswer> waitForEventsHandled(quint64 window, std::chrono::milliseconds limit)
    {
        Q_UNUSED(window);
        Q_UNUSED(limit);
        co_return EventQueueAnswer::noAnswer;
    }

    // The application's focused window: the active window when it is the application's, else its
    // front-most window; absent when it has none.
    virtual std::optional<quint64> focusedWindowOf(const RunningApplication& application) = 0;

    // Where another application's window is; absent when that cannot be read (no such window, or
    // a session whose windows are out of reach).
    virtual std::optional<WindowFrame> windowFrame(quint64 window) = 0;
    // Asks for the window to take `frame`: a window that is to change its width loses its
    // horizontal maximisation first, and one that is to be maximised across gets that back after
    // the move. The window manager may refuse or adjust it. False when it cannot be asked.
    virtual bool setWindowFrame(quint64 window, const WindowFrame& frame) = 0;

    // The application's icon; a null icon when it has none.
    virtual QIcon applicationIcon(const RunningApplication& application) = 0;

    // Every window on screen, the front-most first; absent when the list cannot be read.
    virtual std::optional<QList<WindowDescription>> onScreenWindows() = 0;

    // The rectangle of the screen that holds the focused window, in global coordinates; absent
    // when there is no screen.
    virtual std::optional<QRect> mainScreenFrame() = 0;

    // The part of that screen free of panels and docks, in the toolkit's coordinates (those that
    // place our own windows); absent when there is no screen.
    virtual std::optional<QRect> mainScreenVisibleFrame() = 0;

    // Whether a compositor runs, so that our windows can have translucent corners and shadows.
    virtual bool hasCompositor() = 0;

    // Whether the desktop shows a system tray that our status icon can sit in, asked afresh.
    virtual bool hasSystemTray() = 0;

    // Shows one of our own windows (by its native id) on every virtual desktop; false where the
    // desktop does not let a window ask for that.
    virtual bool setShownOnAllDesktops(quint64 windowId) = 0;
    // Gives one of our own windows an entry in the taskbar and the window switcher, or takes it
    // away; false where the desktop does not let a window ask for that.
    virtual bool setShownInTaskbar(quint64 windowId, bool shown) = 0;
    // Where one of our own windows (by its native id) is on screen, in global coordinates, also
    // when another program holds it (a tray that docked it); absent when that cannot be told.
    virtual std::optional<QRect> frameOnScreen(quint64 windowId) = 0;

protected:
    // Starts following the desktop's activations, announced through activationNotices(), unless it
    // already does; false where the desktop does not announce them.
    virtual bool watchActivations() = 0;
    virtual void unwatchActivations() = 0;
    WindowActivations& activationNotices() { return m_activations; }

private:
    WindowActivations m_activations;
};
