/*
 * Drives a HintPopupViewModel through conversations and checks what it shows, stores, sends out
 * and pastes. Tests arrange the outside world through the bed (served application, stored
 * defaults, selection, browser addresses), call the model, then read its getters and whatever the
 * bed recorded. A turn has a fixed order: the input is set, beginTurn takes it, text is streamed
 * in, and finishPreviewUpdate or stopCurrentGeneration ends it. Tests with a table of cases run
 * the rows on one model and one bed, so what a row leaves behind is reset, overwritten or
 * deliberately built on by the next.
 */
#include "popup/HintPopupViewModel.h"

#include "HintPopupTestBed.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"

#include "core/NotificationNames.h"
#include "core/SelectedMagicPasteModel.h"
#include "paste/SpellbookViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// An optional equals this exactly when it is empty, so a comparison with it tells "no value" apart
// from an empty string.
const std::nullopt_t none = std::nullopt;

// GoogleTest builds a new fixture for each TEST_F, so stored defaults, history and turns do not
// leak from one test into another.
class HintPopupViewModelTest : public ::testing::Test {
protected:
    // The placeholder keeps a turn without any response distinguishable from one whose response is
    // an empty string. At least one turn must exist, since last() may not be called on an empty
    // list.
    QString lastResponse() const { return model.turns().last().response.value_or(QStringLiteral("<none>")); }
    // A turn for `query` with a streamed answer, still streaming.
    void streamTurn(const QString& query, const QString& answer)
    {
        // The input has to be set first: beginTurn takes the query from it and leaves it empty.
        model.setHintInput(query);
        model.beginTurn();
        // With an empty answer nothing is appended, so the turn stays as beginTurn left it. The
        // stop tests use that for a turn stopped before its first text.
        if (!answer.isEmpty()) {
            model.appendToLastTurn(answer, TurnContentKind::response);
        }
    }
    // Unlike streamTurn, this leaves a finished turn: the status line is gone and later response
    // text is dropped.
    void answerTurn(const QString& query, const QString& answer)
    {
        streamTurn(query, answer);
        model.finishPreviewUpdate();
    }
    // Two calls with the same name give spells with different ids. The unpinning test depends on
    // this to show that the name decides.
    static SpellSummary spell(const QString& name)
    {
        SpellSummary summary;
        summary.id = QUuid::createUuid();
        summary.name = name;
        return summary;
    }

    // The bed is declared before the model because the model is built from the bed's host and
    // services. Members are destroyed in reverse order, so the model also goes first.
    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
};

} // namespace

