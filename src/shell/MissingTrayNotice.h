#pragma once

#include "platform/UserNotifications.h"

#include <QCoro/QCoroTask>
#include <QObject>

class Logger;

// Tells the user in words when the desktop shows no tray, so neither the icon nor its menu can be
// reached: once per run, when the tray is missing at start or goes away later. The way back is to
// start Quorbelle again, which brings its window; a click on the notification does the same.
class MissingTrayNotice : public QObject {
    Q_OBJECT
public:
    static const QString identifier;
    static const QString title;
    static const QString body;

    MissingTrayNotice(UserNotifications& notifications, Logger& logger, QObject* parent = nullptr);

    // What the tray looks like now; called at start and whenever the icon is drawn.
    void observe(bool trayAvailable);
    bool isTrayMissing() const { return m_trayMissing; }

Q_SIGNALS:
    // The user clicked the notification: the window a second start brings is wanted.
    void reopenRequested();

private:
    void onResponse(const UserNotifications::Response& response);
    QCoro::Task<> tell();

    UserNotifications& m_notifications;
    Logger& m_logger;
    bool m_trayMissing = false;
    bool m_told = false;
};
