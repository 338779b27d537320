#pragma once

#include "DecodingError.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Reads the members of one JSON object from the backend strictly: a required key that is missing
// or null, a value of the wrong JSON type or a date outside the backend's format throws a
// DecodingError naming the value. Keys it is not asked for are ignored.
class JsonReader {
public:
    // `codingPath` locates the object inside the whole answer ("" for the top, "[2]" for the third
    // element of a list); a value that is not an object throws typeMismatch.
    explicit JsonReader(const QJsonValue& value, const QString& codingPath = QString());

    QString string(const QString& key) const;
    // Absent or null: none.
    std::optional<QString> optionalString(const QString& key) const;
    bool boolean(const QString& key) const;
    // A whole number within 64 bits.
    qint64 int64(const QString& key) const;
    QStringList stringList(const QString& key) const;
    QDateTime date(const QString& key) const;

private:
    // `type`: what the caller wants there, named for the error.
    QJsonValue required(const QString& key, const QString& type) const;
    QString pathOf(const QString& key) const;

    QJsonObject m_object;
    QString m_codingPath;
};
