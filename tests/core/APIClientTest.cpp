/*
 * Runs the client's device, configuration and survey calls against a fake backend and checks the
 * bytes sent, the result or error, the reachability marks and the log. A small coroutine per call
 * turns its typed result into text, and a Call record ties that coroutine to the method and path
 * its answer is registered under. The run helpers start the coroutine through runTask and let
 * describe give the text or the error's name, so one table can cover different calls. Requests and
 * marks pile up in the fixture, so loops clear what they compare. The last test works one level
 * lower, on APICall and MultipartBody.
 */
#include "core/services/APIClient.h"
#include "LoopbackClient.h"
#include "OutcomeText.h"
#include "QtPrinters.h"
#include "core/services/APICall.h"
#include "core/services/MultipartBody.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;

namespace {

const QString deviceId = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");

// Each call, run with fixed arguments, its result written as text so that one table covers them all.
using CallRunner = QCoro::Task<QString> (*)(APIClient&);

// A plain function because CallRunner is a function pointer and cannot hold captures; the device
// identifier comes from the constant above. An absent email is written as "nil".
QCoro::Task<QString> checkDevice(APIClient& client)
{
    const DeviceCheck check = co_await client.checkDevice(deviceId);
    co_return QStringLiteral("status=") + check.status + QStringLiteral(" email=") + check.email.value_or("nil");
}

QCoro::Task<QString> registerDevice(APIClient& client)
{
    const DeviceRegistration registration = co_await client.registerDevice(QStringLiteral("a@b.c"), deviceId);
    co_return QStringLiteral("status=") + registration.status + QStringLiteral(" message=") +
        registration.message.value_or("nil");
}

QCoro::Task<QString> fetchDeviceConfig(APIClient& client)
{
    const QJsonObject config = co_await client.fetchDeviceConfig(deviceId);
    // Only the keys are shown, in the sorted order QJsonObject keeps: {"a":1,"b":2} gives
    // "keys=a,b" and an empty object gives "keys=".
    co_return QStringLiteral("keys=") + config.keys().join(QLatin1Char(','));
}

QCoro::Task<QString> updateDeviceConfig(APIClient& client)
{
    const QJsonObject config{{QStringLiteral("features"), QJsonObject()}};
    co_await client.updateDeviceConfig(deviceId, config);
    // The call has no result, so this text only says that it returned without throwing.
    co_return QStringLiteral("updated");
}

QCoro::Task<QString> submitOnboardingSurvey(APIClient& client)
{
    const SurveyResponse answer = co_await client.submitOnboardingSurvey(deviceId, QStringLiteral("{}"));
    co_return QStringLiteral("status=") + answer.status + QStringLiteral(" message=") + answer.message;
}

struct Call {
    const char* name;
    CallRunner run;
    // Method and path are what a test registers the answer under, so they must agree with what the
    // call really sends.
    QByteArray method;
    QByteArray path;
};

const Call check{"checkDevice", checkDevice, "POST", "/api/v1/auth/check-device"};
const Call registration{"registerDevice", registerDevice, "POST", "/api/v1/auth/register"};
// Uses deviceId while it is being initialized itself, which works because constants in one source
// file are initialized from top to bottom. It has to stay below deviceId.
const Call fetchConfig{"fetchDeviceConfig", fetchDeviceConfig, "GET", "/api/v1/config/user/" + deviceId.toUtf8()};
const Call updateConfig{"updateDeviceConfig", updateDeviceConfig, "PUT", "/api/v1/config/user"};
const Call survey{"submitOnboardingSurvey", submitOnboardingSurvey, "POST",
                  "/api/v1/survey/onboarding/" + deviceId.toUtf8()};

// The result, or the error as the tables name it.
QString describe(const TaskOutcome<QString>& outcome)
{
    return outcome.value ? *outcome.value : errorText(outcome.error);
}

} // namespace