TEST_F(HintPopupViewModelTest, StartsInWriteModeWithTheStoredChoicesAndTheBuiltInModels)
{
    EXPECT_EQ(model.currentMode(), u"Write");
    EXPECT_TRUE(model.isPreviewEnabled()) << "never stored: previewed";
    EXPECT_EQ(model.selectedMagicPasteModel(), bed.config.preferredPredictionModel());
    // A fatal check, because first() and last() below need a list that is not empty.
    ASSERT_EQ(model.availableMagicPasteModels().size(), 4);
    EXPECT_EQ(model.availableMagicPasteModels().first(),
              LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")));
    EXPECT_EQ(model.availableMagicPasteModels().last(),
              LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")));
    EXPECT_FALSE(model.showMagicClipboard());
    EXPECT_FALSE(model.showSpells());
    EXPECT_EQ(model.spellbookViewModel()->controller(), &bed.host);
}

// The status line follows the newest turn; a line that arrives after the turn ended does not
// grow its answer, while reasoning and paste suggestions still land.
TEST_F(HintPopupViewModelTest, ATurnStreamsThenFinishes)
{
    // The spy is in place before the first append, so it counts the signals of the whole turn,
    // beginTurn included.
    QSignalSpy turnsChanged(&model, &HintPopupViewModel::turnsChanged);
    model.appendToLastTurn(QStringLiteral("lost"), TurnContentKind::response);
    EXPECT_EQ(turnsChanged.count(), 0) << "no turn to append to";
    EXPECT_EQ(model.generationStatusText(), none);

    model.setHintInput(QStringLiteral("  rewrite this "));
    model.beginTurn();
    ASSERT_EQ(model.turns().size(), 1);
    EXPECT_EQ(model.turns().last().query, QStringLiteral("  rewrite this ")) << "kept untrimmed";
    EXPECT_EQ(model.hintInput(), QString());
    EXPECT_EQ(model.generationStatusText(), QStringLiteral("thinking..."));
    EXPECT_FALSE(model.lastTurnHasResponse());

    // The markers in the streamed text are turned into a real newline and tab before the text is
    // stored, so readers of the turn don't see them.
    model.appendToLastTurn(QStringLiteral("a<qrb_return>b<qrb_tab>c"), TurnContentKind::response);
    EXPECT_EQ(lastResponse(), QStringLiteral("a\nb\tc"));
    EXPECT_EQ(model.generationStatusText(), QStringLiteral("generating..."));

    model.finishPreviewUpdate();
    EXPECT_EQ(model.generationStatusText(), none);
    EXPECT_TRUE(model.lastTurnHasResponse());
    // The turn has ended, so this response text is dropped, while the thinking and the paste
    // suggestion that follow go into fields of their own and are kept.
    model.appendToLastTurn(QStringLiteral(" late"), TurnContentKind::response);
    model.appendToLastTurn(QStringLiteral("hmm"), TurnContentKind::thinking);
    model.appendToLastTurn(QStringLiteral("<b>x</b>"), TurnContentKind::pastePreview);
    EXPECT_EQ(lastResponse(), QStringLiteral("a\nb\tc"));
    EXPECT_EQ(model.turns().last().thinking, QStringLiteral("hmm"));
    EXPECT_EQ(model.turns().last().pastePreview, QStringLiteral("<b>x</b>"));
    // The late reasoning and suggestion came within the first answer line's interval.
    ASSERT_TRUE(turnsChanged.wait());
    // The first answer text is announced at once and the late additions share one signal at the
    // end of the interval. Opening and finishing the turn account for the other two.
    EXPECT_EQ(turnsChanged.count(), 4);
}

// The many lines of a fast answer are in the turn at once, but announced at most once per
// interval: the first at once, the rest at the interval's end, however many came meanwhile.
TEST_F(HintPopupViewModelTest, StreamedTextIsAnnouncedNoMoreOftenThanAReaderCanFollow)
{
    model.setHintInput(QStringLiteral("tell me"));
    model.beginTurn();
    // Created after beginTurn, so the signal for opening the turn is not in the counts below.
    QSignalSpy turnsChanged(&model, &HintPopupViewModel::turnsChanged);
    // The loop does not return to the event loop, so no timer can fire during it. The first append
    // is announced directly and the other 999 wait together for a single later signal.
    for (int line = 0; line < 1000; ++line) {
        model.appendToLastTurn(QStringLiteral("line\n"), TurnContentKind::response);
    }
    EXPECT_EQ(lastResponse(), QStringLiteral("line\n").repeated(1000));
    EXPECT_EQ(turnsChanged.count(), 1);
    // wait() runs the event loop, which lets the interval end and the pending announcement go out.
    ASSERT_TRUE(turnsChanged.wait());
    EXPECT_EQ(turnsChanged.count(), 2);
}

TEST_F(HintPopupViewModelTest, BeginTurnRecordsTheQuestionOnceAndFreezesTheApplicationItWasAskedIn)
{
    // The host's served application and the model's originating one are both Mail before the first
    // turn begins, and that is what the turns record as the place they were asked in.
    bed.serve(HintPopupTestBed::application(QStringLiteral("Mail"), QStringLiteral("org.mail")));
    model.updateOriginatingApp(bed.host.originating->application);
    answerTurn(QStringLiteral("same"), QStringLiteral("r1"));
    answerTurn(QStringLiteral("same"), QStringLiteral("r2"));
    // An empty query still opens a turn but leaves no history entry. With the repeated "same"
    // recorded once, three turns give a history of one.
    answerTurn(QString(), QStringLiteral("r3"));

    EXPECT_EQ(model.turns().size(), 3);
    EXPECT_EQ(bed.hintHistory.entries(), QStringList{QStringLiteral("same")});
    EXPECT_EQ(model.lastGeneratedApp().name, QStringLiteral("Mail"));
    EXPECT_EQ(model.lastGeneratedApp().bundleId, QStringLiteral("org.mail"));
    EXPECT_TRUE(model.isFirstHintSubmitted());
    EXPECT_EQ(model.spellbookViewModel()->savableHintInput(), QStringLiteral("same")) << "the first hint stays savable";

    // Once a hint has been submitted, typing no longer changes what can be saved as a spell.
    // Before that it does, as the next test shows.
    model.setHintInput(QStringLiteral("typing on"));
    EXPECT_EQ(model.spellbookViewModel()->savableHintInput(), QStringLiteral("same"));
}

TEST_F(HintPopupViewModelTest, UntilTheFirstHintIsSubmittedTheInputIsOfferedAsASpell)
{
    model.setHintInput(QStringLiteral("draft"));
    EXPECT_EQ(model.spellbookViewModel()->savableHintInput(), QStringLiteral("draft"));
    // The first capture wins and the second is ignored. This is why follow-up questions don't
    // replace the hint that opened the conversation.
    model.captureSavableHint(QStringLiteral("first"));
    model.captureSavableHint(QStringLiteral("second"));
    EXPECT_EQ(model.spellbookViewModel()->savableHintInput(), QStringLiteral("first"));
}

// The stored choice counts only in Write mode with no running task and no follow-up; any other
// combination gives a preview.
TEST_F(HintPopupViewModelTest, PreviewModeIsForcedOnOutsidePlainWriting)
{
    struct Case {
        const char* label;
        QString mode;
        bool task;
        bool followUp;
        // Empty means that the key is absent from the defaults, which is a different case from a
        // stored false.
        std::optional<bool> stored;
        bool previewed;
    };
    // The rows for Ask, Agent, a running stream and an answered turn store false, so their true
    // result can come only from the forcing and not from the stored value. The second row is the
    // one combination that turns the preview off.
    const Case cases[] = {
        {"write, never stored", QStringLiteral("Write"), false, false, none, true},
        {"write, stored off", QStringLiteral("Write"), false, false, false, false},
        {"write, stored on", QStringLiteral("Write"), false, false, true, true},
        {"ask", QStringLiteral("Ask"), false, false, false, true},
        {"agent", QStringLiteral("Agent"), false, false, false, true},
        {"a stream runs", QStringLiteral("Write"), true, false, false, true},
        {"an answered turn", QStringLiteral("Write"), false, true, false, true},
    };
    for (const Case& c : cases) {
        // The bed is shared by the rows, so each one sets its own stored state. The setter can
        // write true or false but not "never stored", hence the key is removed directly.
        if (c.stored) {
            bed.config.setEnablePastePreview(*c.stored);
        } else {
            bed.spells.bed.defaults.remove(QStringLiteral("enablePastePreview"));
        }
        EXPECT_EQ(model.determinePreviewMode(c.mode, c.task, c.followUp), c.previewed) << c.label;
    }
}

TEST_F(HintPopupViewModelTest, SwitchingModesClearsTheBannersAndRecomputesThePreview)
{
    // With the stored choice off, a preview in Agent mode must come from the mode itself, and the
    // return to Write must read the stored value again.
    bed.config.setEnablePastePreview(false);
    model.setErrorMessage(QStringLiteral("Agent error: x"));
    model.setWarningMessage(QStringLiteral("careful"));
    model.switchToMode(QStringLiteral("Agent"));
    EXPECT_EQ(model.currentMode(), u"Agent");
    EXPECT_TRUE(model.isPreviewEnabled());
    EXPECT_EQ(model.errorMessage(), none);
    EXPECT_EQ(model.warningMessage(), none);

    model.switchToMode(QStringLiteral("Write"));
    EXPECT_FALSE(model.isPreviewEnabled()) << "the stored choice";
}

// The limit is 300 UTF-16 units. A longer message is cut there and gets an ellipsis, and each cut
// writes one log line that names the full length.
TEST_F(HintPopupViewModelTest, ABannerKeepsAFewHundredCharactersOfItsMessageAsWrittenAndLogsTheCut)
{
    // The prefix takes 13 characters, so the banner shows it, 287 of the x characters and the
    // ellipsis.
    const QString huge = QStringLiteral("Agent error: ") + QString(5 * 1024 * 1024, u'x');
    // This character takes two UTF-16 units. After 299 y characters, a cut at 300 would leave half
    // of it, so the text is cut at 299 instead.
    const QString emoji = QStringLiteral("😀");
    const QString markup = QStringLiteral("<b>**bold**</b> [link](https://example.com)");
    struct Case {
        const char* label;
        QString message;
        QString shown;
        bool cut;
    };
    const Case cases[] = {
        {"a short message, markup and all", markup, markup, false},
        {"exactly the limit", QString(300, u'y'), QString(300, u'y'), false},
        {"5 MB", huge, huge.left(300) + QStringLiteral("…"), true},
        {"never half a character", QString(299, u'y') + emoji + QStringLiteral("tail"),
         QString(299, u'y') + QStringLiteral("…"), true},
    };
    for (const Case& c : cases) {
        model.setErrorMessage(c.message);
        model.setWarningMessage(c.message);
        EXPECT_EQ(model.errorMessage(), c.shown) << c.label;
        EXPECT_EQ(model.warningMessage(), c.shown) << c.label;
        // The error and the warning banner each log their cut, hence 2. The log keeps growing over
        // the rows, but the lengths of the messages differ, so a row finds only its own lines.
        EXPECT_EQ(
            bed.spells.bed.log
                .linesContaining(QStringLiteral("Banner shows the first 300 of %1 characters").arg(c.message.size()))
                .size(),
            c.cut ? 2 : 0)
            << c.label;
    }
}

// Turning the preview off with turns present schedules the emptying instead of doing it inside the
// setter, so a caller still sees its turns when the setter returns.
TEST_F(HintPopupViewModelTest, TurningThePreviewOffEmptiesAThreadOnTheNextTurnOfTheEventLoop)
{
    model.setIsPreviewEnabled(true);
    model.setIsPreviewEnabled(false);
    // Runs anything the setter may have queued. Without turns the flag has to stay off afterwards.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isPreviewEnabled()) << "no turns: nothing else changes";

    model.setIsPreviewEnabled(true);
    answerTurn(QStringLiteral("one"), QStringLiteral("1"));
    answerTurn(QStringLiteral("two"), QStringLiteral("2"));
    model.setIsPreviewEnabled(false);
    EXPECT_EQ(model.turns().size(), 2) << "not inside the write";
    // The event loop has to run for the queued emptying to happen, so the check polls instead of
    // reading the list once.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return model.turns().isEmpty(); }));
}

TEST_F(HintPopupViewModelTest, PersistingThePreviewStoresOnlyAChange)
{
    // The config starts opposite to the value the model is given, so the false read at the end has
    // to come from the model.
    bed.config.setEnablePastePreview(true);
    model.setIsPreviewEnabled(false);
    model.persistPreviewConfig();
    EXPECT_FALSE(bed.config.enablePastePreview());
}

// The docked and the free layout store their flags under separate keys and have separate defaults:
// with nothing stored, the clipboard section is shown when docked and hidden otherwise.
TEST_F(HintPopupViewModelTest, EachLayoutKeepsItsOwnSectionFlags)
{
    model.setIsSnappedRight(true);
    EXPECT_TRUE(model.showMagicClipboard()) << "docked, nothing stored";
    EXPECT_FALSE(model.showSpells());
    // A change goes to the key of the layout that is current at that moment, so the layout must be
    // switched before the flag is set.
    model.setShowSpells(true);
    EXPECT_EQ(bed.spells.bed.defaults.boolValue(QStringLiteral("HintPopupShowSpellsSnappedKey")), true);
    EXPECT_FALSE(bed.spells.bed.defaults.contains(QStringLiteral("HintPopupShowSpellsUnsnappedKey")));

    model.setIsSnappedRight(false);
    EXPECT_FALSE(model.showMagicClipboard());
    EXPECT_FALSE(model.showSpells());
    model.setShowMagicClipboard(true);
    EXPECT_EQ(bed.spells.bed.defaults.boolValue(QStringLiteral("HintPopupShowMagicClipboardUnsnappedKey")), true);

    // A second model on the same bed shows what was really stored. It starts in the free layout,
    // so it sees the clipboard flag set there but not the spells flag, which was set while docked.
    HintPopupViewModel later(&bed.host, bed.services());
    EXPECT_TRUE(later.showMagicClipboard());
    EXPECT_FALSE(later.showSpells());
}

// Reset divides the state in two: what belongs to the conversation goes, while the mode, context
// files, pinned spell and window title stay.
TEST_F(HintPopupViewModelTest, ResetEmptiesTheThreadButKeepsModeContextAndPinnedSpell)
{
    // Stored off, so that the preview found after the reset can be explained only by the Ask mode
    // that was kept.
    bed.config.setEnablePastePreview(false);
    model.switchToMode(QStringLiteral("Ask"));
    model.updateCurrentSessionContextPaths({QStringLiteral("/a.png")});
    model.addContextItem(spell(QStringLiteral("Tone")));
    model.setOriginatingAppWindowTitle(QStringLiteral("Inbox"));
    model.updateInitialSelection(QStringLiteral("picked"));
    bed.serve(HintPopupTestBed::application(QStringLiteral("Mail")));
    answerTurn(QStringLiteral("q"), QStringLiteral("r"));
    // Copies of a stop_source share one stop state. The local copy therefore shows whether the
    // model asked the stream to stop, even after the model has let go of its own.
    std::stop_source stream;
    model.setAgentStreamTask(stream);
    model.setCurrentAgentRequestId(QStringLiteral("req-1"));
    model.setWebSearchEnabled(true);
    model.setErrorMessage(QStringLiteral("boom"));

    model.resetState();

    EXPECT_TRUE(stream.stop_requested());
    EXPECT_FALSE(model.hasAgentStreamTask());
    EXPECT_TRUE(model.turns().isEmpty());
    EXPECT_EQ(model.selectedText(), none);
    EXPECT_EQ(model.initialUserSelection(), none);
    EXPECT_EQ(model.originatingAppName(), none);
    EXPECT_EQ(model.lastGeneratedApp(), PopupAppInfo{});
    EXPECT_EQ(model.currentAgentRequestId(), none);
    EXPECT_FALSE(model.webSearchEnabled());
    EXPECT_EQ(model.errorMessage(), none);
    EXPECT_FALSE(model.isFirstHintSubmitted());
    // The captured hint is cleared together with the submitted flag, so the next conversation can
    // offer its own first hint.
    EXPECT_EQ(model.spellbookViewModel()->savableHintInput(), none);
    EXPECT_TRUE(model.isPreviewEnabled()) << "Ask is always previewed";

    EXPECT_EQ(model.currentMode(), u"Ask");
    EXPECT_EQ(model.contextPaths(), QStringList{QStringLiteral("/a.png")});
    EXPECT_EQ(model.selectedContextPaths().size(), 1);
    EXPECT_EQ(model.selectedSpellContextItem()->name, QStringLiteral("Tone"));
    EXPECT_EQ(model.originatingAppWindowTitle(), QStringLiteral("Inbox"));
}

// A snapshot restores the thread, the selection, the typed text and the application of the last
// answer. The originating application is not taken from it but read from the host when it is
// applied.
TEST_F(HintPopupViewModelTest, ASnapshotBringsTheThreadBackAndLooksAtTheApplicationServedNow)
{
    bed.serve(HintPopupTestBed::application(QStringLiteral("Mail")));
    model.updateOriginatingApp(bed.host.originating->application);
    model.updateInitialSelection(QStringLiteral("sel"));
    model.updateCurrentSessionContextPaths({QStringLiteral("/a"), QStringLiteral("/b")});
    // Newly added paths start out selected, so this toggle deselects "/b" and leaves "/a" as the
    // selection.
    model.toggleContextSelection(QStringLiteral("/b"));
    answerTurn(QStringLiteral("q"), QStringLiteral("r"));
    model.setCurrentAgentRequestId(QStringLiteral("req-7"));
    model.setHintInput(QStringLiteral("half typed"));
    const HintPopupSnapshot snapshot = model.makeSnapshot();

    model.resetState();
    // The served application has to change before the snapshot is applied, because that is when
    // the model looks at it. The answer then belongs to Mail while the popup serves Notes, which
    // brings up the regenerate warning.
    bed.serve(HintPopupTestBed::application(QStringLiteral("Notes")));
    model.applySnapshot(snapshot);

    EXPECT_TRUE(model.isShowingLastPaste());
    EXPECT_EQ(model.hintInput(), QStringLiteral("half typed"));
    EXPECT_EQ(model.turns(), snapshot.turns);
    EXPECT_EQ(model.initialUserSelection(), QStringLiteral("sel"));
    EXPECT_EQ(model.selectedContextPaths(), QSet<QString>{QStringLiteral("/a")});
    EXPECT_EQ(model.currentAgentRequestId(), QStringLiteral("req-7"));
    EXPECT_EQ(model.lastGeneratedApp().name, QStringLiteral("Mail"));
    EXPECT_EQ(model.originatingAppName(), QStringLiteral("Notes"));
    EXPECT_EQ(model.warningMessage(), QStringLiteral("Paste for Mail. Regenerate for Notes?"));
}

// The hint is a JSON object holding the trimmed input, the name of the pinned spell and the
// conversation so far. With blank input and none of the rest there is no hint at all.
TEST_F(HintPopupViewModelTest, TheHintForAGenerationCarriesThePinnedSpellAndTheConversation)
{
    EXPECT_EQ(model.prepareHintForGeneration(), none) << "empty input";
    model.setHintInput(QStringLiteral("   "));
    EXPECT_EQ(model.prepareHintForGeneration(), none) << "spaces only, nothing else";

    model.addContextItem(spell(QStringLiteral("Tone")));
    model.updateInitialSelection(QStringLiteral("abc"));
    answerTurn(QStringLiteral("q"), QStringLiteral("r"));
    model.setHintInput(QStringLiteral("  fix this  "));
    // The input goes out as "fix this", without its outer spaces, whereas the query of a turn
    // keeps them.
    const std::optional<QString> json = model.prepareHintForGeneration();
    ASSERT_TRUE(json);
    const QJsonObject object = QJsonDocument::fromJson(json->toUtf8()).object();
    EXPECT_EQ(object.value(QStringLiteral("hint")).toString(), QStringLiteral("fix this"));
    EXPECT_EQ(object.value(QStringLiteral("sticky_hint")).toString(), QStringLiteral("Tone"));
    // The history is a JSON array stored as a string inside the outer object, so it has to be
    // parsed a second time.
    const QJsonArray history =
        QJsonDocument::fromJson(object.value(QStringLiteral("hint_history")).toString().toUtf8()).array();
    // The three entries are the initial selection "abc", the question "q" and the answer "r". The
    // selection comes first because the conversation started from it.
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history.at(0).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("selection"));
    EXPECT_EQ(history.at(2).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("r"));
}

TEST_F(HintPopupViewModelTest, TheArrowKeysStepThroughEarlierQuestionsAndGiveTheTypedTextBack)
{
    model.navigateHistoryUp();
    EXPECT_EQ(model.historyNavigationIndex(), none) << "empty history";
    model.navigateHistoryDown();
    EXPECT_EQ(model.hintInput(), QString()) << "down without up";

    // The entry recorded last is the first one shown. From "typed", up gives "b" and then "a", and
    // a third up stays on "a" as the oldest; down gives "b" and then the typed text.
    bed.hintHistory.record(QStringLiteral("a"));
    bed.hintHistory.record(QStringLiteral("b"));
    model.setHintInput(QStringLiteral("typed"));
    QStringList shown;
    // Takes the arrow as a pointer to a member function and notes the input after the step, so the
    // whole walk can be compared as one list.
    const auto step = [&](void (HintPopupViewModel::*arrow)()) {
        (model.*arrow)();
        shown.append(model.hintInput());
    };
    step(&HintPopupViewModel::navigateHistoryUp);
    step(&HintPopupViewModel::navigateHistoryUp);
    step(&HintPopupViewModel::navigateHistoryUp);
    step(&HintPopupViewModel::navigateHistoryDown);
    step(&HintPopupViewModel::navigateHistoryDown);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral("typed")}));
    EXPECT_EQ(model.historyNavigationIndex(), none);

    model.navigateHistoryUp();
    // An edit while "b" is shown ends the navigation and makes "b!" the typed text. The next up
    // starts again from the newest entry and keeps "b!" as the text to give back.
    model.setHintInput(QStringLiteral("b!"));
    EXPECT_EQ(model.historyNavigationIndex(), none) << "an edit ends the navigation";
    model.navigateHistoryUp();
    EXPECT_EQ(model.hintInput(), QStringLiteral("b"));
    EXPECT_EQ(model.originalInputBeforeNavigation(), QStringLiteral("b!"));
}

