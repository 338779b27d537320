/*
 * Moves the panel into and out of a strip at the right screen edge, narrows the served window to
 * make room, and connects preview pasting to the popup. RightEdgeDocking supplies the geometry;
 * movePanel() applies it at once or by animation, and finishPanelMove() sets the final limits and
 * frame. While a move is pending, m_panelMoveEnd holds its target, so widths are taken from there
 * and not from a frame halfway. The view model's snapped flag picks the direction of the toggle.
 */
#include "popup/HintPopupController.h"

#include "core/Logger.h"
#include "popup/HintPopupViewModel.h"

#include <QGuiApplication>
#include <QScreen>
#include <utility>

// MARK: - Docking

void HintPopupController::toggleSnapRightEdge(int defaultWidth, bool withAnimation)
{
    const std::optional<QRect> visible = m_services.windowSystem.mainScreenVisibleFrame();
    if (!m_panel || !visible) {
        QLOG(m_logger, LogLevel::warning, "toggleSnapRightEdge(defaultWidth:withAnimation:)",
             QStringLiteral("toggleSnapRightEdge called but window/screen not available"));
        return;
    }
    if (m_viewModel->isSnappedRight()) {
        const std::optional<RightEdgeDocking::PanelGeometry> undocked = m_docking.undock();
        // Without a geometry to return to, nothing changes: the panel stays docked and the flag
        // stays set.
        if (!undocked) {
            return;
        }
        movePanel(*undocked, withAnimation);
        restoreAdjustedWindows();
        m_viewModel->setIsSnappedRight(false);
        return;
    }
    // A running move is completed first, so that dock() receives settled values. Midway, the frame
    // lies between two places and the limits are widened, and neither should be taken for the
    // user's own geometry.
    finishPanelMove();
    const RightEdgeDocking::PanelGeometry docked = m_docking.dock(
        RightEdgeDocking::PanelGeometry{m_panel->frame(), m_panel->minimumSize(), m_panel->maximumSize()}, *visible,
        defaultWidth);
    movePanel(docked, withAnimation);
    // Has to come before the shrinking below, which returns at once while the flag is off.
    m_viewModel->setIsSnappedRight(true);
    std::optional<RunningApplication> application =
        m_originatingApp ? std::optional(m_originatingApp->application) : std::nullopt;
    if (!application) {
        // When the popup serves no window, the one in front is used. If that is missing or ours,
        // the panel is docked without narrowing anything.
        if (const std::optional<FocusedWindow> front = foreignFocusedWindow()) {
            application = front->application;
        }
    }
    if (!application) {
        return;
    }
    QLOG(m_logger, LogLevel::debug, "toggleSnapRightEdge(defaultWidth:withAnimation:)",
         QStringLiteral("Shrinking originating window of ") +
             application->bundleIdentifier.value_or(QStringLiteral("Unknown")));
    shrinkOriginatingWindow(*application);
}

// Meant to run once, as a second call would connect both handlers again.
void HintPopupController::setUpPanelMove()
{
    m_panelMove.setDuration(int(kDockAnimation.count()));
    m_panelMove.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_panelMove, &QVariantAnimation::valueChanged, this, [this](const QVariant& frame) {
        // A value reported while the animation is at rest, for instance when its start and end are
        // being set, must not move the panel.
        if (m_panel && m_panelMove.state() == QAbstractAnimation::Running) {
            m_panel->setFrame(frame.toRect());
        }
    });
    // Qt emits finished only when the end is reached. A stop() midway does not, so movePanel() can
    // break off a move without a jump to its old target.
    connect(&m_panelMove, &QVariantAnimation::finished, this, &HintPopupController::finishPanelMove);
}

// Needs an existing panel. An animated move first widens the limits to cover both ends: minimum
// widths of 400 and 300 allow 300, maximum widths of 500 and 800 allow 800. finishPanelMove() then
// sets the final ones.
void HintPopupController::movePanel(const RightEdgeDocking::PanelGeometry& to, bool withAnimation)
{
    m_panelMove.stop();
    m_panelMoveEnd = to;
    // Even with no distance to cover, the new size limits still have to be applied.
    if (!withAnimation || m_panel->frame() == to.frame) {
        finishPanelMove();
        return;
    }
    // On the way, the frames must fit the limits before and after the move.
    m_panel->setSizeLimits(m_panel->minimumSize().boundedTo(to.minimumSize),
                           m_panel->maximumSize().expandedTo(to.maximumSize));
    m_panelMove.setStartValue(m_panel->frame());
    m_panelMove.setEndValue(to.frame);
    m_panelMove.start();
}

