#pragma once

#include "popup/ChatTurn.h"

#include <QString>
#include <optional>

// The texts of the popup's input block that follow from the view model's state.
namespace PopupInputTexts {

// The input field's grey text for the mode; in Write, while previewed answers are under way or
// shown, it invites a follow-up.
QString placeholder(const QString& mode, bool isPreviewEnabled, const std::optional<ChatTurn>& lastTurn);

// "Selected Text: 2 lines": the pieces between line feeds, empty ones counted.
QString selectionPill(const QString& selection);

} // namespace PopupInputTexts