// Paths new to the session are selected, paths already known keep their state, and paths that are
// gone drop out of the selection as well.
TEST_F(HintPopupViewModelTest, PickedContextFilesFollowTheSession)
{
    const QString a = QStringLiteral("/s/a.png"), b = QStringLiteral("/s/b.png"), c = QStringLiteral("/s/c.txt");
    model.updateCurrentSessionContextPaths({a, b});
    EXPECT_EQ(model.selectedContextPaths(), (QSet<QString>{a, b}));
    model.toggleContextSelection(b);
    // "b" was known and deselected, so it stays that way; "a" is gone and "c" is new, which leaves
    // "c" alone.
    model.updateCurrentSessionContextPaths({b, c});
    EXPECT_EQ(model.contextPaths(), (QStringList{b, c}));
    EXPECT_EQ(model.selectedContextPaths(), QSet<QString>{c});

    // Duplicates stay in the list of paths, but the selection is a set and holds the path once,
    // also after selecting everything again.
    model.updateCurrentSessionContextPaths({c, c});
    EXPECT_EQ(model.contextPaths(), (QStringList{c, c}));
    EXPECT_EQ(model.selectedContextPaths(), QSet<QString>{c});

    model.deselectAllContexts();
    EXPECT_TRUE(model.selectedContextPaths().isEmpty());
    model.selectAllContexts();
    EXPECT_EQ(model.selectedContextPaths(), QSet<QString>{c});
}

