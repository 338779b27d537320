/*
 * Requests sessions from the backend, keeps them in a list beside a copy of the current one, and
 * rolls over to another session after idle time. Start, menu, flush and the timer's check all
 * create through createNewDefaultSession and createNewSession, where m_creating lets one request
 * run while later callers wait for creationFinished. A new session is appended, then made current
 * by switchToSession, which also posts the change and stamps activity. The object may be destroyed
 * while a coroutine waits, so a QPointer is tested after a co_await before members are touched.
 */
#include "SessionManager.h"

#include "core/AnalyticsManager.h"
#include "core/DecodingError.h"
#include "core/DomainError.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/QuorbellePaths.h"
#include "core/ToastPresenter.h"
#include "core/services/APICall.h"
#include "core/services/APIClient.h"
#include "core/services/APIError.h"
#include "core/services/JSONCoding.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <algorithm>

// Makes the folders but requests nothing; the first session waits for start().
SessionManager::SessionManager(APIClient& apiClient, AnalyticsManager& analytics, NotificationCenter& notifications,
                               ToastPresenter& toasts, Logger& logger, Timing timing)
    : m_apiClient(apiClient)
    , m_analytics(analytics)
    , m_notifications(notifications)
    , m_toasts(toasts)
    , m_logger(logger)
    , m_timing(std::move(timing))
    , m_baseDirectory(QuorbellePaths::root())
{
    makeFolders();
}

SessionManager::~SessionManager() = default;

void SessionManager::makeFolders()
{
    QString error;
    // The || stops at the first failure: without the base folder the captures folder is not tried,
    // and `error` tells of the one that failed.
    if (!QuorbellePaths::makePrivateFolder(m_baseDirectory, &error, &m_logger) ||
        !QuorbellePaths::makePrivateFolder(QuorbellePaths::screenshots(), &error, &m_logger)) {
        // The store works without its folders; only captures need them.
        QLOG(m_logger, LogLevel::error, "init()", QStringLiteral("Error creating directories: ") + error);
    }
}

void SessionManager::recordActivity()
{
    // Time and flag are set together: the inactivity check goes on only with the flag set and then
    // measures from this time.
    m_lastActivityTime = m_timing.now();
    m_hasRecordedActivity = true;
}

void SessionManager::start()
{
    // The returned task can be dropped: a QCoro task starts running at once, and startSessions
    // catches a failed creation itself.
    startSessions();
}

QCoro::Task<> SessionManager::startSessions()
{
    const std::optional<Session> newest = newestSession();
    // With an empty list there is nothing to reuse and a session is requested; a session obtained
    // before start is reused only while its screenshot count is 0.
    if (newest && newest->screenshotCount == 0) {
        QLOG(m_logger, LogLevel::debug, "start()",
             QStringLiteral("📝 Using empty recent session: ") + newest->sessionId);
        switchToSession(newest->sessionId);
    } else {
        QLOG(m_logger, LogLevel::debug, "start()", QStringLiteral("🆕 Creating new initial session"));
        const QPointer<SessionManager> self(this);
        try {
            co_await createNewDefaultSession();
        } catch (...) {
            // Already logged; without a first session this run has no inactivity check.
            co_return;
        }
        if (!self) {
            co_return;
        }
    }
    startInactivityCheck();
}

void SessionManager::startInactivityCheck()
{
    m_sessionCheckTimer = std::make_unique<QTimer>();
    m_sessionCheckTimer->setInterval(m_timing.checkInterval);
    // `this` as the context ends the connection together with the object. With the default period
    // of 20 seconds a roll-over is noticed up to about 20 seconds after it falls due.
    connect(m_sessionCheckTimer.get(), &QTimer::timeout, this, [this] { checkAndCreateNewSessionIfNeeded(); });
    m_sessionCheckTimer->start();
}

QCoro::Task<std::optional<Session>> SessionManager::createNewSession()
{
    const QPointer<SessionManager> self(this);
    if (m_creating) {
        // Overlapping creations would leave sessions nobody uses and switch between them.
        co_await qCoro(this, &SessionManager::creationFinished);
        // Waiters share a failure too: m_lastCreated is then empty, and they send no request of
        // their own.
        co_return self ? m_lastCreated : std::nullopt;
    }
    // Set before the first suspension, so that a caller arriving during the request takes the
    // waiting branch above.
    m_creating = true;
    // A failed request comes back as an empty optional, not as an exception, so the reset of
    // m_creating below is still reached. With the flag left set, later callers would wait for a
    // signal that does not come.
    const std::optional<Session> session = co_await requestSession();
    if (!self) {
        co_return std::nullopt;
    }
    if (session) {
        // The append must come first, because switchToSession looks the identifier up in
        // m_sessions and does nothing when it is not there.
        m_sessions.append(*session);
        switchToSession(session->sessionId);
    }
    // Flag and outcome are stored before the signal: waiters resume from it and read
    // m_lastCreated, and a creation started after it must find the flag cleared.
    m_creating = false;
    m_lastCreated = session;
    Q_EMIT creationFinished();
    co_return session;
}

