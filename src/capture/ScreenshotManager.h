#pragma once

#include "AccessibilityManager.h"
#include "CaptureOverlayWindow.h"
#include "CaptureUpload.h"
#include "RecordingIndicator.h"
#include "ScreenshotQuality.h"
#include "SelectedTextReader.h"
#include "SpreadsheetProbe.h"
#include "SyntheticCopy.h"
#include "ThumbnailWindow.h"
#include "WindowInfo.h"

#include "core/Logger.h"
#include "platform/RunningApplication.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowDescription.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <optional>

class ScreenshotProcessingOverlay;

// The capture service: which application and window are in front, what the user selected there,
// and images of that window, the screen or a region the user scrolls through. Only the scrolling
// capture under way keeps state.
class ScreenshotManager {
public:
    struct Collaborators {
        WindowSystem& windowSystem;
        ScreenCapture& screenCapture;
        Accessibility& accessibility;
        AccessibilityManager& accessibilityManager;
        PrimarySelection& primarySelection;
        Keyboard& keyboard;
        Pasteboard& pasteboard;
        RecordingIndicator& recordingIndicator;
        Logger& logger;
        QString spreadsheetURLPrefix;
        // Magic copy: the upload and the session it goes into, the processing panel, the toasts,
        // the analytics event and the notification at its end.
        CaptureUpload::Collaborators upload;
        ScreenshotProcessingOverlay& processingOverlay;
    };

    // The application's instance, for the shortcut features that are not handed it.
    static ScreenshotManager& shared();

    // Makes the captures and metadata folders (private to the user); a failure is ignored here,
    // magic copy makes them again before each copy.
    explicit ScreenshotManager(const Collaborators& collaborators);

    enum class AccessibilityRead { now, later };
    // The front application's record (or `application`'s); empty without an application. Read
    // `later`, it lacks "accessibilityData" until addAccessibilityData() adds what a read found.
    QCoro::Task<WindowInfo> getActiveWindowInfo(std::optional<RunningApplication> application = std::nullopt,
                                                AccessibilityRead read = AccessibilityRead::now);
    // Starts reading the application's accessibility data away from this thread (see
    // AccessibilityManager::getAccessibilityInfo).
    AccessibilityManager::Read readAccessibilityData(const RunningApplication& application);
    static void addAccessibilityData(WindowInfo& info, const std::optional<AccessibilityInfo>& data);
    // Only a browser's accessibility data (its address) can refuse a paste or make its window a
    // spreadsheet's; any other application's is only sent along.
    static bool accessibilityDecidesPaste(const RunningApplication& application);

    // Whether a window of the list is `application`'s capturable window: its own, on screen, not
    // transparent, an ordinary window, more than 100 wide and 200 high.
    static bool isCapturableWindow(const WindowDescription& window, const RunningApplication& application);

    // The text selected in the application; the clipboard is left as it was. Absent when nothing is
    // selected, nothing can be read, or the focus is in a password field.
    QCoro::Task<std::optional<QString>> getSelectedText(std::optional<RunningApplication> application);

    // Whether the application shows a spreadsheet whose current selection copies as an HTML table.
    QCoro::Task<bool> isTableAppWithMultipleSelection(RunningApplication application, WindowInfo windowInfo);

    // The image of the application's window alone (the front application's when none is given).
    std::optional<QImage> captureActiveWindow(const std::optional<RunningApplication>& application = std::nullopt);

    // Lets the screen capture make ready what a capture of the front application's window will
    // need, while the user is still pressing the shortcut that takes it.
    void prepareActiveWindowCapture();

    // The window (with `activeWindowOnly`) or the main screen, with the recording symbol shown
    // meanwhile.
    QCoro::Task<std::optional<QImage>> captureScreenshot(bool activeWindowOnly,
                                                         std::optional<RunningApplication> application = std::nullopt);

    // Writes the image as PNG at the current quality, replacing a file that is there. Answers
    // whether the file was written; failures are logged too.
    bool saveScreenshot(const QImage& image, const QString& path);

