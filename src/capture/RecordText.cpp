/*
 * Turns records, rectangles and points into text for log messages. A record becomes compact JSON,
 * where line breaks inside values come out escaped.
 */
#include "RecordText.h"

#include <QJsonDocument>
#include <QJsonObject>

QString recordText(const QVariantMap& record)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact));
}

QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString pointText(const QPoint& point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}
