/*
 * Runs the real APIClient against a real server process over HTTP on the loopback address. The
 * fixture starts a new server for each test, learns its port from a file the server writes, and
 * builds the client on that address; the tests then run the client's tasks to their end and look
 * at the decoded answers. One test goes past the client and posts raw bytes through the shared
 * network manager, as it needs forms that are malformed.
 */
#include "CapturedLog.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"
#include "core/services/APIClient.h"
#include "core/services/NetworkSession.h"
#include "fakes/RecordingReachability.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The stand-in that `make run` starts: the built binary, found and reached as scripts/run-app does.
class StandinBackendTest : public ::testing::Test {
protected:
    // The order matters: the process must be running before its port file can appear, and the port
    // must be known before the base URL and the client can be made. A failed assertion here keeps
    // the test body from running, so the tests may use the client without a null check.
    void SetUp() override
    {
        const QString portFile = folder.path() + QStringLiteral("/port");
        standin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../quorbelle-standin-backend"),
                      {QStringLiteral("--port-file"), portFile});
        ASSERT_TRUE(standin.waitForStarted());
        // A file that does not exist yet has size 0, so this waits both for the file to appear and
        // for the port to be in it. It gives up after ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(portFile).size() > 0; }, 10000));
        QFile file(portFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        base = QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(QString::fromLatin1(file.readAll())));
        client = std::make_unique<APIClient>(log.logger(), base, reachability, *network);
    }

    void TearDown() override
    {
        // Waiting after the kill lets the process end before its QProcess object is destroyed, and
        // before the temporary folder that holds its port file is removed.
        standin.kill();
        standin.waitForFinished();
    }

    QTemporaryDir folder;
    QUrl base;
    QProcess standin;
    CapturedLog log;
    RecordingReachability reachability;
    std::unique_ptr<QNetworkAccessManager> network = NetworkSession::make();
    // Declared after the network manager it is given by reference, so it is destroyed before it.
    // Keep this order.
    std::unique_ptr<APIClient> client;
};

TEST_F(StandinBackendTest, SignsUpADeviceAndKeepsItsConfiguration)
{
    const QString id = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(runTask(client->checkDevice(id)).value->status, QStringLiteral("unregistered"));

    // From here on the server remembers the device: the same checkDevice call that said
    // unregistered above now says authorized and gives back the e-mail.
    const auto registration = runTask(client->registerDevice(QStringLiteral("ada@example.com"), id));
    ASSERT_TRUE(registration.value);
    EXPECT_EQ(registration.value->status, QStringLiteral("authorized"));
    const auto check = runTask(client->checkDevice(id));
    ASSERT_TRUE(check.value);
    EXPECT_EQ(check.value->status, QStringLiteral("authorized"));
    EXPECT_EQ(check.value->email, QStringLiteral("ada@example.com"));

    // The client turns the 404 into an empty object, a value and not an error, so a device without
    // a stored configuration reads as one with no settings.
    EXPECT_EQ(runTask(client->fetchDeviceConfig(id)).value, QJsonObject()) << "never stored: 404";
    const QJsonObject config{{QStringLiteral("preferred_prediction_model"), QStringLiteral("gpt-4o")}};
    ASSERT_TRUE(runTask(client->updateDeviceConfig(id, config)).value);
    EXPECT_EQ(runTask(client->fetchDeviceConfig(id)).value, config);

    const auto survey = runTask(client->submitOnboardingSurvey(id, QStringLiteral("{\"persona\":\"Sales\"}")));
    ASSERT_TRUE(survey.value);
    EXPECT_EQ(survey.value->status, QStringLiteral("success"));
    // The seven calls above leave five reports, so a call that succeeds for its caller does not
    // have to report to reachability.
    EXPECT_EQ(reachability.sequence(), QStringLiteral("healthy,healthy,healthy,healthy,healthy"));
}

