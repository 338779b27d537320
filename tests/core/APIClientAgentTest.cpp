/*
 * Sends agent chat turns through APIClient to a fake backend on the loopback interface and checks
 * both directions: the multipart parts that arrive there, and the payloads, request id,
 * reachability marks and log lines that come back. A test sets the backend's answer first, then
 * runs the stream to its end, with each payload appended to a list by a small coroutine. The
 * backend has to be listening before a client is made for its address. The raw values of the modes
 * are checked at the end without any backend.
 */
#include "LoopbackClient.h"
#include "MultipartParts.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"
#include "core/VersionManager.h"
#include "core/services/APIError.h"
#include "core/services/TransportError.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;

namespace {

const QString deviceId = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");
const QByteArray chatPath = "/api/v1/agent/chat";

// A free coroutine and not a coroutine lambda: its arguments are kept in its own frame, so it does
// not depend on a lambda's captures outliving the call. The list is only pointed to and has to
// outlive the task.
QCoro::Task<> record(QStringList* into, QString payload)
{
    *into << payload;
    co_return;
}

} // namespace

class APIClientAgentTest : public ::testing::Test, protected LoopbackClient {
protected:
    void SetUp() override { ASSERT_TRUE(backend.listen()); }

    TaskOutcome<QString> chat(const AgentChatRequest& request)
    {
        // Held in a local so that the client lives until runTask has finished the stream.
        const std::unique_ptr<APIClient> client = clientAt();
        return runTask(
            client->agentChatStream(request, [this](QString payload) { return record(&payloads, payload); }));
    }

    // Grows with each payload and is not emptied by chat(), so a test that runs several streams
    // clears it in between.
    QStringList payloads;
};

TEST_F(APIClientAgentTest, ATurnWithOnlyTheRequiredValuesSendsFiveTextParts)
{
    backend.on("POST", chatPath, Response::text(200, "data: {\"result\":\"done\"}\n"));
    const TaskOutcome<QString> outcome = chat({deviceId, "S-1", "What is this?", {}, {}, {}, {}, AgentAPIMode::write});

    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value, "") << "no X-Request-ID header";
    ASSERT_EQ(backend.requests().size(), 1);
    QStringList parts = multipartParts(backend.requests()[0]);
    // Sorted, so the check covers which parts are sent and not their order. The exact list also
    // shows that an unset value leaves no part at all, not an empty one.
    parts.sort();
    EXPECT_EQ(parts, QStringList({"device_id=" + deviceId, "message=What is this?", "mode=write", "session_id=S-1",
                                  "version=" + VersionManager::shared().currentVersion()}));
}

TEST_F(APIClientAgentTest, ATurnHandsOnEveryPayloadUnparsedAndReturnsTheRequestId)
{
    AgentChatRequest request{deviceId,
                             "S-1",
                             "Summarise",
                             R"({"appName":"Mail"})",
                             QByteArray("\x89PNG", 4),
                             QSet<QString>{"/c/a.txt"},
                             "R-7",
                             AgentAPIMode::agentic,
                             "Polite",
                             false,
                             "some words"};
    // Three data lines give three payloads, and the comment line gives none. The line ending, CRLF
    // or LF, is removed and so is one space after the colon; the rest stays. The last line
    // therefore yields its JSON with one space before and one after, and text that is not JSON
    // passes through as well.
    backend.on("POST", chatPath,
               Response{200,
                        {{"X-Request-ID", "req-42"}},
                        "data: {\"thinking\":\"…\"}\r\n: keep-alive\r\ndata: not json\ndata:  {\"result\":1} \n"});
    const TaskOutcome<QString> outcome = chat(request);

    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value, "req-42");
    EXPECT_EQ(payloads, QStringList({"{\"thinking\":\"…\"}", "not json", " {\"result\":1} "}));
    const QStringList parts = multipartParts(backend.requests().value(0));
    ASSERT_EQ(parts.size(), 12);
    // The first ten parts are text in any order; the context paths and then the screenshot have to
    // be the last two, which makes twelve.
    QStringList textParts = parts.mid(0, 10);
    textParts.sort();
    EXPECT_EQ(textParts, QStringList({"device_id=" + deviceId, "message=Summarise", "mode=agentic", "request_id=R-7",
                                      "search_enabled=false", "selected_text=some words", "session_id=S-1",
                                      "sticky_hint=Polite", "version=" + VersionManager::shared().currentVersion(),
                                      R"(window_info={"appName":"Mail"})"}));
    EXPECT_EQ(parts.mid(10), QStringList({R"(selected_context_paths_json=["/c/a.txt"])", "screenshot=<4 bytes png>"}));
    EXPECT_EQ(log.linesContaining(QStringLiteral("✅ Agent chat stream finished – chunks: 3 – ")).size(), 1);
}

