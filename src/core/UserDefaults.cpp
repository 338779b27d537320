#include "UserDefaults.h"

#include <QStandardPaths>
#include <cmath>
#include <memory>

UserDefaults& UserDefaults::shared()
{
    static const std::unique_ptr<UserDefaults> instance =
        std::make_unique<UserDefaults>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                       QStringLiteral("/Quorbelle/Quorbelle.conf"));
    return *instance;
}

UserDefaults::UserDefaults(const QString& iniPath)
    : m_settings(iniPath, QSettings::IniFormat)
{
}

QVariant UserDefaults::raw(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings.value(key);
}

void UserDefaults::store(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    m_settings.setValue(key, value);
    m_settings.sync();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant value = raw(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QStringLiteral("true")) {
        return true;
    }
    if (text == QStringLiteral("false")) {
        return false;
    }
    return std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    const QVariant value = raw(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    const QVariant value = raw(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    // "nan" and "inf" parse, but no stored time or amount can be one.
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    // An unquoted text with a comma reads back as a list: that is not a text we stored.
    const QVariant value = raw(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const QVariant value = raw(key);
    if (value.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return value.toByteArray();
}

void UserDefaults::setBool(const QString& key, bool value)
{
    store(key, value);
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    store(key, value);
}

void UserDefaults::setDouble(const QString& key, double value)
{
    store(key, value);
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    store(key, value);
}

void UserDefaults::setData(const QString& key, const QByteArray& value)
{
    store(key, value);
}

std::optional<QList<double>> UserDefaults::numbersValue(const QString& key) const
{
    // A list reads back as a list of texts; a single element as a plain text.
    const QVariant value = raw(key);
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QList<double> numbers;
    for (const QVariant& element : value.toList()) {
        bool ok = false;
        const double number = element.toString().toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            return std::nullopt;
        }
        numbers.append(number);
    }
    return numbers;
}

void UserDefaults::setNumbers(const QString& key, const QList<double>& values)
{
    QStringList texts;
    for (double value : values) {
        texts.append(QString::number(value));
    }
    store(key, texts);
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings.contains(key);
}

void UserDefaults::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_settings.remove(key);
    m_settings.sync();
}

QString UserDefaults::filePath() const
{
    return m_settings.fileName();
}
