#pragma once

#include "ChunkRoute.h"
#include "OutputTurns.h"
#include "PasteContext.h"

#include "KeystrokeOutput.h"
#include "core/LLMModel.h"
#include "platform/Accessibility.h"
#include "platform/InputMonitor.h"
#include "platform/Keyboard.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

class APIClient;
class AnalyticsManager;
class CursorEmojiOverlay;
class Logger;
class NotificationCenter;
class Pasteboard;
class PasteboardOutput;
class PasteResultManager;
class ScreenshotManager;
class SessionManager;
class ToastPresenter;
class WindowSystem;

// The engine behind Magic Paste and spell casts. One paste takes the front application and its
// window, refuses where pasting is blocked, captures the window, streams a prediction from the
// backend and turns each chunk into typing or a paste into that window, then records the outcome
// and tidies up its sparkles and its click watch. Everything runs on the main thread; pastes may
// overlap, and then only the newest direct stream acts.
class EnrichedPasteManager : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        APIClient& apiClient;
        Logger& logger;
        WindowSystem& windowSystem;
        // Tells when the focus leaves the field inside the paste's window.
        Accessibility& accessibility;
        ScreenshotManager& screenshots;
        SessionManager& sessions;
        AnalyticsManager& analytics;
        ToastPresenter& toasts;
        NotificationCenter& notifications;
        Keyboard& keyboard;
        KeystrokeOutput& keystrokes;
        PasteboardOutput& pasteboardOutput;
        Pasteboard& pasteboard;
        InputMonitor& inputMonitor;
        CursorEmojiOverlay& overlay;
        // Where the results of "async_paste" pastes wait for their window; reached only by such
        // work, so that the queue and its shortcut come into being with the first of it.
        std::function<PasteResultManager&()> pasteResults;
        // The web application's address: none of its pages is pasted into.
        QUrl webappURL;
        // The paste model of the moment, for analytics only.
        std::function<LLMModel()> pasteModel;
    };

    // The application's instance, for the shortcut features that are not handed it.
    static EnrichedPasteManager& shared();
    explicit EnrichedPasteManager(Collaborators collaborators);
    ~EnrichedPasteManager() override;

    static constexpr std::chrono::milliseconds kScreenshotDelay{250};

    inline static const QString errorDomain = QStringLiteral("EnrichedPasteManager");
    enum ErrorCode {
        captureFailed = 1,
        pngConversionFailed = 2,
        noActiveApplication = 100,
        pasteRefused = 101,
        // An output posted nothing where it should have (no key reached the window).
        outputFailed = 102,
        // Keys cannot reach other applications on this desktop at all.
        noTypingPath = 103,
        // The focus moved to another element of the paste's window.
        focusLeftField = 104,
    };

    // The paste's shortcut is down: the user's clipboard is read ahead, as a paste may need it
    // back whole.
    void preparePaste();
    // One whole paste; never fails outward, every failure is reported here.
    QCoro::Task<> performEnrichedPaste(std::optional<QString> hintJson, QString mode,
                                       std::optional<QString> selectedText,
                                       std::optional<QSet<QString>> selectedContextPaths);

    // The better of two captures of the window a quarter second apart (the one whose PNG is
    // larger, the first on a tie); none when either capture is missing.
    QCoro::Task<std::optional<QImage>> takeScreenshotWithCursorGuaranteed(std::optional<RunningApplication> app);

    // Which of two encoded captures to keep: 1 for the second when the first is strictly smaller,
    // else 0; 0 when either encoding is missing.
    static int chosenCapture(const std::optional<QByteArray>& firstPng, const std::optional<QByteArray>& secondPng);

    // Whether a paste may go to this application and page; the refusal's message when not.
    std::pair<bool, std::optional<QString>> isPasteAllowed(const std::optional<QString>& bundleId,
                                                           const std::optional<QString>& browserUrl) const;
    // The pasteboard's plain text for a device on the clipboard allow-list; else none, unread.
    std::optional<QString> currentClipboardIfAllowed();

    // The outputs, each waiting for the output running before it. False when nothing (or not all)
    // reached the window: see KeystrokeOutput and PasteboardOutput.
    QCoro::Task<bool> simulateKeyPress(QString text, bool replaceEnterWithTab, KeyGuard mayType = {},
                                       std::optional<quint64> intoWindow = std::nullopt);
    QCoro::Task<bool> pasteText(QString text, std::optional<quint64> intoWindow = std::nullopt);
    QCoro::Task<bool> pasteImage(QString base64, std::optional<quint64> intoWindow = std::nullopt);

    // Click cancellation: a left or right press outside our windows cancels the running paste.
    void enableClickMonitor(QElapsedTimer startTime, std::optional<QString> hint);
    void disableClickMonitor();
    void cancelPasteOperation(const QString& reason, QElapsedTimer startTime, std::optional<QString> hint);
    // Every running paste drops its later chunks, its transfer ends, and it ends as cancelled.
    void cancelActiveStream();

    std::optional<InputMonitor::Token> clickMonitor() const { return m_clickMonitor; }
    bool taskCancelled() const { return m_taskCancelled; }
    std::optional<QUuid> activeStreamId() const { return m_activeStreamId; }

