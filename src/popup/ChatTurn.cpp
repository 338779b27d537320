#include "popup/ChatTurn.h"

#include "paste/TypingActions.h"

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
        response = response.value_or(QString()) + typingTokensAsText(text);
        return true;
    case TurnContentKind::thinking:
        thinking += text;
        return true;
    case TurnContentKind::pastePreview:
        pastePreview = pastePreview.value_or(QString()) + text;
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
