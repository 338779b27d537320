#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// One key a shortcut can use: its stored key code, the X keysym it stands for (the keysym of the
// key's first level) and the name shown to users.
struct ShortcutKey {
    int carbonKeyCode;
    quint32 keysym;
    const char* displayName;
    bool isFunctionKey;
};

// The one table between stored key codes and the keyboard's keys: letters, digits, punctuation,
// function keys, Return, Tab, Space, Escape, Backspace, Delete and the arrows.
class ShortcutKeyTable {
public:
    static std::optional<ShortcutKey> byCarbonKeyCode(int carbonKeyCode);
    static std::optional<ShortcutKey> byKeysym(quint32 keysym);
};
