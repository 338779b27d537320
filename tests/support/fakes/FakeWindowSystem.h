#pragma once

#include "platform/WindowSystem.h"

#include <QHash>
#include <QSet>
#include <utility>

// A desktop made of the applications and windows a test puts in it.
class FakeWindowSystem : public WindowSystem {
public:
    std::optional<RunningApplication> frontmost;
    // Front to back; absent plays a window list that cannot be read.
    std::optional<QList<WindowDescription>> windows = QList<WindowDescription>();
    std::optional<QRect> screen = QRect(0, 0, 1920, 1080);

    // The window with the focus; when absent, frontmost (if any) plays it with window 0 and no title.
    std::optional<FocusedWindow> focused;
    // The applications of the desktop; frontmost and the focused window's application count too.
    QList<RunningApplication> running;
    // Processes that have ended (by identifier).
    QSet<qint64> ended;
    // What activate() was asked, in order, and whether it brings the window to the front at once.
    QList<std::pair<RunningApplication, std::optional<quint64>>> activations;
    bool activationFocuses = true;
    // The window manager turns activation requests down.
    bool refusesActivation = false;
    // Titles of windows the focus can move to (by window id).
    QHash<quint64, QString> titles;
    QHash<qint64, QIcon> icons;
    std::optional<QRect> visibleFrame = QRect(0, 0, 1920, 1050);

    std::optional<RunningApplication> frontmostApplication() override
    {
        return focused ? std::optional(focused->application) : frontmost;
    }
    std::optional<FocusedWindow> focusedWindow() override;
    QList<RunningApplication> runningApplications() override;
    bool isRunning(const RunningApplication& application) override
    {
        return application.processIdentifier > 0 && !ended.contains(application.processIdentifier);
    }
    bool activate(const RunningApplication& application, std::optional<quint64> window) override;
    // Each application's focused window (by process identifier), and where windows are.
    QHash<qint64, quint64> focusedWindows;
    QHash<quint64, WindowFrame> windowFrames;
    // What setWindowFrame() was asked, in order; a refusing window manager leaves the frames.
    QList<std::pair<quint64, WindowFrame>> frameRequests;
    bool windowManagerRefusesFrames = false;
    std::optional<quint64> focusedWindowOf(const RunningApplication& application) override
    {
        return focusedWindows.contains(application.processIdentifier)
                   ? std::optional(focusedWindows.value(application.processIdentifier))
                   : std::nullopt;
    }
    std::optional<WindowFrame> windowFrame(quint64 window) override
    {
        return windowFrames.contains(window) ? std::optional(windowFrames.value(window)) : std::nullopt;
    }
    bool setWindowFrame(quint64 window, const WindowFrame& frame) override
    {
        frameRequests.append({window, frame});
        if (!windowFrames.contains(window)) {
            return false;
        }
        if (!windowManagerRefusesFrames) {
            windowFrames.insert(window, frame);
        }
        return true;
    }
    QIcon applicationIcon(const RunningApplication& application) override
    {
        return icons.value(application.processIdentifier);
    }
    std::optional<QRect> mainScreenVisibleFrame() override { return visibleFrame; }
    bool compositor = false;
    bool hasCompositor() override { return compositor; }
    bool systemTray = false;
    bool hasSystemTray() override { return systemTray; }
    std::optional<QList<WindowDescription>> onScreenWindows() override { return windows; }
    std::optional<QRect> mainScreenFrame() override { return screen; }

    // Our windows asked onto every desktop, and those asked out of the taskbar.
    QSet<quint64> onAllDesktops;
    QSet<quint64> outOfTaskbar;
    bool setShownOnAllDesktops(quint64 windowId) override
    {
        onAllDesktops.insert(windowId);
        return true;
    }
    bool setShownInTaskbar(quint64 windowId, bool shown) override
    {
        if (shown) {
            outOfTaskbar.remove(windowId);
        } else {
            outOfTaskbar.insert(windowId);
        }
        return true;
    }

    // Where our windows are; absent for any other.
    QHash<quint64, QRect> frames;
    std::optional<QRect> frameOnScreen(quint64 windowId) override
    {
        return frames.contains(windowId) ? std::optional(frames.value(windowId)) : std::nullopt;
    }

    // Whether the desktop announces activations; each announcement is the test's, and activate()
    // announces the window it brings to the front on the next turn of the event loop, as a
    // window manager would.
    bool announcesActivations = true;
    void announceActivation() { Q_EMIT activationNotices().windowActivated(); }

    // An ordinary window of `application` (pid and owner name) that passes the capture filter.
    static WindowDescription normalWindow(const RunningApplication& application, qint64 number, const QRect& bounds,
                                          const QString& title = QString());

    // Whether the desktop's activations are followed now.
    bool isWatchingActivations = false;

protected:
    bool watchActivations() override
    {
        isWatchingActivations = announcesActivations;
        return announcesActivations;
    }
    void unwatchActivations() override { isWatchingActivations = false; }
};