QCoro::Task<std::optional<Session>> SessionManager::requestSession()
{
    const QString deviceId = m_analytics.getDeviceId();
    const QPointer<SessionManager> self(this);
    // The store's own request: it never reports to the reachability monitor.
    const APICall call(m_apiClient, QStringLiteral("createNewSession()"), APICall::Reachability::unmarked);
    try {
        const QUrl url = call.url(QStringLiteral("/sessions"));
        const QByteArray body = JSONCoding::compact({{QStringLiteral("device_id"), deviceId}});
        const HTTPResponse response = co_await call.send(call.jsonRequest(url), "POST", body);
        // An answer without a status and one with a status other than 200 both end in the general
        // handler below; even a 201 counts as a server error.
        if (!response.status) {
            throw APIError::invalidResponse();
        }
        if (*response.status != 200) {
            throw APIError::serverError(*response.status);
        }
        co_return Session::fromJson(JSONCoding::parseValue(response.body));
    } catch (const DecodingError& error) {
        // Decoding errors are caught ahead of the general handler to log further lines: the detail
        // message for a missing key, the description again for other kinds.
        if (self) {
            QLOG(m_logger, LogLevel::error, "createNewSession()",
                 QStringLiteral("Failed to create session: ") + error.description());
            QLOG(m_logger, LogLevel::debug, "createNewSession()", QStringLiteral("Decoding error details:"));
            QLOG(m_logger, LogLevel::debug, "createNewSession()",
                 error.kind() == DecodingError::Kind::keyNotFound ? error.detailMessage() : error.description());
        }
    } catch (...) {
        if (self) {
            QLOG(m_logger, LogLevel::error, "createNewSession()",
                 QStringLiteral("Failed to create session: ") + printedForm(std::current_exception()));
        }
    }
    co_return std::nullopt;
}

void SessionManager::switchToSession(const QString& sessionId)
{
    for (const Session& session : std::as_const(m_sessions)) {
        if (session.sessionId == sessionId) {
            // The current session is a copy, set before the post so that an observer asking for it
            // gets the new one. Switching counts as activity, so the idle time starts again from
            // here.
            m_currentSession = session;
            m_notifications.post(NotificationNames::sessionDidChange);
            recordActivity();
            return;
        }
    }
}

QCoro::Task<> SessionManager::createNewDefaultSession()
{
    const QPointer<SessionManager> self(this);
    const std::optional<Session> session = co_await createNewSession();
    // Turns an empty result into an exception, so that callers handle failure in a catch block. On
    // success the change is posted once more after switchToSession's own post, so observers must
    // bear repeats.
    if (!session) {
        throw DomainError(QStringLiteral("SessionManager"), 1, QStringLiteral("Failed to create new default session"));
    }
    if (self) {
        m_notifications.post(NotificationNames::sessionDidChange);
    }
}

QCoro::Task<> SessionManager::createNewSessionFromMenu()
{
    QLOG(m_logger, LogLevel::debug, "createNewSessionFromMenu()", QStringLiteral("🆕 Creating new session from menu"));
    // Sent before the request, so the event counts attempts, including those that fail.
    m_analytics.sendEvent(QStringLiteral("new_session"), QJsonObject());
    const QPointer<SessionManager> self(this);
    try {
        co_await createNewDefaultSession();
    } catch (...) {
        if (self) {
            QLOG(m_logger, LogLevel::error, "createNewSessionFromMenu()",
                 QStringLiteral("Failed to create new session: ") + printedForm(std::current_exception()));
        }
        co_return;
    }
    if (self) {
        m_toasts.show(QStringLiteral("New session created"), ToastKind::success, 2);
    }
}

QCoro::Task<bool> SessionManager::flushCurrentSession()
{
    const QPointer<SessionManager> self(this);
    try {
        // When a creation is already in flight this waits for it, and its session counts as the
        // flush's result.
        co_await createNewDefaultSession();
        co_return true;
    } catch (...) {
        if (self) {
            QLOG(m_logger, LogLevel::error, "flushCurrentSession()",
                 QStringLiteral("Failed to flush session by creating new one: ") +
                     printedForm(std::current_exception()));
        }
    }
    co_return false;
}

