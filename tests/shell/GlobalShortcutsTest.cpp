/*
 * Tests how global hotkeys become actions: which names are bound and grabbed, and whether a press
 * counts as a tap or a hold. The fixture feeds key events through a fake hotkey source into
 * GlobalShortcuts, which calls ShortcutActions, and the recorded features and gates append each
 * effect to calls. Long-press timers are fired by hand, so no test depends on real waiting for a
 * threshold. A test has to call build and then register the shortcuts before it presses a key.
 */
#include "shell/GlobalShortcuts.h"
#include "ShortcutFixture.h"

#include <gtest/gtest.h>

namespace {

// A long-press timer the test fires itself.
class ManualTimer : public LongPressTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        m_interval = interval;
        m_fire = std::move(fire);
    }
    // Dropping the callback is what makes the timer inactive. The interval stays readable, so a
    // test can still ask for it afterwards.
    void stop() override { m_fire = nullptr; }
    bool isActive() const override { return bool(m_fire); }

    std::chrono::milliseconds interval() const { return m_interval; }
    void fire()
    {
        // The callback is taken out before it runs, so the timer already reads as inactive inside
        // it and may be started again from there. Firing a stopped timer does nothing.
        if (auto fire = std::exchange(m_fire, nullptr)) {
            fire();
        }
    }

private:
    std::chrono::milliseconds m_interval{0};
    std::function<void()> m_fire;
};

class GlobalShortcutsTest : public ::testing::Test, public ShortcutFixture {
protected:
    // Declared before the shortcuts, which hold a reference to it and therefore have to be
    // destroyed first.
    std::unique_ptr<ShortcutActions> actions;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    QList<ManualTimer*> timers;

    // Takes the features by value, so a test can change its own copy afterwards and build again.
    void build(ShortcutFeatures features)
    {
        actions =
            std::make_unique<ShortcutActions>(recordedGates(), std::move(features), sessions, toasts, bed.log.logger());
        // GlobalShortcuts asks this factory for its timers and owns them. The test keeps bare
        // pointers, valid only as long as that object lives.
        shortcuts = std::make_unique<GlobalShortcuts>(hotkeys, *actions, toasts, bed.log.logger(), [this] {
            auto timer = std::make_unique<ManualTimer>();
            timers << timer.get();
            return timer;
        });
    }
    // Relies on the order in which the timers are created: paste first, spell second. It needs a
    // finished build, and it refers to the first one made in the test.
    ManualTimer& pasteTimer() { return *timers[0]; }
    ManualTimer& spellTimer() { return *timers[1]; }

    // Gives up after 300 ms without failing, so the caller's comparison has to report what is
    // missing. Tests that expect no further calls use it as a short pause.
    void waitForCalls(qsizetype count)
    {
        BackendTestBed::waitUntil([&] { return calls.size() >= count; }, std::chrono::milliseconds(300));
    }
};

} // namespace

TEST_F(GlobalShortcutsTest, RegistrationStoresDefaultsOnlyForUnboundNamesAndInstallsHandlersInOrder)
{
    build(recordedFeatures());
    // Bound before the registration to stand for a user's own choice. Its key code 7 must survive
    // below, where the other names receive defaults.
    hotkeys.setShortcut(ShortcutName::magicCopy(), StoredShortcut{7, 0x800});
    shortcuts->registerGlobalShortcuts();

    const QList<std::pair<const char*, StoredShortcut>> expected = {
        {"magicCopy", {7, 0x800}},          {"enrichedPaste", {9, 0x800}}, {"showChat", {37, 0x800}},
        {"magicCopyScrolling", {8, 0xA00}}, {"castSpell", {1, 0x800}},     {"createSession", {45, 0x800}},
        {"writeMode", {13, 0x800}},         {"agentMode", {34, 0x800}},
    };
    for (const auto& [name, binding] : expected) {
        EXPECT_EQ(store.shortcut(ShortcutName(QString::fromLatin1(name))), binding) << name;
    }
    // The comparison is sensitive to order: castSpell is handled last although its default stands
    // earlier in the list above.
    EXPECT_EQ(hotkeys.grabbedNames(),
              QList({ShortcutName::magicCopy(), ShortcutName::enrichedPaste(), ShortcutName::showChat(),
                     ShortcutName::magicCopyScrolling(), ShortcutName::createSession(), ShortcutName::writeMode(),
                     ShortcutName::agentMode(), ShortcutName::castSpell()}));

    // A second registration replaces the handlers instead of adding to them.
    shortcuts->registerGlobalShortcuts();
    hotkeys.press(ShortcutName::writeMode());
    hotkeys.release(ShortcutName::writeMode());
    // Asks for more calls than one tap should cause, so that a handler installed twice would have
    // time to show itself.
    waitForCalls(4);
    EXPECT_EQ(calls.filter("popup").size(), 1);
}

