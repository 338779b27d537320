/*
 * Uploads screenshots through APIClient to a fake backend and checks the exact bytes of the
 * request, the decoded session, and what a failure leaves behind: its error, its reachability
 * marks and its log lines. Each test registers the backend's answer for the route, runs one upload
 * to its end and then reads the outcome and the last request from the shared bed. Bodies are
 * compared whole, so a change in part order, headers or line breaks fails here.
 */
#include "BackendTestBed.h"
#include "OutcomeText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using Response = FakeBackend::Response;

namespace {

const QByteArray route = "/api/v1/analysis/screenshot";
// The key "extra" is not part of the result and has to be ignored. The 404 case sends this same
// body, to show that a readable answer does not rescue a failed status.
const QByteArray goodAnswer = R"({"request_id": "req-7", "extra": 1, "session": {"session_id": "s-1", "alias": "Notes",
    "created_at": "2025-03-01T14:05:09Z", "screenshot_count": 3, "content_paths": ["/a.png", "../../etc/passwd"]}})";

struct Upload {
    std::optional<QByteArray> image;
    QMap<QString, QString> metadata;
    QString path;
};

// Opens with the boundary line and ends with a line break, so parts can simply be joined. The
// closing boundary is not included and has to be added after the last one.
QByteArray textPart(const QByteArray& boundary, const QByteArray& name, const QByteArray& value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

} // namespace

class APIClientScreenshotTest : public ::testing::Test {
protected:
    // Without a client the bed's own is used; another one lets the same request go where the
    // connection is refused.
    TaskOutcome<ScreenshotAnalysis> upload(const Upload& upload, APIClient* on = nullptr)
    {
        APIClient& client = on ? *on : *bed.client;
        return runTask(client.analyzeScreenshot(upload.image, BackendTestBed::deviceId, QStringLiteral("s-1"),
                                                upload.metadata, upload.path));
    }

    BackendTestBed bed;
};

TEST_F(APIClientScreenshotTest, SendsThePartsInOrderAndReturnsTheSessionAsTheBackendSentIt)
{
    bed.backend.on("POST", route, Response::json(201, goodAnswer));
    // The length is given because the data contains a zero byte: read as a C string it would stop
    // after 8 of its 11 bytes. The two dashes at the end look like the start of a boundary and
    // have to arrive unchanged.
    const QByteArray png("\x89PNG\r\n\x1a\n\0--", 11);
    const QMap<QString, QString> metadata{{QStringLiteral("selectedText"), QStringLiteral("a \"quote\"")},
                                          {QStringLiteral("source"), QStringLiteral("window")}};
    const auto outcome = upload({png, metadata, QStringLiteral("/home/u/.quorbelle/screenshots/s-1_text.txt")});
    ASSERT_TRUE(outcome.value) << outcomeText(outcome).toStdString();
    EXPECT_EQ(outcome.value->requestId, QStringLiteral("req-7"));
    EXPECT_EQ(outcome.value->session.sessionId, QStringLiteral("s-1"));
    EXPECT_EQ(outcome.value->session.alias, QStringLiteral("Notes"));
    EXPECT_EQ(outcome.value->session.screenshotCount, 3);
    // Kept as given: what may be read of them is decided where files are opened.
    EXPECT_EQ(outcome.value->session.contentPaths, QStringList({"/a.png", "../../etc/passwd"}));
    EXPECT_EQ(bed.reachability.sequence(), QStringLiteral("healthy"));

    const FakeBackend::Request request = bed.backend.requests().last();
    const QByteArray contentType = request.header("Content-Type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary="));
    // The test does not fix the boundary, so it is read back from the header: everything after the
    // first equals sign, which requires it to be the last parameter and unquoted.
    const QByteArray b = contentType.mid(contentType.indexOf('=') + 1);
    // The file part comes first, then the text parts. The metadata travels as compact JSON with
    // its keys in the map's sorted order and the inner quotes escaped.
    const QByteArray expected =
        "--" + b + "\r\nContent-Disposition: form-data; name=\"screenshot\"; filename=\"screenshot.png\"\r\n" +
        "Content-Type: image/png\r\n\r\n" + png + "\r\n" + textPart(b, "device_id", BackendTestBed::deviceId.toUtf8()) +
        textPart(b, "session_id", "s-1") +
        textPart(b, "metadata", R"({"selectedText":"a \"quote\"","source":"window"})") +
        textPart(b, "path", "/home/u/.quorbelle/screenshots/s-1_text.txt") + "--" + b + "--\r\n";
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("📤 Attaching screenshot: 11 bytes")).size(), 1);
}

