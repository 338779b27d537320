#pragma once

#include "AgentAPIMode.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

// What one agent chat turn sends. An optional value is sent when it is given, whatever its content.
struct AgentChatRequest {
    QString deviceId;
    QString sessionId;
    QString message;
    // The front window's record as JSON text.
    std::optional<QString> windowInfo;
    // PNG data of the front window.
    std::optional<QByteArray> screenshot;
    // Capture files the user picked as context.
    std::optional<QSet<QString>> selectedContextPaths;
    // The identifier the popup gives this turn.
    std::optional<QString> requestId;
    AgentAPIMode mode = AgentAPIMode::chat;
    // A spell's name.
    std::optional<QString> stickyHint;
    std::optional<bool> webSearchEnabled;
    std::optional<QString> selectedText;
};
