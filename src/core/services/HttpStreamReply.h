#pragma once

#include "ChunkedBodyDecoder.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

class QNetworkAccessManager;
class QNetworkProxy;
class QTcpSocket;

// The answer to a streamed request over http or https, read on a connection of its own with the
// response's framing decoded here rather than in the network access manager, which hands on a
// chunk's bytes as they come: of a chunked body only the data of complete chunks is readable, so
// a connection that breaks inside a chunk never passes its first lines for part of the answer.
// A body with a Content-Length ends after that many bytes (a close before is an error); one with
// neither ends with the connection. No more than about a megabyte of the body is read ahead of
// the reader: a faster sender waits.
//
// Everything else is as the manager's replies: the same proxies (the manager's proxy factory),
// TLS with the default configuration, the request's idle time-out counted from the last progress
// (reported, like the manager does, as OperationCanceledError), the socket's failures as the
// manager's error codes. One request per connection, HTTP/1.1 only; redirects are not followed.
class HttpStreamReply : public QNetworkReply {
    Q_OBJECT
public:
    // Sends the request at once. Only for http and https addresses.
    HttpStreamReply(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
                    const QNetworkAccessManager& network);
    ~HttpStreamReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;

    // The request as it goes on the wire: request line, headers and body.
    static QByteArray requestBytes(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body);

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    enum class Framing {
        none,
        chunked,
        length,
        untilClose,
    };

    void connectThrough(const QNetworkProxy& proxy);
    void readSocket();
    // Reads at most `limit` bytes of what the connection holds.
    void readFromSocket(qint64 limit);
    // Consumes the head from m_headBuffer once it is whole; false while it is still arriving.
    bool readHead();
    bool applyHead(const QByteArray& head);
    void readBody(QByteArrayView bytes);
    void socketClosed();
    void socketFailed();
    void finishWell();
    void fail(NetworkError code, const QString& description);
    void endTransfer();
    void restartIdleTimer();

    QByteArray m_outgoing;
    std::unique_ptr<QTcpSocket> m_socket;
    QTimer m_idle;
    QByteArray m_headBuffer;
    bool m_headRead = false;
    Framing m_framing = Framing::none;
    qint64 m_lengthLeft = 0;
    ChunkedBodyDecoder m_chunks;
    // The body read so far and not yet taken, from m_bodyOffset on.
    QByteArray m_body;
    qsizetype m_bodyOffset = 0;
    bool m_readQueued = false;
};
