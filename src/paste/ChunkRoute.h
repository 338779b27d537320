#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

// What becomes of one streamed chunk of a paste prediction.
struct ChunkRoute {
    enum class Action {
        // Dropped without a word: the paste was cancelled.
        dropCancelled,
        // Dropped with a log line: a newer direct stream took over.
        dropInactive,
        // Typed as keys (the chunk's "text").
        type,
        // Pasted through the pasteboard now ("image" base64, "text_paste").
        pasteImage,
        pasteText,
        // Kept in the paste-result queue for the window the paste started in.
        queueImage,
        queueText,
        // None of "text", "image" and "text_paste" holds text.
        noContent,
    };

    Action action = Action::noContent;
    // The chunk's own "mode" was "async_paste": the queue's handler takes it.
    bool async = false;
    // The text, base64 image or text to paste.
    QString content;

    friend bool operator==(const ChunkRoute&, const ChunkRoute&) = default;
};

// What the stream a chunk came in knows when the chunk arrives.
struct ChunkStream {
    // The mode the paste asked for; only "async_paste" streams are never superseded.
    QString requestMode;
    QUuid streamId;
    // The one direct stream whose chunks may still act; none after a newer paste started.
    std::optional<QUuid> activeStreamId;
    bool cancelled = false;
};

// Routes a chunk: a cancel drops it, a superseded direct stream drops it, then the chunk's own
// "mode" chooses the direct or the queue handler, and the first of "text", "image" and
// "text_paste" that holds text is what it does. A value of another type counts as absent.
ChunkRoute routeChunk(const QJsonObject& chunk, const ChunkStream& stream);

inline const QString kAsyncPasteMode = QStringLiteral("async_paste");