TEST_F(HintPopupViewModelTest, ASpellIsUnpinnedOnlyByItsOwnName)
{
    model.addContextItem(spell(QStringLiteral("Tone")));
    model.removeContextItem(spell(QStringLiteral("Other")));
    ASSERT_TRUE(model.selectedSpellContextItem());
    // This spell has another id than the pinned one but the same name, and that is enough to unpin
    // it.
    model.removeContextItem(spell(QStringLiteral("Tone")));
    EXPECT_FALSE(model.selectedSpellContextItem());

    // The model connects itself to the callbacks of the spellbook: a spell picked there becomes
    // the pinned one, and the visibility of the save popover is passed on to the host.
    model.spellbookViewModel()->onAddContextItem(spell(QStringLiteral("From list")));
    EXPECT_EQ(model.selectedSpellContextItem()->name, QStringLiteral("From list"));
    model.spellbookViewModel()->onSaveSpellPopoverVisibilityChange(true);
    EXPECT_EQ(bed.host.popoverVisibility, QList<bool>{true});
}

TEST_F(HintPopupViewModelTest, TheSelectionIsReadFromTheServedApplicationAndBlankOnesCountAsNone)
{
    bed.serve(HintPopupTestBed::application(QStringLiteral("Mail")));
    bed.selection = QStringLiteral(" \n\t");
    // The task's result is itself an optional, so .value.value() unwraps just the outer layer. A
    // selection made of whitespace alone comes back as the empty inner one.
    EXPECT_EQ(runTask(model.captureInitialSelection()).value.value(), std::optional<QString>());
    bed.selection = QStringLiteral("  kept as is ");
    EXPECT_EQ(runTask(model.captureInitialSelection()).value.value(),
              std::optional<QString>(QStringLiteral("  kept as is ")));
    // The blank selection was read from the application too and only then discarded, hence two
    // reads.
    EXPECT_EQ(bed.selectionReads, (QStringList{QStringLiteral("Mail"), QStringLiteral("Mail")}));

    model.updateInitialSelection(QStringLiteral("x"));
    EXPECT_EQ(model.selectedText(), QStringLiteral("x"));
    // There is no turn yet; an initial selection alone makes the next question count as a
    // follow-up.
    EXPECT_TRUE(model.isFollowUp());
    model.clearInitialSelection();
    EXPECT_EQ(model.selectedText(), none);
    EXPECT_EQ(model.initialUserSelection(), none);
}

