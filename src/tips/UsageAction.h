#pragma once

#include <QString>
#include <array>
#include <optional>

// A counted use of one of the main features.
enum class UsageAction { magicCopy, magicPaste, castSpell, writeMode, askMode, agentMode };

// Every action, in the order the statistics list them and the reset removes them.
inline constexpr std::array<UsageAction, 6> allUsageActions = {UsageAction::magicCopy, UsageAction::magicPaste,
                                                               UsageAction::castSpell, UsageAction::writeMode,
                                                               UsageAction::askMode,   UsageAction::agentMode};

// The stored name: "magic_copy", "magic_paste", ...
QString rawValue(UsageAction action);
// The action stored under `raw`; none for any other text.
std::optional<UsageAction> usageActionFromRawValue(const QString& raw);
// "Magic Copy", "Magic Paste", ...
QString displayName(UsageAction action);
