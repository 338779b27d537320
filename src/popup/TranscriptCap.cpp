/*
 * Cuts copies of a turn's texts to the shown length and leaves the turn itself whole. Each text is
 * first cut by length; an answer or suggestion that then counts as markup may be cut again,
 * further back.
 */
#include "popup/TranscriptCap.h"

#include "core/HtmlTagPattern.h"
#include "popup/TranscriptHtml.h"

namespace {

bool isLong(const QString& text)
{
    return text.size() > TranscriptCap::kShownLength;
}

} // namespace

QString TranscriptCap::shownPart(const QString& text)
{
    const QString shown = shownTextPart(text);
    if (shown.size() == text.size() || transcriptContentKind(shown) != TranscriptContentKind::html) {
        return shown;
    }
    return shown.left(wholeMarkupPrefix(text, kShownLength));
}

QString TranscriptCap::shownTextPart(const QString& text)
{
    if (!isLong(text)) {
        return text;
    }
    // A character stored as a surrogate pair may straddle the limit: if the unit at index 262143
    // is a high surrogate, 262143 units are kept, not 262144.
    const bool splitsCharacter = text.at(kShownLength - 1).isHighSurrogate();
    return text.left(splitsCharacter ? kShownLength - 1 : kShownLength);
}

ChatTurn TranscriptCap::shownTurn(const ChatTurn& turn)
{
    ChatTurn shown = turn;
    if (shown.response) {
        shown.response = shownPart(*shown.response);
    }
    shown.thinking = shownTextPart(shown.thinking);
    if (shown.pastePreview) {
        shown.pastePreview = shownPart(*shown.pastePreview);
    }
    return shown;
}

// Length alone decides, as in shownTextPart, so a text of exactly kShownLength is not cut.
bool TranscriptCap::isCut(const ChatTurn& turn)
{
    return isLong(turn.response.value_or(QString())) || isLong(turn.thinking) ||
           isLong(turn.pastePreview.value_or(QString()));
}
