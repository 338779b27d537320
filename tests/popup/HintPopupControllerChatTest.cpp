/*
 * Runs the popup controller's chat and paste flows against a test bed that plays the backend, the
 * windows and the clock. A test prepares the bed, puts text into the model and triggers Return;
 * the controller then sends a request, pastes or does nothing. Streamed lines come back through
 * the controller into the last turn, and the checks read the bed's records and the model. Much of
 * this is asynchronous, so tests wait for a condition before they look.
 */
#include "popup/HintPopupController.h"

#include "HintPopupControllerFixture.h"
#include "QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts with the popup already open.
class HintPopupChatTest : public HintPopupControllerFixture {
protected:
    void SetUp() override
    {
        HintPopupControllerFixture::SetUp();
        open();
    }
    // Types `text` and presses Return; waits until the request has ended.
    void submit(const QString& text)
    {
        model().setHintInput(text);
        runTask(controller.triggerEnterActionAsync());
        // The task of the Return key may be over before the stream is, so the end of the streaming
        // is awaited separately.
        HintPopupControllerTestBed::waitUntil([&] { return !controller.isChatStreaming(); });
    }
    // Needs at least one turn. The placeholder tells a missing response from an empty one.
    QString lastResponse() { return model().turns().last().response.value_or(QStringLiteral("<none>")); }
};

} // namespace

TEST_F(HintPopupChatTest, AQuestionGoesToTheAgentWithTheServedWindowAndItsAnswerFillsATurn)
{
    model().switchToMode(QStringLiteral("Ask"));
    model().setWebSearchEnabled(true);
    // The request carries this earlier id. The backend's answer replaces it in the model, while
    // the query record checked at the end still names the id that was sent.
    model().setCurrentAgentRequestId(QStringLiteral("req-earlier"));
    // The two results are joined as they are, so the space in " world" has to survive.
    bed.lines = {QStringLiteral(R"({"thinking":"hmm"})"), QStringLiteral(R"({"result":"Hello"})"),
                 QStringLiteral(R"({"result":" world"})")};
    submit(QStringLiteral("  what is this?  "));

    ASSERT_EQ(bed.streams.size(), 1);
    const AgentChatRequest& request = bed.streams.first().request;
    EXPECT_EQ(request.message, QStringLiteral("what is this?"));
    EXPECT_EQ(request.mode, AgentAPIMode::chat);
    EXPECT_EQ(request.sessionId, QStringLiteral("session-1"));
    EXPECT_EQ(request.requestId, QStringLiteral("req-earlier"));
    EXPECT_EQ(request.webSearchEnabled, true);
    // A missing window description parses to an empty object, so the check below fails cleanly
    // instead of reading an empty optional.
    const QJsonObject info = QJsonDocument::fromJson(request.windowInfo.value_or(QString()).toUtf8()).object();
    EXPECT_EQ(info.value(QStringLiteral("appName")).toString(), QStringLiteral("Mail"));
    ASSERT_TRUE(request.screenshot);
    // These are the leading bytes of a PNG image, so the screenshot travels as encoded PNG data.
    EXPECT_TRUE(request.screenshot->startsWith("\x89PNG"));

    ASSERT_EQ(model().turns().size(), 1);
    EXPECT_FALSE(model().turns().last().isStreaming);
    EXPECT_EQ(lastResponse(), QStringLiteral("Hello world"));
    EXPECT_EQ(model().turns().last().thinking, QStringLiteral("hmm"));
    EXPECT_EQ(model().currentAgentRequestId(), QStringLiteral("req-from-backend"));
    EXPECT_EQ(model().originatingAppWindowTitle(), QStringLiteral("Draft"));
    EXPECT_FALSE(model().hasAgentStreamTask());
    // The query is recorded independently of the end of the stream, so it gets its own wait.
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return bed.queries.size() == 1; }));
    EXPECT_EQ(bed.queries.first().mode, QStringLiteral("chat"));
    EXPECT_EQ(bed.queries.first().agentRequestId, QStringLiteral("req-earlier"));
    EXPECT_FALSE(bed.popup.spells.bed.log.linesContaining(QStringLiteral("✅ [AGENTIC COMPLETE]")).isEmpty());
}

