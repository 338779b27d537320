/*
 * Serves settings from a map in memory and writes changes to an INI file later. The constructor
 * loads the file once; after that, reads come from m_values alone. A change goes into m_values and
 * m_pending under one lock, then a save is requested, and savePending() carries what is pending to
 * the file. Getters for booleans and numbers take a value both in the type it was set with and as
 * the text the file gives back.
 */
#include "UserDefaults.h"

#include "RootOwned.h"

#include <QCoreApplication>
#include <QSettings>
#include <cmath>

UserDefaults& UserDefaults::shared()
{
    return RootOwned<UserDefaults>::shared();
}

namespace {

// `key` itself and what QSettings keeps under it as a group.
bool isUnder(const QString& candidate, const QString& key)
{
    // With the key "window", "window/width" matches and "windowed" does not. at() stays in range:
    // a candidate that starts with the key but is not equal to it is longer.
    return candidate == key || (candidate.startsWith(key) && candidate.at(key.size()) == QLatin1Char('/'));
}

template <typename Value> void removeUnder(QMap<QString, Value>& map, const QString& key)
{
    map.removeIf([&](const auto& entry) { return isUnder(entry.key(), key); });
}

} // namespace

UserDefaults::UserDefaults(const QString& iniPath)
    : m_path(iniPath)
    , m_writeBehind(kSaveDelay, [this] { savePending(); })
{
    const QSettings file(m_path, QSettings::IniFormat);
    // allKeys() gives full names such as "window/width", so groups need no walk of their own. What
    // another process writes after this is not seen by the getters.
    for (const QString& key : file.allKeys()) {
        m_values.insert(key, file.value(key));
    }
    // Without an application object there is no quit signal, and the destructor's flush() does the
    // last save.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        m_quitConnection = QObject::connect(application, &QCoreApplication::aboutToQuit, [this] { flush(); });
    }
}

UserDefaults::~UserDefaults()
{
    // The connected lambda holds `this` and has no receiver object to end it, so left connected it
    // would call flush() on a destroyed object.
    QObject::disconnect(m_quitConnection);
    flush();
}

QVariant UserDefaults::raw(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    // An unknown key gives an invalid QVariant, which the typed getters turn into none.
    return m_values.value(key);
}

void UserDefaults::store(const QString& key, const QVariant& value)
{
    {
        std::lock_guard lock(m_mutex);
        m_values.insert(key, value);
        m_pending.insert(key, value);
    }
    // Requested after the lock is released, because savePending() takes the same lock.
    m_writeBehind.request();
}

void UserDefaults::flush()
{
    m_writeBehind.flush();
}

void UserDefaults::savePending()
{
    // A key without a value stands for a removal.
    QMap<QString, std::optional<QVariant>> changes;
    {
        std::lock_guard lock(m_mutex);
        // Taking the changes out in one swap keeps the lock short: getters and setters need not
        // wait for the disk, and what is set meanwhile gathers in m_pending for the next save.
        changes.swap(m_pending);
    }
    if (changes.isEmpty()) {
        return;
    }
    // Through QSettings, which merges what another process wrote meanwhile and replaces the file
    // at once (a temporary file renamed over it).
    QSettings file(m_path, QSettings::IniFormat);
    // Removing "a" also drops "a/b" from the file, so a new "a/b" set after the removal survives
    // only if it is written in the second loop.
    for (const auto& [key, value] : changes.asKeyValueRange()) {
        if (!value) {
            file.remove(key);
        }
    }
    for (const auto& [key, value] : changes.asKeyValueRange()) {
        if (value) {
            file.setValue(key, *value);
        }
    }
    // status() is read after sync(), as a failed write shows only then.
    file.sync();
    if (file.status() != QSettings::NoError) {
        // Kept for the next save, under what changed since.
        std::lock_guard lock(m_mutex);
        for (const auto& [key, value] : changes.asKeyValueRange()) {
            // A key changed again during the save keeps its newer value.
            if (!m_pending.contains(key)) {
                m_pending.insert(key, value);
            }
        }
    }
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant value = raw(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // A boolean loaded from the file arrives as text. Other texts, "1" and "yes" among them, give
    // none.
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
    // Goes through text so that a number just set and one loaded from the file read alike: " 42 "
    // gives 42, while "4.5" and an empty text give none.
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
    // QSettings marks byte arrays in the file, so they come back with this type; a plain text is
    // refused.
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
        // One bad element voids the list: "1", "x", "3" gives none, since skipping "x" would move
        // 3 to another place.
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
    // Tells only that the exact key has a value, of whatever type: "a" is not contained when just
    // "a/b" is stored.
    return m_values.contains(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(m_mutex);
        // Drops the whole group, so removing "a" takes "a/b" along, as QSettings does in the file.
        removeUnder(m_values, key);
        // Removed from the file before the changes made since are written.
        removeUnder(m_pending, key);
        // Queued even when the key is unknown here, as another process may have written it to the
        // file.
        m_pending.insert(key, std::nullopt);
    }
    m_writeBehind.request();
}

QString UserDefaults::filePath() const
{
    return m_path;
}
