#pragma once

#include "platform/WindowSystem.h"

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

    // An ordinary window of `application` (pid and owner name) that passes the capture filter.
    static WindowDescription normalWindow(const RunningApplication& application, qint64 number, const QRect& bounds,
                                          const QString& title = QString());
};
