#pragma once

#include "popup/TranscriptHtml.h"

#include <QString>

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
TranscriptCopy transcriptReadableCopy(const TranscriptState& state);
