/*
 * Sends one HTTP/1.1 request over a socket of its own and presents the answer as a network reply
 * whose body can be read while it arrives. The constructor builds the request bytes, picks a proxy
 * and connects; the request goes out once the connection, or its encryption, is up. From then on
 * socket signals drive readFromSocket(), which gathers the head, lets applyHead() choose the
 * framing and has readBody() fill m_body, from which readData() serves the reader. The reply ends
 * through finishWell() or fail(), and whichever comes first wins, because both return at once on a
 * finished reply.
 */
#include "HttpStreamReply.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>
#include <QSslSocket>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// A head longer than this is not an answer of the backend.
constexpr qsizetype maximumHeadLength = 64 * 1024;

// The most of the body that is read off the connection before the reader takes it. A sender
// faster than the reader then waits, held by the connection's own flow control, and a request
// ended early closes a connection that still had its answer to send.
constexpr qint64 readAhead = 1024 * 1024;

// The request headers the connection itself decides.
bool isFramingHeader(const QByteArray& name)
{
    // requestBytes() writes its own host, length and connection lines, so a caller's copy would
    // repeat or contradict them. The names must be lower case here, as the lowered name is
    // compared with them.
    static const QByteArray names[] = {"host", "content-length", "connection", "transfer-encoding"};
    const QByteArray lower = name.toLower();
    return std::find(std::begin(names), std::end(names), lower) != std::end(names);
}

// The first of the manager's proxies for `url` that a socket can go through.
std::optional<QNetworkProxy> socketProxy(const QUrl& url, const QNetworkAccessManager& network)
{
    // A proxy factory, where one is set, takes precedence over the manager's fixed proxy.
    QNetworkProxyFactory* const factory = network.proxyFactory();
    const QList<QNetworkProxy> proxies =
        factory ? factory->queryProxy(QNetworkProxyQuery(url)) : QList<QNetworkProxy>{network.proxy()};
    for (const QNetworkProxy& proxy : proxies) {
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::DefaultProxy:
        case QNetworkProxy::Socks5Proxy:
            return proxy;
        case QNetworkProxy::HttpProxy:
            // The request names only path and query, as if sent straight to the server, so an HTTP
            // proxy is of use only if it can tunnel.
            if (proxy.capabilities() & QNetworkProxy::TunnelingCapability) {
                return proxy;
            }
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

QNetworkReply::NetworkError replyError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyProtocolError:
        return QNetworkReply::UnknownProxyError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// "HTTP/1.1 200 OK": the status, or none when the line is not a status line.
std::optional<int> statusOf(QByteArrayView line, QByteArray& reason)
{
    // In "HTTP/1.1 200 OK" the space is at index 8, the status at 9 to 11 and the reason from 13,
    // so 12 bytes is the shortest valid line.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ') {
        return std::nullopt;
    }
    bool valid = false;
    const int status = line.sliced(9, 3).toInt(&valid);
    if (!valid || status < 100 || (line.size() > 12 && line[12] != ' ')) {
        return std::nullopt;
    }
    // For "HTTP/1.1 200", 12 bytes long, the cut falls at 12 rather than 13 and leaves an empty
    // reason instead of reaching past the end.
    reason = line.sliced(std::min<qsizetype>(13, line.size())).toByteArray();
    return status;
}

bool endsInChunked(const QByteArray& transferEncoding)
{
    // Only the last coding counts: "gzip, chunked" is chunked framing, while "chunked, gzip"
    // leaves the body to end with the connection.
    return transferEncoding.split(',').last().trimmed().toLower() == "chunked";
}

} // namespace

HttpStreamReply::HttpStreamReply(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
                                 const QNetworkAccessManager& network)
    : m_outgoing(requestBytes(request, method, body))
{
    setRequest(request);
    setUrl(request.url());
    setOperation(method == "GET" ? QNetworkAccessManager::GetOperation : QNetworkAccessManager::CustomOperation);
    if (operation() == QNetworkAccessManager::CustomOperation) {
        setAttribute(QNetworkRequest::CustomVerbAttribute, method);
    }
    // Unbuffered, so that reads come straight from m_body and the count of unread bytes that
    // readSocket() relies on stays true.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    // The request's own time-out wins over the manager's. If neither is set the interval is 0, and
    // restartIdleTimer() then never starts the timer.
    const int timeout = request.transferTimeout() > 0 ? request.transferTimeout() : network.transferTimeout();
    m_idle.setSingleShot(true);
    m_idle.setInterval(timeout);
    // The manager reports its own transfer time-out as a cancellation too.
    connect(&m_idle, &QTimer::timeout, this,
            [this] { fail(OperationCanceledError, QStringLiteral("Operation canceled")); });

    const std::optional<QNetworkProxy> proxy = socketProxy(request.url(), network);
    if (!proxy) {
        fail(ProxyNotFoundError, QStringLiteral("No suitable proxy found"));
        return;
    }
    connectThrough(*proxy);
}