TEST_F(APIClientScreenshotTest, ATextCaptureSendsNoFilePartAndEmptyValuesStillGo)
{
    bed.backend.on("POST", route, Response::json(200, goodAnswer));
    ASSERT_TRUE(upload({std::nullopt, {}, QString()}).value);
    const FakeBackend::Request request = bed.backend.requests().last();
    const QByteArray contentType = request.header("Content-Type");
    const QByteArray b = contentType.mid(contentType.indexOf('=') + 1);
    // The body starts directly with the device id. Empty metadata is sent as "{}", and a null path
    // as a part with nothing in it.
    EXPECT_EQ(request.body, textPart(b, "device_id", BackendTestBed::deviceId.toUtf8()) +
                                textPart(b, "session_id", "s-1") + textPart(b, "metadata", "{}") +
                                textPart(b, "path", "") + "--" + b + "--\r\n");
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("📤 No screenshot data attached")).size(), 1);
}

TEST_F(APIClientScreenshotTest, FailuresEndInTheirErrorWithTheirMarks)
{
    struct Case {
        Response answer;
        QString expected;
        QString marks;
        QString logged;
    };
    // A success status marks the backend healthy before the body is decoded, so a bad body adds
    // its unhealthy marks after that: two where the result is decodingError, one where
    // DecodingError itself comes out. The latter names the field: a missing created_at is
    // keyNotFound, and a time with fractional seconds is dataCorrupted, though the same time in
    // whole seconds decodes.
    const Case cases[] = {
        {Response::json(404, goodAnswer), "requestFailed", "unhealthy,unhealthy", "❌ Request failed with status: 404"},
        {Response::json(500, "{}"), "requestFailed", "unhealthy,unhealthy", "❌ Request failed with status: 500"},
        {Response::json(200, R"({"request_id": 7, "session": {}})"),
         R"(decodingError("Failed to decode response structure"))", "healthy,unhealthy,unhealthy",
         "❌ Failed to decode response structure"},
        {Response::json(200, "<html>"), R"(decodingError("Failed to decode response structure"))",
         "healthy,unhealthy,unhealthy", "Response data: <html>"},
        {Response::json(204, ""), R"(decodingError("Failed to decode response structure"))",
         "healthy,unhealthy,unhealthy", "❌ Failed to decode response structure"},
        {Response::json(200, R"({"request_id": "r", "session": {"session_id": "s", "screenshot_count": 0,
            "content_paths": []}})"),
         "DecodingError", "healthy,unhealthy", "keyNotFound at \"session.created_at\""},
        {Response::json(200, R"({"request_id": "r", "session": {"session_id": "s", "screenshot_count": 0,
            "created_at": "2025-03-01T14:05:09.250Z", "content_paths": []}})"),
         "DecodingError", "healthy,unhealthy", "dataCorrupted at \"session.created_at\""},
    };
    for (const Case& c : cases) {
        // Marks add up over requests, so they are emptied to leave just this case's sequence.
        bed.reachability.marks.clear();
        bed.backend.on("POST", route, c.answer);
        const auto outcome = upload({QByteArray("png"), {}, QString()});
        EXPECT_EQ(outcomeText(outcome), c.expected) << c.logged.toStdString();
        EXPECT_EQ(bed.reachability.sequence(), c.marks) << c.logged.toStdString();
        EXPECT_FALSE(bed.log.linesContaining(c.logged).isEmpty()) << c.logged.toStdString();
    }
    // The log is not emptied between cases, so the seven uploads have to leave seven such lines.
    // The count is taken before the refused upload below, which is not in the table.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("❌ Screenshot analysis error after")).size(), std::size(cases));

    bed.reachability.marks.clear();
    // This client reports to the same reachability object. With no answer received there is no
    // healthy mark, and one unhealthy mark is expected where a failed status leaves two.
    const auto refused = bed.refusedClient();
    EXPECT_EQ(outcomeText(upload({std::nullopt, {}, QString()}, refused.get())), "ConnectionRefusedError");
    EXPECT_EQ(bed.reachability.sequence(), QStringLiteral("unhealthy"));
}
