/*
 * Builds the services of a popup controller from fakes and recording lambdas, so that a test can
 * script what the outside world answers and read back what was asked of it. services() wires the
 * lambdas to the bed's fields; a test sets fields such as lines, failure or pointer, drives the
 * controller, then inspects streams, steps or pastedBack. The lambdas read the fields when they
 * are called, so answers can change between calls. They hold a pointer to the bed, which therefore
 * has to stay in place and outlive whatever uses the services.
 */
#pragma once

#include "HintPopupTestBed.h"
#include "fakes/FakeHintPopupPanel.h"
#include "fakes/FakeWindowSystem.h"

#include "popup/HintPopupController.h"
#include "popup/HintPopupViewModel.h"

#include "core/services/TransportError.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>

// A popup controller over fakes: a desktop with a pointer and a focused window, a popup window
// that records what it was told, a scripted agent stream and a recorded enriched paste.
struct HintPopupControllerTestBed {
    // One agent request as it left, and the lines its stream answers.
    struct Stream {
        AgentChatRequest request;
        bool stopRequested = false;
    };

    HintPopupControllerServices services()
    {
        // The window system is resolved here, so a test that wants another one has to set
        // windowSystem before it calls services().
        return HintPopupControllerServices{
            .logger = popup.spells.bed.log.logger(),
            .userDefaults = popup.spells.bed.defaults,
            .windowSystem = *windowSystem,
            .toasts = toasts,
            .ownProcessId = ownPid,
            .makePanel = [this](HintPopupViewModel&, std::function<void()> close,
                                std::function<void()>) -> std::unique_ptr<HintPopupPanel> {
                closeAction = std::move(close);
                auto made = std::make_unique<FakeHintPopupPanel>();
                // The caller owns the panel; the bed keeps a bare pointer that is valid only as
                // long as that owner keeps the panel.
                panel = made.get();
                return made;
            },
            .pointerPosition = [this] { return pointer; },
            .closeLargePreview = [this] { steps.append(QStringLiteral("closeLargePreview")); },
            .ensureAccessibilityPermissions = [] { return true; },
            .showCursorOverlay = [this] { steps.append(QStringLiteral("overlay shown")); },
            .hideCursorOverlay = [this] { steps.append(QStringLiteral("overlay hidden")); },
            .captureFrontWindow = [this]() -> QCoro::Task<std::optional<QImage>> {
                QImage image(4, 3, QImage::Format_RGB32);
                // The first capture is white and later ones have pastedLook, black by default, so
                // a comparison of before and after sees a change; a test that sets pastedLook to
                // white makes the two alike.
                image.fill(frontCaptures++ == 0 ? Qt::white : pastedLook);
                co_return image;
            },
            .pasteText = [this](QString text, quint64 window) -> QCoro::Task<bool> {
                pastedBack.append({text, window});
                co_return true;
            },
            .pasteImage = [this](QString base64, quint64 window) -> QCoro::Task<bool> {
                pastedBack.append({base64, window});
                co_return true;
            },
            .trackPasteToApp = [this](const AnalyticsManager::PasteToApp& paste) { pastesTracked.append(paste); },
            .deviceId = [] { return BackendTestBed::deviceId; },
            .currentSessionId = [this] { return sessionId; },
            .currentSessionContentPaths = [this] { return sessionPaths; },
            .activeWindowInfo = [](RunningApplication application) -> QCoro::Task<WindowInfo> {
                co_return WindowInfo{{WindowInfoKey::appName, application.localizedName.value_or(QString())},
                                     {WindowInfoKey::windowTitle, QStringLiteral("Draft")}};
            },
            .screenshot = [this](RunningApplication) -> QCoro::Task<std::optional<QImage>> {
                steps.append(QStringLiteral("screenshot"));
                // The hook runs after the step is recorded and before the image is returned, which
                // lets a test change something in the middle of a capture.
                if (onScreenshot) {
                    onScreenshot();
                }
                QImage image(4, 3, QImage::Format_RGB32);
                image.fill(Qt::red);
                co_return image;
            },
            .agentChatStream = [this](AgentChatRequest request, PayloadConsumer onChunk,
                                      std::stop_token stop) -> QCoro::Task<QString> {
                // Recorded before the first line is handed over, so a test can wait for the
                // request while the stream is still open.
                streams.append({request, false});
                // Each line is handled to its end before the next is handed over. The loop can be
                // suspended in between, so lines must not be changed while a stream runs.
                for (const QString& line : lines) {
                    QCoro::Task<> handled = onChunk(line); // named: see GCC 12's co_await temporaries
                    co_await std::move(handled);
                }
                // Keeps the stream open until a stop is requested, looking every 5 ms; the sleep
                // gives the event loop its turn, without which a test on the same thread could not
                // request the stop.
                if (holdStream) {
                    while (!stop.stop_requested()) {
                        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                    }
                }
                // Stop is checked before failure, so a stream that was stopped ends as cancelled
                // even when a failure is set. With two lines and neither of these, the consumer
                // gets two chunks and the task returns returnedRequestId.
                if (stop.stop_requested()) {
                    throw TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
                }
                if (failure) {
                    throw TransportError(QNetworkReply::ConnectionRefusedError, *failure);
                }
                co_return returnedRequestId;
            },
            .trackAgenticQuery = [this](const AnalyticsManager::AgenticQuery& query) { queries.append(query); },
            .now = [this] { return popup.now; },
            .performEnrichedPaste = [this](std::optional<QString> hint, QString mode, std::optional<QString>,
                                           QSet<QString>) -> QCoro::Task<> {
                pastes.append({hint, mode});
                co_return;
            },
            .cancelActiveStream = [this] { steps.append(QStringLiteral("cancelActiveStream")); },
        };
    }

