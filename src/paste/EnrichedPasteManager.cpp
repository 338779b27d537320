/*
 * Runs a paste from reading the front window to typing the answer. performEnrichedPaste gathers
 * the context and a screenshot and sends them to the prediction API; the streamed chunks pass
 * through handleChunk to the direct or the queue handler, and from there to keys, pasteboard or
 * result queue. Each paste has its own PasteRun with a stop source, a target window and failure
 * flags, while m_taskCancelled, m_activeStreamId and m_generation are shared between pastes.
 * Clicks and focus changes stop a run. The manager may be destroyed during a wait, so
 * performEnrichedPaste tests a QPointer after its waits.
 */
#include "EnrichedPasteManager.h"
#include "CursorEmojiOverlay.h"

#include "KeystrokeOutput.h"
#include "PasteResultManager.h"
#include "PasteboardOutput.h"
#include "TypingPart.h"

#include "capture/PngEncoder.h"
#include "capture/ScreenshotManager.h"
#include "capture/SessionManager.h"
#include "core/AnalyticsManager.h"
#include "core/BoolText.h"
#include "core/DomainError.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/RootOwned.h"
#include "core/SelectedMagicPasteModel.h"
#include "core/ToastPresenter.h"
#include "core/services/APIClient.h"
#include "core/services/APIError.h"
#include "platform/ApplicationTables.h"
#include "platform/Pasteboard.h"
#include "platform/PreciseDelay.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroFuture>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

const QString kFailureToast = QStringLiteral("Failed to paste. Please try again.");
const QString kFieldLeft = QStringLiteral("The focus moved to another element of the window during the paste");
constexpr double kToastSeconds = 5;

// Tabs to paste: alone as plain text, a rich field fits them to its own collapsing white space
// (Chromium's contenteditable keeps a space nobody sees); as markup that keeps white space they stay
// tabs, and a plain field takes the plain text beside it.
QString tabsMarkup(const QString& tabs)
{
    return QStringLiteral("<span style=\"white-space:pre\">") + tabs + QStringLiteral("</span>");
}

QString seconds(const QElapsedTimer& startTime)
{
    // Seconds with two decimals for the log lines: 1234 ms becomes "1.23".
    return QString::number(double(startTime.elapsed()) / 1000.0, 'f', 2);
}

} // namespace

EnrichedPasteManager& EnrichedPasteManager::shared()
{
    return RootOwned<EnrichedPasteManager>::shared();
}

// The result queue and the model name come as functions that are called at each use, so neither is
// asked for while the manager is being built.
EnrichedPasteManager::EnrichedPasteManager(Collaborators c)
    : m_apiClient(c.apiClient)
    , m_logger(c.logger)
    , m_windowSystem(c.windowSystem)
    , m_accessibility(c.accessibility)
    , m_screenshots(c.screenshots)
    , m_sessions(c.sessions)
    , m_analytics(c.analytics)
    , m_toasts(c.toasts)
    , m_notifications(c.notifications)
    , m_keyboard(c.keyboard)
    , m_keystrokes(c.keystrokes)
    , m_pasteboardOutput(c.pasteboardOutput)
    , m_pasteboard(c.pasteboard)
    , m_inputMonitor(c.inputMonitor)
    , m_overlay(c.overlay)
    , m_pasteResults(std::move(c.pasteResults))
    , m_webappURL(std::move(c.webappURL))
    , m_pasteModel(std::move(c.pasteModel))
{
}

EnrichedPasteManager::~EnrichedPasteManager()
{
    // Ends the transfers of the runs still listed. Their coroutines may outlive the manager; they
    // hold their run by shared pointer and leave when they find their QPointer empty.
    stopAllStreams();
    disableClickMonitor();
}

void EnrichedPasteManager::preparePaste()
{
    // Done ahead of the paste itself. The clean-up of the newest paste drops the prepared snapshot
    // again.
    m_pasteboardOutput.prepareSnapshot();
}