class APIClientTest : public ::testing::Test, protected LoopbackClient {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.listen());
        client = clientAt();
    }

    // The client is passed on by reference and must live until runTask returns; the shorter form
    // uses the client from SetUp.
    QString run(const Call& call, APIClient& on) { return describe(runTask(call.run(on))); }
    QString run(const Call& call) { return run(call, *client); }

    // Belongs to the derived class and so goes away before the backend and the recorders it works
    // with.
    std::unique_ptr<APIClient> client;
};

TEST_F(APIClientTest, EveryCallSendsItsMethodPathHeaderAndBody)
{
    struct Case {
        // The lambdas capture nothing and get the client as a parameter, so their coroutines do
        // not depend on the closure once started.
        std::function<QCoro::Task<>(APIClient&)> run;
        QByteArray method;
        QByteArray target;
        QByteArray body; // empty: no body and no Content-Type
    };
    const QByteArray id = deviceId.toUtf8();
    // Bodies are compared as bytes, so the expected members stand in sorted order, device_id
    // before email. In the identifier A/../B?c=1#d the characters / ? = # become %2F %3F %3D %23;
    // the two dots remain but are no longer a path segment of their own.
    const Case cases[] = {
        {[](APIClient& c) -> QCoro::Task<> { co_await c.checkDevice(deviceId); }, "POST", "/api/v1/auth/check-device",
         R"({"device_id":")" + id + R"("})"},
        {[](APIClient& c) -> QCoro::Task<> { co_await c.registerDevice(QString(), deviceId); }, "POST",
         "/api/v1/auth/register", R"({"device_id":")" + id + R"(","email":""})"},
        {[](APIClient& c) -> QCoro::Task<> { co_await c.fetchDeviceConfig(deviceId); }, "GET",
         "/api/v1/config/user/" + id, ""},
        // The call's identifier replaces one the configuration holds.
        {[](APIClient& c) -> QCoro::Task<> {
             const QJsonObject config{{QStringLiteral("device_id"), QStringLiteral("OLD")},
                                      {QStringLiteral("features"), QJsonObject()}};
             co_await c.updateDeviceConfig(deviceId, config);
         },
         "PUT", "/api/v1/config/user", R"({"device_id":")" + id + R"(","features":{}})"},
        // The survey text is JSON itself and travels as one escaped string.
        {[](APIClient& c) -> QCoro::Task<> {
             // The text holds a real line break, while the expected body is a raw string in which
             // \n and \" are two characters each, just as JSON escapes them.
             co_await c.submitOnboardingSurvey(deviceId, QStringLiteral("{\"persona\":\"Sales\"}\nline two"));
         },
         "POST", "/api/v1/survey/onboarding/" + id, R"({"feedback":"{\"persona\":\"Sales\"}\nline two"})"},
        // An identifier read back from an editable file cannot change the endpoint.
        {[](APIClient& c) -> QCoro::Task<> { co_await c.fetchDeviceConfig(QStringLiteral("A/../B?c=1#d")); }, "GET",
         "/api/v1/config/user/A%2F..%2FB%3Fc%3D1%23d", ""},
        {[](APIClient& c) -> QCoro::Task<> { co_await c.submitOnboardingSurvey(QStringLiteral("x y"), QString()); },
         "POST", "/api/v1/survey/onboarding/x%20y", R"({"feedback":""})"},
    };
    // One answer suits all the calls: it has the status and message that the registration and the
    // survey read, and any JSON object will do as a configuration.
    backend.setFallback(
        [](const FakeBackend::Request&) { return Response::json(200, R"({"status":"authorized","message":"ok"})"); });
    for (const Case& c : cases) {
        backend.clearRequests();
        // The outcome is dropped on purpose; this test looks only at the request.
        runTask(c.run(*client));
        // Exactly one request: a call that repeated itself or asked something else first would
        // show here.
        ASSERT_EQ(backend.requests().size(), 1) << c.target.constData();
        const FakeBackend::Request request = backend.requests().first();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.body, c.body) << c.target.constData();
        // A missing header reads as an empty value, so the same comparison covers the calls
        // without a body.
        EXPECT_EQ(request.header("Content-Type"), c.body.isEmpty() ? QByteArray() : QByteArray("application/json"))
            << c.target.constData();
        for (const char* unwanted : {"Authorization", "Accept", "Cookie"}) {
            EXPECT_FALSE(request.hasHeader(unwanted)) << unwanted;
        }
    }
}