TEST_F(HintPopupChatTest, WithoutAServedWindowNothingOfOursIsDescribedOrCaptured)
{
    // The popup takes note of the window in front when it opens. It is therefore closed and opened
    // again, this time with a window of its own process in front, which must not be served.
    runTask(controller.closeWindowAsync());
    bed.focus(HintPopupTestBed::application(QStringLiteral("Quorbelle"), QString(), bed.ownPid), 5);
    runTask(controller.showWindowAsync(true, std::nullopt));
    model().switchToMode(QStringLiteral("Agent"));
    submit(QStringLiteral("go"));
    ASSERT_EQ(bed.streams.size(), 1);
    // The window description is an empty object rather than missing, while the screenshot is left
    // out altogether.
    EXPECT_EQ(bed.streams.first().request.windowInfo, QStringLiteral("{}"));
    EXPECT_EQ(bed.streams.first().request.screenshot, std::nullopt);
    EXPECT_EQ(bed.streams.first().request.mode, AgentAPIMode::agentic);
}

TEST_F(HintPopupChatTest, EachStreamedLineDoesWhatItsFirstKeySays)
{
    struct Case {
        const char* label;
        QString line;
        std::optional<QString> error;
        std::optional<QString> warning;
        QString response;
        QString thinking;
        std::optional<QString> paste;
    };
    const std::nullopt_t none = std::nullopt;
    // An error counts whatever its value, even null, and a warning hides a result in the same
    // line. Thinking that is not a string is skipped, so the paste beside it still applies. A line
    // that is no JSON object gives the general error, while an object without known keys is just
    // logged. The typing token in "a<qrb_return>b" becomes a line break.
    const Case cases[] = {
        {"an error of any value", QStringLiteral(R"({"error": 42})"), QStringLiteral("Agent error: 42"), none,
         QString(), QString(), none},
        {"a null error counts", QStringLiteral(R"({"error": null})"), QStringLiteral("Agent error: null"), none,
         QString(), QString(), none},
        {"a warning wins over the result", QStringLiteral(R"({"warning":"w","result":"r"})"), none,
         QStringLiteral("Agent warning: w"), QString(), QString(), none},
        {"thinking that is no text is passed over", QStringLiteral(R"({"thinking":5,"paste":"x"})"), none, none,
         QString(), QString(), QStringLiteral("x")},
        {"an array", QStringLiteral("[1, 2]"), QStringLiteral("Internal error, please retry!"), none, QString(),
         QString(), none},
        {"plain words", QStringLiteral("plain words"), QStringLiteral("Internal error, please retry!"), none, QString(),
         QString(), none},
        {"nothing", QString(), QStringLiteral("Internal error, please retry!"), none, QString(), QString(), none},
        {"no known key", QStringLiteral("{}"), none, none, QString(), QString(), none},
        {"a result with typing tokens", QStringLiteral(R"({"result":"a<qrb_return>b"})"), none, none,
         QStringLiteral("a\nb"), QString(), none},
    };
    for (const Case& c : cases) {
        // Clears the turns and messages of the previous case, so that an old error cannot pass for
        // a new one.
        model().resetState();
        model().setHintInput(QStringLiteral("q"));
        model().beginTurn();
        // Feeds the handler directly, with no stream behind it, so nothing here ends the turn, and
        // even an error leaves it streaming.
        controller.handleAgenticChatStreamChunk(c.line, AgentAPIMode::chat);
        EXPECT_EQ(model().errorMessage(), c.error) << c.label;
        EXPECT_EQ(model().warningMessage(), c.warning) << c.label;
        EXPECT_EQ(model().turns().last().response.value_or(QString()), c.response) << c.label;
        EXPECT_EQ(model().turns().last().thinking, c.thinking) << c.label;
        EXPECT_EQ(model().turns().last().pastePreview, c.paste) << c.label;
        EXPECT_TRUE(model().turns().last().isStreaming) << c.label << ": the stream goes on";
    }
    // The log gathers entries from all the cases; this one comes from the "{}" line.
    EXPECT_FALSE(bed.popup.spells.bed.log.linesContaining(QStringLiteral("ℹ️ [AGENTIC CHUNK] Unhandled keys: []"))
                     .isEmpty());
}