TEST_F(GlobalShortcutsTest, OnlyShortcutsWhoseFeaturesAreWiredAreGrabbed)
{
    ShortcutFeatures features = recordedFeatures();
    features.magicCopy = nullptr;
    features.performEnrichedPaste = nullptr;
    features.showHintPopup = nullptr;
    build(features);
    shortcuts->registerGlobalShortcuts();
    // Taking away the copy, paste and popup features removes seven of the eight shortcuts. Only
    // the clearing of the session needs none of them.
    EXPECT_EQ(hotkeys.grabbedNames(), QList({ShortcutName::createSession()}));
    EXPECT_TRUE(store.shortcut(ShortcutName::enrichedPaste())) << "defaults are stored all the same";

    features = recordedFeatures();
    features.recordAction = nullptr;
    build(features);
    shortcuts->registerGlobalShortcuts();
    // All eight names are grabbed again, although nothing records their use.
    EXPECT_EQ(hotkeys.grabbedNames().size(), 8) << "usage recording is optional";
}

TEST_F(GlobalShortcutsTest, HoldingThePasteKeyOpensThePopupInsteadOfPasting)
{
    build(recordedFeatures());
    shortcuts->registerGlobalShortcuts();
    // The popup passes on the captures of the current session, so one has to exist first. Calls
    // made while it starts are cleared below.
    sessions.start();
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return sessions.currentSession().has_value(); }));
    calls.clear();

    // Let go at 0.1 s: the timer has not fired.
    hotkeys.press(ShortcutName::enrichedPaste());
    EXPECT_EQ(pasteTimer().interval(), std::chrono::milliseconds(200));
    hotkeys.release(ShortcutName::enrichedPaste());
    waitForCalls(2);
    EXPECT_EQ(calls, QStringList({"record magic_paste", "paste basic nil"}));
    // The release has to stop the timer, or a tap would open the popup as well a moment later.
    EXPECT_FALSE(pasteTimer().isActive());

    // Held 0.2 s: one toast, one popup; the release does nothing more.
    calls.clear();
    hotkeys.press(ShortcutName::enrichedPaste());
    // Fires in place of waiting out the 200 ms, with the key still down.
    pasteTimer().fire();
    EXPECT_TRUE(shortcuts->enrichedPasteLongPress().longActionShown());
    hotkeys.release(ShortcutName::enrichedPaste());
    waitForCalls(2);
    EXPECT_EQ(calls, QStringList({"popup nil", "context [/captures/s-1.png]"}));
    EXPECT_EQ(toasts.toasts(),
              QList<RecordingToastPresenter::Toast>(
                  {{"You should use Alt+W instead! Don't have to hold it down.", ToastKind::info, 5}}));
    // The flag is reset by the release. Left standing, it would make the next tap look like the
    // end of a hold.
    EXPECT_FALSE(shortcuts->enrichedPasteLongPress().longActionShown());

    // Unreachable: the toast still shows, the popup does not open.
    reachable = false;
    calls.clear();
    hotkeys.press(ShortcutName::enrichedPaste());
    pasteTimer().fire();
    hotkeys.release(ShortcutName::enrichedPaste());
    waitForCalls(1);
    EXPECT_TRUE(calls.isEmpty());
    // One toast is left from the earlier hold and one is new, so the hint does not depend on the
    // connection.
    EXPECT_EQ(toasts.toasts().size(), 2);
}