    // The window in front (another application's).
    void focus(const RunningApplication& application, quint64 window)
    {
        // Sets the bed's own fake, so it has no effect on a controller that was given another
        // window system.
        windows.focused = FocusedWindow{window, QStringLiteral("Draft"), application};
    }
    // A Write turn whose answer came with a paste preview, and an empty input.
    static void answerWithPreview(HintPopupViewModel& model, const QString& preview)
    {
        model.switchToMode(QStringLiteral("Write"));
        model.setIsPreviewEnabled(true);
        model.setHintInput(QStringLiteral("Reply to Anna"));
        model.beginTurn();
        model.appendToLastTurn(QStringLiteral("Here is the reply."), TurnContentKind::response);
        model.appendToLastTurn(preview, TurnContentKind::pastePreview);
        model.finishPreviewUpdate();
    }
    // Runs the event loop until `done` holds.
    static bool waitUntil(const std::function<bool()>& done) { return BackendTestBed::waitUntil(done); }

    HintPopupTestBed popup;
    FakeWindowSystem windows;
    // The window system the controller gets: the fake, unless a test hands it the display's.
    WindowSystem* windowSystem = &windows;
    RecordingToastPresenter toasts;
    qint64 ownPid = QCoreApplication::applicationPid();
    QPoint pointer{500, 400};
    FakeHintPopupPanel* panel = nullptr;
    std::function<void()> closeAction;
    // One list for several callbacks, so that a test can check their order against each other.
    QStringList steps;
    std::optional<QString> sessionId = QStringLiteral("session-1");
    QStringList sessionPaths;
    QStringList lines;
    bool holdStream = false;
    std::optional<QString> failure;
    QString returnedRequestId = QStringLiteral("req-from-backend");
    std::function<void()> onScreenshot;
    QList<Stream> streams;
    QList<AnalyticsManager::AgenticQuery> queries;
    QList<std::pair<std::optional<QString>, QString>> pastes;
    // The paste-back: what was pasted into which window, the front window's captures (white, then
    // `pastedLook`) and the analytics events.
    QList<std::pair<QString, quint64>> pastedBack;
    int frontCaptures = 0;
    QColor pastedLook = Qt::black;
    QList<AnalyticsManager::PasteToApp> pastesTracked;
};