HttpStreamReply::~HttpStreamReply()
{
    if (m_socket) {
        // Disconnected first, because abort() may emit signals that would call back into an object
        // being destroyed.
        disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket->abort();
    }
}

QByteArray HttpStreamReply::requestBytes(const QNetworkRequest& request, const QByteArray& method,
                                         const QByteArray& body)
{
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\n";
    bytes += "Host: " + url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1() + "\r\n";
    for (const QByteArray& name : request.rawHeaderList()) {
        if (!isFramingHeader(name)) {
            bytes += name + ": " + request.rawHeader(name) + "\r\n";
        }
    }
    // A POST with an empty body still announces length 0; only a GET without a body goes without
    // the line.
    if (!body.isEmpty() || method != "GET") {
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    // Each reply has its own connection, which is never reused, so the server may mark the end of
    // a body by closing.
    bytes += "Connection: close\r\n\r\n";
    return bytes + body;
}

void HttpStreamReply::connectThrough(const QNetworkProxy& proxy)
{
    const QUrl url = request().url();
    const bool secure = url.scheme() == QLatin1String("https");
    if (secure) {
        auto socket = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = request().sslConfiguration();
        // Only HTTP/1.1 is offered in the TLS handshake, since the parser here cannot read HTTP/2
        // frames.
        configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        socket->setSslConfiguration(configuration);
        // Waits for the handshake, not just the connection. The exchange empties m_outgoing, so
        // the request is not held for the rest of the answer.
        connect(socket.get(), &QSslSocket::encrypted, this,
                [this] { m_socket->write(std::exchange(m_outgoing, QByteArray())); });
        m_socket = std::move(socket);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
        connect(m_socket.get(), &QTcpSocket::connected, this,
                [this] { m_socket->write(std::exchange(m_outgoing, QByteArray())); });
    }
    m_socket->setProxy(proxy);
    m_socket->setReadBufferSize(readAhead);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &HttpStreamReply::readSocket);
    connect(m_socket.get(), &QTcpSocket::bytesWritten, this, &HttpStreamReply::restartIdleTimer);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &HttpStreamReply::socketClosed);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &HttpStreamReply::socketFailed);
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        static_cast<QSslSocket*>(m_socket.get())->connectToHostEncrypted(url.host(), port);
    } else {
        m_socket->connectToHost(url.host(), port);
    }
    // Started here so that the time-out also covers connecting and the handshake, before any byte
    // has moved.
    restartIdleTimer();
}

void HttpStreamReply::abort()
{
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 HttpStreamReply::bytesAvailable() const
{
    // Bytes before m_bodyOffset are already read but not yet cut from m_body, so they are left
    // out.
    return m_body.size() - m_bodyOffset + QNetworkReply::bytesAvailable();
}

qint64 HttpStreamReply::readData(char* data, qint64 maxSize)
{
    const qint64 length = std::min<qint64>(maxSize, m_body.size() - m_bodyOffset);
    if (length == 0) {
        // -1 tells the reader that the body is over; 0 means that more may still come.
        return isFinished() ? -1 : 0;
    }
    std::memcpy(data, m_body.constData() + m_bodyOffset, size_t(length));
    // Moving an offset spares shifting the rest of the buffer at each small read; readBody() cuts
    // the used front off later.
    m_bodyOffset += qsizetype(length);
    if (m_bodyOffset == m_body.size()) {
        m_body.clear();
        m_bodyOffset = 0;
    }
    // What the connection holds now has room: it is read once this read is over.
    if (m_socket && m_socket->bytesAvailable() > 0 && !m_readQueued) {
        // One queued call serves any number of small reads. It is needed because bytes already
        // waiting in the socket need not bring another readyRead.
        m_readQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_readQueued = false;
                readSocket();
            },
            Qt::QueuedConnection);
    }
    return length;
}

