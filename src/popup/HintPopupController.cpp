/*
 * Runs the life of the popup window: it opens the panel over the focused window, follows which
 * window the popup serves, sizes and places the panel, and hands the focus back at the close. An
 * opening runs through present, showWindowAsync and openPanel; closings end in closeWindowAsync.
 * m_isOpening and m_closeAfterOpening keep the two apart, since a close asked for during an
 * opening waits until the panel is up. The coroutines that wait during an opening or an activation
 * check a QPointer afterwards, because the controller may be gone by then.
 */
#include "popup/HintPopupController.h"

#include "popup/HintPopupViewModel.h"
#include "popup/PopupPlacement.h"

#include "core/BoolText.h"
#include "core/Logger.h"
#include "core/RootOwned.h"
#include "core/UserDefaults.h"
#include "paste/SpellbookViewModel.h"
#include "platform/PreciseDelay.h"
#include "platform/WindowSystem.h"

#include <QDeadlineTimer>
#include <QPointer>

namespace {

QString sizeText(QSize size)
{
    return QStringLiteral("(%1, %2)").arg(size.width()).arg(size.height());
}

// The absent text serves two cases: no window at all, and a window whose application has no bundle
// identifier.
QString identifierOf(const std::optional<FocusedWindow>& window, const QString& absent)
{
    if (!window) {
        return absent;
    }
    return window->application.bundleIdentifier.value_or(absent);
}

} // namespace

// m_logger and m_docking are built from the member m_services, not from the parameter it was moved
// out of, so m_services has to be declared before them.
HintPopupController::HintPopupController(HintPopupControllerServices services, HintPopupServices viewModelServices,
                                         QObject* parent)
    : HintPopupHost(parent)
    , m_services(std::move(services))
    , m_logger(m_services.logger)
    , m_docking(m_services.windowSystem, m_services.logger)
{
    m_viewModel = new HintPopupViewModel(this, std::move(viewModelServices), this);
    m_pasteBack = makePasteBack();
    setUpPanelMove();
    const QPointer<HintPopupController> self(this);
    // The hooks capture a QPointer instead of this. Once the controller is gone, the questions
    // answer false and the actions do nothing.
    m_keyMonitor = std::make_unique<HintPopupKeyMonitor>(
        m_logger, HintPopupKeyMonitor::Hooks{
                      .isPopupActive = [self] { return self && self->m_panel && self->m_panel->isActive(); },
                      .lastTurnHasResponse = [self] { return self && self->m_viewModel->lastTurnHasResponse(); },
                      .isSaveSpellPopoverVisible = [self] { return self && self->m_isSaveSpellPopoverVisible; },
                      .close =
                          [self] {
                              if (self) {
                                  self->closeAction();
                              }
                          },
                      .enter =
                          [self] {
                              if (self) {
                                  self->triggerEnterActionAsync();
                              }
                          },
                      .queuedPaste =
                          [self] {
                              if (!self) {
                                  return;
                              }
                              self->closeLargePreview();
                              // The hint, the paths and the target are read before the close,
                              // which clears m_originatingApp and may stop a running generation.
                              // Without a hint the popup still closes, but nothing is pasted.
                              const std::optional<QString> hint = self->m_viewModel->prepareHintForGeneration();
                              const QSet<QString> paths = self->m_viewModel->selectedContextPaths();
                              const std::optional<FocusedWindow> target = self->m_originatingApp;
                              self->closeWindowAsync();
                              if (hint) {
                                  self->pasteWhenBack(target, hint, QStringLiteral("async_paste"), paths);
                              }
                          },
                  });
    // The three signals share one slot, which works out the limits again for the panel's present
    // height. Before the first opening there is no panel and the slot does nothing.
    for (auto changed : {&HintPopupViewModel::turnsChanged, &HintPopupViewModel::initialUserSelectionChanged,
                         &HintPopupViewModel::isPreviewEnabledChanged}) {
        connect(m_viewModel, changed, this, &HintPopupController::updateHeightLimits);
    }
}

HintPopupController::~HintPopupController() = default;

HintPopupController& HintPopupController::shared()
{
    return RootOwned<HintPopupController>::shared();
}

// MARK: - Opening

void HintPopupController::presentPopup(bool resetViewModel, std::optional<QPoint> point)
{
    // Without a mode the view model keeps the one it has. The task is not awaited, so this call
    // returns as soon as present first has to wait.
    present(std::nullopt, resetViewModel, point);
}

void HintPopupController::presentPopup(const QString& mode, bool resetViewModel, std::optional<QPoint> point)
{
    present(mode, resetViewModel, point);
}