// A busy event loop reads key events late and runs the long-press timer late, in either order:
// how long the key was held is what the system's clock says, whenever the events are read.
TEST_F(GlobalShortcutsTest, TapOrHoldIsDecidedByTheTimesTheSystemGaveTheKeyEvents)
{
    build(recordedFeatures());
    shortcuts->registerGlobalShortcuts();
    sessions.start();
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return sessions.currentSession().has_value(); }));

    // Says when the release becomes known: before the timer runs, only when the timer's callback
    // looks for waiting events, or not until after it has fired.
    enum class Release { readBeforeTheTimer, readOnlyWhenTheTimerAsks, noneYetWhenTheTimerFires };
    const QStringList paste = {"record magic_paste", "paste basic nil"};
    const QStringList popup = {"popup nil", "context [/captures/s-1.png]"};
    // The limit is 200 ms between the two stamps. So 150 and 199 paste and 250 opens the popup, in
    // whichever order the events and the timer are handled.
    const struct {
        const char* what;
        quint32 pressedAt;
        quint32 heldFor;
        Release release;
        QStringList calls;
    } cases[] = {
        {"a tap read in time", 1000, 150, Release::readBeforeTheTimer, paste},
        {"a tap read after the timer came due", 1000, 150, Release::readOnlyWhenTheTimerAsks, paste},
        {"a tap just under the threshold", 1000, 199, Release::readOnlyWhenTheTimerAsks, paste},
        {"a tap across the wrap of the clock", 0xFFFFFFC0u, 150, Release::readOnlyWhenTheTimerAsks, paste},
        {"a hold whose timer the busy loop never ran", 1000, 250, Release::readBeforeTheTimer, popup},
        {"a hold read late", 1000, 250, Release::readOnlyWhenTheTimerAsks, popup},
        {"a hold still down", 1000, 900, Release::noneYetWhenTheTimerFires, popup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        const KeyEventTime pressedAt(c.pressedAt);
        // Unsigned addition wraps: 0xFFFFFFC0 is 64 below the wrap, so 150 ms later the stamp is
        // 86. Subtracting the stamps in 32 bits gives 150 again, which is a tap.
        const KeyEventTime releasedAt(c.pressedAt + c.heldFor);
        hotkeys.press(ShortcutName::enrichedPaste(), pressedAt);
        switch (c.release) {
        case Release::readBeforeTheTimer:
            hotkeys.release(ShortcutName::enrichedPaste(), releasedAt);
            // The timer is stopped unfired in both cases of this kind, so the 250 ms hold has to
            // be recognised from the stamps alone.
            EXPECT_FALSE(pasteTimer().isActive());
            break;
        case Release::readOnlyWhenTheTimerAsks:
            // The release has happened but is not delivered, so the callback must look for it
            // before it decides that the key is still down.
            hotkeys.releaseUnread(ShortcutName::enrichedPaste(), releasedAt);
            pasteTimer().fire();
            break;
        case Release::noneYetWhenTheTimerFires:
            pasteTimer().fire();
            // The popup is already open by now, so this release must add no paste.
            hotkeys.release(ShortcutName::enrichedPaste(), releasedAt);
            break;
        }
        waitForCalls(2);
        EXPECT_EQ(calls, c.calls);
    }

    // A second tap read along with the first one's release is a press of its own: the timer of
    // the first decides nothing for it.
    calls.clear();
    // Each tap lasts 100 ms, from 5000 to 5100 and from 5150 to 5250. Measured from the first
    // press, the second release would come at 250 ms and wrongly count as a hold.
    hotkeys.press(ShortcutName::enrichedPaste(), KeyEventTime(5000));
    hotkeys.releaseUnread(ShortcutName::enrichedPaste(), KeyEventTime(5100));
    hotkeys.pressUnread(ShortcutName::enrichedPaste(), KeyEventTime(5150));
    pasteTimer().fire();
    hotkeys.release(ShortcutName::enrichedPaste(), KeyEventTime(5250));
    waitForCalls(4);
    EXPECT_EQ(calls, paste + paste);

    // The cast-spell key follows the same clock.
    calls.clear();
    // Without sign-up a tap leads to the sign-in flow and a hold to the editor, so one immediate
    // call tells the two apart. The 120 ms here are a tap.
    signedUp = false;
    hotkeys.press(ShortcutName::castSpell(), KeyEventTime(9000));
    hotkeys.releaseUnread(ShortcutName::castSpell(), KeyEventTime(9120));
    spellTimer().fire();
    EXPECT_EQ(calls, QStringList({"sign-in flow"}));
}

// The capture's memory is made ready while the key is down, but only for a paste its release
// would start.
TEST_F(GlobalShortcutsTest, PressingThePasteKeyPreparesTheCaptureOfAPasteThatWouldGo)
{
    ShortcutFeatures features = recordedFeatures();
    int preparations = 0;
    features.prepareCapture = [&preparations] { ++preparations; };
    build(features);
    shortcuts->registerGlobalShortcuts();
    const struct {
        bool reachable;
        bool signedUp;
        int preparations;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("reachable=%1 signedUp=%2").arg(c.reachable).arg(c.signedUp).toStdString());
        reachable = c.reachable;
        signedUp = c.signedUp;
        preparations = 0;
        hotkeys.press(ShortcutName::enrichedPaste());
        // Checked before the release, which shows that the work is done on the press.
        EXPECT_EQ(preparations, c.preparations);
        hotkeys.release(ShortcutName::enrichedPaste());
    }
}

