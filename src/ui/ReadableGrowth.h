#pragma once

#include <optional>

class QTextDocument;

// How the rich text of a block became its next version when the paragraphs it began with stayed as
// they were, as a stream that grows the block's end does: the text from the first paragraph that
// changed on is `dropped` characters long and is now the new version's text from position `from`
// on, which begins with the paragraph break before it. A view that holds the block at its end
// replaces that alone and lays out no more than it.
struct ReadableGrowth {
    int dropped = 0;
    int from = 0;
};

// None when the first paragraph changed too (or `before` is empty): the block is made anew.
std::optional<ReadableGrowth> readableGrowth(const QTextDocument& before, const QTextDocument& after);
