#pragma once

#include "AccessibilityManager.h"
#include "RecordingIndicator.h"
#include "ScreenshotQuality.h"
#include "SelectedTextReader.h"
#include "SpreadsheetProbe.h"
#include "SyntheticCopy.h"
#include "WindowInfo.h"

#include "core/Logger.h"
#include "platform/RunningApplication.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowDescription.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <optional>

// The capture service: which application and window are in front, what the user selected there,
// and images of that window or the screen. Operations keep no state between calls.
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
    };

    static ScreenshotManager& shared();

    // Makes the captures and metadata folders (private to the user); a failure is ignored here,
    // magic copy makes them again before each copy.
    explicit ScreenshotManager(const Collaborators& collaborators);

    // The front application's record (or `application`'s); empty without an application.
    WindowInfo getActiveWindowInfo(const std::optional<RunningApplication>& application = std::nullopt);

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

private:
    std::optional<RunningApplication> applicationOrFrontmost(const std::optional<RunningApplication>& application);
    std::optional<WindowDescription> findWindow(const RunningApplication& application);
    void logApplicationState(const RunningApplication& application);

    WindowSystem& m_windowSystem;
    ScreenCapture& m_screenCapture;
    AccessibilityManager& m_accessibilityManager;
    RecordingIndicator& m_recordingIndicator;
    Logger& m_logger;
    SyntheticCopy m_copy;
    SelectedTextReader m_selectedTextReader;
    SpreadsheetProbe m_spreadsheetProbe;
};
