/*
 * Writes and reads JSON through QJsonDocument and turns failures into exceptions. Writing first
 * walks the whole tree for NaN and infinity. The two readers run the same Qt parse but differ in
 * the exception they throw and in what they return: parse gives the document, parseValue its
 * top-level value. No state is kept between calls.
 */
#include "JSONCoding.h"

#include "JSONError.h"
#include "core/DecodingError.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

// Recurses through arrays and objects and stops at the first bad number; empty containers,
// strings, booleans and null pass. For {"a": [1, NaN]} the second element of the inner array makes
// the whole object fail.
bool holdsOnlyFiniteNumbers(const QJsonValue& value)
{
    if (value.isDouble()) {
        return std::isfinite(value.toDouble());
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return holdsOnlyFiniteNumbers(v); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(), [](const QJsonValue& v) { return holdsOnlyFiniteNumbers(v); });
    }
    return true;
}

} // namespace

QByteArray JSONCoding::compact(const QJsonObject& object)
{
    if (!holdsOnlyFiniteNumbers(object)) {
        throw JSONError(QStringLiteral("Invalid number value (NaN or infinity) in JSON write"));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonDocument JSONCoding::parse(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw JSONError(QStringLiteral("The data couldn't be read as JSON: ") + error.errorString() +
                        QStringLiteral(" at offset ") + QString::number(error.offset));
    }
    return document;
}

QJsonValue JSONCoding::parseValue(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
                            QStringLiteral("The given data was not valid JSON: ") + error.errorString() +
                                QStringLiteral(" at offset ") + QString::number(error.offset));
    }
    // Arrays are tested for first: object() on an array document would give an empty object and
    // lose the elements.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

bool JSONCoding::isValidUTF8(const QByteArray& bytes)
{
    return QByteArrayView(bytes).isValidUtf8();
}
