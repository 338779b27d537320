/*
 * Pure decision code that reads only its two arguments, so a caller can ask it for each chunk and
 * act on the answer itself.
 */
#include "ChunkRoute.h"

ChunkRoute routeChunk(const QJsonObject& chunk, const ChunkStream& stream)
{
    if (stream.cancelled) {
        return {ChunkRoute::Action::dropCancelled, false, {}};
    }
    // An unset activeStreamId compares unequal to any id, so once it is reset the chunks of direct
    // streams are dropped.
    if (stream.requestMode != kAsyncPasteMode && stream.activeStreamId != stream.streamId) {
        return {ChunkRoute::Action::dropInactive, false, {}};
    }
    const QJsonValue mode = chunk.value(QStringLiteral("mode"));
    const bool async = mode.isString() && mode.toString() == kAsyncPasteMode;
    const QJsonValue text = chunk.value(QStringLiteral("text"));
    // An empty string still counts as text: "text" set to "" beside an "image" routes to typing
    // nothing.
    if (text.isString()) {
        return {ChunkRoute::Action::type, async, text.toString()};
    }
    const QJsonValue image = chunk.value(QStringLiteral("image"));
    if (image.isString()) {
        return {async ? ChunkRoute::Action::queueImage : ChunkRoute::Action::pasteImage, async, image.toString()};
    }
    const QJsonValue textPaste = chunk.value(QStringLiteral("text_paste"));
    if (textPaste.isString()) {
        return {async ? ChunkRoute::Action::queueText : ChunkRoute::Action::pasteText, async, textPaste.toString()};
    }
    return {ChunkRoute::Action::noContent, async, {}};
}
