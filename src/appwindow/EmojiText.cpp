/*
 * Finds emoji sequences in a text and wraps each in a span with its own font, escaping everything
 * between them.
 */
#include "EmojiText.h"

#include "core/EmojiSequences.h"

namespace {

QString plainHtml(QStringView text)
{
    // Escaping comes first; the other way round, the inserted "<br>" would be escaped too and show
    // as text.
    return text.toString().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

namespace EmojiText {

bool hasEmojiSequence(const QString& text)
{
    return !EmojiSequences::in(text).isEmpty();
}

// Copies the gap before each sequence, then the sequence, and moves `start` past it. This relies
// on the ranges being in ascending order without overlap.
QString richText(const QString& text)
{
    QString html;
    qsizetype start = 0;
    for (const EmojiSequences::Range& sequence : EmojiSequences::in(text)) {
        html += plainHtml(QStringView(text).mid(start, sequence.start - start));
        html += QStringLiteral("<span style=\"font-family: '") + EmojiSequences::fontFamily + QStringLiteral("'\">") +
                text.mid(sequence.start, sequence.length) + QStringLiteral("</span>");
        start = sequence.start + sequence.length;
    }
    return html + plainHtml(QStringView(text).mid(start));
}

} // namespace EmojiText
