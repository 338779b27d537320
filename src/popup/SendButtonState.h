#pragma once

#include <QString>
#include <optional>

// What the popup's send button shows and whether it can be pressed, from the mode, the input and
// whether the newest turn has an answer.
struct SendButtonState {
    QString symbol;
    QString tooltip;
    bool enabled = false;

    static SendButtonState make(const QString& mode, const QString& hintInput, bool lastTurnHasResponse,
                                const std::optional<QString>& originatingAppName);

    bool operator==(const SendButtonState&) const = default;
};
