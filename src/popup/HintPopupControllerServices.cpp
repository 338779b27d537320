/*
 * Binds what the popup's controller needs to the application's shared objects. The logger,
 * defaults, window system and toast references are bound, and the process id is read, when
 * shared() runs; the remaining entries are functions that do their lookup when they are called.
 * Those that capture, paste or stream return a task and hand it on without awaiting it, so the
 * caller decides when to wait.
 */
#include "popup/HintPopupControllerServices.h"

#include "capture/AccessibilityManager.h"
#include "capture/ScreenshotManager.h"
#include "capture/SessionManager.h"
#include "core/AnalyticsManager.h"
#include "core/Logger.h"
#include "core/ToastPresenter.h"
#include "core/UserDefaults.h"
#include "core/services/APIClient.h"
#include "paste/CursorEmojiOverlay.h"
#include "paste/EnrichedPasteManager.h"
#include "platform/WindowSystem.h"
#include "popup/HintPopupWidgetPanel.h"
#include "popup/HintPopupWindow.h"
#include "popup/LargePreviewController.h"

#include <QCoreApplication>
#include <QCursor>

HintPopupControllerServices HintPopupControllerServices::shared()
{
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new service goes at the same place in both. The references have to be given here, as they
    // cannot be bound later.
    return HintPopupControllerServices{
        .logger = Logger::shared(),
        .userDefaults = UserDefaults::shared(),
        .windowSystem = WindowSystem::shared(),
        .toasts = ToastPresenter::shared(),
        .ownProcessId = QCoreApplication::applicationPid(),
        .makePanel = [](HintPopupViewModel& viewModel, std::function<void()> closeAction,
                        std::function<void()> enterAction) -> std::unique_ptr<HintPopupPanel> {
            // Each call builds a new window, so reusing the popup is up to the caller that keeps
            // the returned panel. The view model is passed on by reference and is not owned here.
            return std::make_unique<HintPopupWidgetPanel>(
                new HintPopupWindow(viewModel, std::move(closeAction), std::move(enterAction)), WindowSystem::shared());
        },
        .pointerPosition = [] { return QCursor::pos(); },
        .closeLargePreview = [] { LargePreviewController::shared().closePreview(); },
        .ensureAccessibilityPermissions =
            [] { return AccessibilityManager::shared().ensureAccessibilityPermissions(); },
        .showCursorOverlay = [] { CursorEmojiOverlay::shared().show(); },
        .hideCursorOverlay = [] { CursorEmojiOverlay::shared().hide(); },
        .captureFrontWindow = [] { return ScreenshotManager::shared().captureScreenshot(true); },
        .pasteText = [](QString text,
                        quint64 window) { return EnrichedPasteManager::shared().pasteText(std::move(text), window); },
        .pasteImage =
            [](QString base64, quint64 window) {
                return EnrichedPasteManager::shared().pasteImage(std::move(base64), window);
            },
        .trackPasteToApp =
            [](const AnalyticsManager::PasteToApp& paste) { AnalyticsManager::shared().trackPasteToApp(paste); },
        .deviceId = [] { return AnalyticsManager::shared().getDeviceId(); },
        .currentSessionId = []() -> std::optional<QString> {
            // Without a session the caller gets none rather than an empty identifier.
            if (const std::optional<Session> session = SessionManager::shared().currentSession()) {
                return session->sessionId;
            }
            return std::nullopt;
        },
        .currentSessionContentPaths =
            [] {
                const std::optional<Session> session = SessionManager::shared().currentSession();
                // An empty list stands both for no session and for a session without files;
                // currentSessionId tells the two apart.
                return session ? session->contentPaths : QStringList();
            },
        .activeWindowInfo =
            [](const RunningApplication& application) {
                return ScreenshotManager::shared().getActiveWindowInfo(application);
            },
        .screenshot =
            [](RunningApplication application) {
                return EnrichedPasteManager::shared().takeScreenshotWithCursorGuaranteed(std::move(application));
            },
        .agentChatStream =
            [](AgentChatRequest request, PayloadConsumer onChunk, std::stop_token stop) {
                // The request, the consumer and the stop token are moved into the client's call;
                // the caller stops the stream through the stop source that issued the token.
                return APIClient::shared().agentChatStream(std::move(request), std::move(onChunk), std::move(stop));
            },
        .trackAgenticQuery =
            [](const AnalyticsManager::AgenticQuery& query) { AnalyticsManager::shared().trackAgenticQuery(query); },
        .now = &QDateTime::currentDateTime,
        .performEnrichedPaste =
            [](std::optional<QString> hintJson, QString mode, std::optional<QString> selectedText,
               QSet<QString> selectedContextPaths) {
                return EnrichedPasteManager::shared().performEnrichedPaste(
                    std::move(hintJson), std::move(mode), std::move(selectedText), std::move(selectedContextPaths));
            },
        .cancelActiveStream = [] { EnrichedPasteManager::shared().cancelActiveStream(); },
    };
}