void HttpStreamReply::readSocket()
{
    // With 1,000,000 unread bytes, 48,576 more may be taken (1,048,576 in all). At 0 or below
    // nothing is read and the bytes stay in the socket.
    readFromSocket(m_headRead ? readAhead - (m_body.size() - m_bodyOffset) : readAhead);
}

void HttpStreamReply::readFromSocket(qint64 limit)
{
    if (isFinished() || !m_socket || limit <= 0) {
        return;
    }
    restartIdleTimer();
    // Both values are noted before reading, so that the signals below go out only for a head or
    // body bytes that this call brought.
    const bool headCameBefore = m_headRead;
    const qint64 availableBefore = bytesAvailable();
    QByteArray bytes = m_socket->read(limit);
    if (!m_headRead) {
        // The head may come in several reads, so it is gathered here until its end is found.
        m_headBuffer += bytes;
        if (!readHead()) {
            return;
        }
        // What followed the head in the same read is the start of the body.
        bytes = std::exchange(m_headBuffer, QByteArray());
    }
    readBody(bytes);
    // A waiting reader may run inside each of these signals; it never ends this reply there (an
    // abort comes queued), but it may have read the body.
    if (!headCameBefore) {
        Q_EMIT metaDataChanged();
    }
    if (bytesAvailable() > availableBefore) {
        Q_EMIT readyRead();
    }
    // Checked after readyRead, so the reader is told of chunks completed before the break. A whole
    // body ends the reply here, without waiting for the server to close.
    if (m_chunks.hasFailed()) {
        fail(ProtocolFailure, QStringLiteral("The server sent a chunked body with broken framing"));
    } else if (m_framing == Framing::none) {
        finishWell();
    }
}

// True once the final head is applied. False means either that more bytes are needed or that the
// reply has failed, and the caller stops in both cases.
bool HttpStreamReply::readHead()
{
    for (;;) {
        // An answer that does not begin as HTTP is refused at its first line, not at its end.
        if (const qsizetype lineEnd = m_headBuffer.indexOf('\n'); lineEnd >= 0) {
            QByteArray reason;
            if (!statusOf(m_headBuffer.first(lineEnd).trimmed(), reason)) {
                fail(ProtocolFailure, QStringLiteral("The server's answer is not an HTTP response"));
                return false;
            }
        }
        qsizetype end = m_headBuffer.indexOf("\r\n\r\n");
        qsizetype separatorLength = 4;
        // Lines may end in LF alone.
        if (const qsizetype lf = m_headBuffer.indexOf("\n\n"); lf >= 0 && (end < 0 || lf < end)) {
            // The earlier separator wins: in "HTTP/1.1 200 OK\n\nab\r\n\r\n" the head ends at 15,
            // not at 19, so "ab" stays part of the body.
            end = lf;
            separatorLength = 2;
        }
        if (end < 0) {
            if (m_headBuffer.size() > maximumHeadLength) {
                fail(ProtocolFailure, QStringLiteral("The server's response head is too long"));
            }
            return false;
        }
        const QByteArray head = m_headBuffer.first(end);
        // The buffer now begins with the body or, after an interim answer, with the next head.
        m_headBuffer.remove(0, end + separatorLength);
        if (!applyHead(head)) {
            return false;
        }
        // Still unset after an interim answer, in which case the loop looks for the next head in
        // what is left.
        if (m_headRead) {
            return true;
        }
    }
}

bool HttpStreamReply::applyHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    QByteArray reason;
    // readHead() has checked the status line.
    const int status = *statusOf(lines.first().trimmed(), reason);
    // An interim answer (100 Continue) comes before the real one.
    if (status < 200 && status != 101) {
        // Leaves m_headRead unset, which is how readHead() knows to go on; none of the interim
        // headers are kept.
        return true;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or with nothing before it, are passed over.
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = lines[i].first(colon).trimmed();
        const QByteArray value = lines[i].sliced(colon + 1).trimmed();
        const QByteArray earlier = rawHeader(name);
        // setRawHeader() replaces, so a repeated header is joined by hand: values "a" and "b"
        // become "a, b".
        setRawHeader(name, hasRawHeader(name) ? earlier + ", " + value : value);
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, reason);
    m_headRead = true;

    // These answers have no body whatever their headers announce; waiting for one would hang until
    // the connection closed.
    if (status == 204 || status == 304 || status == 101) {
        m_framing = Framing::none;
    } else if (hasRawHeader("Transfer-Encoding")) {
        // Looked at before Content-Length, which HTTP/1.1 has it override.
        m_framing = endsInChunked(rawHeader("Transfer-Encoding")) ? Framing::chunked : Framing::untilClose;
    } else if (hasRawHeader("Content-Length")) {
        bool valid = false;
        m_lengthLeft = rawHeader("Content-Length").toLongLong(&valid);
        // Two lines of length 5 were joined to "5, 5" above, which is not a number, so they are
        // refused as well.
        if (!valid || m_lengthLeft < 0) {
            fail(ProtocolFailure, QStringLiteral("The server sent an invalid Content-Length"));
            return false;
        }
        m_framing = m_lengthLeft == 0 ? Framing::none : Framing::length;
    } else {
        m_framing = Framing::untilClose;
    }
    return true;
}

