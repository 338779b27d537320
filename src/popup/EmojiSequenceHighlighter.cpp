/*
 * Qt calls highlightBlock for a block whenever its text changes; the ranges found count from the
 * start of that block, as setFormat expects.
 */
#include "EmojiSequenceHighlighter.h"

#include "core/EmojiSequences.h"

EmojiSequenceHighlighter::EmojiSequenceHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
}

void EmojiSequenceHighlighter::highlightBlock(const QString& text)
{
    QTextCharFormat emoji;
    emoji.setFontFamilies({EmojiSequences::fontFamily});
    for (const EmojiSequences::Range& sequence : EmojiSequences::in(text)) {
        setFormat(int(sequence.start), int(sequence.length), emoji);
    }
}
