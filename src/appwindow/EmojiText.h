#pragma once

#include <QString>

// A label's text with its emoji sequences kept whole (see EmojiSequences), through rich text.
namespace EmojiText {

// Whether `text` holds a sequence that needs the emoji font to stay whole.
bool hasEmojiSequence(const QString& text);

// `text` as rich text of the same look: escaped, its line breaks kept, every emoji sequence set
// in the colour emoji font.
QString richText(const QString& text);

} // namespace EmojiText
