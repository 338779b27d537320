/*
 * Follows a capture from the manager to the analysis route and back: which form parts are sent,
 * how metadata is flattened, and what an answer changes. The fake backend keeps the requests, and
 * the helpers take the last one apart into its parts. An upload needs a session, so tests call
 * startSession() first, except the one that checks its absence. A successful answer updates the
 * session store and raises a change notification; a failed one leaves the store alone and shows a
 * toast.
 */
#include "CaptureFixture.h"
#include "QtPrinters.h"

#include "core/NotificationNames.h"
#include "core/PromptOverride.h"
#include "core/QuorbellePaths.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

using Response = FakeBackend::Response;

namespace {

const QByteArray kAnalysisRoute = "/api/v1/analysis/screenshot";
// The answer always describes session s-1 with four screenshots, whatever session a test has
// started. Tests use this to choose whether the store knows the answered session.
const QByteArray kAnswer = R"({"request_id": "req-3", "session": {"session_id": "s-1", "alias": null,
    "created_at": "2025-03-01T12:00:00Z", "screenshot_count": 4, "content_paths": []}})";

class CaptureUploadTest : public CaptureFixture {
protected:
    CaptureUploadTest()
    {
        services.bed.backend.on("POST", kAnalysisRoute, Response::json(200, kAnswer));
        services.notifications.observe(NotificationNames::sessionDidChange, &context,
                                       [this](const QVariantMap&) { ++sessionChanges; });
    }

    std::optional<QString> upload(const std::optional<QString>& path, const QVariantMap& metadata = {})
    {
        return QCoro::waitFor(manager.processScreenshot(path, std::nullopt, metadata));
    }

    // The parts of the last upload, by name.
    QMap<QByteArray, QByteArray> lastParts() const
    {
        QMap<QByteArray, QByteArray> parts;
        const QList<FakeBackend::Request> requests = services.bed.requestsTo(kAnalysisRoute);
        if (!requests.isEmpty()) {
            for (const FakeBackend::FormPart& part :
                 requests.last().formParts().value_or(QList<FakeBackend::FormPart>())) {
                // Keyed by name, so of several parts with the same name only the last would be
                // seen.
                parts.insert(part.name, part.value);
            }
        }
        return parts;
    }

    // A missing or malformed metadata part gives an empty object, so tests that expect a key check
    // for its presence.
    QJsonObject lastMetadata() const { return QJsonDocument::fromJson(lastParts().value("metadata")).object(); }

    QString writeCapture(const QString& name, const QByteArray& content)
    {
        const QString path = QuorbellePaths::screenshots() + QLatin1Char('/') + name;
        // The file is closed when this local object goes out of scope, so the content is on disk
        // before the caller passes the path to an upload.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QObject context;
    int sessionChanges = 0;
};

} // namespace

TEST(CaptureMetadataTest, RecordsBecomeJSONAndOtherValuesText)
{
    const QVariantMap nested{{QStringLiteral("appName"), QStringLiteral("Editor")},
                             {QStringLiteral("windowBounds"), QVariantMap{{QStringLiteral("X"), 10}}}};
    // Covers each kind of value: maps and lists turn into JSON, plain values into their text, and
    // strings pass unchanged with their surrounding spaces and line break.
    const QVariantMap metadata{
        {QStringLiteral("window_info"), nested},
        {QStringLiteral("selectedText"), QStringLiteral("  as is \n")},
        {QStringLiteral("tags"), QVariantList{QStringLiteral("a"), 2}},
        {QStringLiteral("count"), 42},
        {QStringLiteral("ratio"), 0.5},
        {QStringLiteral("flag"), true},
        {QStringLiteral("broken"), QVariantMap{{QStringLiteral("x"), std::nan("")}}},
        {QStringLiteral("endless"), QVariantList{std::numeric_limits<double>::infinity()}},
    };

    const QMap<QString, QString> flat = CaptureUpload::flattenMetadata(metadata);

    // Compared after parsing, so the order of keys in the text does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(flat.value(QStringLiteral("window_info")).toUtf8()).object(),
              QJsonObject::fromVariantMap(nested));
    EXPECT_FALSE(flat.value(QStringLiteral("window_info")).contains(QLatin1Char('\n'))) << "compact";
    EXPECT_EQ(flat.value(QStringLiteral("selectedText")), QStringLiteral("  as is \n"));
    EXPECT_EQ(flat.value(QStringLiteral("tags")), QStringLiteral(R"(["a",2])")) << "a list is no record";
    EXPECT_EQ(flat.value(QStringLiteral("count")), QStringLiteral("42"));
    EXPECT_EQ(flat.value(QStringLiteral("ratio")), QStringLiteral("0.5"));
    EXPECT_EQ(flat.value(QStringLiteral("flag")), QStringLiteral("true"));
    // One NaN inside a record drops that whole entry, while the other entries are kept.
    EXPECT_FALSE(flat.contains(QStringLiteral("broken"))) << "JSON cannot carry NaN";
    EXPECT_FALSE(flat.contains(QStringLiteral("endless")));
}