private:
    // What one paste keeps beside its context.
    struct PasteRun {
        quint64 generation = 0;
        std::optional<quint64> targetWindow;
        // An output failed: later chunks are dropped and the paste fails.
        bool outputFailed = false;
        // The row an "async_paste" paste keeps in the paste-result queue.
        std::optional<quint64> requestId;
        // An "async_paste" paste: a newer paste leaves its stream running.
        bool queued = false;
        // Follows the window manager's activations while the paste goes to its window.
        QMetaObject::Connection focusWatch;
        // Follows the focus inside that window: another element of it taking the focus (a page
        // moving it, a dialog's next field) would take the rest of the answer.
        Accessibility::FocusWatch fieldWatch;
        // The focus left the field: nothing more goes to the window and the paste fails.
        bool fieldLeft = false;
        // The field takes the Tab key as a move to the next one: tab characters are pasted.
        bool pastesTabs = false;
        // Ends the paste's transfer: an open stream would hold one of the few connections the
        // network layer keeps per host until the backend closes it.
        std::stop_source stop;
    };
    // A capture with its PNG (none when it could not be encoded).
    struct WindowCapture {
        QImage image;
        std::optional<QByteArray> png;
    };
    // What the stream's chunk handler holds by value.
    struct StreamCall {
        QString mode;
        QUuid streamId;
        std::optional<QString> bundleId;
        WindowInfo activeWindowInfo;
        bool isTableAppWithMultipleSelection = false;
        std::shared_ptr<PasteRun> run;
    };

    QCoro::Task<PasteContext> preparePasteContext(QString mode);
    void setUpPasteUI(const QString& mode, const PasteContext& context, const QElapsedTimer& startTime,
                      const std::optional<QString>& hintJson, PasteRun& run);
    void releasePendingResult(const PasteContext& context, const PasteRun& run);
    // `duringTheWait` runs on this thread between the two captures, inside the wait between them.
    QCoro::Task<QByteArray> captureAndPrepareScreenshot(std::optional<QString> hintJson,
                                                        std::optional<QString> bundleId,
                                                        std::function<void()> duringTheWait);
    QCoro::Task<std::optional<WindowCapture>> captureBest(std::optional<RunningApplication> app,
                                                          std::function<void()> duringTheWait = {});
    QCoro::Task<> completeWindowInfo(PasteContext& context);
    void logWindowInfo(const PasteContext& context);
    QCoro::Task<> performApiCallAndHandleStream(QByteArray pngData, PasteContext context,
                                                std::optional<QString> hintJson, std::optional<QString> selectedText,
                                                std::optional<QString> currentClipboard, QString mode,
                                                std::optional<QSet<QString>> selectedContextPaths,
                                                std::shared_ptr<PasteRun> run);
    QCoro::Task<> handleChunk(QJsonObject json, StreamCall call);
    QCoro::Task<> handleDirectPasteChunk(ChunkRoute route, bool isTableAppWithMultipleSelection,
                                         std::shared_ptr<PasteRun> run);
    QCoro::Task<> handleAsyncPasteChunk(ChunkRoute route, std::optional<QString> bundleId, WindowInfo activeWindowInfo,
                                        bool isTableAppWithMultipleSelection, std::shared_ptr<PasteRun> run);
    void handleOutputStopped(PasteRun& run, quint64 clicksBefore);
    void watchTargetFocus(const std::shared_ptr<PasteRun>& run, qint64 process);
    void stopWhenTargetLeft(PasteRun& run);
    void stopWhenFieldLeft(PasteRun& run);
    QCoro::Task<bool> typeChunk(QString text, bool replaceEnterWithTab, std::shared_ptr<PasteRun> run, quint64 clicks);
    QCoro::Task<> handleSuccessfulPaste(QElapsedTimer startTime, PasteContext context, QString mode,
                                        std::optional<QString> hintJson);
    void handleFailedPaste(const QString& error, const QElapsedTimer& startTime, const QString& mode,
                           const PasteContext& context, const std::optional<QString>& hintJson);
    void handleEarlyFailure(const QString& error, const QElapsedTimer& startTime, const QString& mode,
                            const std::optional<QString>& hintJson);
    void cleanUpPasteUI(quint64 generation);
    // A newer paste takes over from the direct streams; a cancel ends every stream.
    void stopDirectStreams();
    void stopAllStreams();

    // Keys go on while no click came since `clicks` and the paste's window is in front.
    KeyGuard keysMayGo(std::shared_ptr<PasteRun> run, quint64 clicks);
    bool isTargetInFront(const PasteRun& run);
    void trackEnrichedPaste(const QElapsedTimer& startTime, bool success, const QString& mode, bool cancelled,
                            const std::optional<QString>& hintJson, const PasteContext* context);

    APIClient& m_apiClient;
    Logger& m_logger;
    WindowSystem& m_windowSystem;
    Accessibility& m_accessibility;
    ScreenshotManager& m_screenshots;
    SessionManager& m_sessions;
    AnalyticsManager& m_analytics;
    ToastPresenter& m_toasts;
    NotificationCenter& m_notifications;
    Keyboard& m_keyboard;
    KeystrokeOutput& m_keystrokes;
    PasteboardOutput& m_pasteboardOutput;
    Pasteboard& m_pasteboard;
    InputMonitor& m_inputMonitor;
    CursorEmojiOverlay& m_overlay;
    std::function<PasteResultManager&()> m_pasteResults;
    QUrl m_webappURL;
    std::function<LLMModel()> m_pasteModel;

    std::optional<InputMonitor::Token> m_clickMonitor;
    bool m_taskCancelled = false;
    std::optional<QUuid> m_activeStreamId;
    // The pastes under way, whose streams a cancel or a newer paste ends.
    QList<std::shared_ptr<PasteRun>> m_runs;
    // Counts the pastes started; a paste's clean-up acts only while it is the newest.
    quint64 m_generation = 0;
    // Counts the clicks that cancelled: a chunk being typed stops at the next key after one.
    quint64 m_cancellingClicks = 0;
    OutputTurns m_outputTurns;
};
