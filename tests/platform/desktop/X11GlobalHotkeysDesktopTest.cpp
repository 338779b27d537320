#include "CapturedLog.h"
#include "SlowDisplay.h"
#include "TestEnvironment.h"
#include "X11TestKeys.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"
#include "platform/x11/X11GlobalHotkeys.h"
#include "platform/x11/X11Keyboard.h"

#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

const StoredShortcut altC{8, 0x800};
const StoredShortcut altV{9, 0x800};

class X11GlobalHotkeysDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { start(qgetenv("DISPLAY"), X11GlobalHotkeys::kKeyboardHoldLimit); }
    void TearDown() override
    {
        for (const char* key : {"c", "v", "Alt_L", "Control_L", "Shift_L"}) {
            keys.letGo(QString::fromLatin1(key));
        }
        keys.setCapsLock(false);
        keys.setNumLock(false);
    }

    // The shortcuts afresh, on that display and keeping the keyboard at most `holdLimit`.
    void start(const QByteArray& displayName, std::chrono::milliseconds holdLimit)
    {
        hotkeys.reset();
        hotkeys = std::make_unique<X11GlobalHotkeys>(store, log.logger(), displayName, holdLimit);
        hotkeys->setShortcut(ShortcutName::magicCopy(), altC);
        hotkeys->setShortcut(ShortcutName::enrichedPaste(), altV);
        record(ShortcutName::magicCopy());
        record(ShortcutName::enrichedPaste());
    }

    void record(const ShortcutName& name)
    {
        hotkeys->onKeyDown(name, [this, name] { events << name.rawValue() + QStringLiteral(" down"); });
        hotkeys->onKeyUp(name, [this, name] { events << name.rawValue() + QStringLiteral(" up"); });
    }

    // Holds the modifiers and the key, waits `held`, then lets go (the key first, or the
    // modifiers first).
    void chord(const QStringList& modifiers, const QString& key, std::chrono::milliseconds held = 50ms,
               bool modifiersFirst = false)
    {
        for (const QString& modifier : modifiers) {
            keys.hold(modifier);
        }
        keys.hold(key);
        QTest::qWait(int(held.count()));
        if (!modifiersFirst) {
            keys.letGo(key);
        }
        for (const QString& modifier : modifiers) {
            keys.letGo(modifier);
        }
        if (modifiersFirst) {
            keys.letGo(key);
        }
    }

    // Everything that arrives until a short quiet spell after `expected` events.
    QStringList eventsAfterwards(qsizetype expected)
    {
        if (expected > 0) {
            QTest::qWaitFor([&] { return events.size() >= expected; }, 3000);
        }
        QTest::qWait(300);
        return std::exchange(events, {});
    }

    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    std::unique_ptr<X11GlobalHotkeys> hotkeys;
    X11TestKeys keys;
    QStringList events;
};

const QStringList magicCopyPress = {"magicCopy down", "magicCopy up"};

// The window in front, on a connection of its own, listing the key events it got ("Alt_L down").
class FrontWindow {
public:
    explicit FrontWindow(X11TestKeys& keys)
        : m_keys(keys)
        , m_c(xcb_connect(nullptr, nullptr))
        , m_window(xcb_generate_id(m_c))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    ~FrontWindow() { xcb_disconnect(m_c); }

    bool takeFocus()
    {
        return QTest::qWaitFor(
            [&] {
                xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, m_window, XCB_CURRENT_TIME);
                xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
                const bool ours = focus && focus->focus == m_window;
                free(focus);
                return ours;
            },
            5000);
    }

    QStringList keysSeen()
    {
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        QStringList seen;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
                seen << nameOf(key->detail) + (type == XCB_KEY_PRESS ? QStringLiteral(" down") : QStringLiteral(" up"));
            }
            free(event);
        }
        return seen;
    }

private:
    QString nameOf(xcb_keycode_t keycode)
    {
        for (const char* name : {"Alt_L", "v", "c", "a", "b"}) {
            if (m_keys.keycodeOf(QString::fromLatin1(name)) == keycode) {
                return QString::fromLatin1(name);
            }
        }
        return QString::number(keycode);
    }

    X11TestKeys& m_keys;
    xcb_connection_t* m_c;
    xcb_window_t m_window;
};

} // namespace

