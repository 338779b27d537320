/*
 * Translates between Carbon key codes and X11 keysyms through one constant table of keys. Each
 * lookup scans the rows by one of the two numbers and returns a copy of the whole row, so a caller
 * that has either number gets the other along with the key's label. A number without a row gives
 * no value.
 */
#include "ShortcutKeyTable.h"

#include <X11/keysym.h>
#include <algorithm>
#include <array>

namespace {

// The values are positional: code, keysym, label, and a flag that is true for the rows F1 to F20
// and false for the rest. Codes do not follow the characters, so 22 is "6" and 23 is "5", and a
// row cannot be worked out from its neighbours. The codes and keysyms each occur once; with a
// duplicate, a lookup would find the first row only. The rows stand in code order, but the scans
// do not depend on it.
constexpr std::array kKeys = {
    ShortcutKey{0, XK_a, "A", false},
    ShortcutKey{1, XK_s, "S", false},
    ShortcutKey{2, XK_d, "D", false},
    ShortcutKey{3, XK_f, "F", false},
    ShortcutKey{4, XK_h, "H", false},
    ShortcutKey{5, XK_g, "G", false},
    ShortcutKey{6, XK_z, "Z", false},
    ShortcutKey{7, XK_x, "X", false},
    ShortcutKey{8, XK_c, "C", false},
    ShortcutKey{9, XK_v, "V", false},
    ShortcutKey{11, XK_b, "B", false},
    ShortcutKey{12, XK_q, "Q", false},
    ShortcutKey{13, XK_w, "W", false},
    ShortcutKey{14, XK_e, "E", false},
    ShortcutKey{15, XK_r, "R", false},
    ShortcutKey{16, XK_y, "Y", false},
    ShortcutKey{17, XK_t, "T", false},
    ShortcutKey{18, XK_1, "1", false},
    ShortcutKey{19, XK_2, "2", false},
    ShortcutKey{20, XK_3, "3", false},
    ShortcutKey{21, XK_4, "4", false},
    ShortcutKey{22, XK_6, "6", false},
    ShortcutKey{23, XK_5, "5", false},
    ShortcutKey{24, XK_equal, "=", false},
    ShortcutKey{25, XK_9, "9", false},
    ShortcutKey{26, XK_7, "7", false},
    ShortcutKey{27, XK_minus, "-", false},
    ShortcutKey{28, XK_8, "8", false},
    ShortcutKey{29, XK_0, "0", false},
    ShortcutKey{30, XK_bracketright, "]", false},
    ShortcutKey{31, XK_o, "O", false},
    ShortcutKey{32, XK_u, "U", false},
    ShortcutKey{33, XK_bracketleft, "[", false},
    ShortcutKey{34, XK_i, "I", false},
    ShortcutKey{35, XK_p, "P", false},
    ShortcutKey{36, XK_Return, "Return", false},
    ShortcutKey{37, XK_l, "L", false},
    ShortcutKey{38, XK_j, "J", false},
    ShortcutKey{39, XK_apostrophe, "'", false},
    ShortcutKey{40, XK_k, "K", false},
    ShortcutKey{41, XK_semicolon, ";", false},
    ShortcutKey{42, XK_backslash, "\\", false},
    ShortcutKey{43, XK_comma, ",", false},
    ShortcutKey{44, XK_slash, "/", false},
    ShortcutKey{45, XK_n, "N", false},
    ShortcutKey{46, XK_m, "M", false},
    ShortcutKey{47, XK_period, ".", false},
    ShortcutKey{48, XK_Tab, "Tab", false},
    ShortcutKey{49, XK_space, "Space", false},
    ShortcutKey{50, XK_grave, "`", false},
    ShortcutKey{51, XK_BackSpace, "Backspace", false},
    ShortcutKey{53, XK_Escape, "Escape", false},
    ShortcutKey{64, XK_F17, "F17", true},
    ShortcutKey{79, XK_F18, "F18", true},
    ShortcutKey{80, XK_F19, "F19", true},
    ShortcutKey{90, XK_F20, "F20", true},
    ShortcutKey{96, XK_F5, "F5", true},
    ShortcutKey{97, XK_F6, "F6", true},
    ShortcutKey{98, XK_F7, "F7", true},
    ShortcutKey{99, XK_F3, "F3", true},
    ShortcutKey{100, XK_F8, "F8", true},
    ShortcutKey{101, XK_F9, "F9", true},
    ShortcutKey{103, XK_F11, "F11", true},
    ShortcutKey{105, XK_F13, "F13", true},
    ShortcutKey{106, XK_F16, "F16", true},
    ShortcutKey{107, XK_F14, "F14", true},
    ShortcutKey{109, XK_F10, "F10", true},
    ShortcutKey{111, XK_F12, "F12", true},
    ShortcutKey{113, XK_F15, "F15", true},
    ShortcutKey{117, XK_Delete, "Delete", false},
    ShortcutKey{118, XK_F4, "F4", true},
    ShortcutKey{120, XK_F2, "F2", true},
    ShortcutKey{122, XK_F1, "F1", true},
    ShortcutKey{123, XK_Left, "Left", false},
    ShortcutKey{124, XK_Right, "Right", false},
    ShortcutKey{125, XK_Down, "Down", false},
    ShortcutKey{126, XK_Up, "Up", false},
};

} // namespace

// Code 0 is the A key, so zero cannot serve as a sign for no key. Gaps in the numbering are
// ordinary misses: 36 gives the Return row, 10 gives no value.
std::optional<ShortcutKey> ShortcutKeyTable::byCarbonKeyCode(int carbonKeyCode)
{
    const auto found = std::find_if(kKeys.begin(), kKeys.end(),
                                    [&](const ShortcutKey& key) { return key.carbonKeyCode == carbonKeyCode; });
    return found == kKeys.end() ? std::nullopt : std::optional(*found);
}

// The match is exact, and letters are listed by their lower-case keysyms: XK_a finds the A row,
// XK_A finds none. The same holds for other shifted symbols, so XK_exclam does not find the "1"
// row.
std::optional<ShortcutKey> ShortcutKeyTable::byKeysym(quint32 keysym)
{
    const auto found =
        std::find_if(kKeys.begin(), kKeys.end(), [&](const ShortcutKey& key) { return key.keysym == keysym; });
    return found == kKeys.end() ? std::nullopt : std::optional(*found);
}
