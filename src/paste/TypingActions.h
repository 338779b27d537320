#pragma once

#include "platform/KeyAction.h"

#include <QList>
#include <QString>

// The typing tokens: markers in generated text that stand for keys.
inline constexpr QStringView kReturnToken = u"<qrb_return>";
inline constexpr QStringView kShiftReturnToken = u"<qrb_shift_return>";
inline constexpr QStringView kTabToken = u"<qrb_tab>";
inline constexpr QStringView kShiftTabToken = u"<qrb_shift_tab>";

// The key presses that type `text`: one per character (a whole grapheme cluster, so a combined
// emoji travels as one), and the named key of each typing token spelled exactly. "<qrb_return>"
// presses Tab instead of Return when `replaceEnterWithTab`. A line break in the text is pressed
// as Shift+Return and a tab character as Tab, because a character alone cannot make either.
QList<KeyAction> typingActions(const QString& text, bool replaceEnterWithTab);

// The number of characters (grapheme clusters) in `text`.
qsizetype characterCount(const QString& text);
