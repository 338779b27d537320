#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// JSON as the backend and the analytics service exchange it.
namespace JSONCoding {

// One compact JSON object. Throws JSONError for a number JSON cannot hold (NaN, infinity), which
// Qt's writer would otherwise turn into null without a word.
QByteArray compact(const QJsonObject& object);

// Parses a body whose top level must be an object or an array. Throws JSONError otherwise (not
// JSON, a bare scalar, invalid UTF-8, trailing garbage).
QJsonDocument parse(const QByteArray& body);
// The top-level value of a body that a record reader decodes. Bytes that are not JSON are a
// record that cannot be read like any other: DecodingError (dataCorrupted, at the top).
QJsonValue parseValue(const QByteArray& body);

bool isValidUTF8(const QByteArray& bytes);

} // namespace JSONCoding
