/*
 * Carries one HTTP exchange per connection over Qt's event loop. Incoming bytes gather in
 * m_buffers until a whole request can be cut out, which is then recorded, announced by signal and
 * matched to a route, the fallback or a 404. The scripted answer goes out at once or, when
 * chunked, through timers that wait for the socket to drain. m_buffers doubles as the set of open
 * connections, and m_unanswered holds the path of each request still owed bytes, which is how a
 * client's early hang-up is told from a normal close. Everything depends on a running event loop
 * in the object's thread.
 */
#include "FakeBackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {

// A space is a sound separator because the request line is itself split at spaces, so neither half
// can contain one: "GET /a" has one reading. Both halves are compared case-sensitively.
QByteArray routeKey(const QByteArray& method, const QByteArray& path)
{
    return method + ' ' + path;
}

// Codes not listed still get a well-formed status line, so 503 is sent as "503 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// For these codes HTTP allows no body, so answer() sends neither Content-Length nor the scripted
// body.
bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Parses one complete request at the front of `buffer`; nullopt while it is incomplete.
std::optional<FakeBackend::Request> takeRequest(QByteArray& buffer)
{
    // The buffer is left untouched until head and body are both complete, so readFrom() can simply
    // call again after each arrival and parsing restarts from the front.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return std::nullopt;
    }
    FakeBackend::Request request;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off again. value()
    // yields an empty array for a missing field, so a malformed request line gives empty strings
    // rather than an out-of-range access.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
    }
    // An absent or non-numeric Content-Length converts to 0, so such a request counts as complete
    // at the end of its head.
    const qsizetype length = request.header("Content-Length").toLongLong();
    const qsizetype total = headEnd + 4 + length;
    if (buffer.size() < total) {
        return std::nullopt;
    }
    request.body = buffer.mid(headEnd + 4, length);
    request.raw = buffer.left(total);
    buffer.remove(0, total);
    return request;
}

// The quoted value of `key` in a header field such as `form-data; name="a"; filename="b"`.
QByteArray quotedParameter(const QByteArray& field, const QByteArray& key)
{
    const QByteArray opening = key + "=\"";
    const qsizetype start = field.indexOf(opening);
    if (start < 0) {
        return QByteArray();
    }
    const qsizetype from = start + opening.size();
    const qsizetype end = field.indexOf('"', from);
    return end < 0 ? QByteArray() : field.mid(from, end - from);
}

} // namespace

// The first '?' divides the target: "/a?b=1?c" has the path "/a" and the query "b=1?c".
QByteArray FakeBackend::Request::path() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.left(question);
}

QByteArray FakeBackend::Request::query() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? QByteArray() : target.mid(question + 1);
}

QByteArray FakeBackend::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return QByteArray();
}

// Tells a header sent with an empty value from one not sent, which header() reports alike.
bool FakeBackend::Request::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QList<FakeBackend::FormPart>> FakeBackend::Request::formParts() const
{
    const QByteArray prefix = "multipart/form-data; boundary=";
    const QByteArray type = header("Content-Type");
    const QByteArray boundary = type.mid(prefix.size());
    if (!type.startsWith(prefix) || boundary.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray opening = "--" + boundary + "\r\n";
    const QByteArray closing = "--" + boundary + "--\r\n";
    // The closing delimiter is checked first and cut off, so the loop below sees only whole parts.
    // A body that is nothing but the closing delimiter yields an empty list, not nullopt.
    if (!body.endsWith(closing)) {
        return std::nullopt;
    }
    const QByteArray parts = body.first(body.size() - closing.size());
    if (!(parts.isEmpty() || parts.endsWith("\r\n"))) {
        return std::nullopt;
    }
    // Parts are cut at delimiter lines only: a value may hold line breaks of its own.
    const QByteArray separator = "\r\n" + opening;
    QList<FormPart> list;
    // Each round starts at a delimiter line. With boundary B and "--B\r\n\r\nhi\r\n" (11 bytes),
    // the head ends at 3, the value spans 7 to 9, and the next position is 11, which ends the
    // loop.
    for (qsizetype at = 0; at < parts.size();) {
        if (!QByteArrayView(parts).sliced(at).startsWith(opening)) {
            return std::nullopt;
        }
        // The search starts two bytes early, at the delimiter's own line break, so that a part
        // with no header lines is found too. headEnd then lies two before headStart, which is why
        // the length below is clamped to 0.
        const qsizetype headEnd = parts.indexOf("\r\n\r\n", at + opening.size() - 2);
        if (headEnd < 0) {
            return std::nullopt;
        }
        const qsizetype valueStart = headEnd + 4;
        const qsizetype next = parts.indexOf(separator, valueStart);
        const qsizetype valueEnd = next < 0 ? parts.size() - 2 : next;
        if (valueEnd < valueStart) {
            return std::nullopt; // the head runs into the next delimiter or the closing one
        }
        FormPart part;
        const qsizetype headStart = at + opening.size();
        for (const QByteArray& line : parts.mid(headStart, std::max<qsizetype>(0, headEnd - headStart)).split('\n')) {
            const QByteArray field = line.trimmed();
            if (field.startsWith("Content-Disposition: form-data;")) {
                // The leading space keeps this from matching inside "filename=".
                part.name = quotedParameter(field, " name");
                part.fileName = quotedParameter(field, "filename");
            } else if (field.startsWith("Content-Type: ")) {
                part.contentType = field.mid(14);
            }
        }
        part.value = parts.mid(valueStart, valueEnd - valueStart);
        list.append(part);
        // Skips the line break that belongs to the delimiter, not to the value, and lands on the
        // next "--" or on the end.
        at = valueEnd + 2;
    }
    return list;
}

FakeBackend::Response FakeBackend::Response::json(int status, const QByteArray& body)
{
    Response response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = body;
    return response;
}

FakeBackend::Response FakeBackend::Response::text(int status, const QByteArray& body)
{
    Response response = json(status, body);
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    return response;
}

FakeBackend::FakeBackend(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackend::accept);
}