TEST_F(APIClientTest, StatusRules)
{
    struct Case {
        Call call;
        Response answer;
        QString expected;
        QString marks;
    };
    // Just 200 counts as success, so 201 and 204 fail even with a usable body. A 404 differs by
    // call: for reading the configuration it means that there is none, giving an empty object and
    // no mark, while for writing it is an error. The configuration calls mark a refused status
    // once. The 401 whose body is not JSON still gives a serverError, so the body is not parsed
    // after a refusal.
    const Case cases[] = {
        {fetchConfig, Response::json(200, R"({"a":1,"b":2})"), "keys=a,b", "healthy"},
        {fetchConfig, Response::text(404, "no such device"), "keys=", ""},
        {fetchConfig, Response::json(201, "{}"), R"(serverError("Server returned 201"))", "unhealthy"},
        {fetchConfig, Response::json(500, "{}"), R"(serverError("Server returned 500"))", "unhealthy"},
        {updateConfig, Response::json(200, R"({"error":"ignored"})"), "updated", "healthy"},
        {updateConfig, Response::json(204, ""), R"(serverError("Server returned 204"))", "unhealthy"},
        {updateConfig, Response::json(404, "{}"), R"(serverError("Server returned 404"))", "unhealthy"},
        {check, Response::json(200, R"({"status":"x","email":"a@b.c"})"), "status=x email=a@b.c", "healthy"},
        // Marked once for the status and once more by the call's catch-all.
        {check, Response::json(201, R"({"status":"x"})"), R"(serverError("Server returned 201"))",
         "unhealthy,unhealthy"},
        {check, Response::text(401, "not JSON"), R"(serverError("Server returned 401"))", "unhealthy,unhealthy"},
        {registration, Response::json(200, R"({"status":"authorized"})"), "status=authorized message=nil", "healthy"},
        {registration, Response::json(500, "{}"), R"(serverError("Server returned 500"))", "unhealthy,unhealthy"},
        // The survey is decoded whatever the status.
        {survey, Response::json(500, R"({"status":"error","message":"try later"})"), "status=error message=try later",
         ""},
        {survey, Response::json(200, R"({"status":"success","message":"saved","extra":1})"),
         "status=success message=saved", ""},
    };
    for (const Case& c : cases) {
        reachability.marks.clear();
        // Registers the case's answer under the call's own method and path, replacing the one from
        // an earlier case.
        backend.on(c.call.method, c.call.path, c.answer);
        EXPECT_EQ(run(c.call), c.expected) << c.call.name << " " << c.answer.status;
        EXPECT_EQ(reachability.sequence(), c.marks) << c.call.name << " " << c.answer.status;
    }
}