TEST_F(APIClientAgentTest, TheStatusMarksTheBackendBeforeAnyPayload)
{
    struct Case {
        const char* name;
        std::optional<Response> response; // none: nothing listens
        QString marks;
        QString outcome;
    };
    // The 401 carries a well-formed data line to show that a failed status hands on no payload. A
    // refused connection leaves no mark at all, unlike a failed status.
    const Case cases[] = {
        {"2xx", Response::text(200, "data: {\"a\":1}\n"), "healthy", "payloads=1"},
        {"401", Response::text(401, "data: {\"a\":1}\n"), "unhealthy", "invalidResponse"},
        {"500", Response::text(500, ""), "unhealthy", "invalidResponse"},
        {"connection refused", std::nullopt, "", "TransportError"},
    };
    for (const Case& c : cases) {
        // Marks and payloads pile up across requests, so each case starts with both empty.
        reachability.marks.clear();
        payloads.clear();
        QUrl baseURL = backend.apiURL();
        if (c.response) {
            backend.on("POST", chatPath, *c.response);
        } else {
            baseURL.setPort(FakeBackend::unusedPort());
        }
        // Filled from inside the callback, because the final sequence alone could not tell whether
        // the mark came before or after the payload.
        QString marksAtFirstPayload;
        const std::unique_ptr<APIClient> client = clientAt(baseURL);
        const TaskOutcome<QString> outcome =
            runTask(client->agentChatStream({deviceId, "S-1", "Hi"}, [&](QString payload) {
                marksAtFirstPayload = reachability.sequence();
                return record(&payloads, payload);
            }));

        EXPECT_EQ(reachability.sequence(), c.marks) << c.name;
        // Each branch compares its own kind of result with the expected text, so a case that ends
        // the wrong way fails there: a 500 taken for success would give "payloads=0" against
        // "invalidResponse".
        if (outcome.value) {
            EXPECT_EQ("payloads=" + QString::number(payloads.size()), c.outcome) << c.name;
            EXPECT_EQ(marksAtFirstPayload, "healthy") << c.name;
        } else if (const auto error = outcome.errorAs<APIError>()) {
            EXPECT_EQ(error->printed(), c.outcome) << c.name;
            EXPECT_TRUE(payloads.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(outcome.errorAs<TransportError>()) << c.name;
            EXPECT_EQ("TransportError", c.outcome) << c.name;
        }
    }
    // The log is kept over the whole loop, so this also shows that the 401 was reported once and
    // not repeated.
    EXPECT_EQ(log.linesContaining(QStringLiteral("❌ Agent chat returned status: 401")).size(), 1);
}

TEST(AgentAPIModeTest, RawValuesRoundTripAndNothingElseIsAMode)
{
    for (const AgentAPIMode mode : {AgentAPIMode::chat, AgentAPIMode::write, AgentAPIMode::agentic}) {
        EXPECT_EQ(agentAPIModeFromRawValue(rawValue(mode)), mode);
    }
    EXPECT_EQ(rawValue(AgentAPIMode::agentic), "agentic");
    // Matching is case-sensitive, and an unknown or empty value gives no mode instead of falling
    // back to a default.
    EXPECT_EQ(agentAPIModeFromRawValue("Chat"), std::nullopt);
    EXPECT_EQ(agentAPIModeFromRawValue(""), std::nullopt);
}