// Shows the popup, or raises it when it is already up, and then refreshes the context paths of the
// current session. A request that comes while another opening is under way returns at once, and
// its own mode and point are not applied.
QCoro::Task<> HintPopupController::present(std::optional<QString> mode, bool resetViewModel,
                                           std::optional<QPoint> point)
{
    if (m_isOpening) {
        QLOG(m_logger, LogLevel::debug, "presentPopup(resetViewModel:at:)",
             QStringLiteral("HintPopupController: An opening is under way; this request joins it."));
        co_return;
    }
    const QPointer<HintPopupController> self(this);
    // The mode is switched before the showing, and also for a popup that is already visible, which
    // showWindowAsync would merely raise.
    if (mode) {
        m_viewModel->switchToMode(*mode);
    }
    co_await showWindowAsync(resetViewModel, point);
    if (!self) {
        co_return;
    }
    m_viewModel->updateCurrentSessionContextPaths(m_services.currentSessionContentPaths());
}

QCoro::Task<> HintPopupController::showWindowAsync(bool resetViewModel, std::optional<QPoint> point)
{
    QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
         QStringLiteral("HintPopupController: showWindow triggered."));
    // A visible popup keeps its conversation, size and place: neither the reset flag nor the point
    // has an effect here.
    if (m_panel && m_panel->isVisible()) {
        QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
             QStringLiteral("HintPopupController: Window already visible. Bringing existing window to front."));
        m_panel->showAndActivate();
        co_return;
    }
    if (m_isOpening) {
        co_return;
    }
    const QPointer<HintPopupController> self(this);
    // Set before the first wait below, so that a second request or a close arriving while the
    // selection is being captured can see that an opening is under way.
    m_isOpening = true;
    // Read before the panel is shown. Afterwards the popup itself would have the focus, and
    // foreignFocusedWindow answers none for this process.
    setOriginatingApp(foreignFocusedWindow());
    QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
         QStringLiteral("HintPopupController: Captured originating app: ") +
             identifierOf(m_originatingApp, QStringLiteral("None")));
    if (resetViewModel) {
        // The selection is fetched while the served window still has the focus, but stored only
        // after resetState, so that the reset cannot wipe it. The same order holds for the
        // originating application.
        const std::optional<QString> selection = co_await m_viewModel->captureInitialSelection();
        if (!self) {
            co_return;
        }
        m_viewModel->resetState();
        m_viewModel->updateInitialSelection(selection);
        m_viewModel->updateOriginatingApp(originatingApplication());
    } else {
        // The kept conversation serves the window now in front too: the send tooltip, the
        // analytics and the spreadsheet test read the view model's copy, cleared at the close.
        m_viewModel->updateOriginatingApp(originatingApplication());
        QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
             QStringLiteral("HintPopupController: Attempting to restore last snapshot."));
        // The snapshot comes from the last close that had turns. With none stored, or while the
        // last paste is showing, the view model stays as it is.
        if (m_lastSnapshot && !m_viewModel->isShowingLastPaste()) {
            m_viewModel->applySnapshot(*m_lastSnapshot);
        }
    }
    // Has to be false before the postponed close below: with the flag still set, closeWindowAsync
    // would only note the request again and leave the panel open.
    m_isOpening = false;
    openPanel(point);
    if (m_closeAfterOpening) {
        m_closeAfterOpening = false;
        co_await closeWindowAsync();
    }
}

