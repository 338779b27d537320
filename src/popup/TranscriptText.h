#pragma once

#include "popup/TranscriptHtml.h"

#include <QString>

// The transcript as a reader sees it, as plain text: the selection, then each shown question with
// its answer and its paste suggestion, each a paragraph of its own, markup rendered to its text.
// The reasoning, folded away on the page, is left out. Built from the whole thread, so it holds
// every word of an answer the page shows only the start of.
QString transcriptReadableText(const TranscriptState& state);
