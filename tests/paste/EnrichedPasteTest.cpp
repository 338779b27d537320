/*
 * Runs whole pastes through EnrichedPasteManager, from the captures and the request to the keys,
 * clipboard contents and queue rows that come of the answer. The backend is a local server whose
 * answers are set beforehand, often with pauses between chunks, so that a test can click, move the
 * focus or start another paste while a stream is open. The keyboard fake reports each key event to
 * a hook, which places such an interruption at an exact key. Outcomes are read from the recorded
 * keys, the toasts, the analytics events and the log. Table tests share one engine and put the
 * desktop back between rows.
 */
#include "CaptureFixture.h"
#include "MultipartParts.h"
#include "TaskOutcome.h"
#include "TestImages.h"
#include "fakes/FakeInputMonitor.h"

#include "core/NotificationNames.h"
#include "paste/CursorEmojiOverlay.h"
#include "paste/EnrichedPasteManager.h"
#include "paste/KeystrokeOutput.h"
#include "paste/PasteResultManager.h"
#include "paste/PasteboardOutput.h"

#include <QJsonDocument>
#include <QTimer>

namespace {

using Response = FakeBackend::Response;
const QByteArray kPredictRoute = "/api/v1/predict/paste";
// The two toasts tell the outcomes apart: this one ends a failed paste, the next one a paste that
// a click cancelled.
const QString kFailureToast = QStringLiteral("Failed to paste. Please try again.");
const QString kClickToast = QStringLiteral("Paste cancelled because you clicked elsewhere!");

// One data line of the event stream. The newline completes it: a line cut off before its newline
// is never acted on, which the failure rows rely on.
QByteArray line(const char* json)
{
    return QByteArray("data: ") + json + "\n";
}

} // namespace

// The engine over fake ports: a front application "Writer" whose window 42 has the focus, a
// FakeBackend for the prediction and the analytics, and a click monitor the test clicks.
class EnrichedPasteTest : public CaptureFixture {
protected:
    using Toasts = QList<RecordingToastPresenter::Toast>;

    EnrichedPasteTest()
    {
        windowSystem.frontmost = writer;
        // The window list and the focused window have to name the same window 42, as a paste whose
        // window has lost the focus stops.
        windowSystem.windows = QList{FakeWindowSystem::normalWindow(writer, 42, QRect(0, 0, 800, 600), "Draft")};
        windowSystem.focused = FocusedWindow{42, QStringLiteral("Draft"), writer};
        // Offscreen windows take no mask.
        windowSystem.compositor = true;
        // Counts the completion notices, which a failed paste must not send.
        services.notifications.observe(NotificationNames::enrichedPasteCompleted, &services.notifications,
                                       [this](const QVariantMap&) { ++completions; });
    }

    // The analytics manager is the one part that varies; the rest comes from the fixture. A test
    // can thus swap the engine for one with other analytics settings and go on with the same
    // keyboard, clipboard and backend.
    std::unique_ptr<EnrichedPasteManager> makeEngine(AnalyticsManager& analytics)
    {
        return std::make_unique<EnrichedPasteManager>(EnrichedPasteManager::Collaborators{
            .apiClient = *services.bed.client,
            .logger = logger,
            .windowSystem = windowSystem,
            .accessibility = accessibility,
            .screenshots = manager,
            .sessions = services.sessions,
            .analytics = analytics,
            .toasts = services.toasts,
            .notifications = services.notifications,
            .keyboard = keyboard,
            .keystrokes = keystrokes,
            .pasteboardOutput = pasteboardOutput,
            .pasteboard = pasteboard,
            .inputMonitor = inputMonitor,
            .overlay = overlay,
            .pasteResults = [this]() -> PasteResultManager& { return pasteResults; },
            .webappURL = QUrl(QStringLiteral("https://app.quorbelle.example/")),
            .pasteModel = [] { return LLMModel::openai(QStringLiteral("gpt-4o")); },
        });
    }

    // Sets the answer for the requests still to come, in place of an earlier one; a request
    // already being answered keeps its own. With closeAfter the connection is cut after that many
    // chunks, and unfinishedChunk is what is still sent of the next one. The default of -1 lets
    // the stream run to its end.
    void answer(QList<FakeBackend::Chunk> chunks, int closeAfter = -1, const QByteArray& unfinishedChunk = {})
    {
        Response response;
        response.headers = {{"Content-Type", "text/event-stream"}};
        response.chunks = std::move(chunks);
        response.closeAfter = closeAfter;
        response.unfinishedChunk = unfinishedChunk;
        services.bed.backend.on("POST", kPredictRoute, response);
    }

    // One whole paste, then its deferred clean-up.
    void paste(const QString& mode = QStringLiteral("basic"), std::optional<QString> hint = std::nullopt)
    {
        // A paste that fails or is cancelled also ends its task without an error, so this holds
        // for those tests too; their outcome shows in the toasts and events. The clean-up is
        // queued on the event loop, so without the next line the monitor and overlay checks would
        // come too early.
        ASSERT_FALSE(runTask(engine->performEnrichedPaste(hint, mode, std::nullopt, std::nullopt)).error);
        QCoreApplication::processEvents();
    }

    // The keys that went down, described ("a", "Return", "Control+V").
    QStringList keysDown() const
    {
        QStringList keys;
        for (const QString& event : keyboard.events) {
            if (event.startsWith(QStringLiteral("down "))) {
                // Cuts the five characters of "down ", so "down Control+V" becomes "Control+V".
                // The "up" events are left out, which makes one entry per key press.
                keys << event.mid(5);
            }
        }
        return keys;
    }

    // The prediction is asked for once the user went on to another window.
    void answerAfterTheUserMovedOn(QList<FakeBackend::Chunk> chunks)
    {
        Response response;
        response.headers = {{"Content-Type", "text/event-stream"}};
        response.chunks = std::move(chunks);
        // The focus moves inside the request handler: by then the paste has settled on "Draft" as
        // its target, and not one chunk of the answer has been handled yet.
        services.bed.backend.on("POST", kPredictRoute, [this, response](const FakeBackend::Request&) {
            windowSystem.focused = FocusedWindow{99, QStringLiteral("Inbox"), mail};
            return response;
        });
    }