TEST_F(APIClientTest, BadAnswersAndTransportFailuresReachTheCallerWithTheirMarks)
{
    const quint16 nothingListens = FakeBackend::unusedPort();
    auto closedMidBody = Response::json(200, R"({"status":"authorized","message":"long enough"})");
    // Here the count is in bytes of the body: the connection closes after the first 10, far short
    // of the announced length.
    closedMidBody.closeAfter = 10;
    Response silent;
    silent.noAnswer = true;
    // 32 MiB that are not JSON: a large unusable body has to end in the same error as a small one.
    const QByteArray huge = QByteArray(32 * 1024 * 1024, 'x');

    struct Case {
        Call call;
        std::optional<Response> answer; // none: the connection is refused
        QString expected;
        QString marks;
    };
    // A body that is not JSON gives JSONError, valid JSON of the wrong shape gives decodingError.
    // The status must be a string, whereas an email that is null or a number simply counts as
    // absent. The answer cut off in its body counts as a transport failure: it leaves no healthy
    // mark although its head said 200.
    const Case cases[] = {
        // An accepted status marks reachable before the body is read; the device calls' catch-all
        // then marks unreachable.
        {check, Response::json(200, R"({"status":1})"), R"(decodingError("Invalid response format"))",
         "healthy,unhealthy"},
        {check, Response::json(200, "[1,2]"), R"(decodingError("Invalid response format"))", "healthy,unhealthy"},
        {check, Response::json(200, ""), "JSONError", "healthy,unhealthy"},
        {check, Response::json(200, "{\"status\":\"\xff\xfe\"}"), "JSONError", "healthy,unhealthy"},
        {check, Response::json(200, huge), "JSONError", "healthy,unhealthy"},
        {check, Response::json(200, R"({"status":"x","email":null})"), "status=x email=nil", "healthy"},
        {check, Response::json(200, R"({"status":"x","email":5})"), "status=x email=nil", "healthy"},
        {registration, Response::json(200, R"({"message":"no status"})"), R"(decodingError("Invalid response format"))",
         "healthy,unhealthy"},
        {check, std::nullopt, "ConnectionRefusedError", "unhealthy"},
        {check, silent, "TimeoutError", "unhealthy"},
        {registration, closedMidBody, "RemoteHostClosedError", "unhealthy"},
        // The configuration calls mark nothing for a transport failure, and the reachable mark of
        // status 200 stands when the body is unusable.
        {fetchConfig, Response::json(200, "[]"), R"(decodingError("Failed to decode device config"))", "healthy"},
        {fetchConfig, Response::json(200, "<html>"), "JSONError", "healthy"},
        {fetchConfig, Response::json(200, huge), "JSONError", "healthy"},
        {fetchConfig, std::nullopt, "ConnectionRefusedError", ""},
        {fetchConfig, silent, "TimeoutError", ""},
        {updateConfig, silent, "TimeoutError", ""},
        {updateConfig, std::nullopt, "ConnectionRefusedError", ""},
        // The survey's answer needs both members as strings; the survey never marks.
        {survey, Response::json(200, R"({"status":"success"})"), "DecodingError", ""},
        {survey, Response::json(200, R"({"status":1,"message":"m"})"), "DecodingError", ""},
        {survey, Response::json(200, "[]"), "DecodingError", ""},
        {survey, Response::json(200, "<html>"), "JSONError", ""},
        {survey, std::nullopt, "ConnectionRefusedError", ""},
    };
    // Nothing listens on this port, so connecting fails at once. Both extra clients are built
    // before the loop and serve all cases that need them.
    const auto refusing = clientAt(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(nothingListens)));
    // With the short time-out each silent case costs about 0.3 s.
    const auto impatient = clientAt(backend.apiURL(), 300ms);
    for (const Case& c : cases) {
        reachability.marks.clear();
        if (c.answer) {
            backend.on(c.call.method, c.call.path, *c.answer);
        }
        // Whether there is an answer has to be asked first, because noAnswer is read through the
        // optional. A case without one goes to the refusing client, a silent one to the impatient
        // client and the rest to the usual client.
        APIClient& on = !c.answer ? *refusing : c.answer->noAnswer ? *impatient : *client;
        EXPECT_EQ(run(c.call, on), c.expected) << c.call.name << " " << c.expected.toStdString();
        EXPECT_EQ(reachability.sequence(), c.marks) << c.call.name << " " << c.expected.toStdString();
    }
}

