#pragma once

#include <QString>

class UserDefaults;

// Which side sections the popup shows. Each layout (docked at the right edge or floating) keeps
// its own pair in the user defaults; a docked popup shows the clipboard section until told not to.
struct PopupLayoutFlags {
    bool showMagicClipboard = false;
    bool showSpells = false;

    // The stored pair of the layout; a value that is absent or not a boolean takes its default.
    static PopupLayoutFlags load(const UserDefaults& defaults, bool snappedRight);

    static QString magicClipboardKey(bool snappedRight);
    static QString spellsKey(bool snappedRight);
};