QCoro::Task<> SessionManager::checkAndCreateNewSessionIfNeeded()
{
    QLOG(m_logger, LogLevel::debug, "checkAndCreateNewSessionIfNeeded()",
         QStringLiteral("🔍 Checking if new session needed..."));
    if (m_creating) {
        // The creation in flight decides what is current; its outcome is looked at by the next tick.
        QLOG(m_logger, LogLevel::debug, "checkAndCreateNewSessionIfNeeded()",
             QStringLiteral("⏳ A session is being created, skipping check"));
        co_return;
    }
    // The flag is cleared after a roll-over, so an unused new session is not replaced again after
    // another idle stretch; the next recordActivity arms the check again.
    if (!m_hasRecordedActivity) {
        QLOG(m_logger, LogLevel::debug, "checkAndCreateNewSessionIfNeeded()",
             QStringLiteral("⏭️ No activity recorded, skipping check"));
        co_return;
    }
    if (!m_lastActivityTime) {
        QLOG(m_logger, LogLevel::warning, "checkAndCreateNewSessionIfNeeded()",
             QStringLiteral("⚠️ No last activity time found"));
        co_return;
    }
    // Fractions are kept for the comparison: 1,200,000 ms give 1200.0 and change nothing,
    // 1,200,001 ms give 1200.001 and go on. The log line cuts the fraction, so both show as 1200s.
    const double idle = double(m_lastActivityTime->msecsTo(m_timing.now())) / 1000.0;
    QLOG(m_logger, LogLevel::debug, "checkAndCreateNewSessionIfNeeded()",
         QStringLiteral("⏱️ Time since last activity: ") + QString::number(qint64(idle)) +
             QStringLiteral("s (timeout: ") + QString::number(qint64(inactivityLimit)) + QStringLiteral("s)"));
    if (idle <= inactivityLimit) {
        co_return;
    }
    QLOG(m_logger, LogLevel::info, "checkAndCreateNewSessionIfNeeded()",
         QStringLiteral("⌛️ Session timeout reached"));
    if (const std::optional<Session> newest = newestSession()) {
        QLOG(m_logger, LogLevel::debug, "checkAndCreateNewSessionIfNeeded()",
             QStringLiteral("📊 Most recent session: ") + newest->sessionId + QStringLiteral(" with ") +
                 QString::number(newest->screenshotCount) + QStringLiteral(" screenshots"));
        // An empty session serves as well as a new one and saves a request. The switch stamps
        // activity, so the flag stays set and the limit is counted afresh.
        if (newest->screenshotCount == 0) {
            QLOG(m_logger, LogLevel::info, "checkAndCreateNewSessionIfNeeded()",
                 QStringLiteral("📝 Switching to empty recent session: ") + newest->sessionId);
            switchToSession(newest->sessionId);
            co_return;
        }
    } else {
        QLOG(m_logger, LogLevel::warning, "checkAndCreateNewSessionIfNeeded()",
             QStringLiteral("⚠️ No recent sessions found"));
    }
    QLOG(m_logger, LogLevel::info, "checkAndCreateNewSessionIfNeeded()",
         QStringLiteral("🆕 Creating new session due to inactivity"));
    const QPointer<SessionManager> self(this);
    try {
        co_await createNewDefaultSession();
        if (self) {
            // Making the session current has just set this flag through recordActivity, so it can
            // only be cleared after the creation. When the creation fails, flag and time stay as
            // they were and the next tick tries again.
            m_hasRecordedActivity = false;
        }
    } catch (...) {
        if (self) {
            QLOG(m_logger, LogLevel::error, "checkAndCreateNewSessionIfNeeded()",
                 QStringLiteral("❌ Failed to create new session: ") + printedForm(std::current_exception()));
        }
    }
    // Reached after a failed creation as well, so this post alone does not prove that another
    // session is current.
    if (self) {
        m_notifications.post(NotificationNames::sessionDidChange);
    }
}

void SessionManager::updateSession(const Session& session)
{
    // The record is replaced in place, which keeps the list's order. The current session is a
    // separate copy and needs the same replacement, or currentSession() would go on returning the
    // old screenshot count.
    const auto known = std::find_if(m_sessions.begin(), m_sessions.end(),
                                    [&](const Session& each) { return each.sessionId == session.sessionId; });
    if (known == m_sessions.end()) {
        return;
    }
    *known = session;
    if (m_currentSession && m_currentSession->sessionId == session.sessionId) {
        m_currentSession = session;
    }
    QLOG(m_logger, LogLevel::debug, "updateSession(_:)",
         QStringLiteral("🔄 Updated session: alias: ") + session.alias.value_or(QStringLiteral("none")) +
             QStringLiteral(", session id: ") + session.sessionId + QStringLiteral(", ") +
             QString::number(session.screenshotCount) + QStringLiteral(" screenshots"));
    m_notifications.post(NotificationNames::sessionDidChange);
}

std::optional<Session> SessionManager::newestSession() const
{
    std::optional<Session> newest;
    for (const Session& session : m_sessions) {
        // The strict comparison keeps the earlier entry on a tie: of sessions created at 10:00,
        // 10:05 and 10:05 the second is returned. An empty list gives none.
        if (!newest || session.createdAt > newest->createdAt) {
            newest = session;
        }
    }
    return newest;
}
