/*
 * Paints the visible slice of a generated document and moves it with the wheel. Window row y shows
 * document row m_offset + y. Each wheel event changes the offset, repaints at once and prints only
 * after the server has answered.
 */
#include "ScrollPatternWindow.h"

#include "ScrollPattern.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <xcb/xcb.h>

void ScrollPatternWindow::paintEvent(QPaintEvent*)
{
    QImage view(size(), QImage::Format_RGB32);
    for (int y = 0; y < view.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(view.scanLine(y));
        for (int x = 0; x < view.width(); ++x) {
            line[x] = ScrollPattern::at(x, m_offset + y);
        }
    }
    QPainter(this).drawImage(0, 0, view);
}

void ScrollPatternWindow::wheelEvent(QWheelEvent* event)
{
    // Turning down gives a negative delta: -240 is two notches and adds 74 to the offset, up to
    // the document's last full view.
    const int notches = -event->angleDelta().y() / 120;
    m_offset = std::clamp(m_offset + notches * stepPerNotch, 0, documentHeight - height());
    repaint();
    // A round trip: the server has drawn the new view before the offset is told.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    std::printf("offset %d\n", m_offset);
    std::fflush(stdout);
}
