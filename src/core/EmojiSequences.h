#pragma once

#include <QList>
#include <QString>

// Qt picks a font per character, so in an emoji sequence such as the man mage (mage, joiner, male
// sign, emoji selector) the sign comes from the text font, which has one, and the sequence falls
// apart into a mage and a sign. Text that shows such sequences sets each of them in the colour
// emoji font as a whole; these are the sequences.
namespace EmojiSequences {

inline const QString fontFamily = QStringLiteral("Noto Color Emoji");

// A run of `text`: where it starts and how long it is, in UTF-16 units.
struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The user-perceived characters of `text` that hold a joiner or an emoji selector, in order.
QList<Range> in(QStringView text);

} // namespace EmojiSequences