    // The application in front with its window 42, "Draft", whose focused element has the role
    // given; that element, or none when the application has no accessibility tree.
    std::shared_ptr<FakeAccessibleElement> putInFront(const RunningApplication& front, std::optional<QString> role)
    {
        // Without a role nothing is entered in the accessibility applications, but an entry made
        // earlier for the same process stays. A table that mixes both has to clear them between
        // rows.
        windowSystem.frontmost = front;
        windowSystem.windows = QList{FakeWindowSystem::normalWindow(front, 42, QRect(0, 0, 800, 600), "Draft")};
        windowSystem.focused = FocusedWindow{42, QStringLiteral("Draft"), front};
        if (!role) {
            return nullptr;
        }
        const auto app = FakeAccessibleElement::make(AccessibleRole::application);
        const auto window = app->addChild(AccessibleRole::window);
        const auto field = window->addChild(*role);
        app->set(AccessibleAttribute::focusedWindow, AccessibleElementPtr(window));
        app->set(AccessibleAttribute::focusedElement, AccessibleElementPtr(field));
        accessibility.applications.insert(front.processIdentifier, app);
        return field;
    }

    // The rows of the result queue: "key: content", "key: image" or "key: pending".
    QStringList queuedRows() const
    {
        QStringList rows;
        for (const QString& key : pasteResults.savedPasteResults().listOrder()) {
            const PasteData* entry = pasteResults.savedPasteResults().find(key);
            // Readiness is asked first, so the content is read only from an entry that has one.
            // The key joins the bundle id and the window title, as in "org.example.Writer_Draft".
            const QString content = !entry->isReady()          ? QStringLiteral("pending")
                                    : entry->content.isImage() ? QStringLiteral("image")
                                                               : entry->content.value;
            rows << key + QStringLiteral(": ") + content;
        }
        return rows;
    }

    // The requests add up over a test until resetDesktop clears them, so a table either resets
    // between rows or compares with the count before the row.
    QList<FakeBackend::Request> predictions() const { return services.bed.requestsTo(kPredictRoute); }

    // The properties of the analytics events of that name, once `count` of them arrived (or the
    // time is up).
    QList<QJsonObject> events(const QString& name, qsizetype count = 1)
    {
        // The list is rebuilt at each look, as the backend hands out all its requests every time.
        // When the time is up it returns what there is: asking for two and getting one shows that
        // no second event came. A count of 0 does not wait at all, so it suits a check that
        // follows a wait for another event of the same paste.
        QList<QJsonObject> found;
        BackendTestBed::waitUntil([&] {
            found.clear();
            for (const FakeBackend::Request& request : services.bed.requestsTo("/capture/")) {
                const QJsonObject event = QJsonDocument::fromJson(request.body).object();
                if (event.value(QStringLiteral("event")).toString() == name) {
                    found << event.value(QStringLiteral("properties")).toObject();
                }
            }
            return found.size() >= count;
        });
        return found;
    }

    static QStringList targetKeys(const QJsonObject& properties)
    {
        QStringList keys;
        // The loop fixes the order of the result, so it can be compared with a plain list whatever
        // order the JSON object keeps its keys in.
        for (const char* key : {"target_bundle_id", "target_app_name", "target_window_title"}) {
            if (properties.contains(QLatin1String(key))) {
                keys << QString::fromLatin1(key);
            }
        }
        return keys;
    }

    // Back to the start between the rows of a table.
    void resetDesktop()
    {
        // Clears what one row could leave to the next: focus, keyboard state, recorded requests,
        // popups and queue rows. The toasts are not cleared, which is why the tables note their
        // number before a paste and look only at those after it. The window list and the
        // accessibility tree stay as well.
        windowSystem.frontmost = writer;
        windowSystem.focused = FocusedWindow{42, QStringLiteral("Draft"), writer};
        keyboard.available = true;
        keyboard.modifiersHeld = false;
        keyboard.events.clear();
        keyboard.onEvent = nullptr;
        screenCapture.fail = false;
        services.bed.backend.clearRequests();
        pasteResults.closePopups();
        for (const QString& key : pasteResults.savedPasteResults().listOrder()) {
            pasteResults.handleCancelButtonClick(key);
        }
    }

    RunningApplication writer = application(4242, QStringLiteral("Writer"), QStringLiteral("org.example.Writer"));
    RunningApplication mail = application(5151, QStringLiteral("Mail"), QStringLiteral("org.example.Mail"));
    KeystrokeOutput keystrokes{keyboard, logger};
    PasteboardOutput pasteboardOutput{pasteboard, keyboard, windowSystem, logger};
    FakeInputMonitor inputMonitor;
    CursorEmojiOverlay overlay{services.resources, windowSystem, logger};
    PasteResultManager pasteResults{windowSystem, pasteboardOutput, pasteboard, services.toasts, logger, nullptr, {}};
    // Declared after the ports it is built over: members are set up in this order and destroyed in
    // reverse, so the engine comes last and goes before them.
    std::unique_ptr<EnrichedPasteManager> engine = makeEngine(*services.bed.analytics);
    int completions = 0;
};