FakeBackend::~FakeBackend()
{
    // Closing first stops new clients from arriving while the open sockets are torn down. keys()
    // returns a copy of the list, so the loop doesn't depend on the hash.
    m_server.close();
    // Open connections (an answer never sent, a stream in progress) go before the members their
    // handlers use.
    for (QTcpSocket* socket : m_buffers.keys()) {
        disconnect(socket, nullptr, this, nullptr);
        delete socket;
    }
}

bool FakeBackend::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

// The system assigns a free port to a temporary listener, which gives it up when it goes out of
// scope on return.
quint16 FakeBackend::unusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

QUrl FakeBackend::rootURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FakeBackend::apiURL() const
{
    return QUrl(rootURL().toString() + QStringLiteral("/api/v1"));
}

// The response is captured by value, so every matching request gets the same answer whatever the
// caller later does with its own object.
void FakeBackend::on(const QByteArray& method, const QByteArray& path, const Response& response)
{
    on(method, path, [response](const Request&) { return response; });
}

void FakeBackend::on(const QByteArray& method, const QByteArray& path, Handler handler)
{
    m_routes.insert(routeKey(method, path), std::move(handler));
}

void FakeBackend::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

// Requests recorded earlier count, so the loop is skipped when enough are already there. With
// recording off the count can't grow. The quit takes effect only after dispatch() has returned, so
// the route's handler has run by then.
bool FakeBackend::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection arrivals = connect(this, &FakeBackend::requestReceived, &loop, [&] {
        if (m_requests.size() >= count) {
            loop.quit();
        }
    });
    if (m_requests.size() < count) {
        deadline.start(timeout);
        loop.exec();
    }
    disconnect(arrivals);
    return m_requests.size() >= count;
}

bool FakeBackend::waitForNoConnections(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!m_buffers.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() alone may leave deleteLater() objects alive when no outer loop is
        // running, so pending deletions are carried out here, for all objects and not just
        // sockets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return m_buffers.isEmpty();
}

void FakeBackend::accept()
{
    // One signal may stand for several waiting clients, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // An entry exists only between dispatch() and the end of the answer. A client that
            // leaves with half a request sent is therefore not listed.
            if (m_unanswered.contains(socket)) {
                m_closedByClient.append(m_unanswered.take(socket));
            }
            socket->deleteLater();
        });
    }
}

void FakeBackend::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    // Checked before the new bytes are added, so requestStarted fires once per connection even
    // when the head trickles in over many reads.
    const bool lineCameBefore = buffer.contains("\r\n");
    buffer += socket->readAll();
    if (const qsizetype lineEnd = buffer.indexOf("\r\n"); !lineCameBefore && lineEnd >= 0) {
        const QList<QByteArray> line = buffer.left(lineEnd).split(' ');
        Q_EMIT requestStarted(line.value(0), line.value(1).split('?').value(0));
    }
    // One request per connection: every answer closes it.
    if (const std::optional<Request> request = takeRequest(buffer)) {
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        dispatch(socket, *request);
    }
}

