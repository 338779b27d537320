/*
 * Carries a session between JSON and its fields under the same member names both ways. An error
 * thrown while reading leaves fromJson() at once, so a half-filled session is never returned.
 */
#include "Session.h"

#include "InternetDateTime.h"
#include "JsonReader.h"

#include <QJsonArray>

Session Session::fromJson(const QJsonValue& value, const QString& codingPath)
{
    const JsonReader reader(value, codingPath);
    Session session;
    session.sessionId = reader.string(QStringLiteral("session_id"));
    session.alias = reader.optionalString(QStringLiteral("alias"));
    session.createdAt = reader.date(QStringLiteral("created_at"));
    session.screenshotCount = reader.int64(QStringLiteral("screenshot_count"));
    session.contentPaths = reader.stringList(QStringLiteral("content_paths"));
    return session;
}

QJsonObject Session::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("session_id"), sessionId);
    // Without an alias the member is left out, not written as null; an empty alias is still
    // written.
    if (alias) {
        object.insert(QStringLiteral("alias"), *alias);
    }
    object.insert(QStringLiteral("created_at"), InternetDateTime::format(createdAt));
    object.insert(QStringLiteral("screenshot_count"), screenshotCount);
    object.insert(QStringLiteral("content_paths"), QJsonArray::fromStringList(contentPaths));
    return object;
}
