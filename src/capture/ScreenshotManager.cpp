/*
 * Finds an application's window in the on-screen window list, describes it, and takes, encodes and
 * saves images. The window record, the window capture and its preparation all go through
 * findWindow(), so they apply the same test to the same list. Selected text and the spreadsheet
 * check are handed to helpers that are both given one synthetic-copy object. captureScreenshot()
 * turns the recording symbol on and leaves its removal to a single-shot timer, which the next
 * capture stops before it shows the symbol again. Failures come back as absent values or false,
 * with most of them logged.
 */
#include "ScreenshotManager.h"

#include "BrowserKind.h"
#include "RecordText.h"
#include "TextThumbnail.h"

#include "core/BoolText.h"
#include "core/PrivateFile.h"
#include "core/QuorbellePaths.h"
#include "core/RootOwned.h"

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QImageWriter>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int kMinimumWidth = 100;
constexpr int kMinimumHeight = 200;
constexpr auto kRecordingSymbolDelay = 150ms;
constexpr auto kAfterCaptureDelay = 100ms;

QVariantMap boundsRecord(const QRect& bounds)
{
    // JSON has no form for a QRect, so the bounds go into the record as four named numbers that
    // recordText() can write.
    return {{QStringLiteral("X"), bounds.x()},
            {QStringLiteral("Y"), bounds.y()},
            {QStringLiteral("Width"), bounds.width()},
            {QStringLiteral("Height"), bounds.height()}};
}

} // namespace

ScreenshotManager& ScreenshotManager::shared()
{
    return RootOwned<ScreenshotManager>::shared();
}

// The initializers run in the order the header declares the members: m_copy has to stay declared
// before the reader and the probe, which are given it here.
ScreenshotManager::ScreenshotManager(const Collaborators& collaborators)
    : m_windowSystem(collaborators.windowSystem)
    , m_screenCapture(collaborators.screenCapture)
    , m_accessibilityManager(collaborators.accessibilityManager)
    , m_recordingIndicator(collaborators.recordingIndicator)
    , m_logger(collaborators.logger)
    , m_sessionManager(collaborators.upload.sessionManager)
    , m_analytics(collaborators.upload.analytics)
    , m_toasts(collaborators.upload.toasts)
    , m_notifications(collaborators.upload.notifications)
    , m_processingOverlay(collaborators.processingOverlay)
    , m_upload(collaborators.upload)
    , m_copy(collaborators.keyboard, collaborators.pasteboard)
    , m_selectedTextReader(collaborators.accessibility, collaborators.primarySelection, m_copy, collaborators.logger)
    , m_spreadsheetProbe(m_copy, collaborators.spreadsheetURLPrefix, collaborators.logger)
{
    // Single-shot, so one capture leads to one restore, and starting the timer again replaces a
    // restore that is still pending.
    m_iconRestore.setSingleShot(true);
    // Capturing `this` needs no context object: the timer is a member, so it cannot fire once the
    // manager is gone.
    QObject::connect(&m_iconRestore, &QTimer::timeout, [this] { m_recordingIndicator.restoreIcon(); });
    QuorbellePaths::makePrivateFolder(QuorbellePaths::root(), nullptr, &m_logger);
    QuorbellePaths::makePrivateFolder(QuorbellePaths::screenshots(), nullptr, &m_logger);
    QuorbellePaths::makePrivateFolder(QuorbellePaths::metadata(), nullptr, &m_logger);
}

std::optional<RunningApplication>
ScreenshotManager::applicationOrFrontmost(const std::optional<RunningApplication>& application)
{
    return application ? application : m_windowSystem.frontmostApplication();
}

bool ScreenshotManager::isCapturableWindow(const WindowDescription& window, const RunningApplication& application)
{
    // A missing field counts against the window: no owner reads as process -1, no on-screen flag
    // as off screen, and an absent alpha, layer or bounds refuses it. The size limits are
    // exclusive: 100 by 201 is refused, 101 by 201 passes.
    return window.ownerProcessIdentifier.value_or(-1) == application.processIdentifier &&
           window.isOnscreen.value_or(false) && window.alpha && *window.alpha > 0 && window.layer &&
           *window.layer == 0 && window.bounds && window.bounds->height() > kMinimumHeight &&
           window.bounds->width() > kMinimumWidth;
}

