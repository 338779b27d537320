/*
 * Sorts one line of the stream by parsing it as a JSON object and testing its keys in a fixed
 * order, returning at the first that fits. An object that fits none keeps its key names, and a
 * line that is no JSON object keeps only its trimmed text.
 */
#include "popup/AgentStreamLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString valueText(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString();
    }
    // A lone value has no document of its own: spell it inside an array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For null the array is spelled [null], six bytes, and mid(1, 4) leaves null. An object keeps
    // its own braces.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

AgentStreamLine AgentStreamLine::parse(const QString& line)
{
    AgentStreamLine read;
    read.trimmedLine = line.trimmed();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.trimmedLine.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return read;
    }
    const QJsonObject object = document.object();
    if (object.contains(QLatin1String("error"))) {
        read.kind = Kind::error;
        read.text = valueText(object.value(QLatin1String("error")));
        return read;
    }
    if (object.contains(QLatin1String("warning"))) {
        read.kind = Kind::warning;
        read.text = valueText(object.value(QLatin1String("warning")));
        return read;
    }
    const std::pair<QLatin1String, Kind> contentKeys[] = {
        {QLatin1String("thinking"), Kind::thinking},
        {QLatin1String("paste"), Kind::paste},
        {QLatin1String("result"), Kind::result},
    };
    for (const auto& [key, kind] : contentKeys) {
        const QJsonValue value = object.value(key);
        // A value of another type does not end the search: {"thinking":1,"result":"ok"} is read as
        // a result, and {"result":5} ends up unhandled.
        if (value.isString()) {
            read.kind = kind;
            read.text = value.toString();
            return read;
        }
    }
    read.kind = Kind::unhandled;
    read.keys = object.keys();
    return read;
}
