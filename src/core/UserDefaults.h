#pragma once

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <mutex>
#include <optional>

// The application's small flags, counters and times, kept under the keys their owners name.
// Stored values come from a file the user can edit, so a reader that finds a value of the wrong
// type answers "no value" (and the caller's default) instead of guessing.
class UserDefaults {
public:
    // $XDG_CONFIG_HOME/Quorbelle/Quorbelle.conf
    static UserDefaults& shared();

    explicit UserDefaults(const QString& iniPath);

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    // A list of numbers stored with setNumbers(); none when the value is anything else.
    std::optional<QList<double>> numbersValue(const QString& key) const;

    bool boolValue(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    qint64 integerValue(const QString& key, qint64 fallback) const { return integerValue(key).value_or(fallback); }
    double doubleValue(const QString& key, double fallback) const { return doubleValue(key).value_or(fallback); }
    QString stringValue(const QString& key, const QString& fallback) const
    {
        return stringValue(key).value_or(fallback);
    }

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setNumbers(const QString& key, const QList<double>& values);

    bool contains(const QString& key) const;
    void remove(const QString& key);

    QString filePath() const;

private:
    QVariant raw(const QString& key) const;
    void store(const QString& key, const QVariant& value);

    mutable std::mutex m_mutex;
    mutable QSettings m_settings;
};