std::optional<WindowDescription> ScreenshotManager::findWindow(const RunningApplication& application)
{
    const auto windows = m_windowSystem.onScreenWindows();
    // An absent list ends like a list without a match, so callers cannot tell the two apart.
    if (!windows) {
        return std::nullopt;
    }
    // The first match wins, so the order of the list decides between several windows of one
    // application.
    for (const WindowDescription& window : *windows) {
        if (isCapturableWindow(window, application)) {
            return window;
        }
    }
    return std::nullopt;
}

// The arguments are taken by value because the coroutine can suspend: its frame then owns them,
// whatever the caller does meanwhile.
QCoro::Task<WindowInfo> ScreenshotManager::getActiveWindowInfo(std::optional<RunningApplication> requested,
                                                               AccessibilityRead read)
{
    const std::optional<RunningApplication> application = applicationOrFrontmost(requested);
    if (!application) {
        co_return WindowInfo();
    }
    // The application answers on the reading thread while the window list is read here.
    std::optional<AccessibilityManager::Read> accessibility;
    if (read == AccessibilityRead::now) {
        accessibility = readAccessibilityData(*application);
    }
    WindowInfo info;
    // A key is inserted only when its value is known, so readers of the record must expect any of
    // them to be missing.
    if (application->localizedName) {
        info.insert(WindowInfoKey::appName, *application->localizedName);
    }
    if (application->bundleIdentifier) {
        info.insert(WindowInfoKey::bundleIdentifier, *application->bundleIdentifier);
    }
    // Without a capturable window the record still carries the application's name and identifier
    // and, if read, its accessibility data.
    if (const auto window = findWindow(*application)) {
        if (window->name) {
            info.insert(WindowInfoKey::windowTitle, *window->name);
        }
        if (window->ownerName) {
            info.insert(WindowInfoKey::windowOwner, *window->ownerName);
        }
        if (window->bounds) {
            info.insert(WindowInfoKey::windowBounds, boundsRecord(*window->bounds));
        }
    }
    if (accessibility) {
        // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
        QCoro::Task<std::optional<AccessibilityInfo>> reading = AccessibilityManager::result(*accessibility);
        addAccessibilityData(info, co_await std::move(reading));
    }
    QLOG(m_logger, LogLevel::debug, "getActiveWindowInfo(for:)",
         QStringLiteral("Selected window: ") + recordText(info));
    co_return info;
}

AccessibilityManager::Read ScreenshotManager::readAccessibilityData(const RunningApplication& application)
{
    return m_accessibilityManager.getAccessibilityInfo(application);
}

void ScreenshotManager::addAccessibilityData(WindowInfo& info, const std::optional<AccessibilityInfo>& data)
{
    // Absent data leaves the key out altogether instead of storing an empty value.
    if (data) {
        info.insert(WindowInfoKey::accessibilityData, *data);
    }
}

bool ScreenshotManager::accessibilityDecidesPaste(const RunningApplication& application)
{
    // Decided by the bundle identifier alone; an application without one does not count as a
    // browser.
    return application.bundleIdentifier && BrowserKinds::fromRawValue(*application.bundleIdentifier);
}

// The reader is a member, so the manager has to outlive the task returned here.
QCoro::Task<std::optional<QString>> ScreenshotManager::getSelectedText(std::optional<RunningApplication> application)
{
    co_return co_await m_selectedTextReader.getSelectedText(std::move(application));
}

QCoro::Task<bool> ScreenshotManager::isTableAppWithMultipleSelection(RunningApplication application,
                                                                     WindowInfo windowInfo)
{
    co_return co_await m_spreadsheetProbe.isTableAppWithMultipleSelection(std::move(application),
                                                                          std::move(windowInfo));
}