void FakeBackend::dispatch(QTcpSocket* socket, const Request& request)
{
    if (m_recording) {
        m_requests.append(request);
    }
    // Entered before the signal and the handler run, so a close at any later point finds it. The
    // route is looked up after the signal, so a directly connected slot can still install the one
    // for this request.
    m_unanswered.insert(socket, request.path());
    Q_EMIT requestReceived(request);
    const auto route = m_routes.constFind(routeKey(request.method, request.path()));
    if (route != m_routes.constEnd()) {
        answer(socket, (*route)(request));
    } else if (m_fallback) {
        answer(socket, m_fallback(request));
    } else {
        answer(socket, Response::text(404, "no route for " + request.method + ' ' + request.path()));
    }
}

void FakeBackend::answer(QTcpSocket* socket, const Response& response)
{
    // The entry in m_unanswered stays, so the client's eventual close is reported by
    // closedByClient().
    if (response.noAnswer) {
        return;
    }
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        finish(socket);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n";
    if (!response.chunks.isEmpty()) {
        socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
        sendChunks(socket, response.chunks, response.closeAfter, response.unfinishedChunk, 0);
        return;
    }
    if (hasNoBody(response.status)) {
        socket->write(head + "\r\n");
    } else {
        // The full size is announced even when closeAfter cuts the body: with 10 bytes and
        // closeAfter 4, the client is promised 10 and receives 4.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        socket->write(head + (response.closeAfter < 0 ? response.body : response.body.left(response.closeAfter)));
    }
    finish(socket);
}

// The entry must go first: disconnectFromHost() may emit disconnected at once when nothing is left
// to write, and the close would then be booked as the client's. Bytes still queued are sent before
// the socket closes.
void FakeBackend::finish(QTcpSocket* socket)
{
    m_unanswered.remove(socket);
    socket->disconnectFromHost();
}

// Sends one chunk per call and calls itself for the rest, with closeAfter counting down. 2 lets
// two chunks out and stops at 0, while a negative start moves away from 0 and never triggers. The
// test for 0 precedes the one for an empty list, so closeAfter equal to the number of chunks omits
// the terminating chunk.
void FakeBackend::sendChunks(QTcpSocket* socket, QList<Chunk> chunks, int closeAfter, const QByteArray& unfinishedChunk,
                             qsizetype index)
{
    if (closeAfter == 0) {
        if (unfinishedChunk.isEmpty()) {
            finish(socket);
            return;
        }
        // The size line is hexadecimal and 16 too high: 5 bytes are announced as 21, written "15".
        socket->write(QByteArray::number(unfinishedChunk.size() + 16, 16) + "\r\n" + unfinishedChunk);
        socket->flush();
        m_unanswered.remove(socket);
        // Later, so the client surely reads the unfinished chunk while the connection is still open.
        QTimer::singleShot(std::chrono::milliseconds(50), socket, &QTcpSocket::disconnectFromHost);
        return;
    }
    if (chunks.isEmpty()) {
        socket->write("0\r\n\r\n");
        finish(socket);
        return;
    }
    const Chunk chunk = chunks.takeFirst();
    // With the socket as context, the timer's callback is dropped if the connection is destroyed
    // during the delay.
    QTimer::singleShot(chunk.delay, socket, [this, socket, chunk, chunks, closeAfter, unfinishedChunk, index] {
        // A zero-length chunk would mark the end of the body, so an empty one serves as a pause
        // only; it still counts towards closeAfter and index.
        if (!chunk.data.isEmpty()) {
            socket->write(QByteArray::number(chunk.data.size(), 16) + "\r\n" + chunk.data + "\r\n");
        }
        socket->flush();
        whenTaken(socket, [this, socket, chunks, closeAfter, unfinishedChunk, index] {
            Q_EMIT chunkSent(index);
            sendChunks(socket, chunks, closeAfter - 1, unfinishedChunk, index + 1);
        });
    });
}

void FakeBackend::whenTaken(QTcpSocket* socket, const std::function<void()>& next)
{
    if (socket->bytesToWrite() <= kSendAhead) {
        next();
        return;
    }
    // Gives this wait a connection that can be cut without touching other handlers. As a child of
    // the socket it disappears with it, and `next` then never runs.
    auto* waiter = new QObject(socket);
    connect(socket, &QTcpSocket::bytesWritten, waiter, [socket, waiter, next] {
        if (socket->bytesToWrite() > kSendAhead) {
            return;
        }
        // Cut before going on, so that further bytesWritten signals can't run `next` twice.
        QObject::disconnect(socket, nullptr, waiter, nullptr);
        waiter->deleteLater();
        next();
    });
}
