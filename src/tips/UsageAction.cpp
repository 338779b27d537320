/*
 * Translates the usage actions to their stored names and shown names, and reads a stored name back
 * by searching through the same mapping that writes it, so the two directions cannot disagree.
 */
#include "UsageAction.h"

QString rawValue(UsageAction action)
{
    // These texts become part of the user defaults keys in UsageTracker: changing one would cut
    // the action off from its stored count and last use.
    switch (action) {
    case UsageAction::magicCopy:
        return QStringLiteral("magic_copy");
    case UsageAction::magicPaste:
        return QStringLiteral("magic_paste");
    case UsageAction::castSpell:
        return QStringLiteral("cast_spell");
    case UsageAction::writeMode:
        return QStringLiteral("write_mode");
    case UsageAction::askMode:
        return QStringLiteral("ask_mode");
    case UsageAction::agentMode:
        return QStringLiteral("agent_mode");
    }
    return QString();
}

std::optional<UsageAction> usageActionFromRawValue(const QString& raw)
{
    // An enumerator missing from allUsageActions would never be found here, even if rawValue names
    // it.
    for (UsageAction action : allUsageActions) {
        if (rawValue(action) == raw) {
            return action;
        }
    }
    return std::nullopt;
}

QString displayName(UsageAction action)
{
    switch (action) {
    case UsageAction::magicCopy:
        return QStringLiteral("Magic Copy");
    case UsageAction::magicPaste:
        return QStringLiteral("Magic Paste");
    case UsageAction::castSpell:
        return QStringLiteral("Cast Spell");
    case UsageAction::writeMode:
        return QStringLiteral("Write Mode");
    case UsageAction::askMode:
        return QStringLiteral("Ask Mode");
    case UsageAction::agentMode:
        return QStringLiteral("Agent Mode");
    }
    return QString();
}
