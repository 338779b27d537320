#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

// One entry of the backend's spell list.
struct SpellSummary {
    // Made afresh on every read, to tell entries apart in list views; never sent or stored.
    QUuid id;
    QString name;
    bool isActive = false;
    QDateTime updatedAt;

    // Throws DecodingError at the first member that is missing, null, of the wrong type or, for
    // "updated_at", not an internet date-time with a zone and whole seconds.
    static SpellSummary fromJson(const QJsonValue& value, const QString& codingPath = QString());
    // A JSON array of spells; one bad element fails the whole list.
    static QList<SpellSummary> listFromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