void HintPopupController::openPanel(std::optional<QPoint> point)
{
    buildPanelIfNeeded();
    // Without a panel the opening ends here: no observer is started, no keys are registered and
    // popupShown is not emitted.
    if (!m_panel) {
        QLOG(m_logger, LogLevel::error, "showWindowAsync(resetViewModel:at:)",
             QStringLiteral("HintPopupController: The popup window could not be made."));
        return;
    }
    QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
         QStringLiteral("HintPopupController: Creating and showing the popup window."));
    const bool withSelection = m_viewModel->initialUserSelection().has_value();
    const QSize screen = screenSize();
    const PopupPlacement::Opening opening =
        PopupPlacement::opening(m_services.userDefaults.numbersValue(windowSizeKey), withSelection, screen);
    // When the placement gives no height, the one remembered from an earlier resize or opening
    // stays in force for adjustHeightToContent.
    if (opening.lastAutoAdjustedHeight) {
        m_lastAutoAdjustedHeight = opening.lastAutoAdjustedHeight;
    }
    QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
         QStringLiteral("HintPopupController: Determined initial window size: ") + sizeText(opening.size) +
             QStringLiteral(", willShowPreviewInitially: ") + boolText(withSelection));
    // The limits go before the frame, because the panel would hold a new frame within the limits
    // left by the previous opening.
    m_panel->setSizeLimits(opening.minimum, opening.maximum);
    if (withSelection) {
        QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
             QStringLiteral("HintPopupController: Initializing with full resizability. Min height: 120.0"));
    } else {
        QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
             QStringLiteral("HintPopupController: Initializing with fixed height: %1").arg(opening.size.height()));
    }
    // The size is set at the old position first. positionWindowNearCursor takes its size from the
    // frame and moves nothing when no screen is known, so the panel has the right size either way.
    m_panel->setFrame(QRect(m_panel->frame().topLeft(), opening.size));
    if (point) {
        m_panel->setFrame(QRect(*point, opening.size));
        QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
             QStringLiteral("Set window origin to specific position: (%1, %2)").arg(point->x()).arg(point->y()));
    } else {
        positionWindowNearCursor();
    }
    m_viewModel->spellbookViewModel()->loadSpells(false);
    m_panel->showAndActivate();
    QLOG(m_logger, LogLevel::debug, "showWindowAsync(resetViewModel:at:)",
         QStringLiteral("Panel ordered front. Is key: ") + boolText(m_panel->isActive()));
    startObservingFrontmostApp();
    registerKeyMonitor();
    if (m_services.userDefaults.boolValue(snappedRightKey, false)) {
        // A popup closed while docked opens docked again, without the move being shown.
        m_viewModel->setIsSnappedRight(false);
        // The docked flag was cleared just above so that the toggle starts from the undocked state
        // and ends docked.
        toggleSnapRightEdge(dockedDefaultWidth, false);
    }
    Q_EMIT popupShown();
}

void HintPopupController::buildPanelIfNeeded()
{
    // The panel is made once and kept, since a close only hides it. Without a factory m_panel
    // stays null, which openPanel checks for.
    if (m_panel || !m_services.makePanel) {
        return;
    }
    const QPointer<HintPopupController> self(this);
    m_panel = m_services.makePanel(
        *m_viewModel,
        [self] {
            if (self) {
                self->closeAction();
            }
        },
        [self] {
            if (self) {
                self->triggerEnterActionAsync();
            }
        });
    if (m_panel) {
        // Only a resize reported through this callback is stored as the user's size; the frames
        // set by this controller do not go through saveUserSize directly.
        m_panel->onResizeEnded = [self](QSize size) {
            if (self) {
                self->saveUserSize(size);
            }
        };
    }
}

void HintPopupController::positionWindowNearCursor()
{
    // With no known screen the panel stays where it was.
    const std::optional<QRect> visible = m_services.windowSystem.mainScreenVisibleFrame();
    if (!m_panel || !visible) {
        return;
    }
    const QRect frame = m_panel->frame();
    const QPoint origin = PopupPlacement::nearPointer(*visible, m_services.pointerPosition(), frame.size());
    m_panel->setFrame(QRect(origin, frame.size()));
    QLOG(m_logger, LogLevel::debug, "positionWindowNearCursor(window:)",
         QStringLiteral("Positioned window near cursor at (%1, %2)").arg(origin.x()).arg(origin.y()));
}

QSize HintPopupController::screenSize()
{
    const std::optional<QRect> screen = m_services.windowSystem.mainScreenFrame();
    return screen ? screen->size() : PopupPlacement::noScreenSize;
}

// MARK: - Closing

void HintPopupController::closeAction()
{
    closeLargePreview();
    closeWindowAsync();
}

QCoro::Task<bool> HintPopupController::closePopupForPaste()
{
    // Copied before the close, which clears m_originatingApp; the copy is what the check for the
    // returned window needs.
    const std::optional<FocusedWindow> served = m_originatingApp;
    co_await closeWindowAsync();
    co_return co_await servedWindowCameBack(served);
}

void HintPopupController::closeLargePreview()
{
    if (m_services.closeLargePreview) {
        m_services.closeLargePreview();
    }
}

