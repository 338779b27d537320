/*
 * Tests the fake backend itself over local connections, once through a Qt network session and once
 * through a bare socket that controls how the request is cut up. The answers are scripted first,
 * then QTest's waits run the event loop until the reply or the signal has come in.
 */
#include "FakeBackend.h"
#include "QtPrinters.h"
#include "core/services/NetworkSession.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The streamed answers the stream tests rely on: each chunk arrives on its own after its delay, and
// a close in the middle reaches the client as a broken transfer after the chunks sent before it.
TEST(FakeBackend, StreamsChunksAfterTheirDelaysAndBreaksOffWhenTold)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    FakeBackend::Response stream;
    // The first cut falls between \r and \n, so a reader gets one line ending in two reads. With
    // closeAfter at 2 the third chunk is never sent.
    stream.chunks = {{"data: {\"a\":1}\r", 0ms}, {"\ndata: {\"b\":2}\n", 150ms}, {"never sent\n", 0ms}};
    stream.closeAfter = 2;
    backend.on("POST", "/api/v1/stream", stream);

    const auto network = NetworkSession::make();
    QNetworkRequest request(QUrl(backend.apiURL().toString() + QStringLiteral("/stream")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    // Declared after network so that it is destroyed first; a network manager also owns its
    // replies and would otherwise delete this one beforehand.
    std::unique_ptr<QNetworkReply> reply(network->post(request, QByteArray("hello")));
    QList<QByteArray> reads;
    QElapsedTimer clock;
    clock.start();
    // Stays -1 if no second read comes, which fails the timing check below.
    qint64 secondReadAt = -1;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        reads << reply->readAll();
        if (reads.size() == 2) {
            secondReadAt = clock.elapsed();
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));

    EXPECT_EQ(reads.join(), QByteArray("data: {\"a\":1}\r\ndata: {\"b\":2}\n"));
    EXPECT_EQ(reads.size(), 2) << "the delayed chunk arrives in a read of its own";
    // Leaves room below the 150 ms delay, since this clock and the server's timer don't start
    // together.
    EXPECT_GE(secondReadAt, 100);
    EXPECT_EQ(reply->error(), QNetworkReply::RemoteHostClosedError);
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().body, "hello");
    EXPECT_TRUE(backend.requests().first().raw.startsWith("POST /api/v1/stream HTTP/1.1\r\n"));
    EXPECT_TRUE(backend.requests().first().raw.endsWith("\r\n\r\nhello"));
}

// A request announces itself once its first line is in, however the line is cut, and only once
// however many reads its body takes.
TEST(FakeBackend, AnnouncesARequestOnceItsFirstLineIsIn)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    backend.on("POST", "/api/v1/upload", FakeBackend::Response::json(200, "{}"));
    QStringList events;
    // The announced path comes without the query, so ?part=1 is missing from the expected event.
    QObject::connect(&backend, &FakeBackend::requestStarted, [&](const QByteArray& method, const QByteArray& path) {
        events << QString::fromLatin1(method + ' ' + path);
    });
    QObject::connect(&backend, &FakeBackend::requestReceived, [&] { events << QStringLiteral("received"); });

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, backend.port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    const QByteArray body(64 * 1024, 'x');
    // The cuts fall inside the method, between \r and \n of the first line, and 100 bytes into the
    // body.
    const QList<QByteArray> pieces{"PO", "ST /api/v1/upload?part=1 HTTP/1.1\r",
                                   QByteArray("\nContent-Length: ") + QByteArray::number(body.size()) + "\r\n\r\n",
                                   body.left(100), body.mid(100)};
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        // Flushing and waiting after each piece lets the server read it before the next is
        // written.
        socket.flush();
        QTest::qWait(20);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.contains(QStringLiteral("received")); }, 5000));
    // Comparing the whole list proves both the order and that each signal came once.
    EXPECT_EQ(events, QStringList({QStringLiteral("POST /api/v1/upload"), QStringLiteral("received")}));
}
