#include "X11KeyMap.h"

#include <xkbcommon/xkbcommon.h>

namespace {

// The key actions come along because changing a key's type resizes them too.
constexpr unsigned kMapParts = XkbAllClientInfoMask | XkbKeyActionsMask;

// The character an application reads from `keysym` when Caps Lock applies to it.
char32_t characterOf(KeySym keysym, bool capsLockApplies) {
    if (capsLockApplies) {
        KeySym lower = NoSymbol;
        KeySym upper = NoSymbol;
        XConvertCase(keysym, &lower, &upper);
        keysym = upper;
    }
    return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
}

} // namespace

X11KeyMap::X11KeyMap(Display* display)
    : m_display(display) {}

X11KeyMap::~X11KeyMap() {
    returnBorrowedKeys();
    if (m_xkb) {
        XkbFreeKeyboard(m_xkb, 0, True);
    }
}

bool X11KeyMap::refresh(const XkbStateRec& state) {
    if (m_xkb) {
        XkbFreeKeyboard(m_xkb, 0, True);
    }
    m_xkb = XkbGetMap(m_display, kMapParts, XkbUseCoreKbd);
    if (!m_xkb) {
        return false;
    }
    m_lockedModifiers = state.locked_mods;
    m_group = state.group;
    m_placements.clear();

    // A layout switched by the user since the last run may have taken some of our spare keys.
    for (qsizetype i = m_spareKeys.size() - 1; i >= 0; --i) {
        if (currentSymbol(m_spareKeys[i].keycode) != m_spareKeys[i].lower) {
            m_borrowed.removeOne(m_spareKeys[i].keycode);
            m_spareKeys.removeAt(i);
        }
    }
    if (m_spareKeys.isEmpty()) {
        findSpareKeys();
    }
    return true;
}

std::optional<KeyPlacement> X11KeyMap::placeCharacter(char32_t codePoint) {
    if (auto cached = m_placements.constFind(codePoint); cached != m_placements.constEnd()) {
        return *cached;
    }
    const KeySym keysym = xkb_utf32_to_keysym(codePoint);
    std::optional<KeyPlacement> placement = findOnSpareKeys(keysym);
    if (!placement) {
        placement = findOnLayout(codePoint);
    }
    if (!placement && keysym != NoSymbol) {
        placement = borrowSpareKey(keysym);
    }
    // A borrowed key can be lent again for another character, so only the layout's own keys are remembered.
    if (placement && !isSpare(placement->keycode)) {
        m_placements.insert(codePoint, *placement);
    }
    return placement;
}

std::optional<KeyCode> X11KeyMap::keycodeOf(KeySym keysym) const {
    if (!m_xkb) {
        return std::nullopt;
    }
    std::optional<KeyCode> inOtherGroup;
    for (int keycode = m_xkb->min_key_code; keycode <= m_xkb->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(m_xkb, keycode);
        for (int group = 0; group < groups; ++group) {
            if (XkbKeySymEntry(m_xkb, keycode, 0, group) != keysym) {
                continue;
            }
            if (group == m_group) {
                return static_cast<KeyCode>(keycode);
            }
            if (!inOtherGroup) {
                inOtherGroup = static_cast<KeyCode>(keycode);
            }
        }
    }
    return inOtherGroup;
}

// One change for all borrowed keys, made on a fresh copy of the mapping so the keys between
// them keep what they have now; applications then reload the mapping once, not once per key.
void X11KeyMap::returnBorrowedKeys() {
    for (SpareKey& key : m_spareKeys) {
        key.lower = key.upper = NoSymbol;
    }
    if (m_borrowed.isEmpty()) {
        return;
    }
    if (XkbDescPtr xkb = XkbGetMap(m_display, kMapParts, XkbUseCoreKbd)) {
        XkbMapChangesRec changes = {};
        int noTypes[XkbNumKbdGroups] = {};
        for (KeyCode keycode : std::as_const(m_borrowed)) {
            XkbChangeTypesOfKey(xkb, keycode, 0, XkbGroup1Mask, noTypes, &changes);
        }
        const auto [first, last] = std::minmax_element(m_borrowed.cbegin(), m_borrowed.cend());
        changes.changed |= XkbKeySymsMask;
        changes.first_key_sym = *first;
        changes.num_key_syms = *last - *first + 1;
        XkbChangeMap(m_display, xkb, &changes);
        XSync(m_display, False);
        XkbFreeKeyboard(xkb, 0, True);
    }
    m_borrowed.clear();
}

std::optional<KeyPlacement> X11KeyMap::findOnLayout(char32_t codePoint) const {
    for (int keycode = m_xkb->min_key_code; keycode <= m_xkb->max_key_code; ++keycode) {
        if (isSpare(static_cast<KeyCode>(keycode))) {
            continue;
        }
        if (auto placement = findOnKey(static_cast<KeyCode>(keycode), codePoint)) {
            return placement;
        }
    }
    return std::nullopt;
}

