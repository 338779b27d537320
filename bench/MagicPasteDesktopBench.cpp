#include "AppLauncher.h"
#include "CapturedLog.h"
#include "ContextTarget.h"
#include "MagicCopyServices.h"
#include "TestTray.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "fakes/FakeInputMonitor.h"
#include "fakes/FakePasteboard.h"

#include "capture/ScreenshotManager.h"
#include "paste/CursorEmojiOverlay.h"
#include "paste/EnrichedPasteManager.h"
#include "paste/KeystrokeOutput.h"
#include "paste/PasteResultManager.h"
#include "paste/PasteboardOutput.h"
#include "paste/TypingActions.h"
#include "platform/Accessibility.h"
#include "platform/Keyboard.h"
#include "platform/PrimarySelection.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowSystem.h"
#include "core/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>

// Magic Paste on the test display with the real keyboard, window system and captures, against the
// loopback backend:
// - from the moment the shortcut's key-up starts the paste to the prediction request reaching the
//   backend, for a front window of 1920 × 1080 and of 1280 × 800 (budget: a median of 350 ms, 1.4 ×
//   the 250 ms between the two captures), once for the engine alone and once for the built
//   application docked in a tray, from the XTest key-up of Alt+V;
// - a streamed text from the line's arrival to its last key, against the sum of the typing pauses
//   (budget: at most 5 % over).
namespace {

struct PasteBed {
    PasteBed()
    {
        log.logger().setVerbose(false);
        services.startSession(QStringLiteral("s-bench"));
        QObject::connect(&services.bed.backend, &FakeBackend::requestReceived, &services.bed.backend,
                         [this](const FakeBackend::Request& request) {
                             if (request.path() == "/api/v1/predict/paste" && started.isValid()) {
                                 requestAfterMs = double(started.nsecsElapsed()) / 1e6;
                             }
                         });
        QObject::connect(&services.bed.backend, &FakeBackend::chunkSent, &services.bed.backend,
                         [this](qsizetype index) {
                             if (index == 0) {
                                 firstLine.start();
                             }
                         });
    }

