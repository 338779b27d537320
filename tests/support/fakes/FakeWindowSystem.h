#pragma once

#include "platform/WindowSystem.h"

#include <QHash>
#include <QSet>

// A desktop made of the applications and windows a test puts in it.
class FakeWindowSystem : public WindowSystem {
public:
    std::optional<RunningApplication> frontmost;
    // Front to back; absent plays a window list that cannot be read.
    std::optional<QList<WindowDescription>> windows = QList<WindowDescription>();
    std::optional<QRect> screen = QRect(0, 0, 1920, 1080);

    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }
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

    // An ordinary window of `application` (pid and owner name) that passes the capture filter.
    static WindowDescription normalWindow(const RunningApplication& application, qint64 number, const QRect& bounds,
                                          const QString& title = QString());
};