    // The image as PNG with the quality's compression; absent when it cannot be encoded.
    static std::optional<QByteArray> pngRepresentation(const QImage& image, ScreenshotQuality quality);

    QImage createTextThumbnail(const QString& text);

    // Puts what the user looks at into the current clipboard session: the selected text when there
    // is some, else an image of the front window (with `activeWindowOnly`) or of the main screen.
    // The capture is saved in the captures folder, shown in a processing panel while it uploads,
    // and reported to analytics. `windowInfo` starts the record sent with it. Never throws.
    QCoro::Task<> magicCopy(bool activeWindowOnly, WindowInfo windowInfo, bool scrolling);

    // See CaptureUpload::processScreenshot.
    QCoro::Task<std::optional<QString>> processScreenshot(std::optional<QString> path,
                                                          std::optional<RunningApplication> app,
                                                          QVariantMap additionalMetadata,
                                                          std::optional<Session> session = std::nullopt);

    // Scrolling capture: the frames taken so far, their thumbnails, and the overlay of the capture
    // under way.
    QList<QImage> screenshots;
    QList<QPointer<ThumbnailWindow>> thumbnailWindows;
    QPointer<CaptureOverlayWindow> activeOverlayWindow;
    // The window the capture under way frames; its frames are its own pixels.
    std::optional<qint64> scrolledWindowNumber;

    // Takes the region (window server coordinates) as one frame and shows its thumbnail.
    void captureNextScreenshot(const QRect& frame);
    // Removes the thumbnails and stitches the frames off the main thread; the frames are gone after.
    QCoro::Task<std::optional<QImage>> finishCapture();
    // Frames the front window and waits for the user: the stitched image on "Finish", none on
    // "Close", and none at once without a capturable window or while a capture is under way.
    // The overlay it opened is gone when it returns.
    QCoro::Task<std::optional<QImage>> captureScrollingScreenshot();
    void clearThumbnails();

private:
    // One magic copy's own items, from its start to its end.
    struct CopyRun {
        QElapsedTimer started;
        QString timestamp;
        Session session;
        WindowInfo windowInfo;
        std::optional<RunningApplication> frontApplication;
        QUuid processingId;
    };
    QCoro::Task<> copySelectedText(CopyRun copy, QString selection);
    QCoro::Task<> copyImage(CopyRun copy, bool activeWindowOnly, bool scrolling);
    // Encodes and writes the capture away from the main thread; the file's path, none on failure.
    QCoro::Task<std::optional<QString>> saveCapture(QImage image, QString sessionId, QString timestamp);
    void finishCopy(const CopyRun& copy, const QString& type, const std::optional<QString>& selection,
                    const std::optional<QString>& localPath, const std::optional<QString>& requestId);
    void logSavedScreenshot(const QImage& image, ScreenshotQuality quality, qsizetype bytes, const QString& path);

    std::optional<RunningApplication> applicationOrFrontmost(const std::optional<RunningApplication>& application);
    std::optional<WindowDescription> findWindow(const RunningApplication& application);
    std::optional<WindowDescription> frontWindow();
    QRect mainScreenInWindowCoordinates();
    void logApplicationState(const RunningApplication& application);

    WindowSystem& m_windowSystem;
    ScreenCapture& m_screenCapture;
    AccessibilityManager& m_accessibilityManager;
    RecordingIndicator& m_recordingIndicator;
    Logger& m_logger;
    SessionManager& m_sessionManager;
    AnalyticsManager& m_analytics;
    ToastPresenter& m_toasts;
    NotificationCenter& m_notifications;
    ScreenshotProcessingOverlay& m_processingOverlay;
    CaptureUpload m_upload;
    SyntheticCopy m_copy;
    SelectedTextReader m_selectedTextReader;
    SpreadsheetProbe m_spreadsheetProbe;
    // Puts the tray icon back a moment after the last capture.
    QTimer m_iconRestore;
};
