#pragma once

#include "X11Connection.h"
#include "platform/GlobalHotkeys.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <memory>
#include <xcb/xcb.h>

class QSocketNotifier;
struct _XCBKeySymbols;

// Global shortcuts as passive key grabs on the root window, on a connection of their own whose
// events are read on the main thread. Each combination is grabbed with and without Caps Lock and
// Num Lock, so the locks never disable a shortcut. Detectable auto-repeat and a record of the
// keys down make a held key one press and one release.
//
// The front application sees the shortcut's modifiers go down before the grab takes the key, and
// some toolkits take a modifier that goes up with no key between as a tap of its own (Alt opens
// the menu bar, whose mnemonics then eat what we type). So a shortcut keeps the whole keyboard
// until its key and every modifier are up, and the releases come to us instead. The grab of the
// key itself does not freeze the keyboard until its press is read: a stalled event loop must never
// stop the user's typing everywhere. So a loop that reads the press only after the user has let go
// of everything still lets the application see the modifier go up.
//
// The hold has a time limit, and any other key ends it. A shortcut whose key is still down then
// ends at once, and the key's repeats stay repeats until raw XInput 2 events, which reach us
// whichever window has the keyboard, show the key going up.
class X11GlobalHotkeys : public GlobalHotkeys {
public:
    // Longest time a shortcut keeps the keyboard: a release we never saw must not leave the
    // user unable to type.
    static constexpr std::chrono::milliseconds kKeyboardHoldLimit{5000};

    X11GlobalHotkeys(ShortcutStore& store, Logger& logger,
                     const QByteArray& displayName = X11Connection::sessionDisplayName(),
                     std::chrono::milliseconds keyboardHoldLimit = kKeyboardHoldLimit);
    ~X11GlobalHotkeys() override;

    std::optional<int> carbonKeyCode(quint32 nativeScanCode) const override;
    void deliverPendingKeys() override;

    // Gives the keyboard back now wherever a shortcut holds it whose keys are all up on the
    // server, though their releases may not have been read yet. Key events posted after it
    // reach the focused window, not the hold.
    static void releaseKeyboardsLetGo();

protected:
    Problems updateGrabs(const QList<Grab>& wanted) override;

private:
    // One combination grabbed now, in all its lock variants.
    struct ActiveGrab {
        ShortcutName name;
        xcb_keycode_t keycode;
        uint16_t modifiers;
        friend bool operator==(const ActiveGrab&, const ActiveGrab&) = default;
    };

    bool enableDetectableAutoRepeat();
    void selectRawKeyReleases(bool selected);
    void readModifierMasks();
    std::optional<xcb_keycode_t> keycodeOf(quint32 keysym) const;
    std::optional<ActiveGrab> resolve(const Grab& grab, Problem& problem) const;
    bool grab(const ActiveGrab& grab);
    void ungrab(const ActiveGrab& grab);
    static QString describe(const ActiveGrab& grab);
    QList<uint16_t> lockVariants() const;
    void readEvents();
    void handleQueuedEvents();
    void handleEvent(xcb_generic_event_t* event);
    std::optional<ShortcutName> takePress(xcb_keycode_t keycode, uint16_t state, xcb_timestamp_t at);
    void handleKeyRelease(xcb_keycode_t keycode, std::optional<xcb_timestamp_t> at);
    void handleKeyUp(xcb_keycode_t keycode, quint32 sequence);
    void letGoIfReleaseNeverComes(xcb_keycode_t keycode);
    void giveKeyboardBackBeforeLetGo();
    void holdKeyboard();
    void releaseKeyboardIfLetGo();
    void releaseKeyboard();
    bool shortcutKeysHeld();
    bool isDownOnServer(xcb_keycode_t keycode);
    uint16_t shortcutModifierMask() const;
    void handleMappingChange(xcb_generic_event_t* event);

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<QSocketNotifier> m_notifier;
    _XCBKeySymbols* m_keySymbols = nullptr;
    uint16_t m_altMask = XCB_MOD_MASK_1;
    uint16_t m_superMask = XCB_MOD_MASK_4;
    uint16_t m_numLockMask = XCB_MOD_MASK_2;
    // The keys the modifier map gives a modifier.
    QSet<xcb_keycode_t> m_modifierKeys;
    QList<ActiveGrab> m_active;
    struct Press {
        ShortcutName name;
        // Counts the presses taken: tells a press from a later one of the same key.
        quint64 number;
    };
    // The grabbed keys that are down now, with the press that went to a name.
    QHash<xcb_keycode_t, Press> m_down;
    // Keys whose press ended when the keyboard went back while they were still down, with the
    // sequence number of the look that found them down: their presses are repeats until a release
    // after that look. The opcode of the raw events that bring such a release wherever it goes;
    // none where the server has no XInput 2.1, and a key then counts as up once the hold ends.
    QHash<xcb_keycode_t, quint32> m_downAfterHold;
    std::optional<quint8> m_rawEventsOpcode;
    quint64 m_pressesTaken = 0;
    // Whether a shortcut keeps the keyboard now, and until when at the latest.
    bool m_holdingKeyboard = false;
    QTimer m_keyboardHoldLimit;
};
