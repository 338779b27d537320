#include "CapturedLog.h"
#include "ContextTarget.h"
#include "MagicCopyServices.h"
#include "TypingTarget.h"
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

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

// Magic Paste on the test display with the real keyboard, window system and captures, against the
// loopback backend:
// - from the moment the shortcut's key-up starts the paste to the prediction request reaching the
//   backend, for a front window of 1920 × 1080 and of 1280 × 800 (budget: a median of 350 ms, 1.4 ×
//   the 250 ms between the two captures);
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
    for (const KeyAction& action : typingActions(text, false)) {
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
BENCHMARK(streamedTextArrivalToTyped)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Logs and captures go into a home of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
