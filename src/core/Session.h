#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// One clipboard session as the backend returns it.
struct Session {
    QString sessionId;
    std::optional<QString> alias;
    QDateTime createdAt;
    qint64 screenshotCount = 0;
    // Paths of the session's captures in the backend's order, as the backend sent them. They come
    // from outside: files are read only through CaptureFiles, which checks them.
    QStringList contentPaths;

    // Throws DecodingError at the first member that is missing, null, of the wrong type or, for
    // "created_at", not an internet date-time with a zone and whole seconds.
    static Session fromJson(const QJsonValue& value, const QString& codingPath = QString());
    QJsonObject toJson() const;
};