// Hides the popup and gives the focus back to the window it served. Nothing in the body waits, so
// a caller that does not await the task still finds the close done when the call returns. The
// exception is an opening under way: then only the request is noted, and showWindowAsync carries
// it out.
QCoro::Task<> HintPopupController::closeWindowAsync()
{
    if (m_isOpening) {
        // Runs once the opening has put its panel up, so none is left behind.
        m_closeAfterOpening = true;
        co_return;
    }
    QLOG(m_logger, LogLevel::debug, "closeWindowAsync()", QStringLiteral("Closing hint popup window."));
    unregisterKeyMonitor();
    stopObservingFrontmostApp();
    // Read before the panel is hidden, so that popupClosed is emitted only for a popup that was on
    // screen.
    const bool wasShown = m_panel && m_panel->isVisible();
    finishPanelMove();
    if (m_panel) {
        m_panel->hide();
    }
    // An answer still streaming ends with the popup: its request, and the work of showing it.
    if (m_isChatStreaming) {
        m_viewModel->stopCurrentGeneration();
    }
    // The window is kept locally because the member is cleared here, while the focus goes back
    // only near the end, after the panel is hidden.
    const std::optional<FocusedWindow> served = m_originatingApp;
    setOriginatingApp(std::nullopt);
    m_viewModel->updateOriginatingApp(std::nullopt);
    // openPanel reads this key at the next opening to decide whether to dock again.
    m_services.userDefaults.setBool(snappedRightKey, m_viewModel->isSnappedRight());
    if (m_viewModel->isSnappedRight()) {
        restoreAdjustedWindows();
    }
    // Taken after the streaming was stopped. A close without turns leaves the older snapshot in
    // place, so an empty popup does not cost the user the last conversation.
    HintPopupSnapshot snapshot = m_viewModel->makeSnapshot();
    if (!snapshot.turns.isEmpty()) {
        m_lastSnapshot = std::move(snapshot);
    }
    if (m_services.cancelActiveStream) {
        m_services.cancelActiveStream();
    }
    if (served) {
        m_services.windowSystem.activate(served->application, served->id);
    }
    if (wasShown) {
        Q_EMIT popupClosed();
    }
}

// MARK: - The window the popup serves

std::optional<FocusedWindow> HintPopupController::foreignFocusedWindow()
{
    std::optional<FocusedWindow> focused = m_services.windowSystem.focusedWindow();
    // Compared by process: two applications without identifiers are not the same application.
    if (focused && focused->application.processIdentifier == m_services.ownProcessId) {
        return std::nullopt;
    }
    return focused;
}

void HintPopupController::setOriginatingApp(std::optional<FocusedWindow> window)
{
    m_originatingApp = std::move(window);
}

std::optional<RunningApplication> HintPopupController::originatingApplication() const
{
    return m_originatingApp ? std::optional(m_originatingApp->application) : std::nullopt;
}

void HintPopupController::startObservingFrontmostApp()
{
    // Ends an earlier observation first, so that repeated openings do not leave several observers
    // calling followFrontWindow.
    stopObservingFrontmostApp();
    m_frontWindowObserver = m_services.windowSystem.observeActivations(this, [this] { followFrontWindow(); });
    if (!m_frontWindowObserver) {
        QLOG(m_logger, LogLevel::warning, "startObservingFrontmostApp()",
             QStringLiteral("HintPopupController: This desktop does not announce window activations; the popup keeps "
                            "serving the window it opened over."));
    }
}

void HintPopupController::stopObservingFrontmostApp()
{
    if (!m_frontWindowObserver) {
        return;
    }
    m_services.windowSystem.endObservation(m_frontWindowObserver);
    QLOG(m_logger, LogLevel::debug, "stopObservingFrontmostApp()",
         QStringLiteral("HintPopupController: Stopped observing front-most application changes."));
}

void HintPopupController::followFrontWindow()
{
    const std::optional<FocusedWindow> front = foreignFocusedWindow();
    // Nothing changes when this process has the focus or when the served window is activated
    // again. Another window of the same application does count, since its id differs.
    if (!front || (m_originatingApp && m_originatingApp->id == front->id &&
                   m_originatingApp->application.isSameProcess(front->application))) {
        return;
    }
    setOriginatingApp(front);
    m_viewModel->updateOriginatingApp(front->application);
    QLOG(m_logger, LogLevel::debug, "startObservingFrontmostApp()",
         QStringLiteral("HintPopupController: Updated originating app to ") +
             identifierOf(front, QStringLiteral("Unknown")) + QStringLiteral(" via observer"));
    // While docked, the window that has just come to the front is made to leave room as well.
    if (m_viewModel->isSnappedRight()) {
        shrinkOriginatingWindow(front->application);
    }
}

