#pragma once

#include "X11Connection.h"
#include "platform/GlobalHotkeys.h"

#include <QHash>
#include <memory>
#include <xcb/xcb.h>

class QSocketNotifier;
struct _XCBKeySymbols;

// Global shortcuts as passive key grabs on the root window, on a connection of their own whose
// events are read on the main thread. Each combination is grabbed with and without Caps Lock and
// Num Lock, so the locks never disable a shortcut. Detectable auto-repeat and a record of the
// keys down make a held key one press and one release.
class X11GlobalHotkeys : public GlobalHotkeys {
public:
    X11GlobalHotkeys(ShortcutStore& store, Logger& logger,
                     const QByteArray& displayName = X11Connection::sessionDisplayName());
    ~X11GlobalHotkeys() override;

    std::optional<int> carbonKeyCode(quint32 nativeScanCode) const override;
    void deliverPendingKeys() override;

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
    void readModifierMasks();
    std::optional<xcb_keycode_t> keycodeOf(quint32 keysym) const;
    std::optional<ActiveGrab> resolve(const Grab& grab, Problem& problem) const;
    bool grab(const ActiveGrab& grab);
    void ungrab(const ActiveGrab& grab);
    QList<uint16_t> lockVariants() const;
    void readEvents();
    void handleKeyPress(xcb_keycode_t keycode, uint16_t state, KeyEventTime at);
    void handleKeyRelease(xcb_keycode_t keycode, KeyEventTime at);
    void handleMappingChange(xcb_generic_event_t* event);

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<QSocketNotifier> m_notifier;
    _XCBKeySymbols* m_keySymbols = nullptr;
    uint16_t m_altMask = XCB_MOD_MASK_1;
    uint16_t m_superMask = XCB_MOD_MASK_4;
    uint16_t m_numLockMask = XCB_MOD_MASK_2;
    QList<ActiveGrab> m_active;
    // The grabbed keys that are down now, with the name their press went to.
    QHash<xcb_keycode_t, ShortcutName> m_down;
};
