/*
 * Checks routeChunk, which decides from one chunk's JSON and the state of its stream what is to be
 * done with the chunk. One table leaves the stream alive and varies the chunk's keys and mode; the
 * other keeps one chunk and varies the stream, so each shows one half of the decision by itself.
 */
#include "paste/ChunkRoute.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using Action = ChunkRoute::Action;

// Text that does not parse gives an empty object, which routes like a chunk without content.
QJsonObject chunk(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// The table rows stand for chunks of kThisStream; kNewerStream is the one that may have taken its
// place as the active stream.
const QUuid kThisStream = QUuid::createUuid();
const QUuid kNewerStream = QUuid::createUuid();

} // namespace

TEST(ChunkRoute, ContentKeysRouteInOrderAndTheChunksOwnModeChoosesTheHandler)
{
    struct Case {
        const char* name;
        const char* json;
        const char* requestMode;
        // The action, whether the chunk itself asked for async, and the content to type or paste.
        ChunkRoute expected;
    };
    const Case cases[] = {
        {"text is typed", R"({"text":"Hi"})", "basic", {Action::type, false, "Hi"}},
        {"text wins over image", R"({"text":"Hi","image":"iVBO"})", "basic", {Action::type, false, "Hi"}},
        {"image wins over text_paste",
         R"({"image":"iVBO","text_paste":"<b>x</b>"})",
         "basic",
         {Action::pasteImage, false, "iVBO"}},
        {"text_paste last", R"({"text_paste":"<b>x</b>"})", "full_session", {Action::pasteText, false, "<b>x</b>"}},
        {"a number is no text", R"({"text":5,"image":"iVBO"})", "basic", {Action::pasteImage, false, "iVBO"}},
        {"null and objects are no text",
         R"({"text":null,"image":{"a":1},"text_paste":"t"})",
         "basic",
         {Action::pasteText, false, "t"}},
        {"nothing usable", R"({"text":["a"],"other":"x"})", "basic", {Action::noContent, false, ""}},
        {"an async chunk in a basic stream goes to the queue",
         R"({"mode":"async_paste","image":"iVBO"})",
         "basic",
         {Action::queueImage, true, "iVBO"}},
        {"async text_paste is queued",
         R"({"mode":"async_paste","text_paste":"later"})",
         "async_paste",
         {Action::queueText, true, "later"}},
        {"async text is still typed",
         R"({"mode":"async_paste","text":"now"})",
         "async_paste",
         {Action::type, true, "now"}},
        {"a chunk without the mode in an async request is direct",
         R"({"image":"iVBO"})",
         "async_paste",
         {Action::pasteImage, false, "iVBO"}},
        {"a mode that is no text routes directly",
         R"({"mode":1,"text_paste":"t"})",
         "basic",
         {Action::pasteText, false, "t"}},
        {"async without content", R"({"mode":"async_paste"})", "basic", {Action::noContent, true, ""}},
    };
    for (const Case& c : cases) {
        // Built so that no row is dropped: a direct request is its own active stream, while an
        // async one has none and needs none. The mode here is the request's; the rows show that
        // the chunk's own mode picks between pasting and queueing, so an image without a mode in
        // an async request is still pasted directly.
        const ChunkStream stream{
            QString::fromUtf8(c.requestMode), kThisStream,
            c.requestMode == QStringLiteral("async_paste") ? std::nullopt : std::optional(kThisStream), false};
        EXPECT_EQ(routeChunk(chunk(c.json), stream), c.expected) << c.name;
    }
}

TEST(ChunkRoute, CancelledAndSupersededStreamsDrop)
{
    struct Case {
        const char* name;
        const char* requestMode;
        // The stream that is active when the chunk arrives, which may be another one or none.
        std::optional<QUuid> active;
        bool cancelled;
        Action expected;
    };
    const Case cases[] = {
        {"cancelled drops silently", "basic", kThisStream, true, Action::dropCancelled},
        {"cancelled drops async streams too", "async_paste", std::nullopt, true, Action::dropCancelled},
        {"a newer direct stream took over", "basic", kNewerStream, false, Action::dropInactive},
        {"no active stream at all", "full_session", std::nullopt, false, Action::dropInactive},
        {"an async stream is never inactive", "async_paste", kNewerStream, false, Action::type},
        {"the active direct stream acts", "basic", kThisStream, false, Action::type},
    };
    for (const Case& c : cases) {
        // The chunk is the same typed text in each row, so Action::type means that the stream's
        // state let it through. Cancellation is looked at before activity: a cancelled async
        // stream drops although it can never be inactive.
        const ChunkRoute route = routeChunk(chunk(R"({"text":"x"})"),
                                            {QString::fromUtf8(c.requestMode), kThisStream, c.active, c.cancelled});
        EXPECT_EQ(route.action, c.expected) << c.name;
    }
}