TEST_F(StandinBackendTest, StreamsAPredictionAndAnAgentChatTurn)
{
    const QString id = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");
    QStringList chunks;
    const auto prediction = runTask(client->predictStream(
        PredictionRequest{id, QString(), QStringLiteral("{}"), QByteArray(), {}, {}, {}, {}, QStringLiteral("basic")},
        [&chunks](QJsonObject chunk) -> QCoro::Task<> {
            chunks << chunk.value(QStringLiteral("text")).toString();
            co_return;
        }));
    ASSERT_FALSE(prediction.error);
    EXPECT_EQ(chunks.join(QString()), QStringLiteral("Hello from the stand-in backend."));

    QStringList payloads;
    const auto turn = runTask(client->agentChatStream(AgentChatRequest{id, QStringLiteral("S-1"), QStringLiteral("Hi")},
                                                      [&payloads](QString payload) -> QCoro::Task<> {
                                                          payloads << payload;
                                                          co_return;
                                                      }));
    ASSERT_TRUE(turn.value);
    EXPECT_FALSE(turn.value->isEmpty()) << "the request id";
    // Must be fatal: payloads[1] below would be out of range with fewer than two payloads.
    ASSERT_EQ(payloads.size(), 2);
    EXPECT_TRUE(payloads[1].contains(QStringLiteral("The stand-in backend received: Hi")));
}

// Only a Write answer brings a text to paste, and it comes before the answer it belongs to, as the
// popup needs it once the answer is complete.
TEST_F(StandinBackendTest, OnlyAWriteAnswerCarriesATextToPaste)
{
    // Each case lists the keys expected over the whole stream, in the order the lines arrive.
    const struct {
        AgentAPIMode mode;
        QStringList keys;
    } cases[] = {
        {AgentAPIMode::write, {QStringLiteral("thinking"), QStringLiteral("paste"), QStringLiteral("result")}},
        {AgentAPIMode::chat, {QStringLiteral("thinking"), QStringLiteral("result")}},
        {AgentAPIMode::agentic, {QStringLiteral("thinking"), QStringLiteral("result")}},
    };
    for (const auto& c : cases) {
        AgentChatRequest request{QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B"), QStringLiteral("S-1"),
                                 QStringLiteral("thank Anna")};
        request.mode = c.mode;
        QStringList keys;
        QString paste;
        ASSERT_TRUE(runTask(client->agentChatStream(request, [&](QString payload) -> QCoro::Task<> {
                        const QJsonObject line = QJsonDocument::fromJson(payload.toUtf8()).object();
                        // Keys are appended line by line, so one list shows both which lines came
                        // and in what order: for write, paste must stand between thinking and
                        // result.
                        keys << line.keys();
                        // A line without a paste key adds an empty string, so only the paste line
                        // contributes text.
                        paste += line.value(QStringLiteral("paste")).toString();
                        co_return;
                    })).value);
        EXPECT_EQ(keys, c.keys) << rawValue(c.mode).toStdString();
        if (c.mode == AgentAPIMode::write) {
            EXPECT_TRUE(paste.contains(QStringLiteral("thank Anna"))) << paste.toStdString();
        }
    }
}

TEST_F(StandinBackendTest, ABrokenFormGetsABadRequestAndTheServerKeepsServing)
{
    const QByteArray bodies[] = {
        "x",                                                              // shorter than the closing delimiter
        "--c--\r\n",                                                      // another boundary's closing
        "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n--b--\r\n", // a head without its end
        "--b\r\n\r\n--b--\r\n", // the head's end overlaps the closing delimiter
        "preamble\r\n--b\r\n\r\nv\r\n--b--\r\n",
    };
    // Five bodies on two routes make ten requests, all to the same server process, so a body that
    // brought it down would fail the requests after it.
    for (const char* route : {"/analysis/screenshot", "/agent/chat"}) {
        for (const QByteArray& body : bodies) {
            QNetworkRequest request(QUrl(base.toString() + QString::fromLatin1(route)));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=b"));
            // Posted directly, with the boundary b named in the header, so the bytes reach the
            // server exactly as written above.
            std::unique_ptr<QNetworkReply> reply(network->post(request, body));
            ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
            // Without an HTTP answer the attribute is invalid and toInt gives 0, so a dropped
            // connection fails this check as well as a wrong status does.
            EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400)
                << route << " " << body.toStdString();
        }
    }
    // An ordinary call must still work after the bad ones. The answer is unregistered although
    // another test registers this id, because that happened in another server process.
    const auto check = runTask(client->checkDevice(QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B")));
    ASSERT_TRUE(check.value);
    EXPECT_EQ(check.value->status, QStringLiteral("unregistered"));
}
