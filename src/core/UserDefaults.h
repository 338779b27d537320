#pragma once

#include "WriteBehind.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <mutex>
#include <optional>

// The application's small flags, counters and times, kept under the keys their owners name.
// Stored values come from a file the user can edit, so a reader that finds a value of the wrong
// type answers "no value" (and the caller's default) instead of guessing.
//
// A change is read back at once but reaches the file a moment later (kSaveDelay), in one save on
// a thread of its own for all the changes made meanwhile: a paste that counts its uses does not
// wait for the disk. The application's quit, flush() and the destructor save what is pending
// before they return; a crash loses at most the changes of the last kSaveDelay. The file is read
// once, at construction: another process's changes show in the next instance.
class UserDefaults {
public:
    static constexpr std::chrono::milliseconds kSaveDelay{200};

    // $XDG_CONFIG_HOME/Quorbelle/Quorbelle.conf
    static UserDefaults& shared();

    explicit UserDefaults(const QString& iniPath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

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

    // Writes the pending changes now: before another process reads the file, or before this one
    // is replaced by another.
    void flush();

    QString filePath() const;

private:
    QVariant raw(const QString& key) const;
    void store(const QString& key, const QVariant& value);
    void savePending();

    const QString m_path;
    mutable std::mutex m_mutex;
    QMap<QString, QVariant> m_values;
    // Changes not yet in the file: the value to write, or none for a key removed.
    QMap<QString, std::optional<QVariant>> m_pending;
    WriteBehind m_writeBehind;
    QMetaObject::Connection m_quitConnection;
};
