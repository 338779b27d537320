#pragma once

#include "AppLauncher.h"
#include "FakeBackend.h"
#include "TestTray.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"

#include "e2e/AppTestBed.h"
#include "platform/WindowSystem.h"

#include <QStringList>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

// What the benchmarks that use the built application's popup share.
namespace AppPopupBench {

// The desktop the app is measured on: a tray, the loopback backend answering the app's start and
// its user's configuration, and a window in front. Skips the benchmark when one is missing.
inline bool prepareDesktop(benchmark::State& state, TestTray::Host& tray, FakeBackend& backend, TypingTarget& front)
{
    if (!tray.isRunning() || !backend.listen() || !front.start()) {
        state.SkipWithError("no tray, no loopback backend or no window in front");
        return false;
    }
    backend.setRecording(false);
    AppTestBed::answerLaunch(backend);
    backend.on("GET", "/api/v1/config/user/" + AppLauncher::deviceId.toUtf8(), FakeBackend::Response::json(200, "{}"));
    return true;
}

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

// Whether the started app docked its icon and began its signed-in work; skips the benchmark when not.
inline bool appStarted(benchmark::State& state, AppLauncher& launcher)
{
    const QString signedIn = QStringLiteral("Starting periodic auth check");
    if (launcher.waitForDockedIcons() != 1 || launcher.logOnceItHolds(signedIn).filter(signedIn).isEmpty()) {
        state.SkipWithError("the application did not start");
        return false;
    }
    return true;
}

// The user opening the chat popup with Alt+L and asking "hi", each key held for `held`; skips the
// benchmark when the popup does not open.
inline bool askInThePopup(benchmark::State& state, AppLauncher& launcher, qint64 app,
                          std::chrono::milliseconds held = {})
{
    press(launcher, {QStringLiteral("Alt_L"), QStringLiteral("l")}, held);
    if (!QTest::qWaitFor([&] { return popupShown(app); }, 10000)) {
        state.SkipWithError("the popup did not open");
        return false;
    }
    for (const char* key : {"h", "i", "Return"}) {
        press(launcher, {QString::fromLatin1(key)}, held);
    }
    return true;
}

} // namespace AppPopupBench
