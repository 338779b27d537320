#pragma once

#include "StatusIcon.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class Logger;

// The application's tray icon: the status-bar button's image and title, and the menu that hangs
// from it. Until a menu is set a click opens nothing.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // Shows the icon at once; without a tray host a WARNING says so, and the icon appears when one
    // comes.
    explicit StatusItem(Logger& logger, QObject* parent = nullptr);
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

private:
    void redraw();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon m_trayIcon;
    StatusIcon m_icon;
    std::unique_ptr<QMenu> m_menu;
};
