#pragma once

#include <QString>

// Qt picks a font per character, so in an emoji sequence such as the man mage (mage, joiner, male
// sign, emoji selector) the sign comes from the text font, which has one, and the sequence falls
// apart into a mage and a sign. Sequences with a joiner or an emoji selector are therefore set in
// the colour emoji font as a whole, through a label's rich text.
namespace EmojiText {

// Whether `text` holds a sequence that needs the emoji font to stay whole.
bool hasEmojiSequence(const QString& text);

// `text` as rich text of the same look: escaped, its line breaks kept, every emoji sequence set
// in the colour emoji font.
QString richText(const QString& text);

} // namespace EmojiText