// The arguments are taken by value because the coroutine goes on after the caller's own variables
// may be gone. There are three ways out besides success: a failure before the context is known
// goes to handleEarlyFailure, a later one to handleFailedPaste, and a cancelled paste returns with
// neither.
QCoro::Task<> EnrichedPasteManager::performEnrichedPaste(std::optional<QString> hintJson, QString mode,
                                                         std::optional<QString> selectedText,
                                                         std::optional<QSet<QString>> selectedContextPaths)
{
    QElapsedTimer startTime;
    startTime.start();
    QLOG(m_logger, LogLevel::debug, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
         QStringLiteral("\n🔄 Starting enriched paste operation (mode: ") + mode + QStringLiteral(")..."));
    if (hintJson) {
        QLOG(m_logger, LogLevel::debug, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
             QStringLiteral("💡 Hint JSON provided: ") + *hintJson);
    }
    if (selectedContextPaths) {
        QLOG(m_logger, LogLevel::debug, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
             QStringLiteral("💡 Selected Context Paths: ") + QString::number(selectedContextPaths->size()));
    }
    // Clearing the shared flag cannot revive an earlier direct paste: stopDirectStreams sets that
    // run's own stop request, which stays set, and the reset stream id makes its late chunks
    // inactive. Earlier queued runs go on.
    m_taskCancelled = false;
    m_activeStreamId.reset();
    stopDirectStreams();
    auto run = std::make_shared<PasteRun>();
    // The number lets the clean-up posted at the end of this paste see whether a newer one has
    // started since.
    run->generation = ++m_generation;
    run->queued = mode == kAsyncPasteMode;
    m_runs.append(run);

    const QPointer<EnrichedPasteManager> self(this);
    // However the paste coroutine ends, its run is let go and its windows are tidied away.
    const auto deferredCleanUp = qScopeGuard([self, run] {
        if (self) {
            self->m_windowSystem.endObservation(run->focusWatch);
            run->fieldWatch.reset();
            // The run leaves the list here, so later calls that stop streams no longer reach it;
            // the coroutine's own shared pointer keeps it alive to the end.
            self->m_runs.removeOne(run);
            // Posted to the event loop instead of run here. A paste that starts before it is
            // delivered has raised m_generation, and cleanUpPasteUI then leaves the newer paste's
            // monitor and overlay alone.
            QTimer::singleShot(0, self, [self, generation = run->generation] { self->cleanUpPasteUI(generation); });
        }
    });

    std::optional<PasteContext> context;
    try {
        // Asked first, so that no screenshot is taken and no request sent for an answer that could
        // not be typed. The throw lands in the catch below and is reported as an early failure.
        if (!m_keyboard.isAvailable()) {
            throw DomainError(errorDomain, noTypingPath,
                              QStringLiteral("Keys cannot be sent to other applications on this desktop"));
        }
        context = co_await preparePasteContext(mode);
    } catch (...) {
        // With the manager gone there is no logger, toast or analytics left to report to, so the
        // exception is dropped.
        if (!self) {
            co_return;
        }
        handleEarlyFailure(printedForm(std::current_exception()), startTime, mode, hintJson);
        co_return;
    }
    if (!self) {
        co_return;
    }
    // Fixed for the whole run: the key guard and the focus checks compare the window in front with
    // this one, not with the one in front when the request is sent.
    run->targetWindow = context->targetWindow;
    setUpPasteUI(mode, *context, startTime, hintJson, *run);
    // A queued paste lets the user go on working in other windows, so a focus change must not stop
    // it. handleAsyncPasteChunk checks the window itself before it types.
    if (!run->queued) {
        watchTargetFocus(run, context->targetApp.processIdentifier);
    }
    // However the paste ends (failed, cancelled, or with no result for the queue), it leaves no
    // "Processing..." row of its own behind.
    const auto releaseRow = qScopeGuard([self, context, run] {
        // Guards run in reverse order, so the row is released before deferredCleanUp drops the
        // run. The context in this guard is a copy made before completeWindowInfo adds to the
        // original, so it names the row by the same bundle and title as setUpPasteUI did.
        if (self) {
            self->releasePendingResult(*context, *run);
        }
    });

    try {
        const QByteArray png = co_await captureAndPrepareScreenshot(hintJson, context->bundleId, {});
        if (!self) {
            co_return;
        }
        // Collects an accessibility read that preparePasteContext only started. It has been
        // running beside the screenshot, so the two waits overlap instead of adding up.
        co_await completeWindowInfo(*context);
        if (!self) {
            co_return;
        }
        // Asked after completeWindowInfo, when the window info is as full as it gets. typeChunk
        // uses the answer to decide whether tab characters are pasted instead of typed.
        run->pastesTabs = context->tabKeyMovesFocus();
        const std::optional<QString> clipboard = currentClipboardIfAllowed();
        // The clipboard is the user's data from another application: its length only.
        QLOG(m_logger, LogLevel::debug, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
             QStringLiteral("🔍 Current clipboard: ") +
                 (clipboard ? QStringLiteral("%1 characters").arg(clipboard->size()) : QStringLiteral("nil")));
        // Must come before the cancel check below: stopWhenFieldLeft also requests a stop, and the
        // paste would otherwise end without its failure toast.
        if (run->fieldLeft) {
            throw DomainError(errorDomain, focusLeftField, kFieldLeft);
        }
        // Both are needed. A newer paste clears m_taskCancelled, but it has set the stop request
        // of this run if it is a direct one; a cancel sets both.
        if (m_taskCancelled || run->stop.stop_requested()) {
            QLOG(m_logger, LogLevel::debug,
                 "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
                 QStringLiteral("🚫 Operation cancelled before API call."));
            co_return;
        }
        co_await performApiCallAndHandleStream(png, *context, hintJson, selectedText, clipboard, mode,
                                               selectedContextPaths, run);
        if (!self) {
            co_return;
        }
        // handleOutputStopped sets the flag without throwing, and handleChunk ignores what still
        // streams in. The failure is raised here, once the transfer is through.
        if (run->outputFailed) {
            throw DomainError(errorDomain, outputFailed,
                              QStringLiteral("The generated text could not be typed or pasted into the front window"));
        }
        // The stopped transfer may also return without an exception, so the flag is tested here as
        // well as in the catch.
        if (run->fieldLeft) {
            throw DomainError(errorDomain, focusLeftField, kFieldLeft);
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        // The transfer we ended ourselves: the paste was cancelled, it did not fail. Unless we ended it because the
        // focus left the field, which nobody asked for.
        if (run->stop.stop_requested() && !run->fieldLeft) {
            QLOG(m_logger, LogLevel::debug,
                 "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
                 QStringLiteral("⏹️ Paste operation cancelled during/after stream handling."));
            co_return;
        }
        // Once the field was left, the exception may tell no more than that the transfer was
        // ended, so the real cause is reported in its place.
        const QString description = run->fieldLeft ? kFieldLeft : printedForm(std::current_exception());
        QLOG(m_logger, LogLevel::error, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
             QStringLiteral("❌ Error caught in performEnrichedPaste: ") + description);
        handleFailedPaste(description, startTime, mode, *context, hintJson);
        co_return;
    }
    // A cancelled transfer that ends without an exception arrives here. It must not count as a
    // success, and a click has already been tracked by cancelPasteOperation.
    if (m_taskCancelled || run->stop.stop_requested()) {
        QLOG(m_logger, LogLevel::debug, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
             QStringLiteral("⏹️ Paste operation cancelled during/after stream handling."));
        co_return;
    }
    co_await handleSuccessfulPaste(startTime, *context, mode, hintJson);
}

// Finds out where the paste goes and whether it may go there. It reports trouble by throwing a
// DomainError, which performEnrichedPaste turns into an early failure, so a context that is
// returned has passed isPasteAllowed.
QCoro::Task<PasteContext> EnrichedPasteManager::preparePasteContext(QString mode)
{
    Q_UNUSED(mode);
    QLOG(m_logger, LogLevel::debug, "preparePasteContext(mode:)", QStringLiteral("🎯 Preparing paste context..."));
    const std::optional<RunningApplication> app = m_windowSystem.frontmostApplication();
    if (!app) {
        QLOG(m_logger, LogLevel::error, "preparePasteContext(mode:)",
             QStringLiteral("❌ Failed to get active application"));
        throw DomainError(errorDomain, noActiveApplication, QStringLiteral("Failed to get active application"));
    }
    QLOG(m_logger, LogLevel::debug, "preparePasteContext(mode:)",
         QStringLiteral("🎯 Active app: ") + app->localizedName.value_or(QStringLiteral("unknown")) +
             QStringLiteral(" (") + app->bundleIdentifier.value_or(QStringLiteral("unknown")) + QStringLiteral(")"));
    PasteContext context;
    context.targetApp = *app;
    // Without a focused window the target stays empty, and isTargetInFront then holds for as long
    // as no window has the focus.
    if (const std::optional<FocusedWindow> focused = m_windowSystem.focusedWindow()) {
        context.targetWindow = focused->id;
    }
    // When the accessibility data decides whether the paste is allowed, it has to be there before
    // isPasteAllowed runs. Otherwise the read is merely started here and its result is awaited in
    // completeWindowInfo, after the screenshot.
    const bool decides = ScreenshotManager::accessibilityDecidesPaste(*app);
    if (!decides) {
        context.accessibilityRead = m_screenshots.readAccessibilityData(*app);
    }
    const QPointer<EnrichedPasteManager> self(this);
    // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
    QCoro::Task<WindowInfo> reading = m_screenshots.getActiveWindowInfo(
        app, decides ? ScreenshotManager::AccessibilityRead::now : ScreenshotManager::AccessibilityRead::later);
    context.activeWindowInfo = co_await std::move(reading);
    // The exception does no more than unwind to performEnrichedPaste, which tests its own pointer
    // first and returns without a toast or a log line.
    if (!self) {
        throw DomainError(errorDomain, noActiveApplication, QStringLiteral("The paste was let go"));
    }
    // In the other case the info is still waiting for its accessibility data, and
    // completeWindowInfo logs it when that has been added.
    if (decides) {
        logWindowInfo(context);
    }
    context.bundleId = textValue(context.activeWindowInfo, WindowInfoKey::bundleIdentifier);
    const QVariant accessibility = context.activeWindowInfo.value(WindowInfoKey::accessibilityData);
    // Without a map here the browser address stays empty, and isPasteAllowed goes by the
    // application alone.
    if (accessibility.typeId() == QMetaType::QVariantMap) {
        context.browserUrl = textValue(accessibility.toMap(), QStringLiteral("browser_url"));
    }

    const auto [allowed, message] = isPasteAllowed(context.bundleId, context.browserUrl);
    // Both refusals in isPasteAllowed carry a message, so the optional holds a value whenever the
    // paste is not allowed.
    if (!allowed) {
        m_toasts.show(*message, ToastKind::info, kToastSeconds);
        throw DomainError(errorDomain, pasteRefused, *message);
    }
    context.isTableAppWithMultipleSelection =
        co_await m_screenshots.isTableAppWithMultipleSelection(*app, context.activeWindowInfo);
    // Nothing but the log line needs the manager here. The context is a local of this coroutine
    // and can be returned even when the manager is gone.
    if (self) {
        QLOG(m_logger, LogLevel::debug, "preparePasteContext(mode:)",
             QStringLiteral("🤖 Is Table App: ") + boolText(context.isTableAppWithMultipleSelection));
    }
    co_return context;
}

std::pair<bool, std::optional<QString>>
EnrichedPasteManager::isPasteAllowed(const std::optional<QString>& bundleId,
                                     const std::optional<QString>& browserUrl) const
{
    // The blocked applications are checked first, so their message is used when the browser
    // address would be refused as well.
    if (bundleId && ApplicationTables::pasteBlockedIdentifiers().contains(*bundleId)) {
        return {false, QStringLiteral("Apologies, I can't paste here.")};
    }
    const QString webapp = m_webappURL.toString();
    // The test for an empty address matters: each string starts with the empty string, so an unset
    // web app address would refuse pasting into any page whose address is known.
    if (browserUrl && !webapp.isEmpty() && browserUrl->startsWith(webapp)) {
        return {false, QStringLiteral("Hahahaha, nice try! There's nothing to paste here.")};
    }
    return {true, std::nullopt};
}

// Works on the caller's context by reference across a wait. That holds because
// performEnrichedPaste keeps the context in its own frame and awaits this call before it uses the
// context again.
QCoro::Task<> EnrichedPasteManager::completeWindowInfo(PasteContext& context)
{
    // Nothing is pending when preparePasteContext already had the data read at once, and it has
    // logged the window info in that case.
    if (!context.accessibilityRead) {
        co_return;
    }
    // Taking the read out empties the field, so a second call would return at once and not add the
    // data twice.
    const AccessibilityManager::Read read = *std::exchange(context.accessibilityRead, std::nullopt);
    const QPointer<EnrichedPasteManager> self(this);
    // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
    QCoro::Task<std::optional<AccessibilityInfo>> reading = AccessibilityManager::result(read);
    const std::optional<AccessibilityInfo> data = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    ScreenshotManager::addAccessibilityData(context.activeWindowInfo, data);
    logWindowInfo(context);
}

void EnrichedPasteManager::logWindowInfo(const PasteContext& context)
{
    QLOG(m_logger, LogLevel::debug, "preparePasteContext(mode:)",
         QStringLiteral("🪟 Window info: ") +
             QString::fromUtf8(
                 QJsonDocument(QJsonObject::fromVariantMap(context.activeWindowInfo)).toJson(QJsonDocument::Compact)));
}

void EnrichedPasteManager::setUpPasteUI(const QString& mode, const PasteContext& context,
                                        const QElapsedTimer& startTime, const std::optional<QString>& hintJson,
                                        PasteRun& run)
{
    QLOG(m_logger, LogLevel::debug, "setUpPasteUI(mode:)", QStringLiteral("🎨 Setting up paste UI for mode: ") + mode);
    // Called for a queued paste too, although it is hidden again below: the overlay handles both
    // calls in order on the event loop, so that paste leaves no sparkles on screen.
    m_overlay.show();
    if (mode == kAsyncPasteMode) {
        // The id marks the pending row as this run's own. releasePendingResult hands it back at
        // the end, so a row of a newer request for the same window is not removed.
        run.requestId = m_pasteResults().trackPasteRequest(context.bundleId, context.windowTitle(), hintJson,
                                                           context.targetApp, context.targetWindow);
        m_overlay.hide();
        // A monitor left by an earlier direct paste would stop this one at the next click, since
        // cancelActiveStream ends queued runs as well.
        disableClickMonitor();
    } else {
        // The monitor keeps the start time and the hint, so that a cancelling click can report how
        // long the paste ran and with which hint.
        enableClickMonitor(startTime, hintJson);
    }
}

// Only a row still pending for this very request goes: a result, or a newer request's row, stays.
void EnrichedPasteManager::releasePendingResult(const PasteContext& context, const PasteRun& run)
{
    // A direct run has no request id, because setUpPasteUI tracks a request just in the queued
    // mode. For such a run there is no row to release.
    if (run.requestId) {
        m_pasteResults().removePasteRequestAndReload(context.bundleId, context.windowTitle(), run.requestId);
    }
}

// Turns the two ways a capture can fail into exceptions of their own, so the caller gets PNG bytes
// or a reason and has no empty value to test.
QCoro::Task<QByteArray> EnrichedPasteManager::captureAndPrepareScreenshot(std::optional<QString> hintJson,
                                                                          std::optional<QString> bundleId,
                                                                          std::function<void()> duringTheWait)
{
    Q_UNUSED(hintJson);
    Q_UNUSED(bundleId);
    QLOG(m_logger, LogLevel::debug, "captureAndPrepareScreenshot(hintJson:bundleId:)",
         QStringLiteral("📸 Capturing and preparing screenshot..."));
    const std::optional<WindowCapture> capture = co_await captureBest(std::nullopt, std::move(duringTheWait));
    if (!capture) {
        QLOG(m_logger, LogLevel::error, "captureAndPrepareScreenshot(hintJson:bundleId:)",
             QStringLiteral("❌ Failed to capture screenshot"));
        throw DomainError(errorDomain, captureFailed, QStringLiteral("Failed to capture active window screenshot"));
    }
    // A capture without PNG bytes means that the image was taken but its encoding failed, which
    // captureBest returns apart from a missing image.
    if (!capture->png) {
        throw DomainError(errorDomain, pngConversionFailed, QStringLiteral("Failed to convert image to PNG data"));
    }
    QLOG(m_logger, LogLevel::debug, "captureAndPrepareScreenshot(hintJson:bundleId:)",
         QStringLiteral("✅ Screenshot captured and converted to PNG"));
    co_return *capture->png;
}

QCoro::Task<std::optional<QImage>>
EnrichedPasteManager::takeScreenshotWithCursorGuaranteed(std::optional<RunningApplication> app)
{
    // Hands out the image alone. One whose PNG encoding failed is still returned here, unlike in
    // captureAndPrepareScreenshot.
    const std::optional<WindowCapture> capture = co_await captureBest(std::move(app));
    co_return capture ? std::optional<QImage>(capture->image) : std::nullopt;
}

int EnrichedPasteManager::chosenCapture(const std::optional<QByteArray>& firstPng,
                                        const std::optional<QByteArray>& secondPng)
{
    // The larger PNG wins, and the first is kept on a tie or when either is missing. Sizes 1000
    // and 1010 give 1; 1010 and 1010 give 0.
    return firstPng && secondPng && firstPng->size() < secondPng->size() ? 1 : 0;
}

// Each capture is encoded on a worker as soon as it is taken, the first during the wait, and the
// chosen one's bytes are kept so that nothing is encoded twice.
QCoro::Task<std::optional<EnrichedPasteManager::WindowCapture>>
EnrichedPasteManager::captureBest(std::optional<RunningApplication> app, std::function<void()> duringTheWait)
{
    const QPointer<EnrichedPasteManager> self(this);
    QLOG(m_logger, LogLevel::debug, "takeScreenshotWithCursorGuaranteed(app:)",
         QStringLiteral("📸 Taking screenshot with cursor guaranteed"));
    const std::optional<QImage> first = co_await m_screenshots.captureScreenshot(true, app);
    // Started right after the first capture, so the time spent on the callback counts towards the
    // delay between the captures.
    QElapsedTimer wait;
    wait.start();
    std::optional<QFuture<std::optional<PngEncoder::Encoded>>> firstEncoding;
    if (first) {
        // The lambda holds its own handle to the implicitly shared image, so the worker does not
        // depend on this coroutine's variables.
        firstEncoding = QtConcurrent::run([image = *first] { return PngEncoder::encodeReusing(image); });
    }
    // An empty function is skipped, which is what captureAndPrepareScreenshot passes on for an
    // ordinary paste.
    if (self && duringTheWait) {
        duringTheWait();
    }
    // Only what is left of the delay is waited for. A callback that took 10 ms shortens it by 10
    // ms, and one longer than the whole delay brings it to zero, not below.
    co_await preciseDelay(
        std::max(kScreenshotDelay - std::chrono::milliseconds(wait.elapsed()), std::chrono::milliseconds::zero()));
    if (!self) {
        co_return std::nullopt;
    }
    const std::optional<QImage> second = co_await m_screenshots.captureScreenshot(true, app);
    if (!self) {
        co_return std::nullopt;
    }
    std::optional<PngEncoder::Encoded> firstEncoded;
    if (firstEncoding) {
        // Awaited after the second capture, not before it, so that a slow encoding does not push
        // the captures further apart.
        firstEncoded = co_await *firstEncoding;
    }
    // Comparing needs both images. With one missing there is no result at all, and
    // captureAndPrepareScreenshot reports the capture as failed.
    if (!first || !second) {
        QLOG(m_logger, LogLevel::error, "takeScreenshotWithCursorGuaranteed(app:)",
             QStringLiteral("❌ Failed to capture one or both screenshots"));
        co_return std::nullopt;
    }
    // Only what changed between the captures (a caret, a line typed) is deflated again while the
    // request waits. Named, not a temporary of the co_await: GCC 12 may destroy such a temporary
    // (and the first encoding it holds) twice.
    QFuture<std::optional<PngEncoder::Encoded>> secondEncoding =
        QtConcurrent::run([image = *second, earlier = firstEncoded] {
            // The earlier encoding is copied into the lambda, so the pointer passed here stays
            // valid for as long as the worker runs. It is null when the first encoding failed, and
            // the second image is then encoded without it.
            return PngEncoder::encodeReusing(image, earlier ? &*earlier : nullptr);
        });
    const std::optional<PngEncoder::Encoded> secondEncoded = co_await secondEncoding;
    const std::optional<QByteArray> firstPng = firstEncoded ? std::optional(firstEncoded->png) : std::nullopt;
    const std::optional<QByteArray> secondPng = secondEncoded ? std::optional(secondEncoded->png) : std::nullopt;
    if (!self) {
        co_return std::nullopt;
    }
    if (!firstPng || !secondPng) {
        QLOG(m_logger, LogLevel::error, "takeScreenshotWithCursorGuaranteed(app:)",
             QStringLiteral("❌ Failed to convert images to PNG data"));
        // If just the second encoding failed, firstPng still has its bytes and the paste goes on
        // with the first capture. If the first failed, the PNG is empty and the caller has to
        // handle that.
        co_return WindowCapture{*first, firstPng};
    }
    QLOG(m_logger, LogLevel::debug, "takeScreenshotWithCursorGuaranteed(app:)",
         QStringLiteral("📊 Screenshot sizes - First: %1 bytes, Second: %2 bytes")
             .arg(firstPng->size())
             .arg(secondPng->size()));
    const WindowCapture chosen =
        chosenCapture(firstPng, secondPng) == 1 ? WindowCapture{*second, secondPng} : WindowCapture{*first, firstPng};
    QLOG(m_logger, LogLevel::debug, "takeScreenshotWithCursorGuaranteed(app:)",
         QStringLiteral("✅ Selected screenshot size: %1 bytes").arg(chosen.png->size()));
    co_return chosen;
}

std::optional<QString> EnrichedPasteManager::currentClipboardIfAllowed()
{
    // Without permission the clipboard is not read at all, and the request carries no value
    // instead of an empty text.
    if (!m_analytics.isClipboardAllowed()) {
        return std::nullopt;
    }
    return m_pasteboard.text();
}

// Builds the request, streams the answer and returns when the transfer has ended. Errors of the
// transfer pass through to performEnrichedPaste; a failed output does not throw here but is noted
// in the run.
QCoro::Task<> EnrichedPasteManager::performApiCallAndHandleStream(QByteArray pngData, PasteContext context,
                                                                  std::optional<QString> hintJson,
                                                                  std::optional<QString> selectedText,
                                                                  std::optional<QString> currentClipboard, QString mode,
                                                                  std::optional<QSet<QString>> selectedContextPaths,
                                                                  std::shared_ptr<PasteRun> run)
{
    const QPointer<EnrichedPasteManager> self(this);
    QString windowInfoJson = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(context.activeWindowInfo)).toJson(QJsonDocument::Compact));
    if (windowInfoJson.isEmpty()) {
        windowInfoJson = QStringLiteral("{}");
    }
    QLOG(m_logger, LogLevel::debug,
         "performApiCallAndHandleStream(pngData:activeWindowInfo:hintJson:selectedText:"
         "currentClipboard:mode:isTableAppWithMultipleSelection:bundleId:selectedContextPaths:)",
         QStringLiteral("🤖 Processing screenshot for prediction..."));
    const QUuid streamId = QUuid::createUuid();
    // A queued stream does not claim the active id, because routeChunk never asks for it in that
    // mode.
    if (mode != kAsyncPasteMode) {
        QLOG(m_logger, LogLevel::info,
             "performApiCallAndHandleStream(pngData:activeWindowInfo:hintJson:selectedText:"
             "currentClipboard:mode:isTableAppWithMultipleSelection:bundleId:selectedContextPaths:)",
             QStringLiteral("🔌 Setting active stream ID: ") + streamId.toString(QUuid::WithoutBraces).toUpper());
        // Has to be set before predictStream starts, or routeChunk would drop the first chunks as
        // coming from an inactive stream.
        m_activeStreamId = streamId;
    }
    const std::optional<Session> session = m_sessions.currentSession();

    PredictionRequest request;
    request.deviceId = m_analytics.getDeviceId();
    // Having no session does not stop the paste; the request then goes out with an empty session
    // id.
    request.sessionId = session ? session->sessionId : QString();
    request.windowInfo = windowInfoJson;
    // The bytes are moved, not copied, so pngData must not be read after this line.
    request.screenshot = std::move(pngData);
    request.hint = hintJson;
    request.selectedText = selectedText;
    request.currentClipboard = currentClipboard;
    request.mode = mode;
    request.selectedContextPaths = selectedContextPaths;

    // Gathers what handleChunk needs for each chunk. The run is shared, so flags set while one
    // chunk is handled are seen by the next and by performEnrichedPaste.
    const StreamCall call{
        mode, streamId, context.bundleId, context.activeWindowInfo, context.isTableAppWithMultipleSelection, run};
    // The lambda is itself a coroutine and reads its captures from the lambda object after a wait.
    // The object is therefore a named local, which lives until predictStream has been awaited.
    const ChunkConsumer onChunk = [self, call](QJsonObject chunk) -> QCoro::Task<> {
        if (self) {
            co_await self->handleChunk(std::move(chunk), call);
        }
    };
    // The token belongs to this run alone, so stopping one run leaves the transfers of the others
    // as they are.
    co_await m_apiClient.predictStream(std::move(request), onChunk, run->stop.get_token());
    if (!self) {
        co_return;
    }
    // A newer direct paste may have put its own id here during the wait. Resetting that one would
    // make its chunks inactive, so only this stream's own id is cleared.
    if (m_activeStreamId == streamId) {
        m_activeStreamId.reset();
    }
    QLOG(m_logger, LogLevel::debug,
         "performApiCallAndHandleStream(pngData:activeWindowInfo:hintJson:selectedText:"
         "currentClipboard:mode:isTableAppWithMultipleSelection:bundleId:selectedContextPaths:)",
         QStringLiteral("✅ API call and stream handling completed."));
}

