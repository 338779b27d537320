// Magic copy: the capture that feeds the current clipboard session.
#include "ScreenshotManager.h"

#include "CaptureFileName.h"
#include "CaptureFileWriter.h"
#include "EnrichedCopyEvent.h"
#include "ScreenshotProcessingOverlay.h"
#include "SessionManager.h"
#include "TextThumbnail.h"

#include "core/AnalyticsManager.h"
#include "core/InternetDateTime.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/QuorbellePaths.h"
#include "core/ToastPresenter.h"
#include "platform/ApplicationTables.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr double kToastSeconds = 5.0;

// Carries the outcome back from the worker. An empty `path` means the capture was not stored, and
// `error` then says why; `bytes` is the size of the encoded PNG, set before the write is tried.
struct SavedCapture {
    std::optional<QString> path;
    qsizetype bytes = 0;
    QString error;
};

// The PNG encoding and the file write, on a worker thread.
QFuture<SavedCapture> encodeAndWrite(const QImage& image, ScreenshotQuality quality, const QString& sessionId,
                                     const QString& timestamp)
{
    // Everything is captured by value because the worker can still be running after the caller's
    // references are gone. The folder is looked up here, on the calling thread, and travels with
    // the job.
    return QtConcurrent::run([image, quality, folder = QuorbellePaths::screenshots(), sessionId, timestamp] {
        SavedCapture saved;
        const std::optional<QByteArray> png = ScreenshotManager::pngRepresentation(image, quality);
        if (!png) {
            saved.error = QStringLiteral("Failed to create PNG representation for screenshot");
            return saved;
        }
        saved.bytes = png->size();
        saved.path = CaptureFileWriter::write(
            folder,
            [&](int number) {
                // The name is rebuilt for each number the writer passes in, while session, kind
                // and timestamp stay the same.
                return CaptureFileName::make(sessionId, QStringLiteral("screenshot"), timestamp, QStringLiteral("png"),
                                             number);
            },
            *png, &saved.error);
        return saved;
    });
}

// An unknown application, or one without a bundle identifier, does not count as excluded, so its
// selection is still asked for.
bool isSelectionExcluded(const std::optional<RunningApplication>& application)
{
    return application && application->bundleIdentifier &&
           ApplicationTables::selectedTextExcludedIdentifiers().contains(*application->bundleIdentifier);
}

} // namespace

// Chooses between two kinds of copy: selected text wins, and an image is taken only when there is
// none. The parameters are held by value in the coroutine, which outlives the call that started
// it.
QCoro::Task<> ScreenshotManager::magicCopy(bool activeWindowOnly, WindowInfo windowInfo, bool scrolling)
{
    // The clock starts before anything else, so the duration reported in `finishCopy` includes
    // reading the selection, the capture and the upload.
    CopyRun copy;
    copy.started.start();
    // Taken once: the same timestamp goes into the file name and the analytics event, so the two
    // can be matched.
    copy.timestamp = InternetDateTime::format(QDateTime::currentDateTimeUtc());

    // The copy's session names its file and receives its upload, even when the current session
    // changes while the copy runs.
    const std::optional<Session> session = m_sessionManager.currentSession();
    // This return comes before any file, panel or event exists, so there is nothing to undo.
    if (!session) {
        QLOG(m_logger, LogLevel::error, "magicCopy(activeWindowOnly:windowInfo:scrolling:)",
             QStringLiteral("No active session ID found for magic copy"));
        m_toasts.show(QStringLiteral("Error: No active session"), ToastKind::error, kToastSeconds);
        co_return;
    }
    copy.session = *session;
    QuorbellePaths::makePrivateFolder(QuorbellePaths::screenshots());

    // Read once, ahead of the first suspension. Window info, selection, plain capture and upload
    // all use this application, even if the user switches to another one while the copy runs.
    copy.frontApplication = m_windowSystem.frontmostApplication();
    copy.windowInfo = windowInfo;
    if (activeWindowOnly) {
        // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
        QCoro::Task<WindowInfo> reading = getActiveWindowInfo(copy.frontApplication);
        // What is read is merged into the entries the caller passed, not assigned over them.
        copy.windowInfo.insert(co_await std::move(reading));
    }
    QString selection;
    // For an excluded application the selection stays empty, which leads to the image branch
    // below.
    if (!isSelectionExcluded(copy.frontApplication)) {
        const std::optional<QString> selected = co_await getSelectedText(copy.frontApplication);
        // No selection and a selection of only whitespace end up the same: "  \n" trims to an
        // empty string, and an image is captured instead of blank text.
        selection = selected.value_or(QString()).trimmed();
    }
    // The key that joins `showProcessing` to the later `hideProcessing`. A new one for each copy
    // lets overlapping copies keep separate panels.
    copy.processingId = QUuid::createUuid();

    if (!selection.isEmpty()) {
        co_await copySelectedText(std::move(copy), std::move(selection));
    } else {
        co_await copyImage(std::move(copy), activeWindowOnly, scrolling);
    }
}