TEST_F(EnrichedPasteTest, AStreamWithoutChunksIsASuccessAndTheRequestCarriesTheContextInOrder)
{
    // A line that starts with a colon is a comment in an event stream, so this answer ends without
    // a single chunk and still has to count as a success.
    answer({{": keep-alive\n"}});
    paste(QStringLiteral("basic"), QStringLiteral(R"({"sticky_hint":"qrb-auto"})"));

    ASSERT_EQ(predictions().size(), 1);
    const QStringList parts = multipartParts(predictions().first());
    QStringList names;
    for (const QString& part : parts) {
        // Each part reads "name=value"; the text before the first "=" is the name, even when the
        // value holds further ones.
        names << part.section(u'=', 0, 0);
    }
    EXPECT_EQ(names, QStringList({"device_id", "session_id", "window_info", "screenshot", "hint", "stream", "mode",
                                  "version"}));
    EXPECT_TRUE(parts.contains(QStringLiteral("session_id="))) << "no current session";
    EXPECT_TRUE(parts.contains(QStringLiteral("mode=basic")));
    // Index 2 is window_info by the order checked above. Section 1 to the end keeps any "=" inside
    // the JSON.
    const QJsonObject windowInfo = QJsonDocument::fromJson(parts.at(2).section(u'=', 1).toUtf8()).object();
    EXPECT_EQ(windowInfo.value(QStringLiteral("windowTitle")).toString(), QStringLiteral("Draft"));

    const QJsonObject complete = events(QStringLiteral("paste_complete")).value(0);
    EXPECT_EQ(complete.value(QStringLiteral("target_app_name")).toString(), QStringLiteral("Writer"));
    EXPECT_EQ(complete.value(QStringLiteral("bundle_id")).toString(), QStringLiteral("org.example.Writer"));
    EXPECT_EQ(complete.value(QStringLiteral("method")).toString(), QStringLiteral("enriched_paste"));
    const QJsonObject properties = events(QStringLiteral("enriched_paste")).value(0);
    EXPECT_TRUE(properties.value(QStringLiteral("success")).toBool());
    EXPECT_FALSE(properties.value(QStringLiteral("cancelled")).toBool());
    EXPECT_EQ(properties.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-4o"));
    EXPECT_EQ(properties.value(QStringLiteral("mode")).toString(), QStringLiteral("basic"));
    EXPECT_EQ(properties.value(QStringLiteral("hint")).toString(), QStringLiteral(R"({"sticky_hint":"qrb-auto"})"));
    EXPECT_EQ(targetKeys(properties), QStringList({"target_bundle_id", "target_app_name", "target_window_title"}));
    EXPECT_FALSE(properties.contains(QStringLiteral("request_id")));

    EXPECT_TRUE(services.sessions.hasRecordedActivity());
    EXPECT_EQ(completions, 1);
    // Once the paste is over its click monitor, overlay and stream identifier must all be gone; a
    // monitor left behind would take a later click for a cancel.
    EXPECT_FALSE(engine->clickMonitor());
    EXPECT_EQ(inputMonitor.monitorCount(), 0);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(engine->activeStreamId()) << "the ended stream gives its identifier up";
}

// The text area is read on the reading thread while the captures are taken, so it costs the user no
// time; it still reaches the request.
TEST_F(EnrichedPasteTest, TheTextAreaIsReadAlongsideTheCapturesUnlessItIsABrowsersAddress)
{
    struct Case {
        RunningApplication front;
        // A browser's address may refuse the paste, so it is read before anything is captured.
        bool readBeforeTheFirstCapture;
    };
    const Case cases[] = {
        {writer, false},
        {application(6161, QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox")), true},
    };
    answer({{": keep-alive\n"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front.localizedName->toStdString());
        const auto area = putInFront(c.front, AccessibleRole::textArea);
        area->set(AccessibleAttribute::value, QStringLiteral("Dear Jo,"));
        QList<bool> readAtCapture;
        // Runs at each of the two captures and notes whether the text area has been read by then.
        // For the editor the reading goes on in parallel, so either answer is right and nothing is
        // checked; for the browser the first capture must already find it read.
        screenCapture.whileCapturing = [&] { readAtCapture << (area->reads > 0); };
        const qsizetype before = predictions().size();

        paste();

        ASSERT_EQ(readAtCapture.size(), 2);
        if (c.readBeforeTheFirstCapture) {
            EXPECT_TRUE(readAtCapture.first());
        }
        ASSERT_EQ(predictions().size(), before + 1);
        const QJsonObject windowInfo =
            QJsonDocument::fromJson(multipartParts(predictions().last()).at(2).section(u'=', 1).toUtf8()).object();
        EXPECT_EQ(windowInfo.value(QStringLiteral("accessibilityData"))
                      .toObject()
                      .value(QStringLiteral("current_text_area"))
                      .toObject()
                      .value(QStringLiteral("value"))
                      .toString(),
                  QStringLiteral("Dear Jo,"));
    }
}

TEST_F(EnrichedPasteTest, ChunksAreTypedAndPastedInTheirOrderIntoTheFrontWindow)
{
    services.startSession(QStringLiteral("s-7"));
    // The session starts asynchronously. Without this wait the request could leave with an empty
    // session_id, as it does in the test without a session.
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return services.sessions.currentSession().has_value(); }));
    // The first chunk gives H, i, the Return key for its token, and é. In the second the number is
    // no text, so text_paste is used and gives Control+V. The line without "data:" is passed over,
    // and the chunk with no known key is logged without ending the stream, so "!" is still typed.
    answer({{line(R"({"text":"Hi<qrb_return>é"})")},
            {line(R"({"text":5,"text_paste":"a <b>bold</b> run"})")},
            {"not a data line\n"},
            {line(R"({"other":"nothing to do"})")},
            {line(R"({"text":"!"})")}});
    paste();

    EXPECT_EQ(keysDown(), QStringList({"H", "i", "Return", "é", "Control+V", "!"}));
    EXPECT_EQ(pasteboard.data(QStringLiteral("text/html")), QByteArray("a <b>bold</b> run"));
    EXPECT_TRUE(multipartParts(predictions().value(0)).contains(QStringLiteral("session_id=s-7")));
    EXPECT_TRUE(events(QStringLiteral("enriched_paste")).value(0).value(QStringLiteral("success")).toBool());
    EXPECT_FALSE(
        log.linesContaining(QStringLiteral("❌ Basic: No 'text', 'image', or 'text_paste' field found")).isEmpty());
}

TEST_F(EnrichedPasteTest, ARefusedPasteShowsTwoToastsAndSendsNothing)
{
    answer({{line(R"({"text":"never"})")}});
    const RunningApplication prompt = application(77, QStringLiteral("Passphrase"), QStringLiteral("pinentry-gnome3"));
    // The focused window belongs to a password prompt, whose bundle id is refused. The refusal
    // comes before the target is noted, so the analytics event names no target, and the reason's
    // toast is followed by the general one.
    windowSystem.focused = FocusedWindow{43, std::nullopt, prompt};
    windowSystem.windows = QList{FakeWindowSystem::normalWindow(prompt, 42, QRect(0, 0, 800, 600), "Unlock")};
    paste();

    EXPECT_EQ(services.toasts.toasts(), Toasts({{QStringLiteral("Apologies, I can't paste here."), ToastKind::info, 5},
                                                {kFailureToast, ToastKind::error, 5}}));
    EXPECT_TRUE(predictions().isEmpty());
    EXPECT_TRUE(keyboard.events.isEmpty());
    const QJsonObject properties = events(QStringLiteral("enriched_paste")).value(0);
    EXPECT_FALSE(properties.value(QStringLiteral("success")).toBool());
    EXPECT_TRUE(targetKeys(properties).isEmpty());
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(EnrichedPasteTest, PastesAreRefusedInBlockedApplicationsAndOnTheWebApplicationsPages)
{
    struct Case {
        std::optional<QString> bundleId;
        std::optional<QString> browserUrl;
        std::optional<QString> refusal;
    };
    const QString blocked = QStringLiteral("Apologies, I can't paste here.");
    const QString ownPage = QStringLiteral("Hahahaha, nice try! There's nothing to paste here.");
    // The rows pin down the comparison. Bundle ids are case-sensitive: "GCR-PROMPTER" passes where
    // "gcr-prompter" does not. The web application's address counts only at the start of the URL
    // and with its closing slash, so the bare host passes and so does the address inside another
    // site's query. A blocked application is refused before its URL is looked at, as the pinentry
    // row shows by its message.
    const Case cases[] = {
        {QStringLiteral("org.example.Writer"), std::nullopt, std::nullopt},
        {QStringLiteral("com.apple.UserNotificationCenter"), std::nullopt, blocked},
        {QStringLiteral("gcr-prompter"), std::nullopt, blocked},
        {QStringLiteral("polkit-gnome-authentication-agent-1"), std::nullopt, blocked},
        {QStringLiteral("GCR-PROMPTER"), std::nullopt, std::nullopt},
        {QStringLiteral("firefox"), QStringLiteral("https://app.quorbelle.example/spellbook"), ownPage},
        {QStringLiteral("firefox"), QStringLiteral("https://app.quorbelle.example/"), ownPage},
        {QStringLiteral("firefox"), QStringLiteral("https://app.quorbelle.example"), std::nullopt},
        {QStringLiteral("firefox"), QStringLiteral("https://example.com/?u=https://app.quorbelle.example/"),
         std::nullopt},
        {std::nullopt, QStringLiteral("https://app.quorbelle.example/x"), ownPage},
        {QStringLiteral("pinentry"), QStringLiteral("https://app.quorbelle.example/x"), blocked},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto [allowed, message] = engine->isPasteAllowed(c.bundleId, c.browserUrl);
        EXPECT_EQ(allowed, !c.refusal) << c.bundleId.value_or("-").toStdString() << " "
                                       << c.browserUrl.value_or("-").toStdString();
        EXPECT_EQ(message, c.refusal);
    }
}

TEST_F(EnrichedPasteTest, FailuresEndWithTheToastAndKeepWhatWasTyped)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList keys;
        // Whether the request went out, and below it whether the failure event names the target.
        // The two differ when the captures fail: the target is known by then, but nothing has been
        // sent.
        bool requested;
        bool targets;
    };
    const Case cases[] = {
        {"no front application",
         [this] {
             windowSystem.focused.reset();
             windowSystem.frontmost.reset();
         },
         {},
         false,
         false},
        {"no way to send keys", [this] { keyboard.available = false; }, {}, false, false},
        {"no capture", [this] { screenCapture.fail = true; }, {}, false, true},
        {"stream broken mid-way",
         [this] {
             // The connection closes after both chunks, the second being half a line. "ab" was
             // complete and stays typed; the "c" never got its newline and must not be typed.
             answer({{line(R"({"text":"ab"})")}, {R"(data: {"text":"c)", std::chrono::milliseconds(50)}}, 2);
         },
         {"a", "b"},
         true,
         true},
        {"a chunk cut off after whole lines of its own",
         [this] { answer({{line(R"({"text":"ab"})")}}, 1, line(R"({"text":"cd"})") + R"(data: {"text":"e)"); },
         {"a", "b"},
         true,
         true},
        {"body shorter than its Content-Length",
         [this] {
             Response cut = Response::text(200, line(R"({"text":"ab"})") + line(R"({"text":"c"})"));
             // For a body that is not sent in chunks closeAfter counts bytes. The first line has
             // 20 (6 for "data: ", 13 for the JSON, 1 for the newline), so the cut falls exactly
             // between two whole lines and only the missing length tells that the answer is
             // incomplete.
             cut.closeAfter = int(line(R"({"text":"ab"})").size());
             services.bed.backend.on("POST", kPredictRoute, cut);
         },
         {"a", "b"},
         true,
         true},
        {"status 500",
         [this] { services.bed.backend.on("POST", kPredictRoute, Response::json(500, "{}")); },
         {},
         true,
         true},
        {"keys refused (a modifier stays held)",
         [this] {
             // With the modifier held no key goes down at all, and the second chunk must not be
             // tried once the first has failed.
             keyboard.modifiersHeld = true;
             answer({{line(R"({"text":"ab"})")}, {line(R"({"text":"cd"})")}});
         },
         {},
         true,
         true},
        {"an image that is no image",
         [this] {
             // The text after the bad image would be typed if the stream went on past the error.
             answer({{line(R"({"image":"not base64!"})")}, {line(R"({"text":"x"})")}});
         },
         {},
         true,
         true},
    };
    for (const Case& c : cases) {
        resetDesktop();
        // Set before the row's own arrangement, which may replace it. In the rows meant to fail
        // before the request, a paste that got through would type "fine" and show up in the keys.
        answer({{line(R"({"text":"fine"})")}});
        c.arrange();
        const qsizetype toastsBefore = services.toasts.toasts().size();
        paste();
        EXPECT_EQ(keysDown(), c.keys) << c.name;
        EXPECT_EQ(services.toasts.toasts().mid(toastsBefore), Toasts({{kFailureToast, ToastKind::error, 5}})) << c.name;
        EXPECT_EQ(!predictions().isEmpty(), c.requested) << c.name;
        const QJsonObject properties = events(QStringLiteral("enriched_paste")).value(0);
        EXPECT_FALSE(properties.value(QStringLiteral("success")).toBool()) << c.name;
        EXPECT_EQ(targetKeys(properties).isEmpty(), !c.targets) << c.name;
        EXPECT_TRUE(events(QStringLiteral("paste_complete"), 0).isEmpty()) << c.name;
        EXPECT_FALSE(overlay.isVisible()) << c.name;
        EXPECT_EQ(inputMonitor.monitorCount(), 0) << c.name;
    }
}

TEST_F(EnrichedPasteTest, AClickBetweenTheCapturesCancelsBeforeAnyRequest)
{
    answer({{line(R"({"text":"never"})")}});
    // Half of the screenshot delay puts the click after the first capture and before the second.
    // The timer is started ahead of the paste and fires from the event loop while the paste waits.
    QTimer::singleShot(EnrichedPasteManager::kScreenshotDelay / 2, &services.notifications,
                       [this] { inputMonitor.click(); });
    paste(QStringLiteral("basic"), QStringLiteral(R"({"hint":"h"})"));

    EXPECT_TRUE(predictions().isEmpty());
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_EQ(services.toasts.toasts(), Toasts({{kClickToast, ToastKind::info, 5}}));
    const QJsonObject properties = events(QStringLiteral("enriched_paste")).value(0);
    EXPECT_TRUE(properties.value(QStringLiteral("cancelled")).toBool());
    EXPECT_FALSE(properties.value(QStringLiteral("success")).toBool());
    // The event of a click carries the hint, but its mode is empty and it has no target fields,
    // unlike the event of a paste that ran to its end.
    EXPECT_EQ(properties.value(QStringLiteral("mode")).toString(), QString());
    EXPECT_EQ(properties.value(QStringLiteral("hint")).toString(), QStringLiteral(R"({"hint":"h"})"));
    EXPECT_TRUE(targetKeys(properties).isEmpty());
    EXPECT_FALSE(log.linesContaining(QStringLiteral("🚫 Operation cancelled before API call.")).isEmpty());
    // Waits for a second event until the time is up, so one sent late would be caught too.
    EXPECT_EQ(events(QStringLiteral("enriched_paste"), 2).size(), 1) << "no success or failure event follows";
}

TEST_F(EnrichedPasteTest, TypingStopsAtTheNextKeyWhenTheUserClicksOrTheFocusMoves)
{
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        bool clicked;
    };
    const Case cases[] = {
        {"a click elsewhere", [this] { inputMonitor.click(); }, true},
        {"another window took the focus", [this] { windowSystem.focused->id = 99; }, false},
        {"a click not yet read raised another window",
         [this] {
             windowSystem.focused->id = 99;
             // The focus has moved, but the click that caused it is still waiting to be read. The
             // paste has to look for such a click before it takes the move for a silent stop;
             // otherwise the user would get no toast and no cancelled event.
             inputMonitor.pendingClicks = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        resetDesktop();
        const qsizetype toastsBefore = services.toasts.toasts().size();
        answer({{line(R"({"text":"abcd"})")}, {line(R"({"text":"efgh"})"), std::chrono::milliseconds(30)}});
        keyboard.onEvent = [&c](const QString& event) {
            // Interrupts after the second key is up, so "c" is the next one due. Exactly a and b
            // may have gone down: neither the rest of this chunk nor the one 30 ms later.
            if (event == QStringLiteral("up b")) {
                c.interrupt();
            }
        };
        paste();
        keyboard.onEvent = nullptr;

        EXPECT_EQ(keysDown(), QStringList({"a", "b"})) << c.name;
        const Toasts toasts = services.toasts.toasts().mid(toastsBefore);
        if (c.clicked) {
            EXPECT_EQ(toasts, Toasts({{kClickToast, ToastKind::info, 5}})) << c.name;
            EXPECT_TRUE(events(QStringLiteral("enriched_paste")).value(0).value(QStringLiteral("cancelled")).toBool());
        } else {
            // A window that takes the focus without a click stops the paste quietly: no toast,
            // only the task marked as cancelled.
            EXPECT_TRUE(toasts.isEmpty()) << c.name;
            EXPECT_TRUE(engine->taskCancelled()) << c.name;
        }
        EXPECT_TRUE(events(QStringLiteral("paste_complete"), 0).isEmpty()) << c.name;
        EXPECT_FALSE(overlay.isVisible()) << c.name;
        EXPECT_EQ(inputMonitor.monitorCount(), 0) << c.name;
    }
}

// A window of the target's own that takes the focus after a paste (a terminal asking whether to
// paste a line break) would take the next keys as its answer: the paste stops at once and the
// user's clipboard comes back then, not after the restore delay.
TEST_F(EnrichedPasteTest, AnotherWindowTakingTheFocusStopsThePasteAndGivesTheClipboardBackAtOnce)
{
    const PasteboardSnapshot usersContents{{{"text/plain", "USER-CLIP"}}};
    pasteboard.copyFromOtherApplication(usersContents);
    answer({{line(R"({"text_paste":"zwei\ndrei"})")}, {line(R"({"text":" vier"})"), std::chrono::milliseconds(250)}});
    std::optional<bool> givenBackAtOnce;
    keyboard.onEvent = [&](const QString& event) {
        if (event == QStringLiteral("up Control+V")) {
            // 20 ms after the paste key the stream is still in its 250 ms pause before " vier", so
            // the other window arrives between two chunks, when no key is being sent.
            QTimer::singleShot(20, [&] {
                windowSystem.focused = FocusedWindow{43, QStringLiteral("Potentially Unsafe Paste"), writer};
                windowSystem.announceActivation();
                // Read straight after the announcement, without a turn of the event loop, so the
                // clipboard must have been put back within that call.
                givenBackAtOnce = pasteboard.content.formats == usersContents.formats;
            });
        }
    };
    paste();
    keyboard.onEvent = nullptr;

    EXPECT_EQ(keysDown(), QStringList({"Control+V"})) << "nothing typed after the paste";
    // Unset means that the timer never fired, which is a different fault from a clipboard given
    // back too late.
    ASSERT_TRUE(givenBackAtOnce);
    EXPECT_TRUE(*givenBackAtOnce);
    EXPECT_TRUE(engine->taskCancelled());
    EXPECT_TRUE(events(QStringLiteral("paste_complete"), 0).isEmpty());
    EXPECT_FALSE(windowSystem.isWatchingActivations) << "the watch ends with the paste";
}

// A typed Tab moves the focus to the next field of a web page or a dialog, and everything after it
// would go there: a tab of the answer is pasted there, as a pasted part's tab lands. Editors take
// the key as text.
TEST_F(EnrichedPasteTest, ATabOfTheAnswerIsPastedWhereTheTabKeyWouldMoveTheFocus)
{
    const RunningApplication firefox =
        application(6161, QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox"));
    struct Case {
        const char* name;
        RunningApplication front;
        // The role of the focused element, when it tells one.
        std::optional<QString> role;
        QStringList keys;
        QStringList pasted;
    };
    // The two chunks hold one tab, then two in a row, then the Tab token. An editor gets a Tab key
    // for each of the four. Elsewhere neighbouring tabs go in one paste, so the clipboard holds
    // "\t" and then "\t\t", and only the token is still pressed as a key.
    const Case cases[] = {
        {"an editor", writer, std::nullopt, {"a", "Tab", "b", "Tab", "Tab", "c", "Tab", "d"}, {}},
        {"an editor's text area",
         writer,
         AccessibleRole::textArea,
         {"a", "Tab", "b", "Tab", "Tab", "c", "Tab", "d"},
         {}},
        {"a browser", firefox, std::nullopt, {"a", "Control+V", "b", "Control+V", "c", "Tab", "d"}, {"\t", "\t\t"}},
        {"a one-line field",
         writer,
         AccessibleRole::textField,
         {"a", "Control+V", "b", "Control+V", "c", "Tab", "d"},
         {"\t", "\t\t"}},
        {"a combo box",
         writer,
         AccessibleRole::comboBox,
         {"a", "Control+V", "b", "Control+V", "c", "Tab", "d"},
         {"\t", "\t\t"}},
    };
    for (const Case& c : cases) {
        resetDesktop();
        // A row without a role adds no tree, so the one of the row before would still answer for
        // the same process.
        accessibility.applications.clear();
        putInFront(c.front, c.role);
        // The Tab token is the key on purpose, wherever it goes.
        answer({{line(R"({"text":"a\tb"})")}, {line(R"({"text":"\t\tc<qrb_tab>d"})")}});
        QStringList pasted;
        keyboard.onEvent = [&](const QString& event) {
            // The clipboard is read as the keys go down, since its former contents may be back by
            // the time the paste has ended.
            if (event == QStringLiteral("down Control+V")) {
                pasted << pasteboard.text().value_or(QString());
                EXPECT_TRUE(pasteboard.html().value_or(QString()).contains(QStringLiteral("white-space:pre")))
                    << "a rich field keeps the tabs";
            }
        };
        paste();
        keyboard.onEvent = nullptr;

        EXPECT_EQ(keysDown(), c.keys) << c.name;
        EXPECT_EQ(pasted, c.pasted) << c.name;
        EXPECT_TRUE(events(QStringLiteral("enriched_paste")).value(0).value(QStringLiteral("success")).toBool())
            << c.name;
    }
}

// A page that moves the focus to another of its inputs (or a dialog's next field taking it) would
// take the rest of the answer: the paste stops at the next key, gives the clipboard back at once
// and fails, as nobody asked for it to stop.
TEST_F(EnrichedPasteTest, TheFocusMovingToAnotherElementOfTheWindowStopsThePasteAsAFailure)
{
    const PasteboardSnapshot usersContents{{{"text/plain", "USER-CLIP"}}};
    pasteboard.copyFromOtherApplication(usersContents);
    // Pastes "eins ", types a and b, and then the focus moves. What is left, "cd", the pasted
    // "zwei" and "efgh", covers both ways in which text could still reach the wrong field.
    answer({{line(R"({"text_paste":"eins "})")},
            {line(R"({"text":"abcd"})")},
            {line(R"({"text_paste":"zwei"})"), std::chrono::milliseconds(30)},
            {line(R"({"text":"efgh"})")}});
    std::optional<bool> givenBackAtOnce;
    keyboard.onEvent = [&](const QString& event) {
        if (event == QStringLiteral("up b")) {
            accessibility.moveFocusToAnotherField(writer.processIdentifier);
            // Told on the main thread, before anything queued after it.
            QTimer::singleShot(0, [&] { givenBackAtOnce = pasteboard.content.formats == usersContents.formats; });
        }
    };
    paste();
    keyboard.onEvent = nullptr;

    EXPECT_EQ(keysDown(), QStringList({"Control+V", "a", "b"})) << "nothing typed or pasted after the move";
    ASSERT_TRUE(givenBackAtOnce);
    EXPECT_TRUE(*givenBackAtOnce);
    EXPECT_EQ(services.toasts.toasts(), Toasts({{kFailureToast, ToastKind::error, 5}}));
    const QJsonObject properties = events(QStringLiteral("enriched_paste")).value(0);
    EXPECT_FALSE(properties.value(QStringLiteral("success")).toBool());
    // Neither success nor cancelled: this is how a failure differs from a click. It also differs
    // from another window taking the focus, which shows no toast.
    EXPECT_FALSE(properties.value(QStringLiteral("cancelled")).toBool());
    EXPECT_TRUE(events(QStringLiteral("paste_complete"), 0).isEmpty());
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Enriched paste completed successfully")).isEmpty());
    EXPECT_FALSE(log.linesContaining(QStringLiteral("❌ Enriched paste failed after")).isEmpty());
    EXPECT_EQ(accessibility.focusWatchCount(), 0) << "the watch ends with the paste";
}

TEST_F(EnrichedPasteTest, ASecondPasteEndsTheFirstDirectStreamAndKeepsItsOwnClickWatch)
{
    int requests = 0;
    services.bed.backend.on("POST", kPredictRoute, [&requests](const FakeBackend::Request&) {
        Response response;
        if (++requests == 1) {
            // The pause of 30 s before "A" keeps the first stream open. Its task can end sooner
            // only if the second paste ends the stream.
            response.chunks = {{line(R"({"text":"a"})")}, {line(R"({"text":"A"})"), std::chrono::seconds(30)}};
        } else {
            // The second stream holds its only chunk back for a second, so it is still waiting
            // while the state left by the first one's clean-up is checked.
            response.chunks = {{line(R"({"text":"b"})"), std::chrono::milliseconds(1000)}};
        }
        return response;
    });
    // The second paste starts while the first one's stream runs, right after its first key.
    std::optional<QCoro::Task<>> second;
    keyboard.onEvent = [&](const QString& event) {
        // The guard starts one second paste only. A QCoro task begins to run at the call, so the
        // new paste takes over from within the first one's key event.
        if (event == QStringLiteral("up a") && !second) {
            second = engine->performEnrichedPaste(QStringLiteral("second"), QStringLiteral("basic"), std::nullopt,
                                                  std::nullopt);
        }
    };
    QCoro::Task<> first =
        engine->performEnrichedPaste(std::nullopt, QStringLiteral("basic"), std::nullopt, std::nullopt);
    ASSERT_FALSE(runTask(std::move(first)).error) << "the first stream ended at once, not after its 30 s pause";
    QCoreApplication::processEvents();
    ASSERT_TRUE(second);

    EXPECT_EQ(
        log.linesContaining(QStringLiteral("⏹️ Paste operation cancelled during/after stream handling.")).size(),
        1);
    EXPECT_TRUE(engine->clickMonitor()) << "the first paste's clean-up leaves the second armed";
    EXPECT_EQ(inputMonitor.monitorCount(), 1);
    EXPECT_TRUE(overlay.isVisible());

    // Clicks before "b" is due. The click must reach the second paste, so its hint is the one in
    // the event, and "b" is never typed.
    inputMonitor.click();
    ASSERT_FALSE(runTask(std::move(*second)).error);
    QCoreApplication::processEvents();
    EXPECT_EQ(keysDown(), QStringList({"a"}));
    EXPECT_EQ(services.toasts.toasts(), Toasts({{kClickToast, ToastKind::info, 5}})) << "no paste failed";
    const QList<QJsonObject> pastes = events(QStringLiteral("enriched_paste"), 2);
    ASSERT_EQ(pastes.size(), 1) << "a superseded paste ends as cancelled, with no outcome of its own";
    EXPECT_EQ(pastes.at(0).value(QStringLiteral("hint")).toString(), QStringLiteral("second"))
        << "the click cancels with the second paste's hint";
    EXPECT_TRUE(pastes.at(0).value(QStringLiteral("cancelled")).toBool());
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(EnrichedPasteTest, ANewerPasteLeavesAQueuedPastesStreamRunning)
{
    answer({{line(R"({"mode":"async_paste","text_paste":"later"})"), std::chrono::milliseconds(500)}});
    QCoro::Task<> queued =
        engine->performEnrichedPaste(std::nullopt, QStringLiteral("async_paste"), std::nullopt, std::nullopt);
    // The queued paste's request has to be in before the answer is replaced, or it would be given
    // the direct paste's "x". Its own chunk comes 500 ms after the request, which leaves the
    // direct paste time to run meanwhile.
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return predictions().size() == 1; }));
    answer({{line(R"({"text":"x"})")}});
    paste();
    ASSERT_FALSE(runTask(std::move(queued)).error);

    EXPECT_EQ(queuedRows(), QStringList({"org.example.Writer_Draft: later"}));
    EXPECT_EQ(keysDown(), QStringList({"x"}));
    // Both pastes complete: a direct paste takes over from another direct one, not from a queued
    // one.
    EXPECT_EQ(events(QStringLiteral("paste_complete"), 2).size(), 2);
}

TEST_F(EnrichedPasteTest, CancelledPastesEndTheirStreamsSoTheNextRequestLeavesAtOnce)
{
    // A keep-alive comment every 200 ms for a minute, never a chunk: only our side can end it.
    // The network layer keeps six connections per host, so held streams soon stop every request.
    answer(QList<FakeBackend::Chunk>(300, {": keep-alive\n", std::chrono::milliseconds(200)}));
    std::vector<QCoro::Task<>> cancelled;
    // Counts from 1 so that i is also the number of requests expected so far. Eight is more than
    // the six connections: if cancelling left the streams open, the seventh request would never
    // arrive and the wait would fail.
    for (qsizetype i = 1; i <= 8; ++i) {
        cancelled.push_back(
            engine->performEnrichedPaste(std::nullopt, QStringLiteral("basic"), std::nullopt, std::nullopt));
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return predictions().size() == i; }))
            << "paste " << i << " never reached the backend";
        inputMonitor.click();
    }
    for (QCoro::Task<>& task : cancelled) {
        ASSERT_FALSE(runTask(std::move(task)).error);
    }
    // The task ending is not enough; the connections themselves have to be closed.
    EXPECT_TRUE(services.bed.backend.waitForNoConnections(std::chrono::seconds(2)));

    answer({{line(R"({"text":"x"})")}});
    paste();
    // Eight cancelled pastes and this one.
    EXPECT_EQ(predictions().size(), 9);
    EXPECT_EQ(keysDown(), QStringList({"x"}));
    EXPECT_EQ(services.toasts.toasts(), Toasts(8, {kClickToast, ToastKind::info, 5})) << "no cancel ends as a failure";
    EXPECT_EQ(events(QStringLiteral("paste_complete")).size(), 1);
}