TEST_F(X11GlobalHotkeysDesktopTest, APressIsOneDownAndOneUpHoweverItIsHeldOrLetGo)
{
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "short press";

    // Past the server's auto-repeat delay: repeats are neither presses nor releases.
    chord({"Alt_L"}, "c", 1500ms);
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "held";

    chord({"Alt_L"}, "c", 50ms, true);
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "Alt let go first";
}

TEST_F(X11GlobalHotkeysDesktopTest, LocksDoNotMatterAndOtherModifiersDoNotFire)
{
    keys.setNumLock(true);
    ASSERT_TRUE(keys.numLockIsOn());
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "Num Lock";
    keys.setNumLock(false);

    keys.setCapsLock(true);
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "Caps Lock";
    keys.setCapsLock(false);

    chord({}, "c");
    chord({"Control_L"}, "c");
    chord({"Alt_L", "Shift_L"}, "c");
    EXPECT_EQ(eventsAfterwards(0), QStringList());
}

TEST_F(X11GlobalHotkeysDesktopTest, NothingFiresAfterTheHandlersAreRemoved)
{
    hotkeys->removeAllHandlers();
    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(0), QStringList());
}

TEST_F(X11GlobalHotkeysDesktopTest, AKeyAnotherApplicationHoldsIsReportedAndTheOthersStillWork)
{
    hotkeys->removeAllHandlers();
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto keycode = xcb_keycode_t(keys.keycodeOf(QStringLiteral("c")));
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_1, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    record(ShortcutName::magicCopy());
    record(ShortcutName::enrichedPaste());
    EXPECT_EQ(hotkeys->problem(ShortcutName::magicCopy()), GlobalHotkeys::Problem::taken);
    EXPECT_EQ(log.linesContaining(QStringLiteral("magicCopy (Alt+C) is taken by another application")).size(), 1);
    EXPECT_EQ(hotkeys->problem(ShortcutName::enrichedPaste()), GlobalHotkeys::Problem::none);
    chord({"Alt_L"}, "v");
    EXPECT_EQ(eventsAfterwards(2), QStringList({"enrichedPaste down", "enrichedPaste up"}));

    xcb_disconnect(other);
}

TEST_F(X11GlobalHotkeysDesktopTest, TheLayoutsKeysMapToStoredKeyCodesWhateverShiftDoes)
{
    EXPECT_EQ(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("x")))), 7);
    EXPECT_EQ(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("exclam")))), 18);
    EXPECT_EQ(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("F1")))), 122);
    EXPECT_FALSE(hotkeys->carbonKeyCode(quint32(keys.keycodeOf(QStringLiteral("Shift_L")))));
}

// Toolkits take a modifier that goes up with no key between as a tap of its own (Alt opens the
// menu bar, whose mnemonics then take the typed answer), so the front window must never see the
// shortcut's modifier go up, however the user lets go; and the keyboard must come back to it
// afterwards.
TEST_F(X11GlobalHotkeysDesktopTest, TheFrontWindowNeverSeesTheShortcutsModifierGoUpAlone)
{
    struct Case {
        const char* name;
        bool modifiersFirst;
    };
    const Case cases[] = {{"key first", false}, {"Alt first", true}};
    FrontWindow front(keys);
    ASSERT_TRUE(front.takeFocus());
    for (const Case& c : cases) {
        keys.hold(QStringLiteral("Alt_L"));
        keys.hold(QStringLiteral("v"));
        QTest::qWait(50);
        keys.letGo(QString::fromLatin1(c.modifiersFirst ? "Alt_L" : "v"));
        keys.letGo(QString::fromLatin1(c.modifiersFirst ? "v" : "Alt_L"));
        EXPECT_EQ(eventsAfterwards(2), QStringList({"enrichedPaste down", "enrichedPaste up"})) << c.name;

        keys.tap({QStringLiteral("a")});
        EXPECT_EQ(front.keysSeen().join(u", ").toStdString(), "Alt_L down, a down, a up") << c.name;
    }
}

