#pragma once

#include "StreamRequest.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QScopedPointer>
#include <functional>
#include <optional>
#include <stop_token>

class APICall;
class QNetworkReply;

// Reads a streamed HTTP answer while it arrives: first its head, then its body line by line (lines
// end at LF, CR or CR LF, see LineSplitter). A chunked body is read in whole chunks only
// (HttpStreamReply), so a line begun in a chunk that a broken connection cut off is never handed
// on. Each line goes to an asynchronous consumer that is awaited before the next line is read; the
// body is never collected whole, and while the consumer works the connection keeps buffering. The
// lines of an answer that arrives faster than it is handled go out in slices of a few
// milliseconds, each followed by a turn of the event loop. A line longer than the limit is dropped
// with an ERROR line and reading goes on.
//
// A stop request on the token ends the transfer: no line is handed on after it, and the reader
// fails with TransportError(QNetworkReply::OperationCanceledError).
class LineStreamReader {
public:
    using LineConsumer = std::function<QCoro::Task<>(QByteArray line)>;

    // Sends the request at once through `call`, which also logs the dropped lines.
    LineStreamReader(const StreamRequest& request, const APICall& call, std::stop_token stop);
    // Ends a transfer still running.
    ~LineStreamReader();
    LineStreamReader(const LineStreamReader&) = delete;
    LineStreamReader& operator=(const LineStreamReader&) = delete;

    // Waits for the answer's head: its HTTP status, or none when the answer is not HTTP. Throws
    // TransportError when no answer arrives (no connection, time-out, cancellation).
    QCoro::Task<std::optional<int>> head();
    // A header of the answer's head; empty when absent.
    QByteArray header(const QByteArray& name) const;

    // Hands every line of the body to `consumer` (its UTF-8 bytes, without the terminator) until
    // the body ends. Throws TransportError when the transfer breaks or is cancelled; the lines
    // handed on before stay handed on, an unfinished last line is not.
    QCoro::Task<> readLines(LineConsumer consumer);

    // The payload of a data line: what follows its first six characters "data: ", untrimmed.
    static std::optional<QByteArray> dataPayload(const QByteArray& line);

private:
    void throwIfStopped() const;
    void throwIfFailed() const;

    const APICall& m_call;
    std::stop_token m_stop;
    // Deleting a reply ends its transfer. Later, because the reader may end inside one of the
    // reply's own signals.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> m_reply;
    // Declared after the reply: it goes first, so it never reaches a deleted reply.
    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
};
