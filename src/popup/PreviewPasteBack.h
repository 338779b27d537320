#pragma once

#include "core/AnalyticsManager.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <chrono>
#include <functional>
#include <optional>

class Logger;
class ToastPresenter;

// Hands an answer the popup previewed back to the window the popup serves: brings that window to
// the front, waits until it is there, closes the popup, pastes, and compares two captures of the
// front window to tell whether the paste changed anything. When it changed nothing the popup
// opens again where it was, with a banner, so the user can pick the right field and accept once
// more. Nothing is pasted into a window other than the one the popup serves. Main thread only.
class PreviewPasteBack : public QObject {
    Q_OBJECT
public:
    static inline const QString notAvailableText = QStringLiteral("Original app not available. Paste cancelled.");
    static inline const QString switchFailedText =
        QStringLiteral("Failed to switch back to original app. Paste cancelled.");
    static inline const QString pasteFailedText =
        QStringLiteral("Paste failed: please re-select the paste area in the target app");
    static inline const QString analyticsSource = QStringLiteral("hint_popup_accept_paste_preview");
    static constexpr double toastSeconds = 5.0;

    struct Services {
        Logger& logger;
        WindowSystem& windowSystem;
        ToastPresenter& toasts;
        std::function<void()> showCursorOverlay;
        std::function<void()> hideCursorOverlay;
        std::function<void()> closeLargePreview;
        std::function<QCoro::Task<>()> closePopup;
        // Opens the popup again without a reset, at the point (or where it opens by itself).
        std::function<QCoro::Task<>(std::optional<QPoint> origin)> reopenPopup;
        std::function<void(const QString& message)> showErrorBanner;
        // A capture of the window in front.
        std::function<QCoro::Task<std::optional<QImage>>()> captureFrontWindow;
        // Each pastes through the pasteboard into that window only (base64 PNG for an image).
        std::function<QCoro::Task<bool>(QString text, quint64 window)> pasteText;
        std::function<QCoro::Task<bool>(QString base64, quint64 window)> pasteImage;
        std::function<void(const AnalyticsManager::PasteToApp& paste)> trackPasteToApp;
        std::chrono::milliseconds activationLimit{2000};
        std::chrono::milliseconds activationPoll{50};
        std::chrono::milliseconds pasteDelay{100};
        std::chrono::milliseconds verificationDelay{400};
    };

    explicit PreviewPasteBack(Services services, QObject* parent = nullptr);

    // Starts the paste-back of `contentToPaste` into `target` and returns. `panelOrigin` is where
    // the popup was, for a reopening; `event` carries the mode, the application, the window title
    // and the agent request of the analytics event.
    void acceptPastePreview(const QString& contentToPaste, bool isImage, const std::optional<FocusedWindow>& target,
                            std::optional<QPoint> panelOrigin, AnalyticsManager::PasteToApp event);
    // Pastes into `window`, in front, and answers whether the front window looks different after.
    QCoro::Task<bool> verifyPasteViaScreenshot(QString contentToPaste, bool isImage, quint64 window);

    bool isRunning() const { return m_isRunning; }

Q_SIGNALS:
    // A paste-back ended, whichever way.
    void finished();

private:
    QCoro::Task<> waitAndPaste(QString contentToPaste, bool isImage, FocusedWindow target,
                               std::optional<QPoint> panelOrigin);
    QCoro::Task<bool> waitUntilInFront(const FocusedWindow& target);

    Services m_services;
    bool m_isRunning = false;
};
