/*
 * Carries an accepted answer back to its window in two stages. acceptPastePreview checks and
 * activates the target synchronously, then queues waitAndPaste, which polls for focus, closes the
 * popup, pastes and judges the result by two captures. m_isRunning spans the second stage and
 * blocks further acceptances until it ends. Because the object may be destroyed during a wait, the
 * coroutines check a QPointer after resuming and before they use members again.
 */
#include "PreviewPasteBack.h"

#include "core/Logger.h"
#include "core/ToastPresenter.h"
#include "platform/PreciseDelay.h"

#include <QElapsedTimer>
#include <QPointer>

namespace {

QString bundleIdOf(const std::optional<FocusedWindow>& target, const QString& absent)
{
    return target && target->application.bundleIdentifier ? *target->application.bundleIdentifier : absent;
}

// Hides the pointer's busy sign when the acceptance returns, whichever way it does.
class OverlayGuard {
public:
    explicit OverlayGuard(const std::function<void()>& hide)
        : m_hide(hide)
    {
    }
    ~OverlayGuard()
    {
        if (m_hide) {
            m_hide();
        }
    }
    OverlayGuard(const OverlayGuard&) = delete;
    OverlayGuard& operator=(const OverlayGuard&) = delete;

private:
    // A reference, not a copy: the function handed in must outlive the guard, as the one in
    // m_services does.
    const std::function<void()>& m_hide;
};

} // namespace