// The text is uploaded as metadata and the file is only a local companion to it. That is why a
// failed write does not stop this path, unlike the one in `copyImage`.
QCoro::Task<> ScreenshotManager::copySelectedText(CopyRun copy, QString selection)
{
    QLOG(m_logger, LogLevel::debug, "magicCopy(activeWindowOnly:windowInfo:scrolling:)",
         QStringLiteral("Selected text found, skipping screenshot capture"));
    QString error;
    const std::optional<QString> localPath = CaptureFileWriter::write(
        QuorbellePaths::screenshots(),
        [&](int number) {
            return CaptureFileName::make(copy.session.sessionId, QStringLiteral("text"), copy.timestamp,
                                         QStringLiteral("txt"), number);
        },
        selection.toUtf8(), &error);
    // On failure `localPath` stays empty and is passed on that way to the upload and the event;
    // the user gets no toast.
    if (localPath) {
        QLOG(m_logger, LogLevel::debug, "magicCopy(activeWindowOnly:windowInfo:scrolling:)",
             QStringLiteral("Saved selected text locally to: ") + *localPath);
    } else {
        QLOG(m_logger, LogLevel::error, "magicCopy(activeWindowOnly:windowInfo:scrolling:)",
             QStringLiteral("Failed to save selected text locally: ") + error);
    }

    // The overlay shows an image in either case, so the text is first drawn as a thumbnail. The
    // `true` gives the panel its full fixed width, whatever the width of that picture.
    m_processingOverlay.showProcessing(createTextThumbnail(thumbnailText(selection)), copy.processingId, true);
    const QVariantMap metadata{{QStringLiteral("selectedText"), selection},
                               {QStringLiteral("window_info"), copy.windowInfo}};
    // The session stored at the start is handed over explicitly, so a switch during the file write
    // does not redirect the upload.
    const std::optional<QString> requestId =
        co_await m_upload.processScreenshot(localPath, copy.frontApplication, metadata, copy.session);
    finishCopy(copy, QStringLiteral("magic_copy_text_only"), selection, localPath, requestId);
}

QCoro::Task<> ScreenshotManager::copyImage(CopyRun copy, bool activeWindowOnly, bool scrolling)
{
    // The scrolling capture removes the overlay it opened before it returns, however it ended.
    std::optional<QImage> image;
    if (scrolling) {
        // Takes no application: the scrolling capture looks up the front window itself, at the
        // time it starts.
        image = co_await captureScrollingScreenshot();
    } else {
        image = co_await captureScreenshot(activeWindowOnly, copy.frontApplication);
    }
    // A cancelled or failed capture ends quietly. The panel has not been shown yet, so leaving
    // without `finishCopy` strands nothing, and no event, activity or notification is recorded.
    if (!image) {
        co_return;
    }
    // Shown only after the capture, so this copy's own panel cannot appear in its image.
    m_processingOverlay.showProcessing(*image, copy.processingId, false);

    // An image that cannot be saved is not uploaded: the analysis would be of nothing.
    const std::optional<QString> localPath = co_await saveCapture(*image, copy.session.sessionId, copy.timestamp);
    // Stays empty when the save fails. The code still goes on to `finishCopy`, because the panel
    // is already up and has to be taken down.
    std::optional<QString> requestId;
    if (localPath) {
        const QVariantMap metadata{{QStringLiteral("window_info"), copy.windowInfo}};
        requestId = co_await m_upload.processScreenshot(localPath, copy.frontApplication, metadata, copy.session);
    } else {
        m_toasts.show(QStringLiteral("Failed to process screenshot. Please try again."), ToastKind::error,
                      kToastSeconds);
    }
    finishCopy(copy, QStringLiteral("magic_copy"), std::nullopt, localPath, requestId);
}

QCoro::Task<std::optional<QString>> ScreenshotManager::saveCapture(QImage image, QString sessionId, QString timestamp)
{
    // The quality is a main-thread global, so it is read here and given to the worker as a value.
    // The log line below then reports the quality that was really used, even if the setting
    // changes meanwhile.
    const ScreenshotQuality quality = currentScreenshotQuality();
    QFuture<SavedCapture> writing = encodeAndWrite(image, quality, sessionId, timestamp);
    const SavedCapture saved = co_await writing;
    // The worker reports both encoding and write failures through an empty path, so this one test
    // covers the two; `error` tells them apart in the log.
    if (!saved.path) {
        QLOG(m_logger, LogLevel::error, "saveScreenshot(cgImage:to:)",
             QStringLiteral("Failed to save screenshot: ") + saved.error);
        co_return std::nullopt;
    }
    logSavedScreenshot(image, quality, saved.bytes, *saved.path);
    co_return saved.path;
}

// The common end of both paths, reached once a panel has been shown, whether or not the save or
// upload succeeded. The optional arguments tell the event what is absent: an image copy has no
// selection, a failed save no path.
void ScreenshotManager::finishCopy(const CopyRun& copy, const QString& type, const std::optional<QString>& selection,
                                   const std::optional<QString>& localPath, const std::optional<QString>& requestId)
{
    // Not awaited: the panel lingers and fades on its own.
    m_processingOverlay.hideProcessing(copy.processingId);
    // Nanoseconds become seconds: 2,500,000,000 / 1e9 gives 2.5. The panel's wait and fade are not
    // included, since `hideProcessing` suspends at its delay and control returns here.
    const EnrichedCopyEvent event{
        copy.started.nsecsElapsed() / 1e9, copy.timestamp, type, selection, copy.windowInfo, localPath, requestId};
    m_analytics.trackEnrichedCopy(event.properties());
    m_sessionManager.recordActivity();
    m_notifications.post(NotificationNames::screenshotTaken);
}

// Passes the request on to the upload. Arguments are taken by value and moved, so they do not
// depend on the caller's variables while the upload is awaited.
QCoro::Task<std::optional<QString>> ScreenshotManager::processScreenshot(std::optional<QString> path,
                                                                         std::optional<RunningApplication> app,
                                                                         QVariantMap additionalMetadata,
                                                                         std::optional<Session> session)
{
    co_return co_await m_upload.processScreenshot(std::move(path), std::move(app), std::move(additionalMetadata),
                                                  std::move(session));
}