// A missing window, an unusable window number and a capture without an image each log their own
// reason, then meet at the common error at the end. Only a missing application returns earlier, as
// there is no name to report.
std::optional<QImage> ScreenshotManager::captureActiveWindow(const std::optional<RunningApplication>& requested)
{
    const std::optional<RunningApplication> application = applicationOrFrontmost(requested);
    if (!application) {
        QLOG(m_logger, LogLevel::error, "captureActiveWindow(app:)", QStringLiteral("❌ No active application found"));
        return std::nullopt;
    }
    // The name serves the log only; the window is matched by process identifier.
    const QString name = application->localizedName.value_or(QStringLiteral("Unknown"));
    QLOG(m_logger, LogLevel::debug, "captureActiveWindow(app:)", QStringLiteral("\n🔍 Capturing active window..."));
    QLOG(m_logger, LogLevel::debug, "captureActiveWindow(app:)", QStringLiteral("📱 Active app: ") + name);
    QLOG(m_logger, LogLevel::debug, "captureActiveWindow(app:)",
         QStringLiteral("Process ID: ") + QString::number(application->processIdentifier));

    const std::optional<WindowDescription> window = findWindow(*application);
    if (!window) {
        QLOG(m_logger, LogLevel::error, "captureActiveWindow(app:)",
             QStringLiteral("  ❌ Failed to get front window info"));
        logApplicationState(*application);
    } else if (!window->number || *window->number < 0 || *window->number > 0xFFFFFFFFLL) {
        // A number that is missing, negative or above 4294967295, the largest unsigned 32-bit
        // value, never gets as far as the capture.
        QLOG(m_logger, LogLevel::error, "captureActiveWindow(app:)",
             QStringLiteral("  ❌ Failed to get window number from window info"));
    } else {
        const int options = ScreenshotQualities::windowImageOptions(currentScreenshotQuality());
        // Dereferenced without a check because findWindow() returns only windows that have bounds;
        // loosening isCapturableWindow() would break this.
        const QRect bounds = *window->bounds;
        const QStringList details = {
            QStringLiteral("Window details:"),
            QStringLiteral("  Window Number: ") + QString::number(*window->number),
            QStringLiteral("  Window Bounds: ") + rectText(bounds),
            QStringLiteral("  Window Layer: ") + QString::number(window->layer.value_or(-1)),
            QStringLiteral("  Window Alpha: ") + QString::number(window->alpha.value_or(0.0), 'f', 1),
            QStringLiteral("Attempting capture with:"),
            QStringLiteral("  Options: 8"),
            QStringLiteral("  Image Options: ") + QString::number(options),
        };
        for (const QString& line : details) {
            QLOG(m_logger, LogLevel::debug, "captureActiveWindow(app:)", line);
        }
        if (auto image = m_screenCapture.captureWindow(*window->number, bounds, options)) {
            QLOG(m_logger, LogLevel::debug, "captureActiveWindow(app:)",
                 QStringLiteral("  ✅ Window captured successfully"));
            return image;
        }
        QLOG(m_logger, LogLevel::error, "captureActiveWindow(app:)",
             QStringLiteral("  ❌ CGWindowListCreateImage returned nil"));
    }
    QLOG(m_logger, LogLevel::error, "captureActiveWindow(app:)",
         QStringLiteral("Failed to capture window for ") + name);
    return std::nullopt;
}

void ScreenshotManager::logApplicationState(const RunningApplication& application)
{
    // Logged when no window qualified: a hidden or terminated application can explain why the list
    // held none for it.
    const QStringList lines = {
        QStringLiteral("Active app details:"),
        QStringLiteral("  Bundle ID: ") + application.bundleIdentifier.value_or(QStringLiteral("unknown")),
        QStringLiteral("  Activated: ") + boolText(application.isActive),
        QStringLiteral("  Hidden: ") + boolText(application.isHidden),
        QStringLiteral("  Terminated: ") + boolText(application.isTerminated),
    };
    for (const QString& line : lines) {
        QLOG(m_logger, LogLevel::debug, "captureActiveWindow(app:)", line);
    }
}

// Reports nothing: without an application or a window it simply returns, and the later capture
// looks both up again and logs what is missing. The capture does not depend on this call having
// been made.
void ScreenshotManager::prepareActiveWindowCapture()
{
    const std::optional<RunningApplication> application = m_windowSystem.frontmostApplication();
    if (!application) {
        return;
    }
    if (const std::optional<WindowDescription> window = findWindow(*application); window && window->bounds) {
        // Passes on the size from the window list, the same bounds captureActiveWindow() hands to
        // the capture. A window without a number goes in as 0.
        m_screenCapture.prepareCapture(window->number.value_or(0), window->bounds->size());
    }
}

