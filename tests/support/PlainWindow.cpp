/*
 * Fills a frameless top-level widget with the given colour through its palette and places it
 * without the window manager.
 */
#include "PlainWindow.h"

#include <QPalette>

PlainWindow::PlainWindow(const QColor& colour, const QRect& geometry)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    setGeometry(geometry);
}