TEST_F(EnrichedPasteTest, OnlyAnAllowListedDeviceSendsItsClipboardAndItsTextIsNeverLogged)
{
    const QString secret = QStringLiteral("hunter2-clipboard-secret");
    pasteboard.copyFromOtherApplication(PasteboardSnapshot{{{QStringLiteral("text/plain"), secret.toUtf8()}}, true});
    // The list in the last setting names the test's device, which the fixture's own analytics
    // manager does not, so the two pastes differ in nothing but that.
    AnalyticsManager allowListed(logger, services.bed.defaults, *services.bed.network,
                                 AnalyticsManager::Settings{services.bed.backend.rootURL(),
                                                            QStringLiteral("key"),
                                                            QStringLiteral("1.0.0"),
                                                            {BackendTestBed::deviceId}});
    answer({{": nothing\n"}});

    paste();
    engine = makeEngine(allowListed);
    paste();

    ASSERT_EQ(predictions().size(), 2);
    // The first request must not hold the part at all, rather than hold it empty.
    EXPECT_FALSE(multipartParts(predictions().at(0)).join(u'\n').contains(QStringLiteral("current_clipboard")));
    EXPECT_TRUE(multipartParts(predictions().at(1)).contains(QStringLiteral("current_clipboard=") + secret));
    EXPECT_TRUE(log.linesContaining(secret).isEmpty());
    // The log gives only the length, here 24, so a line about the clipboard is there without its
    // text.
    EXPECT_FALSE(
        log.linesContaining(QStringLiteral("🔍 Current clipboard: %1 characters").arg(secret.size())).isEmpty());
}