// While the user keeps the modifier down after the shortcut, another shortcut still works and
// any other key gives the keyboard back to the front window.
TEST_F(X11GlobalHotkeysDesktopTest, AnotherKeyWhileTheModifierIsStillDownGivesTheKeyboardBack)
{
    FrontWindow front(keys);
    ASSERT_TRUE(front.takeFocus());
    keys.hold(QStringLiteral("Alt_L"));
    keys.tap({QStringLiteral("v")});
    keys.tap({QStringLiteral("c")});
    EXPECT_EQ(eventsAfterwards(4),
              QStringList({"enrichedPaste down", "enrichedPaste up", "magicCopy down", "magicCopy up"}));
    keys.tap({QStringLiteral("b")});
    QTest::qWait(100);
    keys.tap({QStringLiteral("a")});
    keys.letGo(QStringLiteral("Alt_L"));
    const QStringList seen = front.keysSeen();
    EXPECT_TRUE(seen.contains(QStringLiteral("a down")) && seen.contains(QStringLiteral("Alt_L up")))
        << seen.join(u", ").toStdString();
}

// A shortcut's own handler types at once, before the releases that end the hold have been read:
// its keys still go to the front window.
TEST_F(X11GlobalHotkeysDesktopTest, KeysTheShortcutTypesReachTheFrontWindow)
{
    FrontWindow front(keys);
    ASSERT_TRUE(front.takeFocus());
    X11Keyboard keyboard;
    std::optional<QCoro::Task<bool>> typing;
    hotkeys->onKeyDown(ShortcutName::enrichedPaste(),
                       [&] { typing.emplace(keyboard.press(KeyAction::named(Qt::Key_B), 2ms)); });
    keys.hold(QStringLiteral("Alt_L"));
    keys.hold(QStringLiteral("v"));
    QTest::qWait(50);
    keys.letGo(QStringLiteral("v"));
    keys.letGo(QStringLiteral("Alt_L"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return typing.has_value(); }, 3000));
    EXPECT_TRUE(QCoro::waitFor(std::move(*typing)));
    EXPECT_EQ(front.keysSeen().join(u", ").toStdString(), "Alt_L down, b down, b up");
}

// A round trip on the shortcuts' connection (here the grab of a shortcut a feature installs late)
// reads every event that has come in so far, so the connection has nothing left to signal: a
// shortcut pressed and let go just before must still be handled, not only at the next key event.
TEST_F(X11GlobalHotkeysDesktopTest, AShortcutPressedJustBeforeAGrabIsHandled)
{
    hotkeys->setShortcut(ShortcutName::showChat(), StoredShortcut{37, 0x800});
    chord({"Alt_L"}, "c", 0ms);
    // Without the event loop, so the press and release are still unread.
    std::this_thread::sleep_for(100ms);
    record(ShortcutName::showChat());
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress);
}

// A busy event loop reads a press late, after the user let go of the modifier, of the key, or of
// both (key macros and remote desktops tap within milliseconds): the shortcut still goes down and
// up exactly once.
TEST_F(X11GlobalHotkeysDesktopTest, AShortcutReadLateIsOneDownAndOneUpWhateverWasLetGoMeanwhile)
{
    struct Case {
        const char* name;
        QStringList letGoBeforeRead;
        QStringList letGoAfterRead;
    };
    const Case cases[] = {
        {"Alt let go before the read, the key after it", {"Alt_L"}, {"c"}},
        {"both let go before the read, Alt first", {"Alt_L", "c"}, {}},
        {"both let go before the read, the key first", {"c", "Alt_L"}, {}},
    };
    for (const Case& c : cases) {
        keys.hold(QStringLiteral("Alt_L"));
        keys.hold(QStringLiteral("c"));
        for (const QString& key : c.letGoBeforeRead) {
            keys.letGo(key);
        }
        // The loop is busy meanwhile: the press is still unread.
        std::this_thread::sleep_for(50ms);
        QTest::qWait(50);
        for (const QString& key : c.letGoAfterRead) {
            keys.letGo(key);
        }
        EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << c.name;
    }
}

