#include "ui/HtmlHostChannel.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/socket.h>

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

} // namespace