TEST_F(HintPopupViewModelTest, ChoosingAPasteModelStoresItEverywhereAndTellsTheMenu)
{
    QStringList posted;
    QObject context;
    bed.notifications.observe(NotificationNames::magicPasteModelDidChange, &context,
                              [&](const QVariantMap&) { posted.append(QStringLiteral("posted")); });
    const LLMModel chosen = HintPopupViewModel::builtInMagicPasteModels().at(2);
    model.selectMagicPasteModel(chosen);
    EXPECT_EQ(bed.config.preferredPredictionModel(), chosen);
    // Without "model." this is the free function, not the getter of the same name. It has to agree
    // with both the config and the model.
    EXPECT_EQ(selectedMagicPasteModel(), chosen);
    EXPECT_EQ(model.selectedMagicPasteModel(), chosen);
    EXPECT_EQ(posted.size(), 1);
}

// The warning compares where the newest answer was made with where the popup now serves.
TEST_F(HintPopupViewModelTest, TheRegenerateWarningFollowsTheServedApplication)
{
    const RunningApplication mail = HintPopupTestBed::application(QStringLiteral("Mail"));
    const RunningApplication notes = HintPopupTestBed::application(QStringLiteral("Notes"));
    const RunningApplication browser =
        HintPopupTestBed::application(QStringLiteral("Browser"), QStringLiteral("browser"));
    bed.config.setEnablePastePreview(true);

    bed.serve(mail);
    model.updateOriginatingApp(mail);
    answerTurn(QStringLiteral("q"), QStringLiteral("r"));
    model.updateOriginatingApp(notes);
    EXPECT_EQ(model.warningMessage(), QStringLiteral("Paste for Mail. Regenerate for Notes?"));
    // Going back to the application the answer was made in removes the warning without a new
    // answer.
    model.updateOriginatingApp(mail);
    EXPECT_EQ(model.warningMessage(), none);

    bed.browserURLs[QStringLiteral("Browser")] = QStringLiteral("https://www.one.com/x");
    bed.serve(browser);
    model.updateOriginatingApp(browser);
    answerTurn(QStringLiteral("q2"), QStringLiteral("r2"));
    EXPECT_EQ(model.originatingAppUrl(), QStringLiteral("https://www.one.com/x"));
    bed.browserURLs[QStringLiteral("Browser")] = QStringLiteral("https://two.org/y");
    // The application is the same as before and only its page has changed, so it is the site that
    // triggers this warning.
    model.updateOriginatingApp(browser);
    EXPECT_EQ(model.warningMessage(), QStringLiteral("Paste for one.com. Regenerate for two.org?"));

    // Switching modes clears the warning by itself. What counts here is that the following update
    // doesn't bring it back in Ask mode, although the application differs from that of the last
    // answer.
    model.switchToMode(QStringLiteral("Ask"));
    model.updateOriginatingApp(notes);
    EXPECT_EQ(model.warningMessage(), none);

    model.updateOriginatingApp(std::nullopt);
    EXPECT_EQ(model.originatingAppName(), none);
    EXPECT_EQ(model.originatingAppUrl(), none);
}

