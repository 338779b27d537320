#pragma once

#include "X11LentKeyRecord.h"

#include <QHash>
#include <QList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Where a character sits on the keyboard as the focused application will read it: the key to
// press, and the modifier keys (Shift, the third-level shift) to hold for it.
struct KeyPlacement {
    KeyCode keycode = 0;
    bool withShift = false;
    bool withLevel3 = false;
};

// The keyboard mapping of one X connection, seen the way applications translate keys (active
// layout group, Caps Lock). A character the layout lacks is put on a spare key, one that has no
// symbols (see mayLend()). A spare key holds up to four characters, one per level, and gets its
// empty mapping back when it is returned.
//
// Applications read a changed mapping lazily: one that lags behind would translate a key event
// with whatever the key holds when it catches up. So a spare key keeps its characters for
// `keepTime` after the last event typed with it, and all borrowed keys keep theirs until
// returnBorrowedKeys(). Spare keys are lent for several characters in one mapping change, because
// every change makes every application reload the whole mapping. What is lent is noted in the
// user's runtime folder until it is returned, and a key map made gives back first what the key
// maps of ended processes left lent on the same display.
class X11KeyMap {
public:
    using Clock = std::chrono::steady_clock;

    X11KeyMap(Display* display, std::chrono::milliseconds keepTime);
    ~X11KeyMap();
    X11KeyMap(const X11KeyMap&) = delete;
    X11KeyMap& operator=(const X11KeyMap&) = delete;

    // Reads the mapping and the lock and group state afresh; false when the server gave none.
    bool refresh(const XkbStateRec& state);

    // The key that types `codePoint` now. When only a spare key can, the characters of `upcoming`
    // (those typed next) that the layout lacks get spare keys in the same change, as far as keys
    // are free. Nullopt when no key can type it now: either no key ever can, or every spare key
    // was typed with too recently (see timeUntilSpareKeyIsFree()).
    std::optional<KeyPlacement> placeCharacter(char32_t codePoint, std::span<const char32_t> upcoming = {});
    // How long until some spare key may take new characters; nullopt when there are no spare keys.
    std::optional<Clock::duration> timeUntilSpareKeyIsFree() const;

    // The key whose first level is `keysym` (Return, Tab, a letter for a chord, a modifier),
    // preferring the active group.
    std::optional<KeyCode> keycodeOf(KeySym keysym) const;

    // When this connection last changed the mapping for characters; none before the first change.
    std::optional<Clock::time_point> lastChange() const { return m_lastChange; }

    // Gives every borrowed key its empty mapping back.
    void returnBorrowedKeys();
    bool hasBorrowedKeys() const { return !m_borrowed.isEmpty(); }

    // How many keys may be lent, as the last refresh() found them.
    qsizetype spareKeyCount() const { return m_spareKeys.size(); }

    // Whether a key with `symbols` (those of all its groups and levels) may be lent to characters.
    static bool mayLend(const QList<KeySym>& symbols, bool boundToModifier);

private:
    // A key without symbols of its own. While borrowed it holds characters by level; a cased
    // character comes with its other case on the neighbouring level, as on a letter key.
    struct SpareKey {
        KeyCode keycode;
        QList<KeySym> levels = {}; // empty while unused
        std::optional<Clock::time_point> lastTyped = {};
    };
    // The symbols one character needs on a key: itself, or its lower and upper case.
    using CaseGroup = QList<KeySym>;

    std::optional<KeyPlacement> findOnLayout(char32_t codePoint);
    std::optional<KeyPlacement> findOnKey(KeyCode keycode, char32_t codePoint, unsigned lockedModifiers,
                                          bool level3Allowed) const;
    std::optional<KeyPlacement> typeOnSpareKey(char32_t codePoint);
    qsizetype spareKeyHolding(KeySym keysym) const;
    void lendSpareKeys(char32_t codePoint, std::span<const char32_t> upcoming);
    QList<CaseGroup> charactersToLend(char32_t codePoint, std::span<const char32_t> upcoming, QList<KeyCode>& needed);
    bool isFree(const SpareKey& key, Clock::time_point now) const;
    bool putOnKey(SpareKey& key, const QList<CaseGroup>& groups);
    bool everyLevelTypable(const SpareKey& key) const;
    void findSpareKeys();
    bool isSpare(KeyCode keycode) const;
    X11LentKeyRecord::LentKeys lentKeys() const;

    Display* m_display;
    std::chrono::milliseconds m_keepTime;
    XkbDescPtr m_xkb = nullptr;
    unsigned m_lockedModifiers = 0;
    unsigned m_level3Modifier = 0; // the real modifier of the third-level shift key; 0 when none
    int m_group = 0;
    // Least recently typed first.
    QList<SpareKey> m_spareKeys;
    QList<KeyCode> m_borrowed;
    QHash<char32_t, std::optional<KeyPlacement>> m_onLayout;
    std::optional<Clock::time_point> m_lastChange;
    X11LentKeyRecord m_record;
};
