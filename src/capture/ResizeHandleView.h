#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class CaptureOverlayWindow;

// The red square in the region's bottom-right corner that resizes the region, its top-left corner
// staying where it is.
class ResizeHandleView : public QWidget {
    Q_OBJECT
public:
    // `window2` is the overlay, which outlives its handle.
    ResizeHandleView(CaptureOverlayWindow* window2, QWidget* parent);

    bool isResizing() const { return m_isResizing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CaptureOverlayWindow* m_window2;
    bool m_isResizing = false;
    QPoint m_initialLocation;
    QRect m_initialWindowFrame;
};
