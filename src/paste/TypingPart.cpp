/*
 * Splits text into alternating runs of tabs and other characters, extending the last part until
 * the kind changes.
 */
#include "TypingPart.h"

QList<TypingPart> typingParts(const QString& text)
{
    QList<TypingPart> parts;
    for (const QChar c : text) {
        const bool tab = c == u'\t';
        if (parts.isEmpty() || parts.last().pastedTabs != tab) {
            parts.append({QString(), tab});
        }
        parts.last().text += c;
    }
    return parts;
}