TEST_F(HintPopupChatTest, TheFirstResultAfterThinkingSetsHowLongTheTurnThought)
{
    model().setHintInput(QStringLiteral("q"));
    model().beginTurn();
    controller.handleAgenticChatStreamChunk(QStringLiteral(R"({"result":"early"})"), AgentAPIMode::agentic);
    EXPECT_EQ(model().turns().last().thinkingDuration, std::nullopt) << "no thinking before";
    controller.handleAgenticChatStreamChunk(QStringLiteral(R"({"thinking":"hmm"})"), AgentAPIMode::agentic);
    // Time moves only when the test moves it: 2500 ms between the thinking and the next result
    // give exactly 2.5 seconds.
    bed.popup.now = bed.popup.now.addMSecs(2500);
    controller.handleAgenticChatStreamChunk(QStringLiteral(R"({"result":" late"})"), AgentAPIMode::agentic);
    EXPECT_EQ(model().turns().last().thinkingDuration, 2.5);
    bed.popup.now = bed.popup.now.addMSecs(1000);
    controller.handleAgenticChatStreamChunk(QStringLiteral(R"({"result":"!"})"), AgentAPIMode::agentic);
    // The duration is fixed by the first result after the thinking. Another second and another
    // result do not make it 3.5.
    EXPECT_EQ(model().turns().last().thinkingDuration, 2.5);
}

TEST_F(HintPopupChatTest, AFailedStreamShowsTheBannerAndAStopShowsNone)
{
    model().switchToMode(QStringLiteral("Ask"));
    model().setCurrentAgentRequestId(QStringLiteral("req-1"));
    bed.failure = QStringLiteral("Connection refused");
    submit(QStringLiteral("one"));
    EXPECT_EQ(model().errorMessage(), QStringLiteral("⚠️ Error communicating with Agent. Please try again."));
    EXPECT_FALSE(model().turns().last().isStreaming);
    // The failed stream leaves the id as it was, so the next request can go on from it.
    EXPECT_EQ(model().currentAgentRequestId(), QStringLiteral("req-1"));

    bed.failure.reset();
    // Keeps the stream open after its last line, so that there is a running turn to stop.
    bed.holdStream = true;
    bed.lines = {QStringLiteral(R"({"result":"partial"})")};
    model().setHintInput(QStringLiteral("two"));
    // Started without waiting for it, because the held stream does not end by itself.
    controller.triggerEnterActionAsync();
    // The partial text must have arrived before the stop, or there would be nothing for the
    // stopped turn to keep.
    ASSERT_TRUE(
        HintPopupControllerTestBed::waitUntil([&] { return bed.streams.size() == 2 && lastResponse() == u"partial"; }));
    model().setHintInput(QStringLiteral("three"));
    runTask(controller.triggerEnterActionAsync());
    EXPECT_EQ(bed.streams.size(), 2) << "Return while a turn streams is ignored";

    model().stopCurrentGeneration();
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !controller.isChatStreaming(); }));
    EXPECT_EQ(model().errorMessage(), std::nullopt);
    // A stop keeps what has arrived and adds a note below it. Unlike a failure it shows no error,
    // and the id stays unchanged as well.
    EXPECT_TRUE(lastResponse().startsWith(QStringLiteral("partial<br>")));
    EXPECT_EQ(model().currentAgentRequestId(), QStringLiteral("req-1"));
}

TEST_F(HintPopupChatTest, AStopDuringTheScreenshotSendsNothing)
{
    model().switchToMode(QStringLiteral("Agent"));
    // Stops the turn in the middle of the capture, after Return but before the request goes out.
    // The controller has to notice this once the screenshot is done.
    bed.onScreenshot = [&] { model().stopCurrentGeneration(); };
    submit(QStringLiteral("go"));
    EXPECT_TRUE(bed.streams.isEmpty());
    EXPECT_FALSE(controller.isChatStreaming());
    EXPECT_EQ(model().errorMessage(), std::nullopt);
}

