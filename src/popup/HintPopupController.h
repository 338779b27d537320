#pragma once

#include "popup/HintPopupControllerServices.h"
#include "popup/HintPopupHost.h"
#include "popup/HintPopupKeyMonitor.h"
#include "popup/HintPopupPanel.h"
#include "popup/HintPopupServices.h"
#include "popup/HintPopupSnapshot.h"
#include "popup/PreviewPasteBack.h"
#include "popup/RightEdgeDocking.h"

#include "core/services/AgentAPIMode.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QTimer>
#include <QVariantAnimation>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>

class HintPopupViewModel;

// Owns the chat popup: opens it beside the pointer over the window in front, follows the window
// the user goes to while it is up (that window is where answers are pasted), keeps the user's
// size, fits its height to the content and closes it again, handing the keyboard back. Runs the
// Enter action: an agent chat whose streamed answer fills a new turn, or a paste generated
// straight into the window the popup serves. One instance per process; main thread only.
class HintPopupController : public HintPopupHost {
    Q_OBJECT
public:
    static constexpr auto kActivationLimit = std::chrono::milliseconds(1000);
    static constexpr auto kActivationPoll = std::chrono::milliseconds(20);
    static inline const QString windowSizeKey = QStringLiteral("HintPopupControllerWindowSize");
    static inline const QString snappedRightKey = QStringLiteral("HintPopupControllerIsSnappedRight");

    explicit HintPopupController(HintPopupControllerServices services, HintPopupServices viewModelServices,
                                 QObject* parent = nullptr);
    ~HintPopupController() override;

    // The application's instance, for the shortcut features that are not handed it.
    static HintPopupController& shared();

    HintPopupViewModel& viewModel() const { return *m_viewModel; }
    HintPopupPanel* panel() const { return m_panel.get(); }
    const std::optional<HintPopupSnapshot>& lastSnapshot() const override { return m_lastSnapshot; }
    bool isSaveSpellPopoverVisible() const { return m_isSaveSpellPopoverVisible; }
    bool isChatStreaming() const { return m_isChatStreaming; }
    bool isKeyMonitorRegistered() const { return m_keyMonitor->isInstalled(); }
    bool isObservingFrontmostApp() const { return bool(m_frontWindowObserver); }
    std::optional<int> lastAutoAdjustedHeight() const { return m_lastAutoAdjustedHeight; }

    // Opening and closing. The entries return at once; the work runs in tasks.
    void presentPopup(bool resetViewModel, std::optional<QPoint> point = std::nullopt);
    void presentPopup(const QString& mode, bool resetViewModel, std::optional<QPoint> point = std::nullopt);
    // The same, awaitable: the mode first when there is one, then the opening, then the session's
    // files.
    QCoro::Task<> present(std::optional<QString> mode, bool resetViewModel, std::optional<QPoint> point);
    QCoro::Task<> showWindowAsync(bool resetViewModel, std::optional<QPoint> point);
    QCoro::Task<> closeWindowAsync();
    // The close button and the close action of the views: the large preview, then the popup.
    void closeAction();
    void positionWindowNearCursor();
    void startObservingFrontmostApp();
    void stopObservingFrontmostApp();
    void registerKeyMonitor();
    void unregisterKeyMonitor();

    // Docking at the right edge of the screen, narrowing the windows the user goes to meanwhile.
    static constexpr int dockedDefaultWidth = RightEdgeDocking::defaultDockedWidth;
    // How long the panel takes to move into and out of the dock when the move is shown.
    static constexpr auto kDockAnimation = std::chrono::milliseconds(200);
    void toggleSnapRightEdge(int defaultWidth, bool withAnimation) override;
    void shrinkOriginatingWindow(const RunningApplication& application);
    void restoreAdjustedWindows();
    const RightEdgeDocking& docking() const { return m_docking; }
    bool isPanelMoving() const { return m_panelMove.state() == QAbstractAnimation::Running; }

    // Pastes the previewed answer back into the window the popup serves.
    void acceptPastePreview(const QString& contentToPaste, bool isImage);
    const PreviewPasteBack& pasteBack() const { return *m_pasteBack; }

