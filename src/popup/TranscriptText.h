#pragma once

#include "popup/TranscriptHtml.h"

#include <QString>
#include <functional>
#include <optional>

// The transcript as a reader sees it, for the clipboard: the selection, then each shown question
// with its answer and its paste suggestion. The reasoning, folded away on the page, is left out,
// and so are the page's own boxes and buttons. Built from the whole thread, so it holds every word
// of an answer the page shows only the start of.
struct TranscriptCopy {
    // Each label and content a paragraph of its own, markup rendered to its text.
    QString text;
    // For an editor that takes rich text: each label a paragraph, each content with its formatting
    // (ReadableHtmlWriter for markup), a plain text's lines and links, a table, an image.
    QString html;
};
// Each content's markup is parsed whole; before each, `givenUp` is asked whether the copy is still
// wanted, and once it says it is not, the copy stops there and gives nothing.
std::optional<TranscriptCopy> transcriptReadableCopy(const TranscriptState& state,
                                                     const std::function<bool()>& givenUp = {});