TEST_F(GlobalShortcutsTest, WithoutThePopupThePasteKeyPastesHoweverLongItIsHeld)
{
    ShortcutFeatures features = recordedFeatures();
    features.showHintPopup = nullptr;
    build(features);
    shortcuts->registerGlobalShortcuts();
    EXPECT_TRUE(hotkeys.grabbedNames().contains(ShortcutName::enrichedPaste()));
    sessions.start();
    ASSERT_TRUE(BackendTestBed::waitUntil([this] { return sessions.currentSession().has_value(); }));
    calls.clear();

    hotkeys.press(ShortcutName::enrichedPaste());
    // Stands for a long hold. With no popup to open, it must not use up the press, and the release
    // still has to paste.
    pasteTimer().fire();
    hotkeys.release(ShortcutName::enrichedPaste());
    waitForCalls(2);
    EXPECT_EQ(calls, QStringList({"record magic_paste", "paste basic nil"}));
    EXPECT_TRUE(toasts.toasts().isEmpty()) << "no hint to a popup that is not there";
}

TEST_F(GlobalShortcutsTest, HoldingTheSpellKeyOpensTheEditorEvenWithoutSignUp)
{
    build(recordedFeatures());
    shortcuts->registerGlobalShortcuts();
    signedUp = false;

    hotkeys.press(ShortcutName::castSpell());
    spellTimer().fire();
    hotkeys.release(ShortcutName::castSpell());
    // Compared without a wait, because the editor opens straight from the timer's callback. The
    // release adds no sign-in flow.
    EXPECT_EQ(calls, QStringList({"spell editor"}));

    calls.clear();
    hotkeys.press(ShortcutName::castSpell());
    hotkeys.release(ShortcutName::castSpell());
    EXPECT_EQ(calls, QStringList({"sign-in flow"}));

    signedUp = true;
    calls.clear();
    hotkeys.press(ShortcutName::castSpell());
    hotkeys.release(ShortcutName::castSpell());
    // Only the signed-up tap goes on to a paste, which finishes in the event loop and has to be
    // waited for.
    waitForCalls(2);
    EXPECT_EQ(calls, QStringList({"record cast_spell", R"(paste basic {"sticky_hint":"qrb-auto"})"}));
}

TEST_F(GlobalShortcutsTest, ARestoredDefaultYieldsOnlyToAnAltAloneBindingOfTheWatchedNames)
{
    // A binding counts as in use only if its key matches, its modifiers are exactly 0x800, and its
    // name is among those watched. Thus agentMode blocks the default, while writeMode with the
    // same binding does not.
    struct Case {
        const char* name;
        StoredShortcut binding;
        bool inUse;
    };
    const Case cases[] = {
        {"magicCopy", {8, 0x800}, true},      {"magicCopy", {8, 0x1800}, false}, // Super+Alt
        {"magicCopy", {8, 0xA00}, false},                                        // Alt+Shift
        {"agentMode", {8, 0x800}, true},      {"writeMode", {8, 0x800}, false},
        {"createSession", {8, 0x800}, false}, {"magicCopyScrolling", {8, 0x800}, true},
    };
    for (const Case& c : cases) {
        // Empties every name that has a default, so the outcome of a case rests on its own binding
        // and not on that of the case before.
        for (const auto& [name, binding] : GlobalShortcuts::launchDefaults()) {
            store.setShortcut(name, std::nullopt);
        }
        store.setShortcut(ShortcutName(QString::fromLatin1(c.name)), c.binding);
        EXPECT_EQ(GlobalShortcuts::isOptionShortcutInUse(hotkeys, 8), c.inUse)
            << c.name << " " << c.binding.carbonModifiers;
        // The same binding must not count for another key code.
        EXPECT_FALSE(GlobalShortcuts::isOptionShortcutInUse(hotkeys, 9));
    }
}

TEST_F(GlobalShortcutsTest, MenuRowsShowTheBindingOfALetterKeyOnly)
{
    EXPECT_EQ(GlobalShortcuts::keyEquivalentString(8), QStringLiteral("c"));
    // Zero is a real key code, the letter a, so a missing key has to be expressed by nullopt and
    // not by zero.
    EXPECT_EQ(GlobalShortcuts::keyEquivalentString(0), QStringLiteral("a"));
    EXPECT_EQ(GlobalShortcuts::keyEquivalentString(18), QString()) << "a digit";
    EXPECT_EQ(GlobalShortcuts::keyEquivalentString(std::nullopt), QString());

    store.setShortcut(ShortcutName::magicCopyScrolling(), StoredShortcut{8, 0xA00});
    store.setShortcut(ShortcutName::castSpell(), StoredShortcut{18, 0x800});
    EXPECT_EQ(GlobalShortcuts::keyEquivalent(hotkeys, ShortcutName::magicCopyScrolling()).toString(),
              QStringLiteral("Alt+Shift+C"));
    EXPECT_TRUE(GlobalShortcuts::keyEquivalent(hotkeys, ShortcutName::castSpell()).isEmpty());
    // This name was never bound in the test, so it has no key to show, just like the digit binding
    // above.
    EXPECT_TRUE(GlobalShortcuts::keyEquivalent(hotkeys, ShortcutName::createSession()).isEmpty());
}
