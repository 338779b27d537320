/*
 * Parses the body, then reads both strings through one JsonReader; a top-level array is handed to
 * the reader as well, not rejected here.
 */
#include "SurveyResponse.h"

#include "JSONCoding.h"
#include "core/JsonReader.h"

#include <QJsonArray>

SurveyResponse SurveyResponse::fromJSON(const QByteArray& body)
{
    const QJsonDocument document = JSONCoding::parse(body);
    const JsonReader reader(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    return SurveyResponse{reader.string(QStringLiteral("status")), reader.string(QStringLiteral("message"))};
}