// Translates the key the way the application will: our Shift or none on top of the locked
// modifiers, in the active group, then Caps Lock's upper case where the key type leaves it to
// the application.
std::optional<KeyPlacement> X11KeyMap::findOnKey(KeyCode keycode, char32_t codePoint) const {
    if (XkbKeyNumGroups(m_xkb, keycode) == 0) {
        return std::nullopt;
    }
    for (unsigned shift : {0u, unsigned(ShiftMask)}) {
        const unsigned modifiers = m_lockedModifiers | shift;
        unsigned consumed = 0;
        KeySym keysym = NoSymbol;
        if (!XkbTranslateKeyCode(m_xkb, keycode, XkbBuildCoreState(modifiers, m_group), &consumed, &keysym)) {
            continue;
        }
        const bool capsLockApplies = (modifiers & LockMask) && !(consumed & LockMask);
        if (characterOf(keysym, capsLockApplies) == codePoint) {
            return KeyPlacement{keycode, shift != 0};
        }
    }
    return std::nullopt;
}

std::optional<KeyPlacement> X11KeyMap::findOnSpareKeys(KeySym keysym) {
    for (qsizetype i = 0; i < m_spareKeys.size(); ++i) {
        if (auto placement = placeOnSpareKey(m_spareKeys[i], keysym)) {
            m_spareKeys.move(i, m_spareKeys.size() - 1);
            return placement;
        }
    }
    return std::nullopt;
}

// Caps Lock selects the second level of a letter key and Shift undoes it, as on the layout's own letters.
std::optional<KeyPlacement> X11KeyMap::placeOnSpareKey(const SpareKey& spare, KeySym keysym) const {
    if (keysym == NoSymbol || (keysym != spare.lower && keysym != spare.upper)) {
        return std::nullopt;
    }
    if (spare.lower == spare.upper) {
        return KeyPlacement{spare.keycode, false};
    }
    const bool capsLock = (m_lockedModifiers & LockMask) != 0;
    return KeyPlacement{spare.keycode, (keysym == spare.upper) != capsLock};
}

// Lends the spare key used longest ago. Its key type is set with the symbols, so that Caps Lock
// and Shift select the case exactly as placeOnSpareKey() expects.
std::optional<KeyPlacement> X11KeyMap::borrowSpareKey(KeySym keysym) {
    if (m_spareKeys.isEmpty()) {
        return std::nullopt;
    }
    SpareKey spare{m_spareKeys.first().keycode};
    XConvertCase(keysym, &spare.lower, &spare.upper);
    const bool cased = spare.lower != spare.upper;
    int type = cased ? XkbAlphabeticIndex : XkbOneLevelIndex;
    XkbMapChangesRec changes = {};
    if (XkbChangeTypesOfKey(m_xkb, spare.keycode, 1, XkbGroup1Mask, &type, &changes) != Success) {
        return std::nullopt;
    }
    if (!cased) {
        spare.lower = spare.upper = keysym;
    }
    XkbKeySymEntry(m_xkb, spare.keycode, 0, 0) = spare.lower;
    if (cased) {
        XkbKeySymEntry(m_xkb, spare.keycode, 1, 0) = spare.upper;
    }
    changes.changed |= XkbKeySymsMask;
    changes.first_key_sym = spare.keycode;
    changes.num_key_syms = 1;
    if (!XkbChangeMap(m_display, m_xkb, &changes)) {
        return std::nullopt;
    }
    m_spareKeys.removeFirst();
    m_spareKeys.append(spare);
    if (!m_borrowed.contains(spare.keycode)) {
        m_borrowed.append(spare.keycode);
    }
    return placeOnSpareKey(spare, keysym);
}

void X11KeyMap::findSpareKeys() {
    for (int keycode = m_xkb->min_key_code; keycode <= m_xkb->max_key_code; ++keycode) {
        const bool bound = m_xkb->map->modmap && m_xkb->map->modmap[keycode] != 0;
        if (currentSymbol(static_cast<KeyCode>(keycode)) == NoSymbol && !bound) {
            m_spareKeys.append(SpareKey{static_cast<KeyCode>(keycode)});
        }
    }
}

bool X11KeyMap::isSpare(KeyCode keycode) const {
    return std::any_of(m_spareKeys.begin(), m_spareKeys.end(),
                       [keycode](const SpareKey& spare) { return spare.keycode == keycode; });
}

KeySym X11KeyMap::currentSymbol(KeyCode keycode) const {
    const int groups = XkbKeyNumGroups(m_xkb, keycode);
    for (int group = 0; group < groups; ++group) {
        const int width = XkbKeyGroupWidth(m_xkb, keycode, group);
        for (int level = 0; level < width; ++level) {
            if (KeySym keysym = XkbKeySymEntry(m_xkb, keycode, level, group); keysym != NoSymbol) {
                return keysym;
            }
        }
    }
    return NoSymbol;
}
