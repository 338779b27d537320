/*
 * The desktop is a handful of fields set by the test, from which the queries build their answers.
 * activate() writes `focused`, which focusedWindow() prefers to `frontmost`, so a successful
 * activation can show in later queries.
 */
#include "FakeWindowSystem.h"

#include <algorithm>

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

std::optional<FocusedWindow> FakeWindowSystem::focusedWindow()
{
    if (focused) {
        return focused;
    }
    if (frontmost) {
        return FocusedWindow{0, std::nullopt, *frontmost};
    }
    return std::nullopt;
}

QList<RunningApplication> FakeWindowSystem::runningApplications()
{
    QList<RunningApplication> all = running;
    const std::optional<RunningApplication> front = frontmostApplication();
    // Compares process identifiers to avoid listing the front application twice: with 10 and 20
    // running, front 20 leaves two entries and front 30 makes three.
    const bool known = front && std::any_of(all.cbegin(), all.cend(), [&](const RunningApplication& a) {
                           return a.processIdentifier == front->processIdentifier;
                       });
    if (front && !known) {
        all.append(*front);
    }
    return all;
}

bool FakeWindowSystem::activate(const RunningApplication& application, std::optional<quint64> window)
{
    // Recorded before the checks, so refused attempts are listed as well.
    activations.append({application, window});
    if (!isRunning(application) || refusesActivation) {
        return false;
    }
    if (activationFocuses) {
        const quint64 id = window.value_or(0);
        focused = FocusedWindow{id, titles.contains(id) ? std::optional(titles.value(id)) : std::nullopt, application};
        // Queued, so listeners hear of it from the event loop, when `focused` already holds the
        // new window and not in the middle of this call.
        QMetaObject::invokeMethod(&activationNotices(), &WindowActivations::windowActivated, Qt::QueuedConnection);
    }
    return true;
}
