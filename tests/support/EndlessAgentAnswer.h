#pragma once

#include "FakeBackend.h"

#include <algorithm>
#include <utility>

// An agent chat answer of about `bytes` bytes: lines of text, each in a data line of its own, in
// chunks of up to 64 KiB handed to the connection one right after the other, as fast as it takes
// them. Then the stream stays open, as that of a backend still generating.
inline FakeBackend::Response endlessAgentAnswer(qsizetype bytes)
{
    using namespace std::chrono_literals;
    const qsizetype chunkBytes = std::min<qsizetype>(64 * 1024, bytes);
    FakeBackend::Response response;
    response.headers = {{"Content-Type", "text/event-stream"}, {"X-Request-ID", "req-long"}};
    QByteArray chunk;
    for (qsizetype sent = 0, line = 0; sent < bytes; ++line) {
        chunk += "data: {\"result\":\"Line " + QByteArray::number(line) +
                 " of a long answer, <b>bold</b> and plain words to fill it.\\n\"}\n";
        if (chunk.size() >= chunkBytes) {
            sent += chunk.size();
            response.chunks << FakeBackend::Chunk{std::exchange(chunk, {}), 0ms};
        }
    }
    response.chunks << FakeBackend::Chunk{"data: {\"result\":\"never sent\"}\n", 1h};
    return response;
}
