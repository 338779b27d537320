/*
 * Walks a text by grapheme clusters and collects the ranges of those that isEmojiSequence()
 * accepts, after the same test on the whole text has let plain text return early.
 */
#include "EmojiSequences.h"

#include <QTextBoundaryFinder>

namespace {

constexpr char16_t kJoiner = 0x200D;
constexpr char16_t kEmojiSelector = 0xFE0F;

bool isEmojiSequence(QStringView cluster)
{
    return cluster.contains(QChar(kJoiner)) || cluster.contains(QChar(kEmojiSelector));
}

} // namespace

namespace EmojiSequences {

QList<Range> in(QStringView text)
{
    QList<Range> sequences;
    if (!isEmojiSequence(text)) {
        return sequences;
    }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    // Each boundary ends one cluster and starts the next; -1 means the text is used up.
    for (qsizetype end = clusters.toNextBoundary(); end != -1; end = clusters.toNextBoundary()) {
        if (isEmojiSequence(text.mid(start, end - start))) {
            sequences.append(Range{start, end - start});
        }
        start = end;
    }
    return sequences;
}

} // namespace EmojiSequences