TEST_F(HintPopupChatTest, ReturnInWriteModeByPreviewAndInput)
{
    struct Case {
        const char* label;
        bool preview;
        bool answered;
        QString input;
        qsizetype streams;
        qsizetype pastes;
        bool stillOpen;
        std::optional<QString> warning;
    };
    const std::nullopt_t none = std::nullopt;
    // With the preview on, Return sends a request and the popup stays open; with it off, the popup
    // closes and pastes. After an answer, an empty input means "paste it", which ends in a warning
    // when there is nothing to paste. A single space is not that empty input: it is ignored
    // without a warning.
    const Case cases[] = {
        {"previewed: a write request", true, false, QStringLiteral("shorter"), 1, 0, true, none},
        {"previewed, answered, one space: ignored as empty", true, true, QStringLiteral(" "), 0, 0, true, none},
        {"previewed, answered, nothing typed, nothing to paste", true, true, QString(), 0, 0, true,
         QStringLiteral("No content to paste, please instruct the agent to generate pasteable content")},
        {"direct: closes and pastes", false, false, QStringLiteral("fix"), 0, 1, false, none},
        {"direct, nothing typed: stays", false, false, QString(), 0, 0, true, none},
    };
    for (const Case& c : cases) {
        bed.streams.clear();
        bed.pastes.clear();
        // A direct paste closes the popup, so the following case has to open it again over the
        // served window.
        if (!bed.panel->visible) {
            bed.focus(mail, 77);
            runTask(controller.showWindowAsync(true, std::nullopt));
        }
        model().resetState();
        bed.popup.config.setEnablePastePreview(c.preview);
        model().switchToMode(QStringLiteral("Write"));
        // Builds a finished turn with an answer but no pasteable content, without going through
        // the stream.
        if (c.answered) {
            model().setHintInput(QStringLiteral("earlier"));
            model().beginTurn();
            model().appendToLastTurn(QStringLiteral("answer"), TurnContentKind::response);
            model().finishPreviewUpdate();
        }
        submit(c.input);
        // The paste comes after the popup has closed and the window is back in front, so it is
        // awaited. Where no paste is expected, the condition holds at once.
        HintPopupControllerTestBed::waitUntil([&] { return bed.pastes.size() == c.pastes; });
        EXPECT_EQ(bed.streams.size(), c.streams) << c.label;
        EXPECT_EQ(bed.pastes.size(), c.pastes) << c.label;
        EXPECT_EQ(bed.panel->visible, c.stillOpen) << c.label;
        EXPECT_EQ(model().warningMessage(), c.warning) << c.label;
        if (c.pastes) {
            EXPECT_EQ(bed.pastes.first().second, QStringLiteral("full_session")) << c.label;
        }
    }
}

TEST_F(HintPopupChatTest, ADirectPasteWaitsForTheServedWindowAndOtherwiseIsCancelled)
{
    bed.popup.config.setEnablePastePreview(false);
    model().switchToMode(QStringLiteral("Write"));
    bed.focus(HintPopupTestBed::application(QStringLiteral("Quorbelle"), QString(), bed.ownPid), 5);
    // Activating the served window no longer brings it to the front, so the wait for it has to
    // give up.
    bed.windows.activationFocuses = false;
    submit(QStringLiteral("fix"));
    ASSERT_TRUE(HintPopupControllerTestBed::waitUntil([&] { return !bed.toasts.toasts().isEmpty(); }));
    EXPECT_TRUE(bed.pastes.isEmpty());
    EXPECT_EQ(bed.toasts.toasts().first().message,
              QStringLiteral("Failed to switch back to original app. Paste cancelled."));
}

// Both outcomes close the popup at once; they differ in whether the served window returns to the
// front. A text cast into another window would land in the wrong place, so the cast is dropped
// with a toast.
TEST_F(HintPopupChatTest, ASpellCastFromTheListWaitsForTheServedWindowLikeADirectPaste)
{
    const SpellSummary polite{QUuid::createUuid(), QStringLiteral("Polite"), true, QDateTime()};
    const struct {
        const char* label;
        bool windowComesBack;
        QList<PromptOverride> casts;
        QStringList toasts;
    } cases[] = {
        {"back in front: cast", true, {{"Polite", "", ""}}, {}},
        {"never back: cancelled", false, {}, {"Failed to switch back to original app. Paste cancelled."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        bed.popup.spells.casts.clear();
        // Toasts pile up over the cases, so only those after this count belong to the current one.
        const qsizetype toastsBefore = bed.toasts.toasts().size();
        if (!bed.panel->visible) {
            bed.focus(mail, 77);
            runTask(controller.showWindowAsync(true, std::nullopt));
        }
        // Makes sure that the popup serves window 77 before the focus moves to the popup itself.
        ASSERT_EQ(controller.originatingApp()->id, 77u);
        // The popup has the keyboard until its close hands it back.
        bed.focus(HintPopupTestBed::application(QStringLiteral("Quorbelle"), QString(), bed.ownPid), 5);
        bed.windows.activationFocuses = c.windowComesBack;

        model().spellbookViewModel()->castSpecificSpell(polite);

        EXPECT_FALSE(bed.panel->visible);
        // Ends on either outcome, a cast or a new toast, so that a wrong one shows up in the
        // comparisons below instead of as a timeout.
        ASSERT_TRUE(HintPopupControllerTestBed::waitUntil(
            [&] { return !bed.popup.spells.casts.isEmpty() || bed.toasts.toasts().size() > toastsBefore; }));
        EXPECT_EQ(bed.popup.spells.casts, c.casts);
        QStringList toasts;
        for (const auto& toast : bed.toasts.toasts().mid(toastsBefore)) {
            toasts << toast.message;
        }
        EXPECT_EQ(toasts, c.toasts);
    }
}
