#pragma once

#include "platform/ShortcutName.h"
#include "platform/StoredShortcut.h"

// The key that pastes the first queued result from anywhere: Alt+Shift+V. (Alt+Tab, the other
// obvious choice, belongs to the window manager's switcher.)
namespace PasteShortcut {

const ShortcutName& name();
StoredShortcut binding();
// Whether a key press in one of our own windows is that key.
bool matches(int key, Qt::KeyboardModifiers modifiers);

} // namespace PasteShortcut