// Another key while the shortcut's key is still down gives the keyboard back, and the key's
// release then goes to the front window: the shortcut ends there, once, and its next press is a
// press of its own, not a repeat of one never let go.
TEST_F(X11GlobalHotkeysDesktopTest, AShortcutWhoseKeyIsStillDownWhenAnotherKeyComesEndsThenAndWorksAgain)
{
    FrontWindow front(keys);
    ASSERT_TRUE(front.takeFocus());
    keys.hold(QStringLiteral("Alt_L"));
    keys.hold(QStringLiteral("c"));
    QTest::qWait(50);
    keys.tap({QStringLiteral("b")});
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress);
    keys.letGo(QStringLiteral("c"));
    keys.letGo(QStringLiteral("Alt_L"));
    EXPECT_EQ(eventsAfterwards(0), QStringList());

    chord({"Alt_L"}, "c");
    EXPECT_EQ(eventsAfterwards(2), magicCopyPress) << "the next press";
}

// The keyboard goes back to the front window while the shortcut's key is still down: when the hold
// has lasted its longest (the key repeating meanwhile), or when another key ends it just as the key
// is let go. Either way the press ends once, and the key's next press is a press of its own.
TEST_F(X11GlobalHotkeysDesktopTest, AKeyStillDownWhenTheKeyboardGoesBackEndsItsPressOnce)
{
    SlowDisplay display;
    ASSERT_FALSE(display.name().isEmpty());
    // A hold limit that passes before the display's keys start to repeat.
    start(display.name(), 300ms);
    struct Case {
        const char* name;
        // From the shortcut's press until all its keys are up.
        std::function<void()> endHoldAndLetGo;
    };
    const Case cases[] = {
        {"held past the limit, repeating after it",
         [&] {
             QTest::qWait(1200);
             keys.letGo(QStringLiteral("c"));
             keys.letGo(QStringLiteral("Alt_L"));
         }},
        {"Alt let go first, the key held past the limit, repeating into the front window",
         [&] {
             QTest::qWait(150);
             keys.letGo(QStringLiteral("Alt_L"));
             QTest::qWait(1050);
             keys.letGo(QStringLiteral("c"));
         }},
        {"let go as another key ends the hold",
         [&] {
             // The shortcuts are slow to hear back from the server once the other key has come,
             // and the key is let go meanwhile.
             display.holdBackFromNextRequest(400ms);
             std::thread letGo([] {
                 std::this_thread::sleep_for(200ms);
                 X11TestKeys().letGo(QStringLiteral("c"));
             });
             keys.tap({QStringLiteral("b")});
             QTest::qWait(600);
             letGo.join();
             keys.letGo(QStringLiteral("Alt_L"));
         }},
    };
    FrontWindow front(keys);
    ASSERT_TRUE(front.takeFocus());
    for (const Case& c : cases) {
        keys.hold(QStringLiteral("Alt_L"));
        keys.hold(QStringLiteral("c"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 3000)) << c.name;
        c.endHoldAndLetGo();
        EXPECT_EQ(eventsAfterwards(2).join(u", ").toStdString(), "magicCopy down, magicCopy up") << c.name;

        chord({"Alt_L"}, "c");
        EXPECT_EQ(eventsAfterwards(2).join(u", ").toStdString(), "magicCopy down, magicCopy up")
            << c.name << ": the next press";
    }
}

// The X server going away leaves the shortcuts' socket readable for good: they say so once and
// stop watching it, instead of waking the event loop without end.
TEST(X11GlobalHotkeysServerGoneDesktopTest, ABrokenConnectionIsReportedOnceAndNoLongerWatched)
{
    const QString display = QStringLiteral(":%1").arg(200 + QCoreApplication::applicationPid() % 500);
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // Xvfb takes its socket before it answers on it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            xcb_connection_t* probe = xcb_connect(display.toLatin1().constData(), nullptr);
            const bool answers = xcb_connection_has_error(probe) == 0;
            xcb_disconnect(probe);
            return answers;
        },
        10000));
    CapturedLog log;
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    ShortcutStore store{defaults, log.logger()};
    X11GlobalHotkeys hotkeys(store, log.logger(), display.toLatin1());
    hotkeys.setShortcut(ShortcutName::magicCopy(), altC);
    hotkeys.onKeyDown(ShortcutName::magicCopy(), [] {});
    ASSERT_EQ(hotkeys.problem(ShortcutName::magicCopy()), GlobalHotkeys::Problem::none);

    server.kill();
    server.waitForFinished();
    QTest::qWait(500);
    EXPECT_EQ(log.linesContaining(QStringLiteral("The connection to the X server broke")).size(), 1);
}
