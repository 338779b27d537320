/*
 * Wires the collaborators of a magic copy to a FakeBackend and scripts the session it answers.
 * startSession() first sets the backend's answer, then creates the session through the session
 * store.
 */
#include "MagicCopyServices.h"

#include "core/QuorbellePaths.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>

MagicCopyServices::MagicCopyServices(WindowSystem& windowSystem, Logger& logger)
    : logger(logger)
    , config(QuorbellePaths::root(), bed.defaults, logger, configToasts, [](ConfigManager&) {})
    , resources(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), logger)
    , overlay(windowSystem, resources, sound, logger)
{
}

CaptureUpload::Collaborators MagicCopyServices::upload()
{
    return {*bed.client, sessions, *bed.analytics, config, toasts, notifications, logger};
}

void MagicCopyServices::answerSessions(const QString& sessionId)
{
    const Session session{sessionId, std::nullopt, QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC), 0, {}};
    bed.backend.on("POST", "/api/v1/sessions",
                   FakeBackend::Response::json(200, QJsonDocument(session.toJson()).toJson()));
}

void MagicCopyServices::startSession(const QString& sessionId)
{
    answerSessions(sessionId);
    // Runs the event loop until the creation has ended, so the session request is over before this
    // returns.
    QCoro::waitFor(sessions.createNewSession());
}
