/*
 * Runs the actions behind the shortcuts and compares what they leave in `calls`, in order, with
 * what the gates should let through. The flags `reachable` and `signedUp` set the gates, while
 * `sessionsFail` and `hintJsonFails` make a later step fail. Each test sets its flags before an
 * action and afterwards reads the calls, the toasts, the log or the current session. Actions that
 * return a task go through runTask(); the others are started and then waited for.
 */
#include "ShortcutFixture.h"

#include <gtest/gtest.h>

namespace {

class ShortcutActionsTest : public ::testing::Test, public ShortcutFixture {
protected:
    // The fixture is a base class, so its sessions, toasts and log exist before this member is
    // built from them.
    ShortcutActions actions{recordedGates(), recordedFeatures(), sessions, toasts, bed.log.logger()};

    void startWithSession()
    {
        sessions.start();
        // The session is not there as soon as start() returns. It is s-1, which the capture paths
        // in the table below rely on, and a later flush moves on to s-2.
        ASSERT_TRUE(BackendTestBed::waitUntil([this] { return sessions.currentSession().has_value(); }));
    }
};

// What each body calls, by backend state and sign-up.
struct GateCase {
    // The action's name, followed for showHintPopup by an optional space and mode.
    const char* body;
    bool reachable;
    bool signedUp;
    // The exact calls in order; an empty list means the action stopped without even opening the
    // sign-in flow.
    QStringList calls;
};

} // namespace

TEST_F(ShortcutActionsTest, EveryBodyAppliesItsGates)
{
    const QStringList signIn = {"sign-in flow"};
    // Reachability is judged before sign-up: with both false, magicCopy does nothing instead of
    // asking for sign-in. magicCopyScrolling ignores reachability, so the same state does open the
    // sign-in flow. Modes are case-sensitive for the usage record: "Write" records write_mode,
    // "write" records nothing, yet both open the popup.
    const GateCase cases[] = {
        {"magicCopy", true, true, {"record magic_copy", "magicCopy activeWindowOnly=1 scrolling=0"}},
        {"magicCopy", true, false, signIn},
        {"magicCopy", false, true, {}},
        {"magicCopy", false, false, {}},
        {"magicCopyScrolling", true, true, {"record magic_copy", "magicCopy activeWindowOnly=0 scrolling=1"}},
        {"magicCopyScrolling", false, true, {"record magic_copy", "magicCopy activeWindowOnly=0 scrolling=1"}},
        {"magicCopyScrolling", false, false, signIn},
        {"enrichedPaste", true, true, {"record magic_paste", "paste basic nil"}},
        {"enrichedPaste", true, false, signIn},
        {"enrichedPaste", false, true, {}},
        {"castSpell", true, true, {"record cast_spell", R"(paste basic {"sticky_hint":"qrb-auto"})"}},
        {"castSpell", true, false, signIn},
        {"castSpell", false, true, {}},
        {"castSpell", false, false, {}},
        {"showHintPopup Write", true, true, {"record write_mode", "popup Write", "context [/captures/s-1.png]"}},
        {"showHintPopup Ask", true, true, {"record ask_mode", "popup Ask", "context [/captures/s-1.png]"}},
        {"showHintPopup Agent", true, true, {"record agent_mode", "popup Agent", "context [/captures/s-1.png]"}},
        {"showHintPopup write", true, true, {"popup write", "context [/captures/s-1.png]"}},
        {"showHintPopup", true, true, {"popup nil", "context [/captures/s-1.png]"}},
        {"showHintPopup Ask", true, false, signIn},
        {"showHintPopup Ask", false, true, {}},
    };
    startWithSession();
    for (const GateCase& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 reachable=%2 signedUp=%3").arg(c.body).arg(c.reachable).arg(c.signedUp).toStdString());
        reachable = c.reachable;
        signedUp = c.signedUp;
        calls.clear();
        const QString body = QString::fromLatin1(c.body);
        if (body == "magicCopy") {
            runTask(actions.magicCopy());
        } else if (body == "magicCopyScrolling") {
            actions.magicCopyScrolling();
        } else if (body == "enrichedPaste") {
            runTask(actions.enrichedPaste());
        } else if (body == "castSpell") {
            actions.castSpell();
        } else if (body.startsWith("showHintPopup")) {
            // Takes everything after the first space: "showHintPopup Ask" gives "Ask", while a
            // bare "showHintPopup" gives an empty string and so is passed as no mode.
            const QString mode = body.section(QLatin1Char(' '), 1);
            actions.showHintPopup(mode.isEmpty() ? std::nullopt : std::optional(mode));
        }
        // Actions started without runTask() may still be working here. A timeout needs no check of
        // its own, since the comparison that follows then shows which calls are absent.
        BackendTestBed::waitUntil([&] { return calls.size() >= c.calls.size(); }, std::chrono::milliseconds(500));
        EXPECT_EQ(calls, c.calls);
    }
    // Two castSpell rows have the backend unreachable, signed up or not, and one is reachable
    // without sign-up.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("castSpell shortcut ignored: API unhealthy")).size(), 2);
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("castSpell shortcut triggered auth window")).size(), 1);
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("showHintPopup called with mode: nil")).size(), 2);
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

