/*
 * Turns a drag into new regions for the overlay: the press records the pointer's place and the
 * frame, each move applies the whole offset since then, and the release ends the drag.
 */
#include "ResizeHandleView.h"

#include "CaptureOverlayGeometry.h"
#include "CaptureOverlayWindow.h"

#include <QMouseEvent>
#include <QPainter>

ResizeHandleView::ResizeHandleView(CaptureOverlayWindow* window2, QWidget* parent)
    : QWidget(parent)
    , m_window2(window2)
{
    setCursor(Qt::SizeFDiagCursor);
}

void ResizeHandleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces pixels, alpha included, instead of blending over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), QColor(255, 0, 0, 128));
}

void ResizeHandleView::mousePressEvent(QMouseEvent* event)
{
    QLOG(m_window2->logger(), LogLevel::info, "mouseDown(with:)", QStringLiteral("Resize handle mouse down"));
    m_isResizing = true;
    m_initialLocation = m_window2->locationInWindow(event);
    m_initialWindowFrame = m_window2->targetFrame();
}

void ResizeHandleView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isResizing) {
        return;
    }
    // The overlay's top-left corner does not move while resizing, so locations stay comparable.
    const QPoint delta = m_window2->locationInWindow(event) - m_initialLocation;
    // Starts from the frame at the press: offsets of 5 and then 8 widen it by 8, not 13.
    m_window2->setRegion(CaptureOverlayGeometry::resizedFrame(m_initialWindowFrame, delta));
}

void ResizeHandleView::mouseReleaseEvent(QMouseEvent*)
{
    m_isResizing = false;
}
