#pragma once

#include <QHash>
#include <QList>
#include <cstdint>
#include <optional>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Where a keysym sits on the keyboard as the focused application will read it: the key to
// press, and whether Shift must be held for it.
struct KeyPlacement {
    KeyCode keycode = 0;
    bool withShift = false;
};

// The keyboard mapping of one X connection, seen the way applications translate keys (active
// layout group, Caps Lock). A keysym the layout lacks is put on a spare key, one of a ring of
// keys that have no symbols; those borrowed keys keep their symbol until returnBorrowedKeys(),
// because applications read the changed mapping lazily and would lose the character otherwise.
class X11KeyMap {
public:
    explicit X11KeyMap(Display* display);
    ~X11KeyMap();
    X11KeyMap(const X11KeyMap&) = delete;
    X11KeyMap& operator=(const X11KeyMap&) = delete;

    // Reads the mapping and the lock and group state afresh; false when the server gave none.
    bool refresh(const XkbStateRec& state);

    // The key (and Shift) that types `codePoint`, borrowing a spare key when the layout has none.
    std::optional<KeyPlacement> placeCharacter(char32_t codePoint);
    // The key whose first level is `keysym` (Return, Tab, a letter for a chord, a modifier),
    // preferring the active group.
    std::optional<KeyCode> keycodeOf(KeySym keysym) const;

    // Gives every borrowed key its empty mapping back.
    void returnBorrowedKeys();
    bool hasBorrowedKeys() const { return !m_borrowed.isEmpty(); }

private:
    // A key without symbols of its own; while borrowed it holds one character, with its upper
    // case on the second level when it has one (the server then treats it as a letter key).
    struct SpareKey {
        KeyCode keycode;
        KeySym lower = NoSymbol; // NoSymbol while unused
        KeySym upper = NoSymbol;
    };

    std::optional<KeyPlacement> findOnLayout(char32_t codePoint) const;
    std::optional<KeyPlacement> findOnKey(KeyCode keycode, char32_t codePoint) const;
    std::optional<KeyPlacement> findOnSpareKeys(KeySym keysym);
    std::optional<KeyPlacement> placeOnSpareKey(const SpareKey& spare, KeySym keysym) const;
    std::optional<KeyPlacement> borrowSpareKey(KeySym keysym);
    void findSpareKeys();
    bool isSpare(KeyCode keycode) const;
    KeySym currentSymbol(KeyCode keycode) const;

    Display* m_display;
    XkbDescPtr m_xkb = nullptr;
    unsigned m_lockedModifiers = 0;
    int m_group = 0;
    // Least recently used first.
    QList<SpareKey> m_spareKeys;
    QList<KeyCode> m_borrowed;
    QHash<char32_t, KeyPlacement> m_placements;
};
