#include "FakeBackend.h"
#include "QtPrinters.h"
#include "core/services/NetworkSession.h"

#include <QElapsedTimer>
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
    stream.chunks = {{"data: {\"a\":1}\r", 0ms}, {"\ndata: {\"b\":2}\n", 150ms}, {"never sent\n", 0ms}};
    stream.closeAfter = 2;
    backend.on("POST", "/api/v1/stream", stream);

    const auto network = NetworkSession::make();
    QNetworkRequest request(QUrl(backend.apiURL().toString() + QStringLiteral("/stream")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    std::unique_ptr<QNetworkReply> reply(network->post(request, QByteArray("hello")));
    QList<QByteArray> reads;
    QElapsedTimer clock;
    clock.start();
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
    EXPECT_GE(secondReadAt, 100);
    EXPECT_EQ(reply->error(), QNetworkReply::RemoteHostClosedError);
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().body, "hello");
    EXPECT_TRUE(backend.requests().first().raw.startsWith("POST /api/v1/stream HTTP/1.1\r\n"));
    EXPECT_TRUE(backend.requests().first().raw.endsWith("\r\n\r\nhello"));
}
