#include "FakeWindowSystem.h"

WindowDescription FakeWindowSystem::normalWindow(const RunningApplication& application, qint64 number,
                                                 const QRect& bounds, const QString& title)
{
    WindowDescription window;
    window.number = number;
    window.ownerProcessIdentifier = application.processIdentifier;
    window.ownerName = application.localizedName;
    window.name = title;
    window.isOnscreen = true;
    window.alpha = 1.0;
    window.layer = 0;
    window.bounds = bounds;
    return window;
}
