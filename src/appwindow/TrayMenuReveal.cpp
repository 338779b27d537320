#include "TrayMenuReveal.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

void revealTrayMenu(QSystemTrayIcon* icon)
{
    if (!icon || !icon->isVisible() || !icon->contextMenu()) {
        return;
    }
    const QRect place = icon->geometry();
    icon->contextMenu()->popup(place.isEmpty() ? QCursor::pos() : place.bottomLeft());
}