    // Enter action and agent chat.
    QCoro::Task<> triggerEnterActionAsync();
    void generatePasteResponse(const std::optional<QString>& hintJson, const QString& mode,
                               const QSet<QString>& selectedContextPaths);
    QCoro::Task<> handleAgenticChatSubmit(AgentAPIMode mode);
    void handleAgenticChatStreamChunk(const QString& chunk, AgentAPIMode mode);
    void handleAgenticChatStreamComplete(AgentAPIMode mode);
    void handleAgenticChatError(std::exception_ptr error, AgentAPIMode mode);

    // HintPopupHost
    void closeLargePreview() override;
    QCoro::Task<bool> closePopupForPaste() override;
    void setIsSaveSpellPopoverVisible(bool visible) override { m_isSaveSpellPopoverVisible = visible; }
    void adjustHeightToContent(bool fitToContent) override;
    std::optional<FocusedWindow> originatingApp() const override { return m_originatingApp; }
    QCoro::Task<bool> activateOriginatingApp() override;
    void activatePopup() override;

Q_SIGNALS:
    // The popup is on screen with its keys and its front-window watch in place.
    void popupShown();
    void popupClosed();

private:
    // The window in front, unless it is one of ours.
    std::optional<FocusedWindow> foreignFocusedWindow();
    void setOriginatingApp(std::optional<FocusedWindow> window);
    std::optional<RunningApplication> originatingApplication() const;
    void buildPanelIfNeeded();
    void openPanel(std::optional<QPoint> point);
    void followFrontWindow();
    void saveUserSize(QSize size);
    void updateHeightLimits();
    // Height limits for a frame `height` high: free or fixed, as the conversation allows.
    void applyHeightLimits(int height);
    // The least height that shows the whole content, at most the visible frame's.
    int contentMinimumHeight();
    QSize screenSize();
    // Waits (bounded) until `window` has the keyboard focus.
    QCoro::Task<bool> waitUntilInFront(quint64 windowId);
    // Waits until `target` is back in front; tells the user when it did not come.
    QCoro::Task<bool> servedWindowCameBack(std::optional<FocusedWindow> target);
    QCoro::Task<> pasteWhenBack(std::optional<FocusedWindow> target, std::optional<QString> hintJson, QString mode,
                                QSet<QString> selectedContextPaths);
    QCoro::Task<std::optional<QByteArray>> screenshotOf(RunningApplication application);
    PreviewPasteBack* makePasteBack();
    // Gives the panel a frame and size limits, at once or through a shown move.
    void setUpPanelMove();
    void movePanel(const RightEdgeDocking::PanelGeometry& to, bool withAnimation);
    void finishPanelMove();
    // The panel's frame, or the one it is moving to.
    QRect panelTargetFrame() const;
    QCoro::Task<> runAgentStream(AgentChatRequest request, AgentAPIMode mode);

    HintPopupControllerServices m_services;
    Logger& m_logger;
    HintPopupViewModel* m_viewModel = nullptr;
    std::unique_ptr<HintPopupPanel> m_panel;
    std::unique_ptr<HintPopupKeyMonitor> m_keyMonitor;
    RightEdgeDocking m_docking;
    QVariantAnimation m_panelMove;
    std::optional<RightEdgeDocking::PanelGeometry> m_panelMoveEnd;
    PreviewPasteBack* m_pasteBack = nullptr;
    // The window system's activation notices, followed while the popup is up.
    QMetaObject::Connection m_frontWindowObserver;
    std::optional<FocusedWindow> m_originatingApp;
    std::optional<HintPopupSnapshot> m_lastSnapshot;
    std::optional<int> m_lastAutoAdjustedHeight;
    bool m_isSaveSpellPopoverVisible = false;
    bool m_isChatStreaming = false;
    // Stops the running agent request; the view model holds it as its stream task.
    std::stop_source m_agentStop;
    // An opening is reading the selection (it may send the copy chord to the front window): later
    // openings are absorbed and a close waits for it, so no panel is left behind.
    bool m_isOpening = false;
    bool m_closeAfterOpening = false;
};
