#pragma once

#include <QString>
#include <QStringList>

// One line of the agent chat stream, read: the first of "error", "warning", "thinking", "paste"
// and "result" that applies decides what the line does. The three content keys count only with
// a text value; an error or warning of any other JSON value (null included) is spelled as
// compact JSON, so the banner shows what the backend sent.
struct AgentStreamLine {
    enum class Kind { unreadable, error, warning, thinking, paste, result, unhandled };

    Kind kind = Kind::unreadable;
    QString text;        // the payload of every kind but unreadable and unhandled
    QStringList keys;    // for unhandled: the keys the line had
    QString trimmedLine; // the line as parsed, for the log

    static AgentStreamLine parse(const QString& line);
};
