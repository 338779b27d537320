#pragma once

#include "FakeBackend.h"

#include <algorithm>
#include <utility>

namespace EndlessAgentAnswerDetail {

// `lines` in chunks of up to 64 KiB handed to the connection one right after the other, as fast as
// it takes them; then the stream stays open, as that of a backend still generating.
inline FakeBackend::Response streamed(const QList<QByteArray>& lines)
{
    using namespace std::chrono_literals;
    FakeBackend::Response response;
    response.headers = {{"Content-Type", "text/event-stream"}, {"X-Request-ID", "req-long"}};
    QByteArray chunk;
    for (const QByteArray& line : lines) {
        chunk += line;
        if (chunk.size() >= 64 * 1024) {
            response.chunks << FakeBackend::Chunk{std::exchange(chunk, {}), 0ms};
        }
    }
    if (!chunk.isEmpty()) {
        response.chunks << FakeBackend::Chunk{chunk, 0ms};
    }
    response.chunks << FakeBackend::Chunk{"data: {\"result\":\"never sent\"}\n", 1h};
    return response;
}

} // namespace EndlessAgentAnswerDetail

// An agent chat answer of about `bytes` bytes: lines of text, each in a data line of its own,
// streamed as fast as the connection takes them and never ended.
inline FakeBackend::Response endlessAgentAnswer(qsizetype bytes)
{
    QList<QByteArray> lines;
    for (qsizetype sent = 0, line = 0; sent < bytes; ++line) {
        lines << "data: {\"result\":\"Line " + QByteArray::number(line) +
                     " of a long answer, <b>bold</b> and plain words to fill it.\\n\"}\n";
        sent += lines.last().size();
    }
    return EndlessAgentAnswerDetail::streamed(lines);
}

// An agent chat answer of about `bytes` bytes on one line: `unit` (markup with no quote or
// backslash) repeated, in data lines of about 1 kB, streamed as fast as the connection takes them and never
// ended.
inline FakeBackend::Response endlessOneLineAnswer(qsizetype bytes, const QByteArray& unit)
{
    const QByteArray piece = unit.repeated(std::max<qsizetype>(1, 1024 / unit.size()));
    QList<QByteArray> lines;
    for (qsizetype sent = 0; sent < bytes; sent += piece.size()) {
        lines << "data: {\"result\":\"" + piece + "\"}\n";
    }
    return EndlessAgentAnswerDetail::streamed(lines);
}
