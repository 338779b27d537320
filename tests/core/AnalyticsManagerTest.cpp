/*
 * Checks what the analytics manager puts on the wire and in the log, using a local backend that
 * records requests. The tests build a manager from the fixture's log, settings file and network,
 * trigger events and read back the captured JSON or the log lines. A stored device identifier
 * decides the traffic: without one, the first use makes an identifier and sends new_install ahead
 * of other events, so tests that count single events store one first. Absence is shown by waiting
 * a fixed time for a request that must not come.
 */
#include "core/AnalyticsManager.h"
#include "CapturedLog.h"
#include "FakeBackend.h"
#include "QtPrinters.h"
#include "core/UserDefaults.h"
#include "core/services/NetworkSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString projectKey = QStringLiteral("phc_TestProjectKey0123456789abcdefghijklmnopqrstu");
const QString storedId = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");

// A body that is not a JSON object yields an empty object, so broken JSON shows up as failed
// comparisons in the callers.
QJsonObject eventOf(const FakeBackend::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Works on its own copy, so the caller's event stays whole. The values of the four removed keys
// are compared in the first-event test, which lets the table test list only what is particular to
// each event.
QJsonObject withoutCommonProperties(QJsonObject properties)
{
    for (const char* key : {"$lib", "$device_id", "platform", "app_version"}) {
        properties.remove(QString::fromLatin1(key));
    }
    return properties;
}

} // namespace

class AnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.listen()); }

    // Callers hold the result in a local, so it is destroyed before the log, defaults and network
    // handed to it. The version given here, 1.16.1, is what the tests expect back as app_version
    // and current_version.
    std::unique_ptr<AnalyticsManager> manager(const QString& key = projectKey)
    {
        return std::make_unique<AnalyticsManager>(
            log.logger(), defaults, *network,
            AnalyticsManager::Settings{backend.rootURL(), key, QStringLiteral("1.16.1"), {storedId}});
    }

    // The events that reached the capture endpoint by now (waiting for `count` of them).
    QList<QJsonObject> events(qsizetype count)
    {
        // The result of the wait is dropped: after a timeout the list is just shorter, and if more
        // requests came in it is longer. Callers must check its size before indexing.
        backend.waitForRequests(count);
        QList<QJsonObject> events;
        for (const FakeBackend::Request& request : backend.requests()) {
            events << eventOf(request);
        }
        return events;
    }

    FakeBackend backend;
    CapturedLog log;
    QTemporaryDir folder;
    // The file lives in folder, so folder has to be declared first; destruction in reverse order
    // then removes the directory after defaults is gone.
    UserDefaults defaults{folder.path() + QStringLiteral("/Quorbelle.conf")};
    std::unique_ptr<QNetworkAccessManager> network = NetworkSession::make();
};

TEST_F(AnalyticsManagerTest, TheDeviceIdentifierIsMadeOnceWhenManyThreadsAskAtOnce)
{
    const auto analytics = manager();
    // Sized before the threads start, so each one writes to an element of its own and the list
    // never has to grow.
    QStringList answers(8);
    // Opens once all eight threads have arrived, so their getDeviceId calls overlap as closely as
    // possible. Without it the first thread could finish before the last one begins.
    std::latch start(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            answers[i] = analytics->getDeviceId();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const QString id = answers.first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(answers, QStringList(8, id));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("analytics_device_id")), id);
    EXPECT_EQ(analytics->cachedDeviceId(), id);

    // Waiting for a second request that must not come takes the full 300ms; the size check after
    // it tells one request from none.
    EXPECT_FALSE(backend.waitForRequests(2, 300ms)) << "one new_install only";
    ASSERT_EQ(backend.requests().size(), 1);
    const QJsonObject newInstall = eventOf(backend.requests().first());
    EXPECT_EQ(newInstall.value("event").toString(), QStringLiteral("new_install"));
    EXPECT_EQ(newInstall.value("distinct_id").toString(), QStringLiteral("desktop_") + id);
    EXPECT_EQ(log.linesContaining(QStringLiteral("🔑 New Analytics device ID: ") + id).size(), 1);
    // One thread makes the identifier and logs it as new, the other seven find it: 1 + 7 lines for
    // 8 calls.
    EXPECT_EQ(log.linesContaining(QStringLiteral("🔑 Device ID already exists")).size(), 7);
}