void HttpStreamReply::readBody(QByteArrayView bytes)
{
    QByteArray data;
    switch (m_framing) {
    case Framing::none:
        return;
    case Framing::chunked:
        m_chunks.append(bytes);
        data = m_chunks.takeData();
        break;
    case Framing::length:
        // With 10 bytes left and 12 given, 10 are taken and the other 2 dropped, as they lie
        // beyond the body.
        data = bytes.first(qsizetype(std::min<qint64>(m_lengthLeft, bytes.size()))).toByteArray();
        m_lengthLeft -= data.size();
        break;
    case Framing::untilClose:
        data = bytes.toByteArray();
        break;
    }
    if ((m_framing == Framing::chunked && m_chunks.isComplete()) ||
        (m_framing == Framing::length && m_lengthLeft == 0)) {
        // Tells readFromSocket() that the body is whole and the reply can finish.
        m_framing = Framing::none;
    }
    if (data.isEmpty()) {
        return;
    }
    if (m_bodyOffset > 0) {
        // Cutting off what was read before appending keeps m_body from growing over a long stream.
        m_body.remove(0, m_bodyOffset);
        m_bodyOffset = 0;
    }
    if (m_body.isEmpty()) {
        m_body = std::move(data);
    } else {
        m_body.append(data);
    }
}

void HttpStreamReply::socketClosed()
{
    if (isFinished()) {
        return;
    }
    if (m_socket->bytesAvailable() > 0) {
        // The last of the answer, whatever the reader has yet to take: the connection ends.
        readFromSocket(m_socket->bytesAvailable());
        if (isFinished()) {
            return;
        }
    }
    // Closing is a proper end only for a body framed by it. Before the head is read, or with a
    // chunk or announced length still open, the answer was cut short.
    if (m_headRead && m_framing == Framing::untilClose) {
        finishWell();
    } else {
        fail(RemoteHostClosedError, QStringLiteral("Connection closed"));
    }
}

void HttpStreamReply::socketFailed()
{
    if (isFinished()) {
        return;
    }
    // Qt reports the server's closing as an error, though it may be the normal end, so
    // socketClosed() decides. The disconnected signal that follows finds the reply finished or its
    // connection cut.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        socketClosed();
        return;
    }
    fail(replyError(m_socket->error()), m_socket->errorString());
}

void HttpStreamReply::finishWell()
{
    if (isFinished()) {
        return;
    }
    endTransfer();
    // Set before the signals, so that a reader reacting to them gets -1 once m_body is empty.
    // Bytes not yet read stay readable.
    setFinished(true);
    Q_EMIT readChannelFinished();
    Q_EMIT finished();
}

void HttpStreamReply::fail(NetworkError code, const QString& description)
{
    if (isFinished()) {
        return;
    }
    endTransfer();
    // Error and finished state are in place before the signals, so slots see the final state; body
    // bytes received earlier are kept.
    setError(code, description);
    setFinished(true);
    Q_EMIT errorOccurred(code);
    Q_EMIT finished();
}

void HttpStreamReply::endTransfer()
{
    m_idle.stop();
    if (m_socket) {
        // abort() can emit disconnected, which would run socketClosed() in the middle of this
        // ending.
        disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket->abort();
        // Later: this may run inside one of the socket's own signals.
        m_socket.release()->deleteLater();
    }
}

void HttpStreamReply::restartIdleTimer()
{
    if (m_idle.interval() > 0 && !isFinished()) {
        // Starting a running timer begins its interval anew. As this follows bytes sent and
        // received, the time-out measures silence, not the length of the whole answer.
        m_idle.start();
    }
}
