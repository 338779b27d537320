#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QTcpSocket;

// A loopback HTTP/1.1 server that stands in for the backend and the analytics service: each
// route answers with a scripted status, headers and body, with lines streamed after delays, with
// a connection closed in the middle of the body, or not at all. Every request is recorded with its
// raw bytes. Each answer closes its connection. Tests talk to it over real sockets; the stand-in
// backend tool runs on it too.
class FakeBackend : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // One part of a multipart/form-data body.
    struct FormPart {
        QByteArray name;
        // Empty for a text part.
        QByteArray fileName;
        QByteArray contentType;
        QByteArray value;
    };

    struct Request {
        QByteArray method;
        // As on the request line: the path and the query, percent-encoded.
        QByteArray target;
        Headers headers;
        QByteArray body;
        // Every byte received for this request: request line, headers and body.
        QByteArray raw;

        QByteArray path() const;
        QByteArray query() const;
        // The first header of that name (names compare case-insensitively); empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
        // The parts of a multipart/form-data body in the order sent; none when the body breaks the
        // layout (a preamble, a missing delimiter, no closing delimiter).
        std::optional<QList<FormPart>> formParts() const;
    };

    // A piece of a streamed body, sent after waiting `delay`.
    struct Chunk {
        QByteArray data;
        std::chrono::milliseconds delay{0};
    };

    struct Response {
        int status = 200;
        Headers headers;
        QByteArray body;
        // When not empty, the body is sent as these chunks (chunked transfer encoding) instead.
        QList<Chunk> chunks;
        // Closes the connection in the middle of the answer: after this many bytes of `body`, or
        // after this many `chunks`. Negative: the answer is sent whole.
        int closeAfter = -1;
        // With `closeAfter` on `chunks`: sent in place of the next chunk, as the start of one whose
        // head announces more bytes than these; the connection closes a moment later.
        QByteArray unfinishedChunk;
        // Reads the request and never answers; the connection stays open.
        bool noAnswer = false;
        // When not empty, these bytes are the whole answer, head and framing as they stand; the
        // connection closes behind them.
        QByteArray raw;

        static Response json(int status, const QByteArray& body);
        static Response text(int status, const QByteArray& body);
    };

    using Handler = std::function<Response(const Request&)>;

    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>: the analytics service's address.
    QUrl rootURL() const;
    // rootURL() followed by "/api/v1": the backend's address.
    QUrl apiURL() const;

    // A loopback port on which nothing listens (connections to it are refused).
    static quint16 unusedPort();

    // Answers requests for `method` and `path` (without the query, as sent on the wire). A later
    // route for the same method and path replaces the earlier one.
    void on(const QByteArray& method, const QByteArray& path, const Response& response);
    void on(const QByteArray& method, const QByteArray& path, Handler handler);
    // Answers what no route takes; without it such requests get 404.
    void setFallback(Handler handler);

    // Off: requests are not kept (a long-running stand-in).
    void setRecording(bool recording) { m_recording = recording; }
    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until `count` requests have been recorded in all, or the time is up.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Runs the event loop until every client connection is closed, or the time is up.
    bool waitForNoConnections(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The paths of the requests whose client closed the connection before the answer was whole
    // (before its last byte was handed to the connection), in the order of the closes. Recorded
    // also when requests are not.
    QList<QByteArray> closedByClient() const { return m_closedByClient; }

Q_SIGNALS:
    // A request's first line has come ("POST", "/api/v1/predict/paste"); its headers and body are
    // still on the way.
    void requestStarted(const QByteArray& method, const QByteArray& path);
    void requestReceived(const FakeBackend::Request& request);
    // The chunk at `index` of a streamed answer has been handed to the connection. A chunk is
    // handed on once the connection has taken all but kSendAhead bytes of those before it: a
    // client that reads slowly holds the answer up, as it holds up a server whose socket is full.
    void chunkSent(qsizetype index);

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void dispatch(QTcpSocket* socket, const Request& request);
    void answer(QTcpSocket* socket, const Response& response);
    void sendChunks(QTcpSocket* socket, QList<Chunk> chunks, int closeAfter, const QByteArray& unfinishedChunk,
                    qsizetype index);

    QTcpServer m_server;
    // Finishes an answer: its last byte is handed to the connection, which closes behind it.
    void finish(QTcpSocket* socket);
    // Runs `next` once the connection holds no more than kSendAhead bytes it has not taken.
    void whenTaken(QTcpSocket* socket, const std::function<void()>& next);

    static constexpr qint64 kSendAhead = 256 * 1024;

    QHash<QByteArray, Handler> m_routes;
    Handler m_fallback;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // The path of each request whose answer is not whole yet, by its connection.
    QHash<QTcpSocket*, QByteArray> m_unanswered;
    QList<QByteArray> m_closedByClient;
    QList<Request> m_requests;
    bool m_recording = true;
};