    CapturedLog log;
    AccessibilityManager accessibilityManager{Accessibility::shared(), log.logger()};
    RecordingIndicator recordingIndicator;
    FakePasteboard pasteboard;
    MagicCopyServices services{WindowSystem::shared(), log.logger()};
    ScreenshotManager manager{ScreenshotManager::Collaborators{
        WindowSystem::shared(), ScreenCapture::shared(), Accessibility::shared(), accessibilityManager,
        PrimarySelection::shared(), Keyboard::shared(), pasteboard, recordingIndicator, log.logger(), QString(),
        services.upload(), services.overlay}};
    KeystrokeOutput keystrokes{Keyboard::shared(), log.logger()};
    PasteboardOutput pasteboardOutput{pasteboard, Keyboard::shared(), WindowSystem::shared(), log.logger()};
    FakeInputMonitor inputMonitor;
    CursorEmojiOverlay overlay{services.resources, WindowSystem::shared(), log.logger()};
    EnrichedPasteManager engine{EnrichedPasteManager::Collaborators{
        .apiClient = *services.bed.client,
        .logger = log.logger(),
        .windowSystem = WindowSystem::shared(),
        .screenshots = manager,
        .sessions = services.sessions,
        .analytics = *services.bed.analytics,
        .toasts = services.toasts,
        .notifications = services.notifications,
        .keyboard = Keyboard::shared(),
        .keystrokes = keystrokes,
        .pasteboardOutput = pasteboardOutput,
        .pasteboard = pasteboard,
        .inputMonitor = inputMonitor,
        .overlay = overlay,
        .pasteResults = []() -> PasteResultManager& { return PasteResultManager::shared(); },
        .webappURL = QUrl(),
        .pasteModel = [] { return LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")); },
    }};
    QElapsedTimer started;
    QElapsedTimer firstLine;
    double requestAfterMs = -1;
};

void keyUpToRequest(benchmark::State& state, const QString& rect)
{
    ContextTarget window({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--frameless"),
                          QStringLiteral("--rect"), rect});
    if (!window.start()) {
        state.SkipWithError("the front window did not start");
        return;
    }
    PasteBed bed;
    bed.services.bed.backend.on("POST", "/api/v1/predict/paste", FakeBackend::Response::text(200, ""));
    QList<double> samples;
    for (auto _ : state) {
        bed.requestAfterMs = -1;
        bed.started.start();
        QCoro::waitFor(bed.engine.performEnrichedPaste(std::nullopt, QStringLiteral("basic"), std::nullopt,
                                                       std::nullopt));
        if (bed.requestAfterMs < 0) {
            state.SkipWithError("no request reached the backend");
            return;
        }
        state.SetIterationTime(bed.requestAfterMs / 1000.0);
        samples << bed.requestAfterMs;
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.isEmpty() ? 0 : samples.at(samples.size() / 2);
}

void keyUpToRequestFullHD(benchmark::State& state)
{
    keyUpToRequest(state, QStringLiteral("0,0,1920,1080"));
}

void keyUpToRequest1280x800(benchmark::State& state)
{
    keyUpToRequest(state, QStringLiteral("0,0,1280,800"));
}

// Closes the application's main window once it is shown, as the user does, through the window
// manager.
bool closeMainWindow(qint64 processId)
{
    std::optional<qint64> shown;
    QTest::qWaitFor(
        [&] {
            for (const WindowDescription& window :
                 WindowSystem::shared().onScreenWindows().value_or(QList<WindowDescription>())) {
                if (window.ownerProcessIdentifier == processId && window.name == QStringLiteral("Quorbelle")) {
                    shown = window.number;
                }
            }
            return shown.has_value();
        },
        10000);
    if (!shown) {
        return false;
    }
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(*shown)});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    return QTest::qWaitFor(
        [&] {
            const QList<WindowDescription> windows =
                WindowSystem::shared().onScreenWindows().value_or(QList<WindowDescription>());
            return std::none_of(windows.cbegin(), windows.cend(),
                                [&](const WindowDescription& window) { return window.number == *shown; });
        },
        5000);
}

// The built application, signed up and idle, as the user's Alt+V finds it: each press comes a few
// seconds after the last paste ended, so nothing of that paste is still kept for the next one.
void altVKeyUpToRequestInTheApp(benchmark::State& state, const QString& rect)
{
    ContextTarget window({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--frameless"),
                          QStringLiteral("--rect"), rect});
    TestTray::Host tray;
    FakeBackend backend;
    if (!tray.isRunning() || !backend.listen()) {
        state.SkipWithError("no tray or no loopback backend");
        return;
    }
    backend.setRecording(false);
    backend.on("POST", "/api/v1/auth/check-device", FakeBackend::Response::json(200, R"({"status":"authorized"})"));
    backend.on("POST", "/api/v1/sessions",
               FakeBackend::Response::json(200, R"({"session_id":"s-1","created_at":"2025-03-01T14:05:09Z",)"
                                                R"("screenshot_count":0,"content_paths":[]})"));
    backend.on("PUT", "/api/v1/config/user", FakeBackend::Response::json(200, "{}"));
    backend.on("GET", "/api/v1/spells/", FakeBackend::Response::json(200, "[]"));
    backend.on("GET", "/api/v1/config/user/" + AppLauncher::deviceId.toUtf8(), FakeBackend::Response::json(200, "{}"));
    backend.on("POST", "/api/v1/predict/paste", FakeBackend::Response::text(200, ""));
    QElapsedTimer keyUp;
    double requestAfterMs = -1;
    int sessions = 0;
    int predictions = 0;
    QObject::connect(&backend, &FakeBackend::requestStarted, &backend, [&](const QByteArray&, const QByteArray& path) {
        if (path == "/api/v1/predict/paste") {
            ++predictions;
            requestAfterMs = double(keyUp.nsecsElapsed()) / 1e6;
        }
    });
    QObject::connect(&backend, &FakeBackend::requestReceived, &backend, [&](const FakeBackend::Request& request) {
        sessions += request.path() == "/api/v1/sessions" ? 1 : 0;
    });
    AppLauncher app(backend);
    app.seedSignedUpDevice();
    // A user's log is not verbose.
    UserDefaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/Quorbelle/Quorbelle.conf"))
        .setBool(QStringLiteral("VerboseLogging"), false);
    app.start();
    if (app.waitForDockedIcons() != 1 || !QTest::qWaitFor([&] { return sessions > 0; }, 10000)) {
        state.SkipWithError("the application did not start");
        return;
    }
    // A signed-up start shows the main window; the user closes it and goes back to work.
    if (!closeMainWindow(app.process().processId()) || !window.start()) {
        state.SkipWithError("the main window did not close or the front window did not start");
        return;
    }
    QList<double> samples;
    for (auto _ : state) {
        const int before = predictions;
        requestAfterMs = -1;
        app.keys().hold(QStringLiteral("Alt_L"));
        app.keys().hold(QStringLiteral("v"));
        QTest::qWait(50);
        app.keys().letGo(QStringLiteral("v"));
        keyUp.start();
        app.keys().letGo(QStringLiteral("Alt_L"));
        if (!QTest::qWaitFor([&] { return predictions > before; }, 5000)) {
            state.SkipWithError("no request reached the backend");
            return;
        }
        state.SetIterationTime(requestAfterMs / 1000.0);
        samples << requestAfterMs;
        QTest::qWait(3000);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.isEmpty() ? 0 : samples.at(samples.size() / 2);
}

void altVKeyUpToRequestInTheAppFullHD(benchmark::State& state)
{
    altVKeyUpToRequestInTheApp(state, QStringLiteral("0,0,1920,1080"));
}

void altVKeyUpToRequestInTheApp1280x800(benchmark::State& state)
{
    altVKeyUpToRequestInTheApp(state, QStringLiteral("0,0,1280,800"));
}

void streamedTextArrivalToTyped(benchmark::State& state)
{
    TypingTarget target;
    if (!target.start()) {
        state.SkipWithError("the typing target did not start");
        return;
    }
    PasteBed bed;
    QString text;
    while (characterCount(text) < 400) {
        text += QStringLiteral("Thanks for the quick reply! The revised offer covers 14 units.<qrb_return>Grüße, Jörg ");
    }
    FakeBackend::Response response;
    response.chunks = {{"data: " + QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact) + "\n"}};
    bed.services.bed.backend.on("POST", "/api/v1/predict/paste", response);
    double pauses = 0;
    for (const KeyAction& action : typingActions(text, false).keys) {
        pauses += double((KeystrokeOutput::kKeyEventDelay +
                          (action.isCharacter() ? KeystrokeOutput::kCharacterDelay : KeystrokeOutput::kSpecialTokenDelay))
                             .count());
    }
    double overhead = 0;
    for (auto _ : state) {
        QCoro::waitFor(bed.engine.performEnrichedPaste(std::nullopt, QStringLiteral("basic"), std::nullopt,
                                                       std::nullopt));
        const double typedMs = double(bed.firstLine.nsecsElapsed()) / 1e6;
        state.SetIterationTime(typedMs / 1000.0);
        overhead = (typedMs - pauses) / pauses * 100.0;
    }
    state.counters["pauses_ms"] = pauses;
    state.counters["overhead_percent"] = overhead;
}

BENCHMARK(keyUpToRequestFullHD)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(keyUpToRequest1280x800)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(altVKeyUpToRequestInTheAppFullHD)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(altVKeyUpToRequestInTheApp1280x800)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(streamedTextArrivalToTyped)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Logs and captures go into a home of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    for (const char* folder : {"config", "runtime"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    }
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/runtime")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
