/*
 * Reads typed members out of one JSON object and throws a DecodingError naming the path of the
 * first value that does not fit. The constructor insists on an object; after that the getters
 * depend only on the stored object and path, so they can be called in any order. Getters for
 * mandatory members go through a shared lookup that tells a missing key from a null, then check
 * the type themselves. Types are not coerced: the string "5" is no number, and 1 is no boolean.
 */
#include "JsonReader.h"

#include "InternetDateTime.h"

#include <QJsonArray>
#include <QVariant>
#include <cmath>

namespace {

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// `expected` in words for the detail, `type` by its name.
DecodingError mismatch(const QString& path, const QString& expected, const QString& type, const QJsonValue& found)
{
    return DecodingError(DecodingError::Kind::typeMismatch, path,
                         QStringLiteral("expected ") + expected + QStringLiteral(", found ") + typeName(found), type);
}

} // namespace

JsonReader::JsonReader(const QJsonValue& value, const QString& codingPath)
    : m_object(value.toObject())
    , m_codingPath(codingPath)
{
    // toObject has already turned anything else into an empty object, so without this check an
    // array or a null would only surface later, as a missing key.
    if (!value.isObject()) {
        throw mismatch(codingPath, QStringLiteral("an object"), QStringLiteral("Dictionary"), value);
    }
}

QString JsonReader::pathOf(const QString& key) const
{
    // Under the path "user" the key "name" gives "user.name"; at the root the key stands alone,
    // with no leading dot.
    return m_codingPath.isEmpty() ? key : m_codingPath + QLatin1Char('.') + key;
}

QJsonValue JsonReader::required(const QString& key, const QString& type) const
{
    const auto member = m_object.constFind(key);
    // Absence is tested before null because the two are reported as different kinds.
    if (member == m_object.constEnd()) {
        throw DecodingError(DecodingError::Kind::keyNotFound, pathOf(key), QStringLiteral("no value for the key"));
    }
    if (member->isNull()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, pathOf(key), QStringLiteral("the value is null"), type);
    }
    return *member;
}

QString JsonReader::string(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("String"));
    if (!value.isString()) {
        throw mismatch(pathOf(key), QStringLiteral("a string"), QStringLiteral("String"), value);
    }
    return value.toString();
}

std::optional<QString> JsonReader::optionalString(const QString& key) const
{
    // value() gives Undefined for a missing key, so absent and null both come back as nullopt,
    // while a value of another type still throws.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw mismatch(pathOf(key), QStringLiteral("a string"), QStringLiteral("String"), value);
    }
    return value.toString();
}

bool JsonReader::boolean(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("Bool"));
    if (!value.isBool()) {
        throw mismatch(pathOf(key), QStringLiteral("a boolean"), QStringLiteral("Bool"), value);
    }
    return value.toBool();
}

qint64 JsonReader::int64(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("Int64"));
    // Qt keeps integer literals exact; other numbers arrive as doubles and must be whole.
    const QVariant number = value.toVariant();
    // Returning here keeps large integers exact: as a double, 9007199254740993 would become
    // 9007199254740992.
    if (number.typeId() == QMetaType::LongLong) {
        return number.toLongLong();
    }
    const double real = value.toDouble();
    if (!value.isDouble() || std::trunc(real) != real || real < -0x1p63 || real >= 0x1p63) {
        throw mismatch(pathOf(key), QStringLiteral("a 64-bit whole number"), QStringLiteral("Int64"), value);
    }
    return qint64(real);
}

QStringList JsonReader::stringList(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("Array<String>"));
    if (!value.isArray()) {
        throw mismatch(pathOf(key), QStringLiteral("an array of strings"), QStringLiteral("Array<String>"), value);
    }
    QStringList texts;
    const QJsonArray elements = value.toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue element = elements.at(i);
        // A bad third element of "tags" is reported at "tags[2]", and the whole list is given up
        // with it.
        const QString path = pathOf(key) + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        if (element.isNull()) {
            throw DecodingError(DecodingError::Kind::valueNotFound, path, QStringLiteral("the value is null"),
                                QStringLiteral("String"));
        }
        if (!element.isString()) {
            throw mismatch(path, QStringLiteral("a string"), QStringLiteral("String"), element);
        }
        texts.append(element.toString());
    }
    return texts;
}

QDateTime JsonReader::date(const QString& key) const
{
    const QString text = string(key);
    const std::optional<QDateTime> date = InternetDateTime::parse(text);
    // A missing, null or non-string member has already thrown in string(), so dataCorrupted means
    // text that did not parse.
    if (!date) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, pathOf(key),
                            QStringLiteral("\"") + text +
                                QStringLiteral("\" is not a date-time with a zone and whole seconds"));
    }
    return *date;
}
