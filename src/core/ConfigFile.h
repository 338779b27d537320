#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What the configuration file holds, as far as reading and parsing it tell.
struct ConfigFile {
    enum class State {
        missing,    // no file at the path
        unreadable, // a file is there but could not be read
        object,     // a JSON object
        notObject,  // valid JSON of another kind (a list, a text, a number, null)
        unparsable, // bytes that are not JSON
    };

    State state = State::missing;
    QJsonObject object; // for `object`
    QByteArray bytes;   // for `notObject` and `unparsable`: what the file held
    QString error;      // for `unreadable` and `unparsable`

    static ConfigFile read(const QString& path);
};