// In Write mode, plain words get "<br>" before the note, while an answer ending in "</p>" or a
// newline gets the note directly. In Agent mode, plain words are separated by a newline. A turn
// without an answer consists of the note alone.
TEST_F(HintPopupViewModelTest, StoppingEndsTheStreamingTurnWithTheStopNote)
{
    const QString note = HintPopupViewModel::stopNote;
    struct Case {
        const char* label;
        QString mode;
        QString answer;
        QString thinking;
        std::optional<int> thoughtMs; // when the thinking clock started, before the stop
        QString response;
        // Ask and Agent record how long the thinking took, 0.0 if its clock was not started; Write
        // leaves this empty.
        std::optional<double> duration;
    };
    const Case cases[] = {
        {"write, plain words", QStringLiteral("Write"), QStringLiteral("some words"), QString(), none,
         QStringLiteral("some words<br>") + note, none},
        {"write, ends a paragraph", QStringLiteral("Write"), QStringLiteral("<p>x</p>"), QString(), none,
         QStringLiteral("<p>x</p>") + note, none},
        {"write, ends a line", QStringLiteral("Write"), QStringLiteral("x<qrb_return>"), QString(), none,
         QStringLiteral("x\n") + note, none},
        {"write, nothing yet", QStringLiteral("Write"), QString(), QString(), none, note, none},
        {"ask, some thinking", QStringLiteral("Ask"), QString(), QStringLiteral("hmm"), none, note, 0.0},
        {"agent, plain words", QStringLiteral("Agent"), QStringLiteral("words"), QString(), none,
         QStringLiteral("words\n") + note, 0.0},
        {"agent, nothing yet", QStringLiteral("Agent"), QString(), QString(), none, note, 0.0},
        {"agent, thinking for 2.5 s", QStringLiteral("Agent"), QString(), QStringLiteral("hmm"), 2500, note, 2.5},
    };
    for (const Case& c : cases) {
        // Ends the previous row's conversation. The mode survives a reset, so it has to be set
        // separately.
        model.resetState();
        model.switchToMode(c.mode);
        streamTurn(QStringLiteral("q"), c.answer);
        if (!c.thinking.isEmpty()) {
            model.appendToLastTurn(c.thinking, TurnContentKind::thinking);
        }
        if (c.thoughtMs) {
            // The start is put before the bed's own time, so no waiting is needed: 2500 ms earlier
            // gives a duration of 2.5 seconds.
            model.setAgentThinkingStart(bed.now.addMSecs(-*c.thoughtMs));
        }
        std::stop_source stream;
        model.setAgentStreamTask(stream);
        // Earlier rows and the setup above may already have asked for a height, so the list is
        // emptied just before the stop to hold its request alone.
        bed.host.heightFits.clear();

        model.stopCurrentGeneration();

        EXPECT_TRUE(stream.stop_requested()) << c.label;
        EXPECT_FALSE(model.hasAgentStreamTask()) << c.label;
        EXPECT_FALSE(model.turns().last().isStreaming) << c.label;
        EXPECT_EQ(lastResponse(), c.response) << c.label;
        EXPECT_EQ(model.turns().last().thinkingDuration, c.duration) << c.label;
        EXPECT_EQ(model.agentThinkingStart(), none) << c.label;
        // Stopping asks the host for one height fit, and its argument is the opposite of whether
        // the model now counts as a follow-up.
        EXPECT_EQ(bed.host.heightFits, QList<bool>{!model.isFollowUp()}) << c.label;
    }
}

