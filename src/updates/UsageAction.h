#pragma once

#include <QString>
#include <array>

// A counted use of one of the main features.
enum class UsageAction { magicCopy, magicPaste, castSpell, writeMode, askMode, agentMode };

// Every action, in the order the statistics list them and the reset removes them.
inline constexpr std::array<UsageAction, 6> allUsageActions = {UsageAction::magicCopy, UsageAction::magicPaste,
                                                               UsageAction::castSpell, UsageAction::writeMode,
                                                               UsageAction::askMode,   UsageAction::agentMode};

// The stored name: "magic_copy", "magic_paste", ...
QString rawValue(UsageAction action);
// "Magic Copy", "Magic Paste", ...
QString displayName(UsageAction action);