TEST_F(APIClientTest, DeviceCheckLogsEachStep)
{
    backend.on(check.method, check.path, Response::json(200, R"({"status":"authorized"})"));
    ASSERT_EQ(run(check), "status=authorized email=nil");
    const QString url = backend.apiURL().toString() + QStringLiteral("/auth/check-device");
    // The fragments leave open what changes from run to run: the line number after the file name
    // and the measured time. Each is looked for in the joined log on its own, so their order is
    // not checked.
    const QStringList expected = {
        "[DEBUG] [APIClientDevice.cpp:",
        "checkDevice(deviceId:): 📡 API Call: checkDevice - deviceId: " + deviceId,
        "checkDevice(deviceId:): 📤 Request: POST " + url,
        "checkDevice(deviceId:): 📤 Request body: {\"device_id\":\"" + deviceId + "\"}",
        "checkDevice(deviceId:): ⏱️ Response time: ",
        "checkDevice(deviceId:): 📥 Response status: 200",
        "checkDevice(deviceId:): 📥 Response data: {\"status\":\"authorized\"}",
        "checkDevice(deviceId:): ✅ Device check complete - status: authorized, email: nil",
    };
    const QString all = log.lines().join(QLatin1Char('\n'));
    for (const QString& line : expected) {
        EXPECT_TRUE(all.contains(line)) << line.toStdString();
    }
}

TEST_F(APIClientTest, FailuresAreLoggedWithTheErrorsPrintedForm)
{
    // The byte 0xFF cannot occur in UTF-8, so the body can neither be parsed nor logged as text.
    backend.on(check.method, check.path, Response::json(200, "{\"status\":\"\xff\"}"));
    ASSERT_EQ(run(check), "JSONError");
    EXPECT_TRUE(log.linesContaining(QStringLiteral("📥 Response data:")).isEmpty()) << "the body is not UTF-8";
    const QStringList failures = log.linesContaining(QStringLiteral("[ERROR]"));
    // One failure gives one error line here, because the status was 200 and only the catch-all
    // logs.
    ASSERT_EQ(failures.size(), 1);
    // The duration varies, so it is matched as digits; "UTF8" must come from the printed form of
    // the error.
    EXPECT_TRUE(failures.first().contains(
        QRegularExpression(QStringLiteral("checkDevice\\(deviceId:\\): ❌ Device check error after \\d+ms: .*UTF8"))))
        << failures.first().toStdString();

    backend.on(registration.method, registration.path, Response::json(503, "{}"));
    ASSERT_EQ(run(registration), R"(serverError("Server returned 503"))");
    // A refused status is logged twice, first by the status check and then by the catch-all, but
    // only one of the lines carries the printed error. The log still holds the lines of the first
    // half, which contain none of these texts.
    EXPECT_EQ(log.linesContaining(QStringLiteral("❌ Server error: 503")).size(), 1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("❌ Device registration error after")).size(), 1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("serverError(\"Server returned 503\")")).size(), 1);
}

TEST_F(APIClientTest, NoAddressIsFormedWithoutABackendOrFromADotSegment)
{
    // Built directly with an empty address, so there is nothing to append a path to. It shares the
    // fixture's recorder, so the checks at the end cover it too.
    const auto unconfigured = std::make_unique<APIClient>(log.logger(), QUrl(), reachability, *network);
    EXPECT_EQ(run(check, *unconfigured), "invalidURL");
    EXPECT_EQ(run(survey, *unconfigured), "invalidURL");
    // Percent-encoding leaves dots as they are, so "." and ".." would act as path segments:
    // /config/user/.. resolves to /config. An empty identifier would leave no last segment at all.
    // All three are refused before a request is made.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        // Client and identifier are parameters rather than captures, because this closure is a
        // temporary while the coroutine's frame keeps its parameters. The empty string is returned
        // only to give the outcome the type that describe takes.
        EXPECT_EQ(describe(runTask([](APIClient& c, QString id) -> QCoro::Task<QString> {
                      co_await c.fetchDeviceConfig(id);
                      co_return QString();
                  }(*client, id))),
                  "invalidURL")
            << id.toStdString();
    }
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_TRUE(reachability.marks.isEmpty());
}

