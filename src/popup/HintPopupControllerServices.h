#pragma once

#include "capture/WindowInfo.h"
#include "core/AnalyticsManager.h"
#include "core/services/AgentChatRequest.h"
#include "core/services/StreamConsumer.h"
#include "platform/RunningApplication.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class HintPopupPanel;
class HintPopupViewModel;
class Logger;
class ToastPresenter;
class UserDefaults;
class WindowSystem;

// What the popup's controller works with; the application's composition root fills it.
struct HintPopupControllerServices {
    Logger& logger;
    UserDefaults& userDefaults;
    WindowSystem& windowSystem;
    ToastPresenter& toasts;
    // This process: its windows never count as the application the popup serves.
    qint64 ownProcessId;
    // The popup's window, made on the first opening and reused, with the controller's close and
    // Return actions; none where it cannot be built.
    std::function<std::unique_ptr<HintPopupPanel>(HintPopupViewModel& viewModel, std::function<void()> closeAction,
                                                  std::function<void()> enterAction)>
        makePanel;
    std::function<QPoint()> pointerPosition;
    std::function<void()> closeLargePreview;
    // Whether other applications' windows may be read and moved; asks for it when not.
    std::function<bool()> ensureAccessibilityPermissions;
    // Pasting a previewed answer back: the pointer's busy sign, a capture of the front window and
    // the pastes into one window.
    std::function<void()> showCursorOverlay;
    std::function<void()> hideCursorOverlay;
    std::function<QCoro::Task<std::optional<QImage>>()> captureFrontWindow;
    std::function<QCoro::Task<bool>(QString text, quint64 window)> pasteText;
    std::function<QCoro::Task<bool>(QString base64, quint64 window)> pasteImage;
    std::function<void(const AnalyticsManager::PasteToApp&)> trackPasteToApp;

    std::function<QString()> deviceId;
    // The current session's identifier and its capture files; none without a session.
    std::function<std::optional<QString>()> currentSessionId;
    std::function<QStringList()> currentSessionContentPaths;
    std::function<QCoro::Task<WindowInfo>(RunningApplication application)> activeWindowInfo;
    std::function<QCoro::Task<std::optional<QImage>>(RunningApplication application)> screenshot;
    std::function<QCoro::Task<QString>(AgentChatRequest request, PayloadConsumer onChunk, std::stop_token stop)>
        agentChatStream;
    std::function<void(const AnalyticsManager::AgenticQuery&)> trackAgenticQuery;
    std::function<QDateTime()> now;

    // The enriched paste: started for a hint and not awaited by the popup; a running one stops.
    std::function<QCoro::Task<>(std::optional<QString> hintJson, QString mode, std::optional<QString> selectedText,
                                QSet<QString> selectedContextPaths)>
        performEnrichedPaste;
    std::function<void()> cancelActiveStream;
};
