#include "ui/HtmlHostChannel.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of a socket pair, as between the application and its host.
class HtmlHostChannelTest : public ::testing::Test {
protected:
    HtmlHostChannelTest()
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        near.setSocketDescriptor(ends[0]);
        far.setSocketDescriptor(ends[1]);
    }

    QLocalSocket near;
    QLocalSocket far;
};

// Messages split across writes or sharing one arrive whole and in order; a line that is not one
// JSON object (a stray print, a cut message) is reported and the next one is read as usual.
TEST_F(HtmlHostChannelTest, EachLineIsOneMessageAndAnUnreadableOneIsReportedAndSkipped)
{
    HtmlHostChannel receiving(&far);
    QList<QJsonObject> received;
    QStringList unreadable;
    QObject::connect(&receiving, &HtmlHostChannel::received, [&](const QJsonObject& m) { received.append(m); });
    QObject::connect(&receiving, &HtmlHostChannel::unreadable, [&](const QString& why) { unreadable.append(why); });

    HtmlHostChannel sending(&near);
    sending.send({{QStringLiteral("payload"), QStringLiteral("two\nlines \u2028 and \"quotes\"")}});
    near.write(R"({"a":)");
    near.flush();
    QTest::qWait(50);
    near.write("1}\n[1,2]\nnot json\n{\"b\":2}\n");
    near.flush();

    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, 5000));
    EXPECT_EQ(received.at(0).value(QStringLiteral("payload")).toString(),
              QStringLiteral("two\nlines \u2028 and \"quotes\""));
    EXPECT_EQ(received.at(1).value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(received.at(2).value(QStringLiteral("b")).toInt(), 2);
    EXPECT_EQ(unreadable.size(), 2);
}

// A far end that stops reading (a stopped host) cannot make this end hold more than the limit:
// a message that would pass it is refused, and taken again once the far end has read.
TEST(HtmlHostChannelWritingTest, WhatWaitsForAFarEndThatDoesNotReadIsBounded)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends), 0);
    const auto closeFar = qScopeGuard([&] { ::close(ends[1]); });
    QLocalSocket near;
    near.setSocketDescriptor(ends[0]);
    constexpr qint64 limit = 256 * 1024;
    HtmlHostChannel sending(&near, nullptr, limit);
    const QJsonObject message{{QStringLiteral("payload"), QString(10 * 1024, u'x')}};
    int taken = 0;
    while (taken < 1000 && sending.send(message)) {
        ++taken;
        QCoreApplication::processEvents();
    }
    EXPECT_LT(taken, 1000) << "every message was taken";
    EXPECT_LE(near.bytesToWrite(), limit);

    char buffer[65536];
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (::read(ends[1], buffer, sizeof buffer) > 0) {
            }
            return near.bytesToWrite() == 0;
        },
        5000));
    EXPECT_TRUE(sending.send(message));
}

TEST(HtmlHostLineReaderTest, ALineOverTheLimitIsReportedAndTheNextOneRead)
{
    HtmlHostLineReader reader(16);
    QList<HtmlHostLineReader::Line> lines = reader.read(R"({"a":"0123456789012345678"})");
    EXPECT_TRUE(lines.isEmpty()) << "an unfinished line is held, up to the limit";
    lines += reader.read("\n{\"b\":1}\n");
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(std::holds_alternative<QString>(lines.at(0)));
    EXPECT_TRUE(std::get<QString>(lines.at(0)).contains(QStringLiteral("over the limit")));
    ASSERT_TRUE(std::holds_alternative<QJsonObject>(lines.at(1)));
    EXPECT_EQ(std::get<QJsonObject>(lines.at(1)).value(QStringLiteral("b")).toInt(), 1);
}

} // namespace
