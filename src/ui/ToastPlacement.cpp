#include "ToastPlacement.h"

namespace ToastPlacement {

QPoint topLeft(QPoint pointer, QSize size, const QRect& visibleFrame)
{
    const int left = visibleFrame.x();
    const int right = visibleFrame.x() + visibleFrame.width();
    const int top = visibleFrame.y();
    const int bottom = visibleFrame.y() + visibleFrame.height();

    int x = pointer.x();
    if (pointer.x() + size.width() > right) {
        x = right - size.width() - 10;
    }
    int y = pointer.y() + 20;
    if (left > x) {
        x = left + 10;
    }
    if (y + size.height() > bottom) {
        y = pointer.y() - 20 - size.height();
    }
    if (y < top) {
        y = top + 10;
    }
    return QPoint(x, y);
}

} // namespace ToastPlacement
