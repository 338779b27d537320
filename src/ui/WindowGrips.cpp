/*
 * Lays a transparent child over a window, masked down to the resize border, and keeps it fitted by
 * filtering the window's events. Left presses on the border reach mousePressEvent(), which starts
 * a resize or, where no edge is free, a move. Left presses that reach the window itself are caught
 * in eventFilter() and start a move.
 */
#include "WindowGrips.h"

#include "WindowEdges.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

WindowGrips::WindowGrips(QWidget* window)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("windowGrips"));
    // Without tracking, moves arrive only while a button is held and the cursor would not change
    // on hovering.
    setMouseTracking(true);
    m_window->installEventFilter(this);
    // The filter sees only later resizes, so the first fit is made here.
    followWindow();
}

bool WindowGrips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Resize:
        followWindow();
        break;
    case QEvent::MouseButtonPress:
        // A press no control took reached the window: it fell on the background.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            startMove();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void WindowGrips::followWindow()
{
    setGeometry(m_window->rect());
    // Pointer events outside the mask go to the widgets below.
    setMask(WindowEdges::border(m_window->size()));
    // Above every other child, so the border is never covered.
    raise();
}

Qt::Orientations WindowGrips::resizable() const
{
    Qt::Orientations free;
    // Equal limits mean a fixed width, so the side edges are not offered.
    if (m_window->minimumWidth() != m_window->maximumWidth()) {
        free |= Qt::Horizontal;
    }
    if (m_window->minimumHeight() != m_window->maximumHeight()) {
        free |= Qt::Vertical;
    }
    return free;
}

Qt::Edges WindowGrips::edgesAt(QPoint point) const
{
    return WindowEdges::at(point, size(), resizable());
}

void WindowGrips::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(WindowEdges::cursor(edgesAt(event->position().toPoint())));
}

void WindowGrips::leaveEvent(QEvent*)
{
    unsetCursor();
}

void WindowGrips::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Passes the press on to the parent window, whose filter lets other buttons through.
        event->ignore();
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // The handle is null until the window has a native one.
    if (edges && m_window->windowHandle()) {
        m_window->windowHandle()->startSystemResize(edges);
        return;
    }
    // A border the window cannot be resized from is background like any other.
    startMove();
}

void WindowGrips::startMove()
{
    if (m_window->windowHandle()) {
        m_window->windowHandle()->startSystemMove();
    }
}