TEST_F(AnalyticsManagerTest, AStoredIdentifierIsKept)
{
    defaults.setString(QStringLiteral("analytics_device_id"), storedId);
    const auto analytics = manager();
    EXPECT_EQ(analytics->getDeviceId(), storedId);
    EXPECT_EQ(analytics->getDeviceId(), storedId);
    EXPECT_TRUE(analytics->isClipboardAllowed());
    // Three lines from two getDeviceId calls plus isClipboardAllowed, which looks the identifier
    // up as well.
    EXPECT_EQ(log.linesContaining(QStringLiteral("[INFO]")).filter(QStringLiteral("🔑 Device ID already exists")).size(),
              3);
    EXPECT_FALSE(backend.waitForRequests(1, 200ms)) << "no new_install";
}

TEST_F(AnalyticsManagerTest, AFirstEventAnnouncesTheInstallFirstAndCarriesTheCommonProperties)
{
    const auto analytics = manager();
    // Four of the five keys clash with the common properties. The manager's values must win, so
    // platform arrives as desktop and not mine, while kept passes through.
    analytics->sendEvent(QStringLiteral("first_event"), {
                                                            {QStringLiteral("platform"), QStringLiteral("mine")},
                                                            {QStringLiteral("$lib"), QStringLiteral("other")},
                                                            {QStringLiteral("$device_id"), QStringLiteral("spoofed")},
                                                            {QStringLiteral("app_version"), QStringLiteral("9.9")},
                                                            {QStringLiteral("kept"), 1},
                                                        });
    const QList<QJsonObject> sent = events(2);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("event").toString(), QStringLiteral("new_install"));
    EXPECT_EQ(sent[1].value("event").toString(), QStringLiteral("first_event"));

    const QString id = defaults.stringValue(QStringLiteral("analytics_device_id")).value_or(QString());
    const QJsonObject common{
        {QStringLiteral("$lib"), QStringLiteral("quorbelle-macos")},
        {QStringLiteral("$device_id"), id},
        {QStringLiteral("platform"), QStringLiteral("desktop")},
        {QStringLiteral("app_version"), QStringLiteral("1.16.1")},
    };
    QJsonObject firstProperties = common;
    firstProperties.insert(QStringLiteral("kept"), 1);
    EXPECT_EQ(sent[0].value("properties").toObject(), common);
    EXPECT_EQ(sent[1].value("properties").toObject(), firstProperties);
    for (const QJsonObject& event : sent) {
        // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole
        // list also catches a field too many.
        EXPECT_EQ(event.keys(), QStringList({"api_key", "distinct_id", "event", "properties", "timestamp", "type"}));
        EXPECT_EQ(event.value("api_key").toString(), projectKey);
        EXPECT_EQ(event.value("type").toString(), QStringLiteral("track"));
        EXPECT_EQ(event.value("distinct_id").toString(), QStringLiteral("desktop_") + id);
        // Whole seconds in UTC: a fraction or a numeric offset would fail the pattern.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"))
                        .match(event.value("timestamp").toString())
                        .hasMatch());
    }
    for (const FakeBackend::Request& request : backend.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/capture/");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // No value in these two events contains a space, so a space in the body could only come
        // from formatting.
        EXPECT_FALSE(request.body.contains(' ')) << "compact JSON";
    }
    EXPECT_TRUE(log.linesContaining(projectKey).isEmpty()) << "the project key is never logged";
}

