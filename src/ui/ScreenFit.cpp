/*
 * Limits the size to the area left inside the frame margins, then centres it.
 */
#include "ScreenFit.h"

QRect ScreenFit::centred(QSize wanted, QMargins frame, const QRect& available)
{
    const QRect room = available.marginsRemoved(frame);
    QRect window(QPoint(0, 0), wanted.boundedTo(room.size()).expandedTo(QSize(0, 0)));
    window.moveCenter(room.center());
    return window;
}
