#include "SurveyResponse.h"

#include "JSONCoding.h"
#include "JSONError.h"

#include <QJsonObject>

namespace {

QString requiredString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        throw JSONError(QStringLiteral("keyNotFound: no value for \"") + key + QLatin1Char('"'));
    }
    if (!value.isString()) {
        throw JSONError(QStringLiteral("typeMismatch: expected a string for \"") + key + QLatin1Char('"'));
    }
    return value.toString();
}

} // namespace

SurveyResponse SurveyResponse::fromJSON(const QByteArray& body) {
    const QJsonDocument document = JSONCoding::parse(body);
    if (!document.isObject()) {
        throw JSONError(QStringLiteral("typeMismatch: expected an object"));
    }
    const QJsonObject object = document.object();
    return SurveyResponse{requiredString(object, QStringLiteral("status")),
                          requiredString(object, QStringLiteral("message"))};
}
