#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

// What one enriched-paste prediction sends. An optional value is sent when it is given, also when
// it is empty.
struct PredictionRequest {
    QString deviceId;
    // Empty when there is no current session.
    QString sessionId;
    // The front window's record as JSON text ("{}" when there is none).
    QString windowInfo;
    // PNG data of the front window; sent also when empty.
    QByteArray screenshot;
    // The hint JSON text (hint, sticky hint, history).
    std::optional<QString> hint;
    std::optional<QString> selectedText;
    std::optional<QString> prompt_override;
    // The pasteboard's plain text, only for devices on the clipboard allow-list. It is the user's
    // data from another application: the log notes its length, never the text.
    std::optional<QString> currentClipboard;
    // The paste mode the engine chose.
    QString mode;
    // Capture files the user picked as context.
    std::optional<QSet<QString>> selectedContextPaths;
};