QCoro::Task<> EnrichedPasteManager::handleChunk(QJsonObject json, StreamCall call)
{
    // The shared flag and the active id are read anew for each chunk, so a cancel or a newer paste
    // between two chunks takes effect on the very next one.
    const ChunkRoute route = routeChunk(json, {call.mode, call.streamId, m_activeStreamId, m_taskCancelled});
    if (route.action == ChunkRoute::Action::dropCancelled) {
        co_return;
    }
    if (route.action == ChunkRoute::Action::dropInactive) {
        QLOG(m_logger, LogLevel::debug, "onChunk", QStringLiteral("🚫 Ignoring chunk from inactive stream"));
        co_return;
    }
    // Once an output has failed, the rest of the answer is dropped too; otherwise a later chunk
    // could land in the field with a gap before it.
    if (call.run->outputFailed || call.run->fieldLeft) {
        QLOG(m_logger, LogLevel::debug, "onChunk", QStringLiteral("🚫 Ignoring chunk after a failed output"));
        co_return;
    }
    // Asked before the text is built, because turning a chunk back into JSON is costly when it
    // holds a whole base64 image.
    if (m_logger.isVerbose()) {
        QLOG(m_logger, LogLevel::debug, "onChunk",
             QStringLiteral("📋 Parsed JSON: ") + QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }
    // The chunk's own mode decides, not the mode of the request, so one stream can reach both
    // handlers.
    if (route.async) {
        co_await handleAsyncPasteChunk(route, call.bundleId, call.activeWindowInfo,
                                       call.isTableAppWithMultipleSelection, call.run);
    } else {
        co_await handleDirectPasteChunk(route, call.isTableAppWithMultipleSelection, call.run);
    }
}

QCoro::Task<> EnrichedPasteManager::handleDirectPasteChunk(ChunkRoute route, bool isTableAppWithMultipleSelection,
                                                           std::shared_ptr<PasteRun> run)
{
    if (m_taskCancelled) {
        co_return;
    }
    const QPointer<EnrichedPasteManager> self(this);
    // Remembered before anything goes out. If the output stops and the count has changed by then,
    // a click cancelled the paste and the output itself did not fail.
    const quint64 clicks = m_cancellingClicks;
    // Starts as true so that a chunk without content, which sends nothing, is not taken for a
    // failed output below.
    bool reached = true;
    switch (route.action) {
    case ChunkRoute::Action::type:
        QLOG(m_logger, LogLevel::debug, "handleDirectPasteChunk(json:isTableAppWithMultipleSelection:)",
             QStringLiteral("📝 Basic: Extracted text: ") + KeystrokeOutput::quoted(route.content));
        reached = co_await typeChunk(route.content, isTableAppWithMultipleSelection, run, clicks);
        break;
    case ChunkRoute::Action::pasteImage:
        QLOG(m_logger, LogLevel::debug, "handleDirectPasteChunk(json:isTableAppWithMultipleSelection:)",
             QStringLiteral("🖼️ Basic: Pasting image"));
        reached = co_await pasteImage(route.content, run->targetWindow);
        break;
    case ChunkRoute::Action::pasteText:
        QLOG(m_logger, LogLevel::debug, "handleDirectPasteChunk(json:isTableAppWithMultipleSelection:)",
             QStringLiteral("📋 Basic: Pasting text_paste: ") + KeystrokeOutput::quoted(route.content));
        reached = co_await pasteText(route.content, run->targetWindow);
        break;
    default:
        // Only logged: the run goes on, and a later chunk may still hold something to type or
        // paste.
        QLOG(m_logger, LogLevel::error, "handleDirectPasteChunk(json:isTableAppWithMultipleSelection:)",
             QStringLiteral("❌ Basic: No 'text', 'image', or 'text_paste' field found"));
        break;
    }
    if (self && !reached) {
        handleOutputStopped(*run, clicks);
    }
}

// Queues pasted content under the window the paste started in, and types text when that window is
// in front. Unlike the direct handler it treats a window that left the front as normal, and the
// run carries on.
QCoro::Task<> EnrichedPasteManager::handleAsyncPasteChunk(ChunkRoute route, std::optional<QString> bundleId,
                                                          WindowInfo activeWindowInfo,
                                                          bool isTableAppWithMultipleSelection,
                                                          std::shared_ptr<PasteRun> run)
{
    if (m_taskCancelled) {
        co_return;
    }
    const QPointer<EnrichedPasteManager> self(this);
    const quint64 clicks = m_cancellingClicks;
    switch (route.action) {
    case ChunkRoute::Action::type: {
        QLOG(m_logger, LogLevel::debug,
             "handleAsyncPasteChunk(json:bundleId:activeWindowInfo:isTableAppWithMultipleSelection:)",
             QStringLiteral("📝 Async: Extracted text: ") + KeystrokeOutput::quoted(route.content));
        // The user may have moved on: the text goes only into the window the paste started in.
        if (!isTargetInFront(*run)) {
            QLOG(m_logger, LogLevel::warning,
                 "handleAsyncPasteChunk(json:bundleId:activeWindowInfo:isTableAppWithMultipleSelection:)",
                 QStringLiteral("⚠️ Async: the paste's window is no longer in front; text not typed"));
            // Skips this chunk alone. Images and texts for the queue are still saved when they
            // come, and a later text is typed if the window is in front again.
            co_return;
        }
        const bool typed = co_await typeChunk(route.content, isTableAppWithMultipleSelection, run, clicks);
        // With no new click and the window gone from the front, the user has merely moved on: a
        // warning is enough and the stream keeps running. A click or an output that failed in the
        // right window goes to handleOutputStopped.
        if (self && !typed && clicks == m_cancellingClicks && !isTargetInFront(*run)) {
            QLOG(m_logger, LogLevel::warning,
                 "handleAsyncPasteChunk(json:bundleId:activeWindowInfo:isTableAppWithMultipleSelection:)",
                 QStringLiteral("⚠️ Async: the paste's window left the front; the rest of the text is not typed"));
        } else if (self && !typed) {
            handleOutputStopped(*run, clicks);
        }
        break;
    }
    case ChunkRoute::Action::queueImage:
        QLOG(m_logger, LogLevel::debug,
             "handleAsyncPasteChunk(json:bundleId:activeWindowInfo:isTableAppWithMultipleSelection:)",
             QStringLiteral("🖼️ Async: Saving image"));
        // Saved under the application and title recorded when the paste began, so the result is
        // filed with that window even if another one is in front by now.
        m_pasteResults().savePasteResult(PasteImage{route.content}, bundleId,
                                         textValue(activeWindowInfo, WindowInfoKey::windowTitle), std::nullopt);
        break;
    case ChunkRoute::Action::queueText:
        QLOG(m_logger, LogLevel::debug,
             "handleAsyncPasteChunk(json:bundleId:activeWindowInfo:isTableAppWithMultipleSelection:)",
             QStringLiteral("📋 Async: Saving text_paste: ") + KeystrokeOutput::quoted(route.content));
        m_pasteResults().savePasteResult(route.content, bundleId,
                                         textValue(activeWindowInfo, WindowInfoKey::windowTitle));
        break;
    default:
        QLOG(m_logger, LogLevel::error,
             "handleAsyncPasteChunk(json:bundleId:activeWindowInfo:isTableAppWithMultipleSelection:)",
             QStringLiteral("❌ Async: No 'text', 'image', or 'text_paste' field found"));
        break;
    }
}

// An output that posted nothing (or stopped early): after a click it was the click's doing; a
// window that left the front ends the paste as a cancel would; anything else is a failure.
void EnrichedPasteManager::handleOutputStopped(PasteRun& run, quint64 clicksBefore)
{
    // stopWhenFieldLeft has already stopped the run and noted the reason, and performEnrichedPaste
    // will report that one failure.
    if (run.fieldLeft) {
        return;
    }
    if (!isTargetInFront(run)) {
        // The click that raised another window usually sits unread behind the focus change.
        m_inputMonitor.deliverPendingPresses();
    }
    // Compared after the pending presses were delivered, because delivering one can run
    // cancelPasteOperation, which raises the count. That call has then shown the toast and stopped
    // the streams.
    if (clicksBefore != m_cancellingClicks) {
        return;
    }
    if (!isTargetInFront(run)) {
        QLOG(m_logger, LogLevel::warning, "handleOutputStopped(run:)",
             QStringLiteral("⚠️ The window in front changed during the paste; nothing more goes to it"));
        // Ends the paste as cancelled, so performEnrichedPaste returns without a failure toast.
        cancelActiveStream();
        return;
    }
    QLOG(m_logger, LogLevel::error, "handleOutputStopped(run:)",
         QStringLiteral("❌ The output reached no window; the paste stops"));
    // Noted instead of thrown, as this runs inside the chunk handler. performEnrichedPaste raises
    // the error after the stream.
    run.outputFailed = true;
}

// A dialog of the target's own (a terminal asking about a pasted line break) counts as another
// window too: keys meant for the document would answer it.
void EnrichedPasteManager::watchTargetFocus(const std::shared_ptr<PasteRun>& run, qint64 process)
{
    // The run owns the field watch, whose callback refers back to the run. A shared pointer in
    // that callback would make a cycle and keep both alive; a weak one lets the run go.
    const std::weak_ptr<PasteRun> watched(run);
    run->focusWatch = m_windowSystem.observeActivations(this, [this, watched] {
        if (const std::shared_ptr<PasteRun> run = watched.lock()) {
            stopWhenTargetLeft(*run);
        }
    });
    const QPointer<EnrichedPasteManager> self(this);
    run->fieldWatch = m_accessibility.watchFocusedField(process, [self, watched] {
        const std::shared_ptr<PasteRun> run = watched.lock();
        // Both can be gone when the callback comes: the manager, or the run whose coroutine has
        // ended.
        if (self && run) {
            self->stopWhenFieldLeft(*run);
        }
    });
}

void EnrichedPasteManager::stopWhenTargetLeft(PasteRun& run)
{
    // Activations also arrive when the target itself comes to the front, and more may follow after
    // the stop. Neither may cancel anything here.
    if (run.stop.stop_requested() || isTargetInFront(run)) {
        return;
    }
    QLOG(m_logger, LogLevel::warning, "stopWhenTargetLeft(run:)",
         QStringLiteral("⚠️ The window in front changed during the paste; nothing more goes to it"));
    // Ended before the cancel, since one departure is enough: coming back to the window does not
    // resume the paste.
    m_windowSystem.endObservation(run.focusWatch);
    cancelActiveStream();
    m_pasteboardOutput.giveBackNow();
}

// Unlike another window taking the focus, nothing the user did tells them why the paste stopped:
// it fails, with its toast.
void EnrichedPasteManager::stopWhenFieldLeft(PasteRun& run)
{
    // A field change after a cancel must not set fieldLeft, or the catch in performEnrichedPaste
    // would report the cancelled paste as a failure.
    if (run.stop.stop_requested() || run.fieldLeft) {
        return;
    }
    QLOG(
        m_logger, LogLevel::warning, "stopWhenFieldLeft(run:)",
        QStringLiteral("⚠️ The focus moved to another element of the window during the paste; nothing more goes to "
                       "it"));
    // Set before the stop is requested. A stop request runs its callbacks on the spot, so code
    // they wake must already find the flag, which tells this failure from a cancel.
    run.fieldLeft = true;
    run.fieldWatch.reset();
    m_overlay.hide();
    // Stops this run alone and leaves m_taskCancelled as it is, unlike cancelActiveStream, which
    // ends the other runs too.
    run.stop.request_stop();
    m_pasteboardOutput.giveBackNow();
}

// Makes the test that typing asks before it sends keys. It looks at the state at the time of the
// call, not of its making, so a click, a lost field or another window in front stops a text that
// is already under way. The window system is asked last, after the tests that only read memory.
KeyGuard EnrichedPasteManager::keysMayGo(std::shared_ptr<PasteRun> run, quint64 clicks)
{
    const QPointer<EnrichedPasteManager> self(this);
    return [self, run, clicks] {
        return self && self->m_cancellingClicks == clicks && !run->fieldLeft && self->isTargetInFront(*run);
    };
}

// Where the Tab key would move the focus, each run of tab characters is pasted, as a pasted part's
// tab lands: typed, it would send the rest of the answer to the next field. The table mode's keys
// stay keys, as they move between cells on purpose.
QCoro::Task<bool> EnrichedPasteManager::typeChunk(QString text, bool replaceEnterWithTab, std::shared_ptr<PasteRun> run,
                                                  quint64 clicks)
{
    const KeyGuard mayGo = keysMayGo(run, clicks);
    // The text goes out in one piece in table mode, where the field keeps the Tab key for typing,
    // or when it holds no tab.
    if (replaceEnterWithTab || !run->pastesTabs || !text.contains(u'\t')) {
        co_return co_await simulateKeyPress(std::move(text), replaceEnterWithTab, mayGo, run->targetWindow);
    }
    // The text "a", two tabs, "b" goes out in three steps: "a" as keys, the two tabs in one paste,
    // "b" as keys.
    for (const TypingPart& part : typingParts(text)) {
        // Asked before each part because pasteText takes no guard of its own, and the previous
        // part may have taken a while.
        if (!mayGo()) {
            co_return false;
        }
        bool reached = false;
        if (part.pastedTabs) {
            QLOG(m_logger, LogLevel::debug, "typeChunk(text:run:)",
                 QStringLiteral("⇥ Pasting %1 tab character(s): the Tab key would move the focus out of the field")
                     .arg(part.text.size()));
            reached = co_await pasteText(tabsMarkup(part.text), run->targetWindow);
        } else {
            reached = co_await simulateKeyPress(part.text, false, mayGo, run->targetWindow);
        }
        // The remaining parts are given up, as typing on would leave a hole in the text. What went
        // out before stays in the field.
        if (!reached) {
            co_return false;
        }
    }
    co_return true;
}

bool EnrichedPasteManager::isTargetInFront(const PasteRun& run)
{
    const std::optional<FocusedWindow> focused = m_windowSystem.focusedWindow();
    // Two empty values are equal, so a paste that began with no focused window still has its
    // target while there is none. If just one side is empty, the target is not in front.
    return (focused ? std::optional(focused->id) : std::nullopt) == run.targetWindow;
}

QCoro::Task<bool> EnrichedPasteManager::simulateKeyPress(QString text, bool replaceEnterWithTab, KeyGuard mayType,
                                                         std::optional<quint64> intoWindow)
{
    // The turn is held until this coroutine ends, so keys and pastes of two runs do not mix. It
    // needs a name: an unnamed turn would be given back before the first key. A text that
    // typeChunk splits takes a turn for each part.
    const OutputTurns::Turn turn = co_await m_outputTurns.take();
    co_return co_await m_keystrokes.simulateKeyPress(std::move(text), replaceEnterWithTab, std::move(mayType),
                                                     intoWindow);
}

QCoro::Task<bool> EnrichedPasteManager::pasteText(QString text, std::optional<quint64> intoWindow)
{
    // Takes its turn from the same object as typing, so a paste waits until the keys of another
    // run are through.
    const OutputTurns::Turn turn = co_await m_outputTurns.take();
    co_return co_await m_pasteboardOutput.pasteText(std::move(text), intoWindow);
}

QCoro::Task<bool> EnrichedPasteManager::pasteImage(QString base64, std::optional<quint64> intoWindow)
{
    // As with text, the turn lasts until the pasteboard output has finished, not merely until it
    // has begun.
    const OutputTurns::Turn turn = co_await m_outputTurns.take();
    co_return co_await m_pasteboardOutput.pasteImage(std::move(base64), intoWindow);
}

// Reached when the stream ended without a failure or a cancel. It tells the rest of the
// application, records the paste and marks the session as active.
QCoro::Task<> EnrichedPasteManager::handleSuccessfulPaste(QElapsedTimer startTime, PasteContext context, QString mode,
                                                          std::optional<QString> hintJson)
{
    QLOG(m_logger, LogLevel::debug, "handleSuccessfulPaste(startTime:context:mode:hintJson:)",
         QStringLiteral("✨ Enriched paste completed successfully in ") + seconds(startTime) + QStringLiteral("s\n"));
    m_notifications.post(NotificationNames::enrichedPasteCompleted);
    m_analytics.trackPasteComplete(context.targetApp.localizedName.value_or(QStringLiteral("Unknown")),
                                   context.bundleId.value_or(QStringLiteral("unknown")),
                                   QStringLiteral("enriched_paste"));
    // A second, fuller record beside trackPasteComplete: this one carries the duration, the mode,
    // the hint and the window.
    trackEnrichedPaste(startTime, true, mode, false, hintJson, &context);
    m_sessions.recordActivity();
    QLOG(m_logger, LogLevel::debug, "handleSuccessfulPaste(startTime:context:mode:hintJson:)",
         QStringLiteral("📊 Analytics tracked (success)"));
    // The sole coroutine keyword in this body. Without it the function would be an ordinary one
    // that returns no task.
    co_return;
}

void EnrichedPasteManager::handleFailedPaste(const QString& error, const QElapsedTimer& startTime, const QString& mode,
                                             const PasteContext& context, const std::optional<QString>& hintJson)
{
    QLOG(m_logger, LogLevel::error, "handleFailedPaste(error:startTime:mode:context:hintJson:)",
         QStringLiteral("❌ Enriched paste failed after ") + seconds(startTime) + QStringLiteral("s. Error: ") + error);
    // The user sees one general message; the description of the error goes to the log alone.
    m_toasts.show(kFailureToast, ToastKind::error, kToastSeconds);
    trackEnrichedPaste(startTime, false, mode, false, hintJson, &context);
    QLOG(m_logger, LogLevel::debug, "handleFailedPaste(error:startTime:mode:context:hintJson:)",
         QStringLiteral("📊 Analytics tracked (failure)"));
}

void EnrichedPasteManager::handleEarlyFailure(const QString& error, const QElapsedTimer& startTime, const QString& mode,
                                              const std::optional<QString>& hintJson)
{
    QLOG(m_logger, LogLevel::error, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
         QStringLiteral("❌ Error caught in performEnrichedPaste: ") + error);
    QLOG(m_logger, LogLevel::error, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
         QStringLiteral("❌ Enriched paste failed early during setup after ") + seconds(startTime) +
             QStringLiteral("s. Error: ") + error);
    m_toasts.show(kFailureToast, ToastKind::error, kToastSeconds);
    // No context was completed at this point, so the record goes out without an application,
    // bundle or window title.
    trackEnrichedPaste(startTime, false, mode, false, hintJson, nullptr);
}

// The one place that builds the detailed record, for success, failure and cancel alike. A null
// context, as after an early failure or a click, leaves the three target fields empty, and a
// missing hint becomes an empty string.
void EnrichedPasteManager::trackEnrichedPaste(const QElapsedTimer& startTime, bool success, const QString& mode,
                                              bool cancelled, const std::optional<QString>& hintJson,
                                              const PasteContext* context)
{
    AnalyticsManager::EnrichedPaste event{
        .duration = double(startTime.elapsed()) / 1000.0,
        .model = m_pasteModel(),
        .success = success,
        .mode = mode,
        .cancelled = cancelled,
        .hint = hintJson.value_or(QString()),
        .targetBundleId = context ? context->bundleId : std::nullopt,
        .targetAppName = context ? context->appName() : std::nullopt,
        .targetWindowTitle = context ? context->windowTitle() : std::nullopt,
        .requestId = std::nullopt,
    };
    m_analytics.trackEnrichedPaste(event);
}

// A paste's clean-up; a newer paste keeps its own click watch and sparkles.
void EnrichedPasteManager::cleanUpPasteUI(quint64 generation)
{
    // If paste 4 ends when paste 5 has begun, 4 differs from 5 and nothing is touched; the
    // clean-up of paste 5 does the work later.
    if (generation != m_generation) {
        return;
    }
    disableClickMonitor();
    m_overlay.hide();
    // Drops a snapshot that preparePaste took. The generation test above keeps an older paste from
    // dropping one that belongs to a newer paste.
    m_pasteboardOutput.dropPreparedSnapshot();
    QLOG(m_logger, LogLevel::debug, "performEnrichedPaste(withHintJson:mode:selectedText:selectedContextPaths:)",
         QStringLiteral("🎨 UI cleanup executed via defer"));
}

void EnrichedPasteManager::enableClickMonitor(QElapsedTimer startTime, std::optional<QString> hint)
{
    // The old monitor carries the start time and hint of its own paste. Left in place beside the
    // new one, it would make a single click cancel and report twice.
    if (m_clickMonitor) {
        m_inputMonitor.removeMonitor(*m_clickMonitor);
        m_clickMonitor.reset();
        QLOG(m_logger, LogLevel::debug, "enableClickMonitor(startTime:hint:)",
             QStringLiteral("🖱️ Removed existing click monitor before setting up a new one"));
    }
    const QPointer<EnrichedPasteManager> self(this);
    // The callback holds copies of the start time and the hint, because it can fire long after
    // this function has returned.
    m_clickMonitor = m_inputMonitor.addMouseDownMonitor([self, startTime, hint] {
        if (self) {
            self->cancelPasteOperation(QStringLiteral("you clicked elsewhere"), startTime, hint);
        }
    });
    QLOG(m_logger, LogLevel::debug, "enableClickMonitor(startTime:hint:)",
         QStringLiteral("🖱️ Click monitor setup complete"));
}

void EnrichedPasteManager::disableClickMonitor()
{
    // Makes repeated calls harmless: the set-up of a queued paste, the clean-up and the destructor
    // call this without knowing whether a monitor is there.
    if (!m_clickMonitor) {
        return;
    }
    m_inputMonitor.removeMonitor(*m_clickMonitor);
    m_clickMonitor.reset();
    QLOG(m_logger, LogLevel::debug, "disableClickMonitor()", QStringLiteral("🖱️ Click monitor disabled"));
}

void EnrichedPasteManager::cancelPasteOperation(const QString& reason, QElapsedTimer startTime,
                                                std::optional<QString> hint)
{
    // Raised before the streams are stopped, so that an output which ends because of the stop
    // already sees the new count and is put down to the click, not to a failure.
    ++m_cancellingClicks;
    cancelActiveStream();
    // Removed with the first click, so that further clicks do not cancel, show a toast or track
    // again.
    if (m_clickMonitor) {
        m_inputMonitor.removeMonitor(*m_clickMonitor);
        m_clickMonitor.reset();
    }
    QLOG(m_logger, LogLevel::debug, "cancelPasteOperation(reason:startTime:hint:)",
         QStringLiteral("🛑 Monitor removed due to ") + reason);
    m_overlay.hide();
    const QString message = QStringLiteral("Paste cancelled because ") + reason + QStringLiteral("!");
    QLOG(m_logger, LogLevel::info, "cancelPasteOperation(reason:startTime:hint:)", message);
    m_toasts.show(message, ToastKind::info, kToastSeconds);
    // performEnrichedPaste tracks nothing for a cancelled paste, so the record is made here.
    // Neither the mode nor the context is known in this function, so they go out empty.
    trackEnrichedPaste(startTime, false, QString(), true, hint, nullptr);
}

// The common end for a cancelling click and a lost target window. It shows no toast and tracks
// nothing; cancelPasteOperation adds both for a click.
void EnrichedPasteManager::cancelActiveStream()
{
    m_overlay.hide();
    QLOG(m_logger, LogLevel::debug, "cancelActiveStream()",
         QStringLiteral("🔌 Cancelling active stream ID: ") +
             (m_activeStreamId ? m_activeStreamId->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("nil")) +
             QStringLiteral(" due to external request."));
    m_activeStreamId.reset();
    // Stays set until the next paste begins. Until then the chunk handlers drop what still
    // arrives, whichever run it belongs to.
    m_taskCancelled = true;
    stopAllStreams();
}

void EnrichedPasteManager::stopDirectStreams()
{
    // performEnrichedPaste calls this before it adds its new run to the list, so a paste does not
    // stop itself.
    for (const std::shared_ptr<PasteRun>& run : std::as_const(m_runs)) {
        if (!run->queued) {
            run->stop.request_stop();
        }
    }
}

void EnrichedPasteManager::stopAllStreams()
{
    // Takes queued runs as well, unlike stopDirectStreams. Asking a run to stop a second time has
    // no effect, so runs that were already stopped need no test.
    for (const std::shared_ptr<PasteRun>& run : std::as_const(m_runs)) {
        run->stop.request_stop();
    }
}
