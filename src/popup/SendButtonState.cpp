/*
 * Derives the send button's symbol, tooltip and enabled flag from the arguments alone, deciding by
 * mode first, then by answer and input.
 */
#include "popup/SendButtonState.h"

SendButtonState SendButtonState::make(const QString& mode, const QString& hintInput, bool lastTurnHasResponse,
                                      const std::optional<QString>& originatingAppName)
{
    const bool inputEmpty = hintInput.trimmed().isEmpty();
    // Agent mode can send blank input; other modes need some text or an answer to the newest turn.
    const bool enabled = !inputEmpty || mode == QLatin1String("Agent") || lastTurnHasResponse;
    const QString arrow = QStringLiteral("arrow.up");
    if (mode == QLatin1String("Agent")) {
        return {arrow, QStringLiteral("Send message to Agent (↩︎)"), enabled};
    }
    if (mode == QLatin1String("Ask")) {
        return {arrow, QStringLiteral("Send message to Quorbelle (↩︎)"), enabled};
    }
    if (!lastTurnHasResponse) {
        return {arrow, QStringLiteral("Send (↩︎)"), enabled};
    }
    if (!inputEmpty) {
        return {arrow, QStringLiteral("Send follow-up (↩︎)"), enabled};
    }
    // Reached only with an answer and blank input, outside Agent and Ask, so `enabled` is true
    // here.
    return {QStringLiteral("sparkles"),
            QStringLiteral("Insert response to ") + originatingAppName.value_or(QStringLiteral("app")), enabled};
}