TEST_F(APIClientTest, AnAnswerThatIsNotHTTPIsAnInvalidResponse)
{
    QTemporaryDir folder;
    // The folders repeat the path of the endpoint, so that the client's usual address, put onto a
    // file address, leads to a file that exists. Otherwise the call would fail for a missing file
    // instead.
    QDir(folder.path()).mkpath(QStringLiteral("api/v1/config/user"));
    QFile file(folder.path() + QStringLiteral("/api/v1/config/user/") + deviceId);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    const auto local = clientAt(QUrl::fromLocalFile(folder.path() + QStringLiteral("/api/v1")));
    EXPECT_EQ(run(fetchConfig, *local), "invalidResponse");
    // Unlike a refused connection or a time-out, which leave no mark for this call, a reply
    // without an HTTP status marks unhealthy.
    EXPECT_EQ(reachability.sequence(), "unhealthy");
    EXPECT_EQ(log.linesContaining(QStringLiteral("❌ Invalid response type received")).size(), 1);
}

TEST_F(APIClientTest, MultipartBodiesArriveByteForByteWithAFreshBoundaryEach)
{
    backend.on("POST", "/api/v1/upload", Response::json(200, "{}"));
    // The length is given because the bytes contain a NUL, at which a plain C string would end. 14
    // counts the 13 bytes written plus the literal's own closing NUL. The CR LF and two hyphens
    // look like the start of a boundary line and must pass through unchanged.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\r\n--", 14);
    QStringList boundaries;
    // Two rounds, because a fresh boundary for each body can only be seen by comparing two.
    for (int i = 0; i < 2; ++i) {
        MultipartBody body;
        body.appendScreenshot(png);
        body.appendText(QStringLiteral("device_id"), deviceId);
        body.appendText(QStringLiteral("path"), QString());
        body.appendText(QStringLiteral("metadata"), QStringLiteral("{\"é\":\"1\"}"));
        const QByteArray contentType = body.contentType();
        const QByteArray b = body.boundary().toUtf8();
        boundaries << body.boundary();

        // Unmarked, so the call leaves reachability alone. Such a call takes three steps: form the
        // address, build the request with time-out and content type, then send it with the
        // finished body.
        const APICall call(*client, QStringLiteral("upload"), APICall::Reachability::unmarked);
        const auto outcome = runTask(
            call.send(call.request(call.url(QStringLiteral("/upload")), 60s, contentType), "POST", body.finish()));
        ASSERT_TRUE(outcome.value.has_value());

        const FakeBackend::Request request = backend.requests().last();
        EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=" + b);
        // The parts appear in the order they were appended. The empty path gives three CR LF in a
        // row: one ends the header, one is the blank line and one ends the empty value. The "é"
        // goes out as UTF-8 and is not escaped, and the last boundary carries two extra hyphens.
        const QByteArray expected =
            "--" + b + "\r\n" + "Content-Disposition: form-data; name=\"screenshot\"; filename=\"screenshot.png\"\r\n" +
            "Content-Type: image/png\r\n\r\n" + png + "\r\n" + "--" + b + "\r\n" +
            "Content-Disposition: form-data; name=\"device_id\"\r\n\r\n" + deviceId.toUtf8() + "\r\n" + "--" + b +
            "\r\n" + "Content-Disposition: form-data; name=\"path\"\r\n\r\n\r\n" + "--" + b + "\r\n" +
            "Content-Disposition: form-data; name=\"metadata\"\r\n\r\n" + QStringLiteral("{\"é\":\"1\"}").toUtf8() +
            "\r\n" + "--" + b + "--\r\n";
        EXPECT_EQ(request.body, expected);
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
    // The form of a UUID in capitals without braces: 8 digits, three groups of 4, then 12.
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
    for (const QString& boundary : boundaries) {
        EXPECT_TRUE(uuid.match(boundary).hasMatch()) << boundary.toStdString();
    }
}