TEST_F(CaptureUploadTest, OnlyPNGFilesSendTheirBytesAndEveryPathIsSent)
{
    services.startSession(QStringLiteral("s-1"));
    // Eight signature bytes and six bytes of filler make the 14 given as the length.
    const QByteArray png("\x89PNG\r\n\x1a\n-bytes", 14);
    const struct {
        const char* name;
        std::optional<QString> path;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"upper-case extension", writeCapture(QStringLiteral("s-1_screenshot_a.PNG"), png), png},
        {"text capture", writeCapture(QStringLiteral("s-1_text_a.txt"), "words"), std::nullopt},
        {"a PNG never written", QuorbellePaths::screenshots() + QStringLiteral("/missing.png"), std::nullopt},
        {"no path", std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(upload(testCase.path), QStringLiteral("req-3"));
        const QMap<QByteArray, QByteArray> parts = lastParts();
        // The bytes depend on the extension, compared without regard to case, and on a readable
        // file. The path is sent in every case, even when no bytes go with it.
        EXPECT_EQ(parts.contains("screenshot"), testCase.bytes.has_value());
        if (testCase.bytes) {
            EXPECT_EQ(parts.value("screenshot"), *testCase.bytes);
        }
        EXPECT_EQ(QString::fromUtf8(parts.value("path")), testCase.path.value_or(QString()));
    }
    // A PNG that cannot be read is only logged. The upload still went out and returned its request
    // id in the loop above.
    EXPECT_TRUE(logged(QStringLiteral("Failed to read image data from path ") + QuorbellePaths::screenshots() +
                       QStringLiteral("/missing.png: No such file or directory")));
    EXPECT_TRUE(logged(QStringLiteral("Processing screenshot context without a local path.")));
}

TEST_F(CaptureUploadTest, TheActiveStickyHintsCopyPromptIsSentEvenWhenEmpty)
{
    services.startSession(QStringLiteral("s-1"));
    const QVariantMap metadata{{QStringLiteral("copy_hint"), QStringLiteral("from the caller")}};

    // Without an active sticky hint nothing adds the key, which gives the baseline for the loop
    // below.
    upload(std::nullopt);
    EXPECT_FALSE(lastMetadata().contains(QStringLiteral("copy_hint")));

    // The caller passes a copy_hint of its own each time, and the sticky hint's prompt must
    // replace it. The empty prompt shows that being active counts, not having text.
    for (const QString& prompt : {QStringLiteral("Summarise it"), QString()}) {
        const QJsonObject config{{QStringLiteral("prompt_manager"),
                                  QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Sticky")},
                                                         {QStringLiteral("copy_prompt"), prompt},
                                                         {QStringLiteral("paste_prompt"), QStringLiteral("paste")}}}},
                                 {QStringLiteral("active_sticky_hint"), QStringLiteral("Sticky")}};
        QFile file(services.config.configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(config).toJson());
        // Closing writes out what is still buffered; otherwise loadLocalConfig() could read an
        // incomplete file.
        file.close();
        services.config.loadLocalConfig();
        ASSERT_TRUE(services.config.activeStickyHint());
        upload(std::nullopt, metadata);
        // Needed for the empty prompt: a missing key also reads as an empty string, so the
        // comparison alone would pass without any hint sent.
        ASSERT_TRUE(lastMetadata().contains(QStringLiteral("copy_hint")));
        EXPECT_EQ(lastMetadata().value(QStringLiteral("copy_hint")).toString(), prompt);
    }
}

TEST_F(CaptureUploadTest, SuccessUpdatesTheStoreAndFailureShowsAToast)
{
    // The store does not know the answered session: only this upload says it changed.
    services.startSession(QStringLiteral("s-0"));
    // Reset after startSession(), so that the count holds only the notifications caused by the
    // upload.
    sessionChanges = 0;
    EXPECT_EQ(upload(std::nullopt), QStringLiteral("req-3"));
    EXPECT_EQ(sessionChanges, 1);

    services.startSession(QStringLiteral("s-1"));
    sessionChanges = 0;
    EXPECT_EQ(upload(std::nullopt), QStringLiteral("req-3"));
    // The store now knows the answered session and announces its own update, and the upload
    // announces the change as before. Observers therefore have to cope with two notifications for
    // one upload.
    EXPECT_EQ(sessionChanges, 2) << "once by the store, once by the upload";
    EXPECT_EQ(services.sessions.currentSession()->screenshotCount, 4);
    EXPECT_TRUE(services.toasts.toasts().isEmpty());

    // Replaces the successful answer for this route, so the next upload fails in the same session
    // and the old count of 4 can be checked again.
    services.bed.backend.on("POST", kAnalysisRoute, Response::json(503, "{}"));
    sessionChanges = 0;
    EXPECT_EQ(upload(std::nullopt), std::nullopt);
    EXPECT_EQ(sessionChanges, 0);
    EXPECT_EQ(services.sessions.currentSession()->screenshotCount, 4) << "the store is unchanged";
    EXPECT_EQ(services.toasts.toasts(),
              QList<RecordingToastPresenter::Toast>(
                  {{QStringLiteral("Failed to process screenshot. Please try again."), ToastKind::error, 5}}));
}

TEST_F(CaptureUploadTest, WithoutASessionNothingIsSent)
{
    EXPECT_EQ(upload(std::nullopt), std::nullopt);
    EXPECT_TRUE(services.bed.requestsTo(kAnalysisRoute).isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("Cannot process screenshot: No current session ID.")));
    // A missing session is logged without a toast, unlike a failed request, which the user is told
    // about.
    EXPECT_TRUE(services.toasts.toasts().isEmpty());
}
