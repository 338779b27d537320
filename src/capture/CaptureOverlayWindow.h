#pragma once

#include "CaptureContinuation.h"

#include "core/Logger.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class ResizeHandleView;
class ScreenshotManager;

// The red frame of a scrolling capture over the front window, with its button window below it.
// Only the ring and the resize handle are drawn and take the mouse, and nothing of it takes the
// focus: the user scrolls the window underneath as usual, presses "Capture" for each screenful and
// "Finish" for the stitched image, or "Close" for none. Made for one capture.
class CaptureOverlayWindow : public QWidget {
    Q_OBJECT
public:
    // True while an overlay waits for its result: one scrolling capture at a time.
    static bool isCapturing;

    // An overlay over `frame` (in the window server's coordinates); none while a capture is under way.
    static std::unique_ptr<CaptureOverlayWindow> make(const QRect& frame, ScreenshotManager& manager, Logger& logger);
    // An overlay destroyed while it waits delivers no image.
    ~CaptureOverlayWindow() override;

    // Keeps the waiting caller's continuation; resumed at once with none while a capture is under way.
    void setContinuation(const CaptureContinuation& continuation);
    // Shows the region and its buttons without taking the focus from the window in front.
    void orderFront();

    // The button actions: take a frame, stitch the frames and deliver, deliver nothing.
    void startCapture();
    QCoro::Task<> stopScrolling();
    void handleCloseButton();

    // Every way the overlay leaves the screen: a capture still waiting gets no image, and its
    // thumbnails and frames go; the button window goes with the overlay.
    void orderOut();

    // Moves or resizes the region; the handle, the shape and the button window follow.
    void setRegion(const QRect& frame);
    // Where a mouse event lies in the region.
    QPoint locationInWindow(const QMouseEvent* event) const;

    QRect targetFrame() const { return m_targetFrame; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    QWidget* buttonWindow() const { return m_buttonWindow.get(); }
    ResizeHandleView* resizeHandle() const { return m_resizeHandle; }
    bool isDragging() const { return m_isDragging; }
    Logger& logger() const { return m_logger; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CaptureOverlayWindow(const QRect& targetFrame, ScreenshotManager& manager, Logger& logger);

    void setupWindow();
    void setupBorderView();
    void setupResizeHandle();
    void setupButtonWindow();
    void setupButtons();
    void endCapture();
    void setButtonsEnabled(bool enabled);
    QRect screenFrame() const;
    QRect ringFrameInWindow() const;
    QRect handleFrameInWindow() const;

    ScreenshotManager& m_manager;
    Logger& m_logger;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    std::optional<CaptureContinuation> m_continuation;
    QRect m_targetFrame;
    QWidget* m_borderView = nullptr;
    bool m_isDragging = false;
    QPoint m_dragOffset;
    ResizeHandleView* m_resizeHandle = nullptr;
    std::unique_ptr<QWidget> m_buttonWindow;
    QPushButton* m_closeButton = nullptr;
};
