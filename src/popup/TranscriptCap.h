#pragma once

#include "popup/ChatTurn.h"

#include <QString>

// How much of one answer the transcript shows: of each of its texts (its reasoning, its answer and
// its paste suggestion) at most kShownLength characters. The rest is kept, to copy and to paste,
// but not shown, so no answer costs the views more than this however long it grows.
struct TranscriptCap {
    static constexpr qsizetype kShownLength = 256 * 1024;

    // An answer's or a suggestion's `text` as far as it is shown: cut at kShownLength, never inside
    // a character, nor, where it is shown as markup, inside a tag, comment or character reference
    // (the page would show what is left of one as text).
    static QString shownPart(const QString& text);
    // Reasoning, always shown as text, as far as it is shown: cut at kShownLength, never inside a
    // character.
    static QString shownTextPart(const QString& text);
    // The turn as far as the transcript shows it.
    static ChatTurn shownTurn(const ChatTurn& turn);
    // Whether the transcript leaves out part of the turn.
    static bool isCut(const ChatTurn& turn);
};
