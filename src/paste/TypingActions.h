#pragma once

#include "platform/KeyAction.h"

#include <QList>
#include <QString>

// The typing tokens: markers in generated text that stand for keys.
inline constexpr QStringView kReturnToken = u"<qrb_return>";
inline constexpr QStringView kShiftReturnToken = u"<qrb_shift_return>";
inline constexpr QStringView kTabToken = u"<qrb_tab>";
inline constexpr QStringView kShiftTabToken = u"<qrb_shift_tab>";

// What typing a text presses, and the control characters of it that no key stands for.
struct TypingActions {
    QList<KeyAction> keys;
    // Dropped in the order met: a backspace, delete or escape in generated text would otherwise
    // become that key and undo the user's own text or close their dialog.
    QString droppedControls;
};

// The key presses that type `text`: one per character (a whole grapheme cluster, so a combined
// emoji travels as one), and the named key of each typing token spelled exactly. "<qrb_return>"
// presses Tab instead of Return when `replaceEnterWithTab`. A line break in the text is pressed
// as Shift+Return and a tab character as Tab, because a character alone cannot make either. Every
// other C0 or C1 control character and DEL is dropped.
TypingActions typingActions(const QString& text, bool replaceEnterWithTab);

// The number of characters (grapheme clusters) in `text`.
qsizetype characterCount(const QString& text);
