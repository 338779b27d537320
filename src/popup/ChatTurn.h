#pragma once

#include <QString>
#include <QUuid>
#include <optional>

// Where a streamed agent text goes in the newest turn.
enum class TurnContentKind { response, thinking, pastePreview };

// One question of the popup's chat and what has been streamed back for it.
struct ChatTurn {
    QUuid id;
    QString query; // as typed, never trimmed
    std::optional<QString> response;
    bool isStreaming = false;
    QString thinking;
    std::optional<double> thinkingDuration; // seconds
    std::optional<QString> pastePreview;

    // A streaming turn for `query`, with a fresh id.
    static ChatTurn begun(const QString& query);

    // Adds a streamed chunk. A response chunk lands only while the turn streams (a late line of
    // a stopped answer must not grow it) and has its typing tokens turned into the characters
    // they stand for; reasoning and paste suggestions always land. Returns whether it changed.
    bool append(const QString& text, TurnContentKind kind);

    bool hasResponse() const { return response && !response->isEmpty(); }

    bool operator==(const ChatTurn&) const = default;
};

// The engine's typing tokens as text: return tokens become a line feed, tab tokens a tab.
QString typingTokensAsText(QString text);
