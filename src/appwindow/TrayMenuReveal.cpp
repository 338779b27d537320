#include "TrayMenuReveal.h"

#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace {

// An XEmbed icon is a small window of ours that the tray docks inside its own; Qt reports its
// place relative to the tray, so the window system is asked where it really is.
std::optional<QRect> dockedIconFrame(WindowSystem& windowSystem)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->windowHandle()) {
            return windowSystem.frameOnScreen(widget->windowHandle()->winId());
        }
    }
    return std::nullopt;
}

} // namespace

void revealTrayMenu(QSystemTrayIcon* icon, WindowSystem& windowSystem)
{
    if (!icon || !icon->isVisible() || !icon->contextMenu()) {
        return;
    }
    const QRect place = dockedIconFrame(windowSystem).value_or(icon->geometry());
    icon->contextMenu()->popup(place.isEmpty() ? QCursor::pos() : place.bottomLeft());
}