// The stop note is added where a long answer is: copying all of it held the popup when it was
// stopped.
TEST_F(HintPopupViewModelTest, StoppingALongAnswerAddsTheNoteWithoutCopyingIt)
{
    for (const QString& mode : {QStringLiteral("Write"), QStringLiteral("Agent")}) {
        SCOPED_TRACE(mode.toStdString());
        model.resetState();
        model.switchToMode(mode);
        streamTurn(QStringLiteral("q"), QString());
        // Text appended piece by piece makes the string grow with spare room, and the note has to
        // fit into that room for the check below to mean anything.
        for (int lines = 0; lines < 1000; ++lines) {
            model.appendToLastTurn(QString(1024, u'x'), TurnContentKind::response);
        }
        // Has to be a reference. A QString copy would share its data with the model's string, and
        // the next append would then have to detach and move the text, failing the comparison
        // because of the test itself.
        const QString& answer = *model.turns().last().response;
        ASSERT_GT(answer.capacity() - answer.size(),
                  QStringLiteral("<br>").size() + HintPopupViewModel::stopNote.size());
        const QChar* before = answer.constData();

        model.stopCurrentGeneration();

        EXPECT_TRUE(model.turns().last().response->endsWith(HintPopupViewModel::stopNote));
        // The same address before and after shows that the note was written into the existing
        // buffer.
        EXPECT_EQ(model.turns().last().response->constData(), before);
    }
}

TEST_F(HintPopupViewModelTest, ASecondStopFindsNothingToStop)
{
    for (const QString& mode : {QStringLiteral("Write"), QStringLiteral("Agent")}) {
        model.resetState();
        model.switchToMode(mode);
        streamTurn(QStringLiteral("q"), QStringLiteral("words"));
        model.stopCurrentGeneration();
        // A copy of the thread after the first stop. A second note or a changed duration would
        // make the comparison fail.
        const QList<ChatTurn> stopped = model.turns();
        model.stopCurrentGeneration();
        EXPECT_EQ(model.turns(), stopped) << mode.toStdString();
    }
    EXPECT_FALSE(
        bed.spells.bed.log.linesContaining(QStringLiteral("Not stopping: No active agent stream task")).isEmpty());
}

// A stop keeps the request id, while resetState clears it. The next question can therefore still
// refer to the same agent conversation.
TEST_F(HintPopupViewModelTest, AStopKeepsTheAgentRequestIdForTheNextQuestion)
{
    model.switchToMode(QStringLiteral("Agent"));
    streamTurn(QStringLiteral("q"), QString());
    model.setCurrentAgentRequestId(QStringLiteral("req-9"));
    model.setAgentStreamTask(std::stop_source());
    model.stopCurrentGeneration();
    EXPECT_EQ(model.currentAgentRequestId(), QStringLiteral("req-9"));
}

namespace {

// Adds what the paste tests need: a finished turn with a suggestion, and the names of the formats
// now on the pasteboard.
class AgentPasteTest : public HintPopupViewModelTest {
protected:
    void suggest(const QString& preview)
    {
        streamTurn(QStringLiteral("q"), QStringLiteral("answer"));
        // The suggestion is kept apart from the answer, so "answer" must not turn up in what gets
        // pasted.
        model.appendToLastTurn(preview, TurnContentKind::pastePreview);
        model.finishPreviewUpdate();
    }
    QStringList formats() const
    {
        QStringList names;
        for (const auto& [format, bytes] : bed.pasteboard.content.formats) {
            names.append(format);
        }
        return names;
    }
};

} // namespace

// Markup is offered as HTML together with its plain text, so "<b>bold</b>" also gives "bold".
// Plain lines, a spreadsheet and a terminal get the suggestion as text exactly as written, and the
// terminal gets the chord with Shift.
TEST_F(AgentPasteTest, TheSuggestionIsPastedIntoTheServedWindowAsHtmlOnlyWhenItIsMarkup)
{
    struct Case {
        const char* label;
        QString appName;
        QString bundleId;
        QString preview;
        bool html;
        QString plain;
        QString chord;
    };
    const Case cases[] = {
        {"markup", QStringLiteral("Editor"), QStringLiteral("org.editor"), QStringLiteral("<b>bold</b>"), true,
         QStringLiteral("bold"), QStringLiteral("Control+V")},
        {"plain lines", QStringLiteral("Editor"), QStringLiteral("org.editor"), QStringLiteral("one\ntwo"), false,
         QStringLiteral("one\ntwo"), QStringLiteral("Control+V")},
        {"markup into a spreadsheet", QStringLiteral("Numbers"), QString(), QStringLiteral("<table></table>"), false,
         QStringLiteral("<table></table>"), QStringLiteral("Control+V")},
        {"terminal", QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal"), QStringLiteral("ls"), false,
         QStringLiteral("ls"), QStringLiteral("Control+Shift+V")},
    };
    for (const Case& c : cases) {
        // The reset also empties the thread, so index 0 below is the turn of this row.
        model.resetState();
        bed.pasteboard.content = {};
        bed.keyboard.events.clear();
        bed.pastesTracked.clear();
        bed.serve(HintPopupTestBed::application(c.appName, c.bundleId));
        suggest(c.preview);

        runTask(model.handleAgentPasteAction(0));

        EXPECT_EQ(formats().contains(QStringLiteral("text/html")), c.html) << c.label;
        EXPECT_EQ(QString::fromUtf8(bed.pasteboard.data(QStringLiteral("text/plain"))), c.plain) << c.label;
        EXPECT_TRUE(bed.keyboard.events.contains(QStringLiteral("down ") + c.chord)) << c.label;
        // Neither counter is cleared between rows. Their being equal means that each time the
        // target was brought to the front, the popup was activated again too.
        EXPECT_EQ(bed.host.popupActivations, bed.host.activations) << c.label << ": the popup takes the keyboard back";
        // The tracking record is read only after pending events have run, as it need not be there
        // when the paste task ends.
        QCoreApplication::processEvents();
        ASSERT_EQ(bed.pastesTracked.size(), 1) << c.label;
        EXPECT_EQ(bed.pastesTracked.first().source, QStringLiteral("hint_popup_paste_to_app_box"));
        // What is tracked is the suggestion itself, markup included, and not the plain text put on
        // the pasteboard.
        EXPECT_EQ(bed.pastesTracked.first().pasteText, c.preview);
        EXPECT_EQ(bed.pastesTracked.first().appName, c.appName);
    }
}