QCoro::Task<std::optional<QImage>> ScreenshotManager::captureScreenshot(bool activeWindowOnly,
                                                                        std::optional<RunningApplication> application)
{
    // A restore still pending from an earlier capture must not take this capture's symbol away.
    m_iconRestore.stop();
    const bool symbolShown = m_recordingIndicator.showRecordingSymbol();
    // The screen's image holds the tray, so it is taken once the symbol is drawn there. A window's
    // image never holds it: that capture goes on at once (a paste's request waits for two of
    // them), and the symbol stays up as long as it would have.
    if (symbolShown && !activeWindowOnly) {
        // Suspends only this coroutine; the event loop keeps running, which lets the tray draw the
        // symbol.
        co_await QCoro::sleepFor(kRecordingSymbolDelay);
    }
    // Both kinds of capture keep the symbol up about equally long. A screen capture has already
    // waited 150 ms and restores the icon 100 ms after its image; a window capture has not waited
    // and restores it 150 + 100 = 250 ms after.
    std::optional<QImage> image;
    if (activeWindowOnly) {
        image = captureActiveWindow(application);
    } else if (const auto screen = m_windowSystem.mainScreenFrame()) {
        image =
            m_screenCapture.captureRect(*screen, ScreenshotQualities::screenImageOptions(currentScreenshotQuality()));
    }
    // The symbol lingers a moment after the capture without holding the caller up.
    m_iconRestore.start(symbolShown && activeWindowOnly ? kRecordingSymbolDelay + kAfterCaptureDelay
                                                        : kAfterCaptureDelay);
    // Absent when the window capture failed or there is no main screen; the icon's restore has
    // been started in either case.
    co_return image;
}

// The quality's factor is scaled to the writer's range of 0 to 100 and rounded, not cut off: as a
// double, 0.29 * 100 falls just short of 29, which a plain conversion to int would turn into 28.
std::optional<QByteArray> ScreenshotManager::pngRepresentation(const QImage& image, ScreenshotQuality quality)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter encoder(&buffer, "png");
    // Qt's PNG quality runs the other way to compression: 100 stores, 0 compresses hardest.
    encoder.setQuality(qRound(ScreenshotQualities::pngCompressionFactor(quality) * 100));
    // The null check comes first, so the writer is never asked to encode an image without pixels.
    // A failed write also gives up whatever the buffer holds by then.
    if (image.isNull() || !encoder.write(image)) {
        return std::nullopt;
    }
    return png;
}

bool ScreenshotManager::saveScreenshot(const QImage& image, const QString& path)
{
    // Read once, so that the log below names the quality the file was really encoded with even if
    // the setting changes meanwhile.
    const ScreenshotQuality quality = currentScreenshotQuality();
    const std::optional<QByteArray> encoded = pngRepresentation(image, quality);
    if (!encoded) {
        QLOG(m_logger, LogLevel::error, "saveScreenshot(cgImage:to:)",
             QStringLiteral("Failed to create PNG representation for screenshot"));
        return false;
    }
    const QByteArray& png = *encoded;

    // Captures show what the user had on screen: readable by the user only.
    QString error;
    if (!PrivateFile::writeAtomically(path, png, &error)) {
        QLOG(m_logger, LogLevel::error, "saveScreenshot(cgImage:to:)",
             QStringLiteral("Failed to save screenshot to ") + path + QStringLiteral(": ") + error);
        return false;
    }

    // Reached only after the file is written; the size logged is that of the encoded PNG, not of
    // the pixels in memory.
    logSavedScreenshot(image, quality, png.size(), path);
    return true;
}

void ScreenshotManager::logSavedScreenshot(const QImage& image, ScreenshotQuality quality, qsizetype bytes,
                                           const QString& path)
{
    // Units step by 1024: 1572864 bytes are logged as 1.50MB (1536.00KB).
    const double kilobytes = bytes / 1024.0;
    const QStringList details = {
        QStringLiteral("\nScreenshot Details:"),
        QStringLiteral("Quality Setting: ") + ScreenshotQualities::rawValue(quality),
        QStringLiteral("Resolution Option: ") + QString::number(ScreenshotQualities::screenImageOptions(quality)),
        QStringLiteral("Compression Factor: ") + QString::number(ScreenshotQualities::pngCompressionFactor(quality)),
        QStringLiteral("File size: ") + QString::number(kilobytes / 1024.0, 'f', 2) + QStringLiteral("MB (") +
            QString::number(kilobytes, 'f', 2) + QStringLiteral("KB)"),
        QStringLiteral("Image dimensions: ") + QString::number(image.width()) + QStringLiteral(" x ") +
            QString::number(image.height()),
        QStringLiteral("Bits per pixel: ") + QString::number(image.depth()),
        QStringLiteral("Bytes per row: ") + QString::number(image.bytesPerLine()),
        QStringLiteral("Path: ") + path + QStringLiteral("\n"),
    };
    for (const QString& line : details) {
        QLOG(m_logger, LogLevel::debug, "saveScreenshot(cgImage:to:)", line);
    }
}

QImage ScreenshotManager::createTextThumbnail(const QString& text)
{
    // The leading :: is needed: without it the name would find this one-argument member, which
    // hides the free function.
    return ::createTextThumbnail(text, m_logger);
}
