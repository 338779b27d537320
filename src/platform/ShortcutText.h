#pragma once

#include "ShortcutName.h"

#include <QString>
#include <functional>
#include <optional>

// How the application's texts name a global shortcut: by the keys of its stored binding ("Alt+C"),
// read when the text is made, so a remapped shortcut is named as the user bound it; none while
// it has no binding. The application's is ShortcutStore::keysText.
using ShortcutText = std::function<std::optional<QString>(const ShortcutName& name)>;

namespace ShortcutTexts {

// The shortcut's keys as `text` gives them; none also without a `text`.
std::optional<QString> keys(const ShortcutText& text, const ShortcutName& name);
// What a sentence says for a shortcut with those keys: them, or "(no shortcut set)".
QString inSentence(const std::optional<QString>& keys);
QString inSentence(const ShortcutText& text, const ShortcutName& name);

} // namespace ShortcutTexts
