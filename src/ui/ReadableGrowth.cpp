/*
 * Walks two documents from the top while their paragraphs match in text and formats, then measures
 * what follows the last match in the old one.
 */
#include "ui/ReadableGrowth.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

bool sameParagraph(const QTextBlock& one, const QTextBlock& other)
{
    return one.text() == other.text() && one.blockFormat() == other.blockFormat() &&
           one.charFormat() == other.charFormat() && one.textFormats() == other.textFormats();
}

} // namespace

std::optional<ReadableGrowth> readableGrowth(const QTextDocument& before, const QTextDocument& after)
{
    QTextBlock was = before.firstBlock();
    QTextBlock is = after.firstBlock();
    if (before.isEmpty() || !sameParagraph(was, is)) {
        return std::nullopt;
    }
    while (was.next().isValid() && is.next().isValid() && sameParagraph(was.next(), is.next())) {
        was = was.next();
        is = is.next();
    }
    // From the end of the last paragraph that stayed: the break before the first one that changed.
    const int beforeEnd = before.characterCount() - 1;
    // When "one", "two" becomes "one", "two more", the first paragraph ends at 3 and the old text
    // at 7: `dropped` is 4 and `from` is 3.
    return ReadableGrowth{beforeEnd - (was.position() + was.length() - 1), is.position() + is.length() - 1};
}