TEST_F(AnalyticsManagerTest, EachEventCarriesItsProperties)
{
    // With an identifier in place no new_install comes first, so the first request after each call
    // is the event under test.
    defaults.setString(QStringLiteral("analytics_device_id"), storedId);
    const auto analytics = manager();
    struct Case {
        std::function<void()> track;
        QString event;
        QJsonObject properties; // besides the common ones
    };
    // The expected properties are complete: a key too many fails just as a missing one does. How
    // an unset value is sent depends on the event: a survey without an answer has no answer key,
    // while the agentic query sends empty strings for the app and window fields left unset.
    const Case cases[] = {
        {[&] {
             // The unset hint is still sent, as an empty string, whereas the unset target fields
             // and request id are left out.
             analytics->trackEnrichedPaste({.duration = 1.5,
                                            .model = LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")),
                                            .success = true,
                                            .mode = QStringLiteral("basic"),
                                            .cancelled = false});
         },
         "enriched_paste",
         {{"duration", 1.5},
          {"model", "claude-sonnet-4-20250514"},
          {"success", true},
          {"mode", "basic"},
          {"cancelled", false},
          {"hint", ""}}},
        {[&] {
             analytics->trackEnrichedPaste({.duration = 2,
                                            .model = LLMModel::gemini(QStringLiteral("gemini-1.5-flash")),
                                            .mode = QStringLiteral("basic"),
                                            .cancelled = true,
                                            .hint = QStringLiteral("shorter"),
                                            .targetBundleId = QStringLiteral("org.example.editor"),
                                            .targetAppName = QStringLiteral("Editor"),
                                            .targetWindowTitle = QStringLiteral("notes.txt"),
                                            .requestId = QStringLiteral("r-1")});
         },
         "enriched_paste",
         {{"duration", 2},
          {"model", "gemini-1.5-flash"},
          {"success", false},
          {"mode", "basic"},
          {"cancelled", true},
          {"hint", "shorter"},
          {"target_bundle_id", "org.example.editor"},
          {"target_app_name", "Editor"},
          {"target_window_title", "notes.txt"},
          {"request_id", "r-1"}}},
        {[&] { analytics->trackPasteComplete("Editor", "org.example.editor", "enriched_paste"); },
         "paste_complete",
         {{"target_app_name", "Editor"}, {"bundle_id", "org.example.editor"}, {"method", "enriched_paste"}}},
        {[&] { analytics->trackUserDeviceRegister("a@b.c", storedId); },
         "user_device_register",
         {{"$set", QJsonObject{{"email", "a@b.c"}}}, {"device_id", storedId}}},
        {[&] { analytics->trackSurveyCompleted(std::nullopt); }, "survey_completed", {}},
        {[&] { analytics->trackSurveyCompleted(QStringLiteral("Sales")); }, "survey_completed", {{"answer", "Sales"}}},
        {[&] { analytics->trackPermissionsGranted(true, false, false); },
         "permissions_granted",
         {{"accessibility_granted", true}, {"screen_recording_granted", false}, {"all_permissions_granted", false}}},
        {[&] {
             analytics->trackAgenticQuery({.source = "hint_popup",
                                           .mode = "Ask",
                                           .query = "why?",
                                           .agentRequestId = "a-1",
                                           .webSearchEnabled = true});
         },
         "agentic_query",
         {{"source", "hint_popup"},
          {"mode", "Ask"},
          {"bundle_id", ""},
          {"app_name", ""},
          {"window_title", ""},
          {"query", "why?"},
          {"agent_request_id", "a-1"},
          {"web_search_enabled", true}}},
        {[&] {
             analytics->trackPasteToApp({.source = "hint_popup_paste_to_app_box",
                                         .mode = "Write",
                                         .appName = "Editor",
                                         .pasteText = "hello",
                                         .agentRequestId = "a-2"});
         },
         "paste_to_app",
         {{"source", "hint_popup_paste_to_app_box"},
          {"mode", "Write"},
          {"bundle_id", ""},
          {"app_name", "Editor"},
          {"window_title", ""},
          {"paste_text", "hello"},
          {"agent_request_id", "a-2"}}},
        {[&] { analytics->trackUpdateUserAction("install_now", "1.17.0"); },
         "update_user_action",
         {{"action", "install_now"}, {"update_version", "1.17.0"}, {"current_version", "1.16.1"}}},
        {[&] {
             // The extra object wins over the arguments: its event_type download_failed replaces
             // the error passed first, and attempt is added. The error info is spread over three
             // error_ keys, and current_version comes from the manager's settings.
             analytics->trackUpdateTechnicalEvent("error", QStringLiteral("1.17.0"),
                                                  AnalyticsManager::ErrorInfo{"The download failed.", "Updater", 7},
                                                  QJsonObject{{"event_type", "download_failed"}, {"attempt", 2}});
         },
         "update_technical_event",
         {{"event_type", "download_failed"},
          {"current_version", "1.16.1"},
          {"update_version", "1.17.0"},
          {"error_description", "The download failed."},
          {"error_domain", "Updater"},
          {"error_code", 7},
          {"attempt", 2}}},
        {[&] { analytics->trackEnrichedCopy({}); }, "enriched_copy", {}},
        {[&] {
             // Covers values of unexpected types. The string in llm_duration_seconds also costs
             // the valid 3.5 beside it, so neither duration is sent, and a numeric llm_used gives
             // no llm_model. Image sizes are passed on as they come, so height stays the string
             // 600.
             analytics->trackEnrichedCopy({
                 {"performance", QJsonObject{{"total_duration_seconds", 3.5}, {"llm_duration_seconds", "slow"}}},
                 {"image_info", QJsonObject{{"width", 800}, {"height", "600"}}},
                 {"llm_used", 5},
                 {"window_info", QJsonObject{{"windowTitle", "Inbox"}, {"appName", "Mail"}}},
                 {"request_id", "c-1"},
             });
         },
         "enriched_copy",
         {{"image_width", 800},
          {"image_height", "600"},
          {"window_title", "Inbox"},
          {"app_name", "Mail"},
          {"request_id", "c-1"}}},
        {[&] {
             // With numbers for both durations and a string for the model, all three arrive under
             // their new key names. The absent image, window and request id add no keys.
             analytics->trackEnrichedCopy({
                 {"performance", QJsonObject{{"total_duration_seconds", 3.5}, {"llm_duration_seconds", 2}}},
                 {"llm_used", "gemini-1.5-flash"},
             });
         },
         "enriched_copy",
         {{"processing_duration", 3.5}, {"llm_duration", 2}, {"llm_model", "gemini-1.5-flash"}}},
    };
    for (const Case& c : cases) {
        // Clearing first makes requests().first() the event of this case; otherwise the wait for
        // one request would be met by an earlier case.
        backend.clearRequests();
        c.track();
        ASSERT_TRUE(backend.waitForRequests(1)) << c.event.toStdString();
        const QJsonObject event = eventOf(backend.requests().first());
        EXPECT_EQ(event.value("event").toString(), c.event);
        EXPECT_EQ(withoutCommonProperties(event.value("properties").toObject()), c.properties)
            << c.event.toStdString() << " "
            << QJsonDocument(event.value("properties").toObject()).toJson(QJsonDocument::Compact).toStdString();
    }
}

