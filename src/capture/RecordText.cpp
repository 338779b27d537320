#include "RecordText.h"

#include <QJsonDocument>
#include <QJsonObject>

QString recordText(const QVariantMap& record)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact));
}
