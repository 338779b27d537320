/*
 * Reads spells from JSON and writes them back without their id. listFromJson() runs fromJson() on
 * the elements in order, and an exception from one of them discards the spells read before it.
 */
#include "SpellSummary.h"

#include "DecodingError.h"
#include "InternetDateTime.h"
#include "JsonReader.h"

#include <QJsonArray>

SpellSummary SpellSummary::fromJson(const QJsonValue& value, const QString& codingPath)
{
    const JsonReader reader(value, codingPath);
    SpellSummary spell;
    // Two reads of the same JSON give different ids, so an id cannot find a spell again after the
    // list is reloaded.
    spell.id = QUuid::createUuid();
    spell.name = reader.string(QStringLiteral("name"));
    spell.isActive = reader.boolean(QStringLiteral("is_active"));
    spell.updatedAt = reader.date(QStringLiteral("updated_at"));
    return spell;
}

QList<SpellSummary> SpellSummary::listFromJson(const QJsonValue& value)
{
    if (!value.isArray()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, QString(), QStringLiteral("expected an array of spells"),
                            QStringLiteral("Array<SpellSummary>"));
    }
    const QJsonArray elements = value.toArray();
    QList<SpellSummary> spells;
    spells.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        // The element's place, counted from 0, is its coding path: "[1]" for the second spell.
        spells.append(fromJson(elements.at(i), QLatin1Char('[') + QString::number(i) + QLatin1Char(']')));
    }
    return spells;
}

QJsonObject SpellSummary::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("is_active"), isActive},
                       {QStringLiteral("updated_at"), InternetDateTime::format(updatedAt)}};
}