TEST_F(AnalyticsManagerTest, OutcomesAreOnlyLogged)
{
    defaults.setString(QStringLiteral("analytics_device_id"), storedId);
    const auto analytics = manager();

    // A 500 reply still logs the event as sent, with the status code in the line.
    backend.on("POST", "/capture/", FakeBackend::Response::json(500, "{}"));
    analytics->sendEvent(QStringLiteral("refused_by_service"), {});
    ASSERT_TRUE(backend.waitForRequests(1));
    // The backend has the request before the manager has handled the reply, so the log line needs
    // a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !log.linesContaining(QStringLiteral("📊 Analytics sent (500): refused_by_service")).isEmpty(); },
        5000));

    // A number JSON cannot hold: the event is dropped with an ERROR line.
    analytics->trackEnrichedPaste({.duration = qQNaN(),
                                   .model = LLMModel::gemini(QStringLiteral("gemini-1.5-flash")),
                                   .mode = QStringLiteral("basic")});
    // Checked without a wait: the line must be there when trackEnrichedPaste returns. This one
    // line also counts towards the two awaited at the end.
    EXPECT_EQ(log.linesContaining(QStringLiteral("[ERROR]")).filter(QStringLiteral("❌ Analytics error: ")).size(), 1);

    // No service listening: one ERROR line, and the caller carries on.
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(FakeBackend::unusedPort()));
    // Shares the defaults with the stored identifier, so no new_install goes out; its failure
    // would add another error line and upset the count awaited below.
    AnalyticsManager unreachable(log.logger(), defaults, *network, {nowhere, projectKey, QStringLiteral("1.16.1"), {}});
    unreachable.sendEvent(QStringLiteral("lost"), {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return log.linesContaining(QStringLiteral("❌ Analytics error: ")).size() == 2; }, 5000));
}

TEST_F(AnalyticsManagerTest, WithoutAProjectKeyNothingIsSent)
{
    const auto analytics = manager(QString());
    // Counted before any event is sent, so the line has to come from building the manager.
    EXPECT_EQ(log.linesContaining(QStringLiteral("analytics events are off")).size(), 1);
    // An identifier is still made without a key, but its new_install is held back too, as the wait
    // at the end shows.
    const QString id = analytics->getDeviceId();
    EXPECT_FALSE(id.isEmpty());
    analytics->sendEvent(QStringLiteral("ignored"), {});
    analytics->trackSurveyCompleted(QStringLiteral("Sales"));
    EXPECT_FALSE(backend.waitForRequests(1, 300ms));
}
