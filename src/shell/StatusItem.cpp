#include "StatusItem.h"

#include "platform/WindowSystem.h"

#include <QCursor>

StatusItem::StatusItem(Logger& logger, UserNotifications& notifications, WindowSystem& windowSystem, QObject* parent)
    : QObject(parent)
    , m_windowSystem(windowSystem)
    , m_missingTray(notifications, logger)
{
    connect(&m_trayIcon, &QSystemTrayIcon::activated, this, &StatusItem::onActivated);
    connect(&m_missingTray, &MissingTrayNotice::reopenRequested, this, &StatusItem::reopenRequested);
    redraw();
    m_trayIcon.show();
}

StatusItem::~StatusItem()
{
    m_trayIcon.setContextMenu(nullptr);
}

void StatusItem::setImage(const QImage& image)
{
    m_icon.image = image;
    redraw();
}

void StatusItem::setTitle(const QString& title)
{
    m_icon.title = title;
    redraw();
}

void StatusItem::show(const StatusIcon& icon)
{
    m_icon = icon;
    redraw();
}

void StatusItem::setMenu(std::unique_ptr<QMenu> menu)
{
    if (m_menu) {
        // It may be open right now (a rebuild while the user looks at it).
        m_menu.release()->deleteLater();
    }
    m_menu = std::move(menu);
    m_trayIcon.setContextMenu(m_menu.get());
}

void StatusItem::redraw()
{
    // A tray that went away is noticed here, at the latest by the icon's 30 s refresh.
    m_missingTray.observe(m_windowSystem.hasSystemTray());
    m_trayIcon.setIcon(m_icon.trayIcon());
    m_trayIcon.setToolTip(m_icon.toolTip());
}

void StatusItem::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // XEmbed trays only report a left click; the menu opens on it as on a right click.
    if (reason == QSystemTrayIcon::Trigger && m_menu && !m_menu->isVisible()) {
        m_menu->popup(QCursor::pos());
    }
}
