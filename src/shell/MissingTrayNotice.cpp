/*
 * Sends one desktop notification when the tray is found missing and turns a click on it into
 * reopenRequested. The observe method keeps the current tray state and decides whether to tell;
 * tell runs as a coroutine that waits for the notification service; onResponse picks this notice's
 * click out of the service's responses.
 */
#include "MissingTrayNotice.h"

#include "core/DomainError.h"
#include "core/Logger.h"

#include <QPointer>

const QString MissingTrayNotice::identifier = QStringLiteral("missing-tray");
const QString MissingTrayNotice::title = QStringLiteral("Quorbelle has no tray icon");
const QString MissingTrayNotice::body =
    QStringLiteral("This desktop shows no system tray. Quorbelle keeps running: to reach it, start Quorbelle again "
                   "and its window opens.");

MissingTrayNotice::MissingTrayNotice(UserNotifications& notifications, Logger& logger, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_logger(logger)
{
    connect(&m_notifications, &UserNotifications::responseReceived, this, &MissingTrayNotice::onResponse);
}

void MissingTrayNotice::observe(bool trayAvailable)
{
    // Updated on every call, even after the notice went out, so isTrayMissing follows the tray.
    // Missing, present, missing again gives true, false, true but one notice.
    m_trayMissing = !trayAvailable;
    if (!m_trayMissing || m_told) {
        return;
    }
    // Set before the sending starts, so another call during the wait sends no second notice. An
    // attempt that fails or finds no notification service is not repeated either.
    m_told = true;
    QLOG(m_logger, LogLevel::warning, "applicationDidFinishLaunching(_:)",
         QStringLiteral("⚠️ No system tray found: the Quorbelle icon appears once the desktop shows a tray"));
    tell();
}

QCoro::Task<> MissingTrayNotice::tell()
{
    if (!m_notifications.isAvailable()) {
        co_return;
    }
    UserNotifications::Request request;
    request.identifier = identifier;
    request.title = title;
    request.body = body;
    const QPointer<MissingTrayNotice> self(this);
    QString failure;
    try {
        co_await m_notifications.add(request);
    } catch (const DomainError& error) {
        failure = error.description();
    }
    // The object may have been destroyed during the wait, and the logger is reached through it.
    // The failure text stays null when add succeeds.
    if (self && !failure.isNull()) {
        QLOG(m_logger, LogLevel::error, "applicationDidFinishLaunching(_:)",
             QStringLiteral("Could not tell that the tray is missing: ") + failure);
    }
}

void MissingTrayNotice::onResponse(const UserNotifications::Response& response)
{
    // The signal also carries responses to other notifications, so the identifier has to match as
    // well as the action.
    if (response.requestIdentifier == identifier &&
        response.actionIdentifier == UserNotifications::defaultActionIdentifier)
        Q_EMIT reopenRequested();
}
