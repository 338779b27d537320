#pragma once

#include "MissingTrayNotice.h"
#include "StatusIcon.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class Logger;
class UserNotifications;
class WindowSystem;

// The application's tray icon: the status-bar button's image and title, and the menu that hangs
// from it. Until a menu is set a click opens nothing.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // Shows the icon at once; without a tray host the user is told once (a WARNING and a desktop
    // notification), and the icon appears when one comes.
    StatusItem(Logger& logger, UserNotifications& notifications, WindowSystem& windowSystem, QObject* parent = nullptr);
    ~StatusItem() override;

    QImage image() const { return m_icon.image; }
    QString title() const { return m_icon.title; }
    void setImage(const QImage& image);
    void setTitle(const QString& title);
    void show(const StatusIcon& icon);

    QMenu* menu() const { return m_menu.get(); }
    // Replaces the menu; the old one goes once it is no longer open.
    void setMenu(std::unique_ptr<QMenu> menu);

    QSystemTrayIcon& trayIcon() { return m_trayIcon; }
    // Whether a tray showed the icon when it was last drawn.
    bool isInTray() const { return !m_missingTray.isTrayMissing(); }

Q_SIGNALS:
    // The user asked for the window from outside the tray (the no-tray notification).
    void reopenRequested();

private:
    void redraw();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    WindowSystem& m_windowSystem;
    QSystemTrayIcon m_trayIcon;
    StatusIcon m_icon;
    MissingTrayNotice m_missingTray;
    std::unique_ptr<QMenu> m_menu;
};