QCoro::Task<bool> HintPopupController::activateOriginatingApp()
{
    if (!m_originatingApp) {
        co_return false;
    }
    // A copy, because m_originatingApp can be replaced by the activation observer or cleared by a
    // close.
    const FocusedWindow target = *m_originatingApp;
    m_services.windowSystem.activate(target.application, target.id);
    co_return co_await waitUntilInFront(target.id);
}

// Asks for the focused window again and again, kActivationPoll apart, until the wanted id is in
// front or kActivationLimit has passed. The answer is false on a timeout and also when the
// controller is deleted during a wait.
QCoro::Task<bool> HintPopupController::waitUntilInFront(quint64 windowId)
{
    const QPointer<HintPopupController> self(this);
    const QDeadlineTimer deadline(kActivationLimit);
    while (true) {
        const std::optional<FocusedWindow> front = m_services.windowSystem.focusedWindow();
        if (front && front->id == windowId) {
            co_return true;
        }
        // Tested after the window check, so that a window which came to the front during the last
        // wait still counts as true.
        if (deadline.hasExpired()) {
            co_return false;
        }
        co_await preciseDelay(kActivationPoll);
        if (!self) {
            co_return false;
        }
    }
}

void HintPopupController::activatePopup()
{
    // A hidden panel is left hidden; showing it here would skip the capture, sizing and key setup
    // of an opening.
    if (m_panel && m_panel->isVisible()) {
        m_panel->showAndActivate();
    }
}

// MARK: - Keys

void HintPopupController::registerKeyMonitor()
{
    m_keyMonitor->install();
}

void HintPopupController::unregisterKeyMonitor()
{
    m_keyMonitor->uninstall();
}

// MARK: - Size

void HintPopupController::saveUserSize(QSize size)
{
    // Stored as width, then height, under the key that openPanel passes to the placement.
    m_services.userDefaults.setNumbers(windowSizeKey, {double(size.width()), double(size.height())});
    QLOG(m_logger, LogLevel::debug, "windowDidEndLiveResize(_:)",
         QStringLiteral("Window size saved to UserDefaults: ") + sizeText(size));
    // The height the user chose becomes the reference that adjustHeightToContent hands to the next
    // fitting.
    m_lastAutoAdjustedHeight = size.height();
}

void HintPopupController::updateHeightLimits()
{
    if (m_panel) {
        applyHeightLimits(m_panel->frame().height());
    }
}

void HintPopupController::applyHeightLimits(int height)
{
    // Docked, the panel keeps the limits of the dock.
    if (!m_panel || !m_panel->isVisible() || m_viewModel->isSnappedRight()) {
        return;
    }
    const QSize screen = screenSize();
    const QSize minimum = m_panel->minimumSize();
    // Only the height range is worked out anew: the minimum width stays as it was, and the width
    // may grow up to that of the screen.
    const auto [low, high] =
        PopupPlacement::heightLimits(m_viewModel->isFollowUp(), height, screen.height(), contentMinimumHeight());
    m_panel->setSizeLimits(QSize(minimum.width(), low), QSize(screen.width(), high));
}

// The least height the content needs, capped at the visible part of the screen: 900 needed with
// 800 visible gives 800. The panel is used without a check, so callers test m_panel first.
int HintPopupController::contentMinimumHeight()
{
    const int needed = m_panel->contentMinimumHeight();
    const std::optional<QRect> visible = m_services.windowSystem.mainScreenVisibleFrame();
    return visible ? std::min(needed, visible->height()) : needed;
}

void HintPopupController::adjustHeightToContent(bool fitToContent)
{
    // A docked panel is not fitted to its content.
    if (!m_panel || m_viewModel->isSnappedRight()) {
        return;
    }
    // Both heights are read before the limits and the frame change, so the fitting works from the
    // present layout.
    const PopupPlacement::Content content{m_panel->contentHeight(), contentMinimumHeight()};
    const std::optional<QRect> fitted =
        PopupPlacement::fittedFrame(m_panel->frame(), content, fitToContent, m_lastAutoAdjustedHeight,
                                    m_services.windowSystem.mainScreenVisibleFrame());
    // No fitted frame means that limits and frame both stay untouched.
    if (!fitted) {
        return;
    }
    // The toolkit holds a frame within the size limits: they take the new height first.
    applyHeightLimits(fitted->height());
    m_panel->setFrame(*fitted);
    if (fitToContent) {
        QLOG(m_logger, LogLevel::debug, "adjustHeightToContent(fitToContent:)",
             QStringLiteral("HintPopupController: Auto-shrunk panel height → %1pt (content %2pt)")
                 .arg(fitted->height())
                 .arg(content.fitting));
    }
}
