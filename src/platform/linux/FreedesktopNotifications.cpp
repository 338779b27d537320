/*
 * Turns requests into D-Bus Notify calls and the server's signals into responses. A request waits
 * in m_pending on its own timer; when that fires, show() asks for the server's capabilities, sends
 * the call and files the returned id in m_shown. The handlers of ActionInvoked and
 * NotificationClosed look their id up there and ignore one that was not filed. Answers arrive on
 * later turns of the event loop, when this object may be gone or the server replaced, so show()
 * and serverCapabilities() check a QPointer and compare m_serverGeneration before they store what
 * came back.
 */
#include "FreedesktopNotifications.h"

#include "core/DomainError.h"
#include "core/Logger.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

// The closing reason org.freedesktop.Notifications defines for "dismissed by the user".
constexpr uint closedByUser = 2;

// Waits for the answer of an asynchronous D-Bus call without blocking the event loop.
QCoro::Task<QDBusMessage> answerOf(QDBusPendingCall call)
{
    QDBusPendingCallWatcher watcher(call);
    // A call that has already finished, such as one that failed at once, is answered without
    // suspending. The watcher lives in the coroutine's frame, so it outlasts the wait.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

// The body is read as markup by servers that can: only the characters that start markup change.
QString escapedMarkup(QString text)
{
    // The ampersand goes first: done last, it would escape the ampersands of the entities made for
    // the angle brackets, and the user would read those entities as text.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(const QDBusConnection& bus, Logger& logger, const QString& appName,
                                                   const QString& serviceName)
    : m_bus(bus)
    , m_logger(logger)
    , m_appName(appName)
    , m_serviceName(serviceName)
    , m_ownerWatcher(serviceName, bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // Connected by the service's name, Qt delivers only what its current owner sends.
    m_bus.connect(m_serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(m_serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    // A new server numbers its notifications afresh: ours from the old one mean nothing there.
    connect(&m_ownerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { forgetServer(); });
}

FreedesktopNotifications::~FreedesktopNotifications()
{
    // The arguments repeat those of the constructor's connect calls, because Qt finds the
    // connection to remove by them.
    m_bus.disconnect(m_serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(m_serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
}

bool FreedesktopNotifications::isAvailable() const
{
    // Tells only whether there is a bus. Whether a server can be reached on it takes a round trip,
    // which serviceIsReachable() makes.
    return m_bus.isConnected();
}

QCoro::Task<UserNotifications::Settings> FreedesktopNotifications::notificationSettings()
{
    const QPointer<FreedesktopNotifications> self(this);
    const bool reachable = co_await serviceIsReachable();
    if (!self)
        co_return Settings{};
    // The server decides how it shows a notification; no badges on this desktop.
    const Setting presentation = reachable ? Setting::enabled : Setting::disabled;
    co_return Settings{reachable ? AuthorizationStatus::authorized : AuthorizationStatus::denied, presentation,
                       Setting::notSupported, presentation, presentation};
}

QCoro::Task<bool> FreedesktopNotifications::requestAuthorization(int)
{
    // Nothing to ask the user: allowed exactly when there is a server to show it.
    const Settings settings = co_await notificationSettings();
    co_return settings.authorizationStatus == AuthorizationStatus::authorized;
}

// A server that is not running still counts when the bus can start it on demand, so the list of
// activatable names is asked for when the name has no owner. Both questions go to the bus itself,
// so neither starts the server. An error answer counts as a no.
QCoro::Task<bool> FreedesktopNotifications::serviceIsReachable()
{
    if (!m_bus.isConnected())
        co_return false;
    const QString busService = QStringLiteral("org.freedesktop.DBus");
    const QString busPath = QStringLiteral("/org/freedesktop/DBus");
    QDBusMessage hasOwner =
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("NameHasOwner"));
    hasOwner << m_serviceName;
    const QDBusMessage ownerAnswer = co_await answerOf(m_bus.asyncCall(hasOwner));
    if (ownerAnswer.type() == QDBusMessage::ReplyMessage && ownerAnswer.arguments().value(0).toBool())
        co_return true;
    const QDBusMessage listActivatable =
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("ListActivatableNames"));
    const QDBusMessage activatable = co_await answerOf(m_bus.asyncCall(listActivatable));
    co_return activatable.type() ==
        QDBusMessage::ReplyMessage&& activatable.arguments().value(0).toStringList().contains(m_serviceName);
}

void FreedesktopNotifications::setNotificationCategories(const QList<Category>& categories)
{
    // The new list replaces the old one whole, and of two categories with the same identifier the
    // later wins. Categories are looked up when a notification is shown, so a change also reaches
    // requests that are still waiting.
    m_categories.clear();
    for (const Category& category : categories)
        m_categories.insert(category.identifier, category);
}

// Finishes once the timer runs, not when the notification appears: a Notify call that fails later
// is written to the log and does not reach the caller.
QCoro::Task<> FreedesktopNotifications::add(const Request& request)
{
    if (!m_bus.isConnected())
        throw DomainError(QStringLiteral("UserNotifications"), 1,
                          QStringLiteral("No session bus to reach the notification service"));
    if ((request.badge != 0 || !request.threadIdentifier.isEmpty()) && !m_reportedDroppedFields) {
        m_reportedDroppedFields = true;
        QLOG(m_logger, LogLevel::debug, "add(_:)",
             QStringLiteral("The notification service has no badges or threads: they are left out"));
    }
    // A request still waiting is replaced by a new one with its identifier.
    Pending& pending = m_pending[request.identifier];
    pending.request = request;
    // Assigning the new timer deletes the one of a replaced request, which therefore never fires.
    pending.timer = std::make_unique<QTimer>();
    pending.timer->setSingleShot(true);
    // The interval is in seconds and the timer counts milliseconds: 0.25 becomes 250. Even an
    // interval of 0 goes through the event loop, so nothing is shown before add() returns.
    pending.timer->setInterval(std::chrono::milliseconds(qRound64(request.triggerInterval * 1000.0)));
    connect(pending.timer.get(), &QTimer::timeout, this, [this, identifier = request.identifier] {
        const auto found = m_pending.find(identifier);
        if (found == m_pending.end())
            return;
        Request due = std::move(found->second.request);
        // The timer is the one emitting: delete it once this signal is done.
        found->second.timer.release()->deleteLater();
        // Erased before show() starts, so a request added under the same identifier during its
        // waits gets an entry of its own, which this handler cannot remove.
        m_pending.erase(found);
        show(std::move(due));
    });
    pending.timer->start();
    co_return;
}

// Takes the request by value: the timer's handler returns at the first wait, and the coroutine's
// frame has to keep the request alive after that.
QCoro::Task<> FreedesktopNotifications::show(Request request)
{
    const QPointer<FreedesktopNotifications> self(this);
    const quint64 generation = m_serverGeneration;
    const QStringList capabilities = co_await serverCapabilities();
    if (!self)
        co_return;

    const QString body =
        capabilities.contains(QStringLiteral("body-markup")) ? escapedMarkup(request.body) : request.body;
    // Looked up after the wait above, so that it reflects notifications closed in the meantime. An
    // id of 0 tells the server to show a new notification instead of replacing one.
    const uint replacesId = shownIdOf(request.identifier);
    QDBusMessage notify =
        QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    // The order is fixed by the Notify method: application name, id to replace, icon (none here),
    // title, body, actions, hints and timeout, where -1 leaves the duration to the server.
    notify << m_appName << replacesId << QString() << request.title << body << actionsFor(request) << hintsFor(request)
           << -1;
    const QDBusMessage answer = co_await answerOf(m_bus.asyncCall(notify));
    if (!self)
        co_return;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        QLOG(m_logger, LogLevel::error, "add(_:)",
             QStringLiteral("The notification service did not show ") + request.identifier + QStringLiteral(": ") +
                 answer.errorMessage());
        co_return;
    }
    if (generation != m_serverGeneration)
        co_return; // shown by a server that has gone since
    const uint id = answer.arguments().constFirst().toUInt();
    // The old entry goes before the new one is inserted. A server that replaces a notification may
    // return the same id, and removing afterwards would then drop the entry just made.
    if (replacesId != 0)
        m_shown.remove(replacesId);
    m_shown.insert(id, Shown{request.identifier, request.categoryIdentifier, request.userInfo});
}

QCoro::Task<QStringList> FreedesktopNotifications::serverCapabilities()
{
    if (m_capabilities)
        co_return *m_capabilities;
    const QPointer<FreedesktopNotifications> self(this);
    const quint64 generation = m_serverGeneration;
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    const QDBusMessage answer = co_await answerOf(m_bus.asyncCall(ask));
    const QStringList capabilities =
        answer.type() == QDBusMessage::ReplyMessage ? answer.arguments().value(0).toStringList() : QStringList();
    // A failed answer is not kept: this notification goes out as if the server had no
    // capabilities, and the next one asks again.
    if (self && generation == m_serverGeneration && answer.type() == QDBusMessage::ReplyMessage)
        m_capabilities = capabilities;
    co_return capabilities;
}

QStringList FreedesktopNotifications::actionsFor(const Request& request) const
{
    QStringList actions;
    // The list is flat, each key followed by its label: one action "reply" titled "Reply" gives
    // those two strings, then the default pair. An unknown category yields an empty one, so only
    // the default pair remains.
    for (const Action& action : m_categories.value(request.categoryIdentifier).actions)
        actions << action.identifier << action.title;
    // The key servers report when the notification's body is clicked.
    actions << defaultActionIdentifier << QString();
    return actions;
}

QVariantMap FreedesktopNotifications::hintsFor(const Request& request) const
{
    QVariantMap hints;
    if (!request.categoryIdentifier.isEmpty())
        hints.insert(QStringLiteral("category"), request.categoryIdentifier);
    if (request.playsDefaultSound)
        hints.insert(QStringLiteral("sound-name"), defaultSoundName);
    return hints;
}

uint FreedesktopNotifications::shownIdOf(const QString& requestIdentifier) const
{
    for (auto shown = m_shown.cbegin(); shown != m_shown.cend(); ++shown) {
        if (shown->requestIdentifier == requestIdentifier)
            return shown.key();
    }
    return 0;
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    const auto shown = m_shown.find(id);
    if (shown == m_shown.end())
        return; // another application's notification, or one of a server gone since
    // The entry stays until the server reports the closing; the mark keeps that closing from being
    // sent as a dismissal on top of this answer.
    shown->answered = true;
    const Response response{actionKey, shown->requestIdentifier, shown->categoryIdentifier, shown->userInfo};
    Q_EMIT responseReceived(response);
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint reason)
{
    const auto shown = m_shown.find(id);
    if (shown == m_shown.end())
        return;
    // Copied because erasing ends the entry, and erased before the signal so that a receiver
    // asking for deliveredCount() no longer finds it counted.
    const Shown closed = *shown;
    m_shown.erase(shown);
    // Closing after a button or a click is part of that answer; expiry and our own replacement say nothing.
    if (reason == closedByUser && !closed.answered)
        Q_EMIT responseReceived(
            Response{dismissActionIdentifier, closed.requestIdentifier, closed.categoryIdentifier, closed.userInfo});
}

void FreedesktopNotifications::forgetServer()
{
    // Answers still under way carry the old number and are dropped when they arrive. Waiting
    // requests stay in m_pending, as no server has seen them yet.
    ++m_serverGeneration;
    m_shown.clear();
    m_capabilities.reset();
}
