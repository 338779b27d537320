#include "popup/ChatTurn.h"

#include "paste/TypingActions.h"

namespace {

void appendTo(std::optional<QString>& text, const QString& more)
{
    if (!text) {
        text.emplace();
    }
    // A copy of the turns can hold the text when more comes (the transcript being copied on a worker
    // thread). Its own copy would be made just long enough for what it holds, and the next piece
    // would copy it all again: it is made with room to grow instead.
    if (!text->isDetached()) {
        text->reserve(2 * (text->size() + more.size()));
    }
    text->append(more);
}

} // namespace

ChatTurn ChatTurn::begun(const QString& query)
{
    ChatTurn turn;
    turn.id = QUuid::createUuid();
    turn.query = query;
    turn.isStreaming = true;
    return turn;
}

bool ChatTurn::append(const QString& text, TurnContentKind kind)
{
    switch (kind) {
    case TurnContentKind::response:
        if (!isStreaming) {
            return false;
        }
        // In place, as the others: a long answer grows by its new text alone, not by a copy of
        // what it has.
        appendTo(response, typingTokensAsText(text));
        return true;
    case TurnContentKind::thinking:
        thinking += text;
        return true;
    case TurnContentKind::pastePreview:
        appendTo(pastePreview, text);
        return true;
    }
    return false;
}

QString typingTokensAsText(QString text)
{
    return text.replace(kReturnToken.toString(), QStringLiteral("\n"))
        .replace(kShiftReturnToken.toString(), QStringLiteral("\n"))
        .replace(kTabToken.toString(), QStringLiteral("\t"))
        .replace(kShiftTabToken.toString(), QStringLiteral("\t"));
}