PreviewPasteBack::PreviewPasteBack(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void PreviewPasteBack::acceptPastePreview(const QString& contentToPaste, bool isImage,
                                          const std::optional<FocusedWindow>& target, std::optional<QPoint> panelOrigin,
                                          AnalyticsManager::PasteToApp event)
{
    Logger& logger = m_services.logger;
    QLOG(logger, LogLevel::debug, "acceptPastePreview(contentToPaste:isImage:)",
         QStringLiteral("HintPopupController: onAcceptPreview triggered."));
    if (m_isRunning) {
        // The answer is on its way already: a second Return must not paste it twice.
        QLOG(logger, LogLevel::debug, "acceptPastePreview(contentToPaste:isImage:)",
             QStringLiteral("HintPopupController: A paste-back is running; this acceptance is ignored."));
        return;
    }
    // Comes after the running check, so an ignored acceptance does not touch the busy sign.
    if (m_services.showCursorOverlay) {
        m_services.showCursorOverlay();
    }
    // Covers the synchronous stage only: the sign is hidden when acceptPastePreview returns,
    // before the queued wait starts.
    const OverlayGuard overlay(m_services.hideCursorOverlay);

    WindowSystem& windows = m_services.windowSystem;
    // The presence of a target is tested first because the other two tests dereference it. An
    // application can still run after its window has closed, so the window must have a frame too.
    const bool available = target && windows.isRunning(target->application) && windows.windowFrame(target->id);
    if (!available) {
        QLOG(logger, LogLevel::warning, "acceptPastePreview(contentToPaste:isImage:)",
             QStringLiteral("HintPopupController: Originating app is nil or terminated (") +
                 bundleIdOf(target, QStringLiteral("nil")) + QStringLiteral("). Cannot paste."));
        // No paste-back has started here, so neither finished() nor the analytics event follows.
        m_services.toasts.show(notAvailableText, ToastKind::error, toastSeconds);
        return;
    }

    QLOG(logger, LogLevel::debug, "acceptPastePreview(contentToPaste:isImage:)",
         QStringLiteral("HintPopupController: Attempting to activate originating app: ") +
             bundleIdOf(target, QStringLiteral("Unknown")));
    if (windows.activate(target->application, target->id)) {
        QLOG(logger, LogLevel::debug, "acceptPastePreview(contentToPaste:isImage:)",
             QStringLiteral("HintPopupController: Waiting for originating app to take focus..."));
        // The wait runs on its own, after this acceptance has returned.
        m_isRunning = true;
        // The lambda copies its arguments because the caller's references may be gone when the
        // event loop runs it. With this object as context, Qt drops the call if the object is
        // destroyed first. The flag is set before queueing, so a second acceptance in between is
        // already refused.
        QMetaObject::invokeMethod(
            this,
            [this, contentToPaste, isImage, window = *target, panelOrigin] {
                waitAndPaste(contentToPaste, isImage, window, panelOrigin);
            },
            Qt::QueuedConnection);
    } else {
        QLOG(logger, LogLevel::error, "acceptPastePreview(contentToPaste:isImage:)",
             QStringLiteral("HintPopupController: Failed to activate originating app: ") +
                 bundleIdOf(target, QStringLiteral("Unknown")) + QStringLiteral("."));
        // m_isRunning is still false on this path, so the user can accept again at once.
        m_services.toasts.show(switchFailedText, ToastKind::error, toastSeconds);
    }

    // Sent whatever becomes of the paste.
    event.source = analyticsSource;
    event.pasteText = contentToPaste;
    // Reached after a failed activation as well as after a queued paste, but not from the early
    // returns above.
    if (m_services.trackPasteToApp) {
        m_services.trackPasteToApp(event);
    }
}

// The text and target are taken by value so that they live in the coroutine's frame; references to
// the queued lambda's captures would dangle after the first suspension.
QCoro::Task<> PreviewPasteBack::waitAndPaste(QString contentToPaste, bool isImage, FocusedWindow target,
                                             std::optional<QPoint> panelOrigin)
{
    QPointer<PreviewPasteBack> self(this);
    const bool inFront = co_await waitUntilInFront(target);
    if (!self) {
        co_return;
    }
    Logger& logger = m_services.logger;
    if (!inFront) {
        QLOG(logger, LogLevel::error, "acceptPastePreview(contentToPaste:isImage:)",
             QStringLiteral("HintPopupController: Activation timed-out – paste cancelled."));
        m_services.toasts.show(switchFailedText, ToastKind::error, toastSeconds);
        // Cleared before the signal, so a slot connected to finished() can start another
        // acceptance straight away.
        m_isRunning = false;
        Q_EMIT finished();
        co_return;
    }

    // The popup closes while the pause before the paste runs.
    m_services.closeLargePreview();
    // The returned task is not awaited, which lets the closing overlap the pause. These callbacks
    // are called without a check, unlike the overlay and tracking ones, so they must be set.
    m_services.closePopup();
    co_await preciseDelay(m_services.pasteDelay);
    if (!self) {
        co_return;
    }
    QLOG(logger, LogLevel::debug, "acceptPastePreview(contentToPaste:isImage:)",
         QStringLiteral("HintPopupController: Activation confirmed ✅ – proceeding to paste."));
    // False covers a missing capture and a paste that did not arrive as well as an unchanged
    // window; they all lead to the reopening below.
    const bool pasted = co_await verifyPasteViaScreenshot(contentToPaste, isImage, target.id);
    if (!self) {
        co_return;
    }
    if (pasted) {
        QLOG(logger, LogLevel::debug, "acceptPastePreview(contentToPaste:isImage:)",
             QStringLiteral("HintPopupController: Paste verification succeeded – closing window."));
        m_services.closeLargePreview();
        m_services.closePopup();
    } else {
        QLOG(logger, LogLevel::warning, "acceptPastePreview(contentToPaste:isImage:)",
             QStringLiteral("HintPopupController: Paste verification failed – keeping window open for retry."));
        // Awaited, so the banner is requested after the reopening has finished rather than while
        // it is under way.
        co_await m_services.reopenPopup(panelOrigin);
        if (!self) {
            co_return;
        }
        m_services.showErrorBanner(pasteFailedText);
    }
    m_isRunning = false;
    Q_EMIT finished();
}

// The reference stays valid across the waits: it names the copy in waitAndPaste's frame, which
// remains suspended until this task ends.
QCoro::Task<bool> PreviewPasteBack::waitUntilInFront(const FocusedWindow& target)
{
    QPointer<PreviewPasteBack> self(this);
    QElapsedTimer waited;
    waited.start();
    // With the defaults, 2000 ms in steps of 50 ms, this makes about 40 checks at most. A target
    // already in front returns on the first check without a delay, and a limit of zero fails
    // without checking.
    while (waited.elapsed() < m_services.activationLimit.count()) {
        const std::optional<FocusedWindow> front = m_services.windowSystem.focusedWindow();
        // Both the window and its process must match; another window of the same application is
        // not enough.
        if (front && front->id == target.id && front->application.isSameProcess(target.application)) {
            co_return true;
        }
        co_await preciseDelay(m_services.activationPoll);
        if (!self) {
            co_return false;
        }
    }
    co_return false;
}

// True needs the whole chain to succeed: a capture before, a paste reported as delivered, a
// capture after, and a difference between the two.
QCoro::Task<bool> PreviewPasteBack::verifyPasteViaScreenshot(QString contentToPaste, bool isImage, quint64 window)
{
    QPointer<PreviewPasteBack> self(this);
    Logger& logger = m_services.logger;
    const std::optional<QImage> before = co_await m_services.captureFrontWindow();
    if (!self) {
        co_return false;
    }
    // Without a first capture the result could not be judged, so nothing is pasted.
    if (!before) {
        QLOG(logger, LogLevel::debug, "verifyPasteViaScreenshot(contentToPaste:isImage:)",
             QStringLiteral("Screenshot verification: failed to capture baseline screenshot."));
        co_return false;
    }
    bool pasted = false;
    if (isImage) {
        pasted = co_await m_services.pasteImage(contentToPaste, window);
    } else {
        pasted = co_await m_services.pasteText(contentToPaste, window);
    }
    if (!self) {
        co_return false;
    }
    // A change on screen after a paste that never reached the window is not its doing.
    if (!pasted) {
        QLOG(logger, LogLevel::info, "verifyPasteViaScreenshot(contentToPaste:isImage:)",
             QStringLiteral("Screenshot verification: the paste did not reach the window – failure"));
        co_return false;
    }
    // Gives the target time to redraw; a capture taken too early could still show the old picture
    // and count as a failure.
    co_await preciseDelay(m_services.verificationDelay);
    if (!self) {
        co_return false;
    }
    const std::optional<QImage> after = co_await m_services.captureFrontWindow();
    if (!self) {
        co_return false;
    }
    // An unknown result counts as a failure, so the popup comes back although the paste may have
    // arrived.
    if (!after) {
        QLOG(logger, LogLevel::debug, "verifyPasteViaScreenshot(contentToPaste:isImage:)",
             QStringLiteral("Screenshot verification: failed to capture after-paste screenshot – assuming failure."));
        co_return false;
    }
    // Pixel for pixel: the same test as comparing their PNG encodings byte for byte.
    const bool identical = *before == *after;
    QLOG(logger, LogLevel::info, "verifyPasteViaScreenshot(contentToPaste:isImage:)",
         QStringLiteral("Screenshot verification: ") + (identical ? QStringLiteral("screenshots identical – failure")
                                                                  : QStringLiteral("screenshots differ – success")));
    co_return !identical;
}