// xterm and rxvt-unicode would hand the paste chord to the program running in them: the paste
// engine types the suggestion there, as it does for every other paste into them.
TEST_F(AgentPasteTest, ATerminalWithoutAPasteKeyGetsTheSuggestionThroughThePasteEngine)
{
    // Stands for what the user had copied. The paste engine does the work here, so the pasteboard
    // must hold the same formats afterwards.
    const PasteboardSnapshot users{{{QStringLiteral("text/plain"), QByteArray("mine")}}};
    bed.pasteboard.content = users;
    // 91 identifies the served window and has to reach the paste engine unchanged, together with
    // the suggestion in its raw form.
    bed.serve(HintPopupTestBed::application(QStringLiteral("URxvt"), QStringLiteral("rxvt-unicode")), 91);
    suggest(QStringLiteral("<b>Fett</b> und fertig"));

    runTask(model.handleAgentPasteAction(0));

    ASSERT_EQ(bed.enginePastes.size(), 1);
    EXPECT_EQ(bed.enginePastes.first().first, QStringLiteral("<b>Fett</b> und fertig"));
    EXPECT_EQ(bed.enginePastes.first().second, 91u);
    EXPECT_EQ(bed.host.activations, 1) << "the terminal comes to the front first";
    EXPECT_EQ(bed.host.popupActivations, 1) << "the popup takes the keyboard back";
    EXPECT_TRUE(bed.keyboard.events.isEmpty()) << "no paste chord";
    EXPECT_EQ(bed.pasteboard.content.formats, users.formats);
    QCoreApplication::processEvents();
    ASSERT_EQ(bed.pastesTracked.size(), 1);
    EXPECT_EQ(bed.pastesTracked.first().pasteText, QStringLiteral("<b>Fett</b> und fertig"));

    // When the engine reports failure, the popup still takes the keyboard back, so its activations
    // rise to 2 while the number of tracked pastes stays at 1.
    bed.enginePasteSucceeds = false;
    runTask(model.handleAgentPasteAction(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(bed.pastesTracked.size(), 1) << "a paste that did not happen is not counted";
    EXPECT_EQ(bed.host.popupActivations, 2);
}

// The rows build on each other without a reset, so their order matters: the one turn has no
// suggestion until the fourth row adds it, and the last row needs that suggestion to get as far as
// the window.
TEST_F(AgentPasteTest, NothingIsWrittenWithoutAValidTurnSuggestionOrTarget)
{
    const PasteboardSnapshot users{{{QStringLiteral("text/plain"), QByteArray("mine")}}};
    bed.pasteboard.content = users;
    bed.serve(HintPopupTestBed::application(QStringLiteral("Editor")));
    answerTurn(QStringLiteral("q"), QStringLiteral("no suggestion"));

    struct Case {
        const char* label;
        int index;
        // Runs just before the paste and changes only what this row needs on top of the earlier
        // ones.
        std::function<void()> arrange;
        QString logged;
    };
    const Case cases[] = {
        {"negative index", -1, [] {}, QStringLiteral("invalid turnIndex: -1")},
        {"index equal to the count", 1, [] {}, QStringLiteral("invalid turnIndex: 1")},
        {"turn without a suggestion", 0, [] {}, QStringLiteral("No pastePreview content found for turn at index 0")},
        {"no served window", 0,
         [&] {
             // The turn is already finished, but a paste suggestion is still accepted then, so the
             // lookup passes and the absent window becomes the reason to give up.
             model.appendToLastTurn(QStringLiteral("s"), TurnContentKind::pastePreview);
             bed.host.originating.reset();
         },
         QStringLiteral("Could not get frontmost application PID")},
        {"the window does not come to the front", 0,
         [&] {
             bed.serve(HintPopupTestBed::application(QStringLiteral("Editor")));
             bed.host.originatingComesToFront = false;
         },
         QStringLiteral("Could not get frontmost application PID")},
    };
    for (const Case& c : cases) {
        c.arrange();
        runTask(model.handleAgentPasteAction(c.index));
        // The counter runs over all rows, so zero here also covers the earlier ones. Setting the
        // content directly, as done above, does not count as a write.
        EXPECT_EQ(bed.pasteboard.writes, 0) << c.label;
        EXPECT_TRUE(bed.keyboard.events.isEmpty()) << c.label;
        EXPECT_FALSE(bed.spells.bed.log.linesContaining(c.logged).isEmpty()) << c.label;
    }
    // Of the five rows only the last gets as far as activating the window. The others give up
    // earlier and leave the keyboard where it was.
    EXPECT_EQ(bed.host.popupActivations, 1) << "given back after the failed activation";
}