void HintPopupController::finishPanelMove()
{
    m_panelMove.stop();
    // Taking the target out makes repeated calls harmless: with no move pending, neither limits
    // nor frame are touched.
    const std::optional<RightEdgeDocking::PanelGeometry> end = std::exchange(m_panelMoveEnd, std::nullopt);
    if (!end || !m_panel) {
        return;
    }
    // Limits come before the frame, because the new size may lie outside the old ones.
    m_panel->setSizeLimits(end->minimumSize, end->maximumSize);
    m_panel->setFrame(end->frame);
}

// During a move from 600 to 400 wide this answers 400 throughout. With no move pending it needs an
// existing panel.
QRect HintPopupController::panelTargetFrame() const
{
    return m_panelMoveEnd ? m_panelMoveEnd->frame : m_panel->frame();
}

void HintPopupController::shrinkOriginatingWindow(const RunningApplication& application)
{
    if (!m_viewModel->isSnappedRight() || !m_panel) {
        return;
    }
    // An unset check counts as permission granted; a refusal leaves the other window as it is.
    if (m_services.ensureAccessibilityPermissions && !m_services.ensureAccessibilityPermissions()) {
        return;
    }
    const std::optional<QRect> visible = m_services.windowSystem.mainScreenVisibleFrame();
    if (!visible) {
        return;
    }
    // Other windows are placed in device pixels; the panel's screen in the toolkit's.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // The toggle gets here while the panel may still be moving, so the strip is measured with the
    // width it will end up with.
    const QRect strip = RightEdgeDocking::strip(*visible, panelTargetFrame().width());
    // Position and size are rounded separately: at a ratio of 1.5, a width of 1001 gives 1501.5
    // and becomes 1502.
    const QRect deviceStrip(QPoint(qRound(strip.x() * ratio), qRound(strip.y() * ratio)),
                            QSize(qRound(strip.width() * ratio), qRound(strip.height() * ratio)));
    m_docking.shrinkOriginatingWindow(application, deviceStrip);
}

void HintPopupController::restoreAdjustedWindows()
{
    m_docking.restoreAdjustedWindows();
}

// MARK: - Paste-back of previews

PreviewPasteBack* HintPopupController::makePasteBack()
{
    // The callbacks hold a QPointer, so one called after the controller is gone does nothing.
    const QPointer<HintPopupController> self(this);
    return new PreviewPasteBack(PreviewPasteBack::Services{
                                    .logger = m_logger,
                                    .windowSystem = m_services.windowSystem,
                                    .toasts = m_services.toasts,
                                    .showCursorOverlay = m_services.showCursorOverlay,
                                    .hideCursorOverlay = m_services.hideCursorOverlay,
                                    .closeLargePreview =
                                        [self] {
                                            if (self) {
                                                self->closeLargePreview();
                                            }
                                        },
                                    .closePopup = [self]() -> QCoro::Task<> {
                                        if (self) {
                                            co_await self->closeWindowAsync();
                                        }
                                    },
                                    .reopenPopup = [self](std::optional<QPoint> origin) -> QCoro::Task<> {
                                        if (self) {
                                            // False leaves the view model unreset, so the
                                            // conversation is still there when the popup returns
                                            // to its old place.
                                            co_await self->showWindowAsync(false, origin);
                                        }
                                    },
                                    .showErrorBanner =
                                        [self](const QString& message) {
                                            if (self) {
                                                self->m_viewModel->setErrorMessage(message);
                                            }
                                        },
                                    .captureFrontWindow = m_services.captureFrontWindow,
                                    .pasteText = m_services.pasteText,
                                    .pasteImage = m_services.pasteImage,
                                    .trackPasteToApp = m_services.trackPasteToApp,
                                },
                                this);
}

void HintPopupController::acceptPastePreview(const QString& contentToPaste, bool isImage)
{
    // The event is filled in before the paste-back starts closing the popup, so it describes the
    // state in which the user accepted.
    AnalyticsManager::PasteToApp event;
    event.mode = m_viewModel->currentMode();
    event.bundleId = m_viewModel->originatingAppBundleId();
    event.appName = m_viewModel->originatingAppName();
    event.windowTitle = m_viewModel->originatingAppWindowTitle();
    event.agentRequestId = m_viewModel->currentAgentRequestId().value_or(QString());
    const std::optional<QPoint> origin = m_panel ? std::optional(m_panel->frame().topLeft()) : std::nullopt;
    m_pasteBack->acceptPastePreview(contentToPaste, isImage, m_originatingApp, origin, std::move(event));
}
