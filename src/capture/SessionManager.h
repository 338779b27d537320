#pragma once

#include "core/Session.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class APIClient;
class AnalyticsManager;
class Logger;
class NotificationCenter;
class ToastPresenter;

// The session store's clock and the period of its inactivity check.
struct SessionTiming {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    std::chrono::milliseconds checkInterval{std::chrono::seconds(20)};
};

// The user's clipboard sessions, in memory only. The backend makes every session; the store
// keeps the current one and every one obtained since launch, creates a session at start, when the
// user clears the clipboard and after a stretch without activity, and posts "SessionDidChange"
// when the current session or a session's record changes. One creation is in flight at a time.
// Lives on the main thread.
class SessionManager : public QObject {
    Q_OBJECT
public:
    using Timing = SessionTiming;
    // Seconds without activity after which a new session is due (exactly this many are not enough).
    static constexpr double inactivityLimit = 1200.0;

    // Makes ~/.quorbelle and its captures folder. Sessions are requested under the client's
    // backend address; the requests make no reachability marks.
    SessionManager(APIClient& apiClient, AnalyticsManager& analytics, NotificationCenter& notifications,
                   ToastPresenter& toasts, Logger& logger, Timing timing = Timing());
    ~SessionManager() override;

    std::optional<Session> currentSession() const { return m_currentSession; }
    // Every session obtained, in the order obtained.
    QList<Session> sessions() const { return m_sessions; }
    std::optional<QDateTime> lastActivityTime() const { return m_lastActivityTime; }
    bool hasRecordedActivity() const { return m_hasRecordedActivity; }
    QString baseDirectory() const { return m_baseDirectory; }
    // The inactivity check; present once start has obtained its first session.
    const QTimer* sessionCheckTimer() const { return m_sessionCheckTimer.get(); }

    // The activity stamp of a component that did user work.
    void recordActivity();

    // Obtains the first session (reusing the newest one while it holds no captures) and then starts
    // the inactivity check. When no session can be obtained there is no check for this run.
    void start();

    // A new session from the backend, appended and made current; none when the backend gave none
    // (logged). A caller that comes while a creation is in flight gets that creation's session.
    QCoro::Task<std::optional<Session>> createNewSession();
    // Makes the session with that identifier current; an unknown identifier changes nothing.
    void switchToSession(const QString& sessionId);
    // createNewSession, throwing DomainError ("SessionManager", 1) when it gave none.
    QCoro::Task<> createNewDefaultSession();
    // The new session a magic copy needs when there is none: a toast on success, a log line on failure.
    QCoro::Task<> createNewSessionFromMenu();
    // Clears the clipboard session: a new session becomes current, the old one is kept. Whether a
    // new session became current; when none came the old one stays current (logged).
    QCoro::Task<bool> flushCurrentSession();
    // The roll-over: a new session (or the newest empty one) after the inactivity limit.
    QCoro::Task<> checkAndCreateNewSessionIfNeeded();
    // Takes the backend's newer record of a known session; an unknown one is ignored.
    void updateSession(const Session& session);

Q_SIGNALS:
    // The creation in flight has ended; callers that waited for it read its outcome.
    void creationFinished();

private:
    void makeFolders();
    QCoro::Task<> startSessions();
    void startInactivityCheck();
    QCoro::Task<std::optional<Session>> requestSession();
    // The session with the latest creation time; of equal ones the first obtained.
    std::optional<Session> newestSession() const;

    APIClient& m_apiClient;
    AnalyticsManager& m_analytics;
    NotificationCenter& m_notifications;
    ToastPresenter& m_toasts;
    Logger& m_logger;
    const Timing m_timing;

    std::unique_ptr<QTimer> m_sessionCheckTimer;
    bool m_hasRecordedActivity = false;
    QString m_baseDirectory;
    std::optional<Session> m_currentSession;
    QList<Session> m_sessions;
    std::optional<QDateTime> m_lastActivityTime;

    bool m_creating = false;
    std::optional<Session> m_lastCreated;
};
