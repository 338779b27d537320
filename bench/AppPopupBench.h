#pragma once

#include "AppLauncher.h"
#include "X11TestKeys.h"

#include "platform/WindowSystem.h"

#include <QStringList>
#include <QTest>
#include <algorithm>
#include <chrono>

// What the benchmarks that use the built application's popup share.
namespace AppPopupBench {

// The popup: the application's window of the popup's first width.
inline bool popupShown(qint64 app)
{
    const QList<WindowDescription> windows =
        WindowSystem::shared().onScreenWindows().value_or(QList<WindowDescription>());
    return std::any_of(windows.cbegin(), windows.cend(), [&](const WindowDescription& window) {
        return window.ownerProcessIdentifier == app && window.bounds && window.bounds->width() == 400;
    });
}

// The user pressing a combination and letting go of it backwards, after holding it for `held`.
inline void press(AppLauncher& app, const QStringList& keys, std::chrono::milliseconds held = {})
{
    for (const QString& key : keys) {
        app.keys().hold(key);
    }
    if (held.count() > 0) {
        QTest::qWait(int(held.count()));
    }
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        app.keys().letGo(*key);
    }
}

} // namespace AppPopupBench