TEST_F(EnrichedPasteTest, TheRicherOfTwoCapturesIsKept)
{
    struct Case {
        std::optional<QByteArray> first;
        std::optional<QByteArray> second;
        int chosen;
    };
    // The second capture is chosen only when both exist and it is strictly larger: 11 bytes
    // against 10 gives 1, equal sizes give 0, and a missing one on either side gives 0.
    const Case cases[] = {
        {QByteArray(10, 'a'), QByteArray(11, 'b'), 1}, {QByteArray(11, 'a'), QByteArray(10, 'b'), 0},
        {QByteArray(10, 'a'), QByteArray(10, 'b'), 0}, {std::nullopt, QByteArray(10, 'b'), 0},
        {QByteArray(10, 'a'), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnrichedPasteManager::chosenCapture(c.first, c.second), c.chosen);
    }
}

TEST_F(EnrichedPasteTest, AQueuedPasteKeepsItsResultsForItsWindowAndLeavesNoRowOfItsOwnBehind)
{
    // The picture is a real one, as an image that cannot be decoded fails the paste.
    const QByteArray image = QByteArray(R"({"mode":"async_paste","image":")") + pngBase64(4, 3).toLatin1() + R"("})";
    struct Case {
        const char* name;
        QList<FakeBackend::Chunk> chunks;
        bool userMovesOn;
        bool captureFails;
        QStringList keys;
        QStringList rows;
    };
    // What waits in the queue depends on the chunk and on the window. A text_paste always waits;
    // an image waits only when the user has left the window; a text is typed or, after a move,
    // dropped without a row. A chunk without the async mode is pasted directly even in a queued
    // request, and then the pending row of the paste has to go.
    const Case cases[] = {
        {"a text_paste waits for its window, a text is typed at once",
         {{line(R"({"mode":"async_paste","text_paste":"later"})")}, {line(R"({"mode":"async_paste","text":"n"})")}},
         false,
         false,
         {"n"},
         {"org.example.Writer_Draft: later"}},
        {"an image for the window still in front is pasted at once",
         {{"data: " + image + "\n"}},
         false,
         false,
         {"Control+V"},
         {}},
        {"an image after the user moved on waits",
         {{"data: " + image + "\n"}},
         true,
         false,
         {},
         {"org.example.Writer_Draft: image"}},
        {"a text after the user moved on is not typed",
         {{line(R"({"mode":"async_paste","text":"n"})")}},
         true,
         false,
         {},
         {}},
        {"a stream with no result for the queue", {{line(R"({"text_paste":"now"})")}}, false, false, {"Control+V"}, {}},
        {"the capture fails", {}, false, true, {}, {}},
    };
    for (const Case& c : cases) {
        resetDesktop();
        const qsizetype toastsBefore = services.toasts.toasts().size();
        if (c.userMovesOn) {
            answerAfterTheUserMovedOn(c.chunks);
        } else {
            answer(c.chunks);
        }
        // Set after resetDesktop, which turns the failure off.
        screenCapture.fail = c.captureFails;
        paste(QStringLiteral("async_paste"));

        // Keys and rows are polled together, so a result that lands in the queue or on the
        // keyboard a little later is still counted.
        EXPECT_TRUE(BackendTestBed::waitUntil([&] { return queuedRows() == c.rows && keysDown() == c.keys; }))
            << c.name << ": " << queuedRows().join(u',').toStdString() << " / " << keysDown().join(u' ').toStdString();
        // The failed capture is the only row that shows a toast; a text dropped because its window
        // is gone is only logged.
        EXPECT_EQ(services.toasts.toasts().size() - toastsBefore, c.captureFails ? 1 : 0) << c.name;
        EXPECT_EQ(inputMonitor.monitorCount(), 0) << c.name << ": a queued paste is never armed";
        EXPECT_FALSE(overlay.isVisible()) << c.name;
    }
    EXPECT_FALSE(
        log.linesContaining(QStringLiteral("⚠️ Async: the paste's window is no longer in front")).isEmpty());
}

TEST_F(EnrichedPasteTest, ACancelledQueuedPasteRemovesOnlyItsOwnPendingRow)
{
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        QStringList rows;
    };
    // In the first row the other request has a key of its own. In the second it shares
    // "org.example.Writer_Draft" with the paste being cancelled, so removal by key alone would
    // take the newer request away as well.
    const Case cases[] = {
        {"another window's request stays",
         [this] { pasteResults.trackPasteRequest(QStringLiteral("org.example.Mail"), QStringLiteral("Inbox"), {}); },
         {"org.example.Mail_Inbox: pending"}},
        {"a newer request for the same window stays",
         [this] { pasteResults.trackPasteRequest(QStringLiteral("org.example.Writer"), QStringLiteral("Draft"), {}); },
         {"org.example.Writer_Draft: pending"}},
    };
    for (const Case& c : cases) {
        resetDesktop();
        // The answer comes 300 ms after the request, which leaves time to add the other request
        // and cancel before there is a result.
        answer({{line(R"({"mode":"async_paste","text_paste":"too late"})"), std::chrono::milliseconds(300)}});
        QCoro::Task<> running =
            engine->performEnrichedPaste(std::nullopt, QStringLiteral("async_paste"), std::nullopt, std::nullopt);
        // Waits until the paste has entered its own pending row, so that the request added next is
        // the newer one.
        ASSERT_TRUE(BackendTestBed::waitUntil([this] { return !queuedRows().isEmpty(); })) << c.name;
        c.meanwhile();
        // As the hint popup closing does.
        engine->cancelActiveStream();
        ASSERT_FALSE(runTask(std::move(running)).error) << c.name;
        QCoreApplication::processEvents();

        EXPECT_EQ(queuedRows(), c.rows) << c.name;
        EXPECT_TRUE(keyboard.events.isEmpty()) << c.name;
    }
}