TEST_F(ShortcutActionsTest, ASpellCastFromTheListToastsButNeverOpensTheSignIn)
{
    const PromptOverride spell{QStringLiteral("Polite reply"), {}, {}};
    signedUp = false;
    runTask(actions.performSpellCast(spell));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(toasts.toasts(), QList<RecordingToastPresenter::Toast>(
                                   {{"Cannot cast spell 'Polite reply': Not authenticated.", ToastKind::warning, 5}}));
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("WARNING")).filter("Not authenticated.").size(), 1);

    reachable = false;
    runTask(actions.performSpellCast(spell));
    EXPECT_TRUE(calls.isEmpty());
    // Still the toast from before: an unreachable backend is only logged, and it is noticed first
    // although `signedUp` is false too.
    EXPECT_EQ(toasts.toasts().size(), 1);
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("Cannot cast spell 'Polite reply': API unhealthy.")).size(), 1);

    reachable = true;
    signedUp = true;
    hintJsonFails = true;
    runTask(actions.performSpellCast(spell));
    // Use is recorded before the hint JSON is made, so a failure there leaves the record but no
    // paste.
    EXPECT_EQ(calls, QStringList({"record cast_spell"}));
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("Failed to create hint JSON for spell cast: Polite reply")).size(),
              1);
}

TEST_F(ShortcutActionsTest, AMagicCopyWithoutASessionGetsOneOrStops)
{
    // No session was started, so the copy has to create s-1 itself before the feature is called.
    runTask(actions.magicCopy());
    EXPECT_EQ(calls, QStringList({"record magic_copy", "magicCopy activeWindowOnly=1 scrolling=0"}));
    EXPECT_EQ(sessions.currentSession()->sessionId, QStringLiteral("s-1"));
    EXPECT_EQ(toasts.toasts().size(), 1) << "the session store's own toast";

    // `sessions` holds s-1 by now, so an empty store is needed to reach the creation step again.
    SessionManager emptyStore(*bed.client, *bed.analytics, notifications, toasts, bed.log.logger());
    ShortcutActions fresh{recordedGates(), recordedFeatures(), emptyStore, toasts, bed.log.logger()};
    sessionsFail = true;
    calls.clear();
    runTask(fresh.magicCopy());
    // The record precedes the session request, hence it stays while the copy itself is dropped.
    EXPECT_EQ(calls, QStringList({"record magic_copy"}));
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("Failed to create session for magic copy")).size(), 1);
}

TEST_F(ShortcutActionsTest, ClearingTheClipboardSaysSoOnlyWhenANewSessionCameWhateverTheGates)
{
    startWithSession();
    // Both gates are closed, yet the flush below still gets its new session.
    reachable = false;
    signedUp = false;
    runTask(actions.flushCurrentSession());
    EXPECT_EQ(sessions.currentSession()->sessionId, QStringLiteral("s-2"));
    EXPECT_EQ(toasts.toasts().last(),
              RecordingToastPresenter::Toast({"Quorbelle clipboard cleared", ToastKind::info, 5}));

    sessionsFail = true;
    runTask(actions.flushCurrentSession());
    // A failed flush keeps the session it had rather than leaving none.
    EXPECT_EQ(sessions.currentSession()->sessionId, QStringLiteral("s-2"));
    EXPECT_EQ(toasts.toasts().last(),
              RecordingToastPresenter::Toast({"Failed to clear clipboard. Please try again.", ToastKind::error, 5}));
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("Failed to flush session by creating new one")).size(), 1);
    // Neither flush recorded a use or opened the sign-in flow.
    EXPECT_TRUE(calls.isEmpty());
}
