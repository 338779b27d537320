/*
 * Converts a chat mode to its text and back; the way back compares against rawValue(), so each
 * spelling stands in one place.
 */
#include "AgentAPIMode.h"

QString rawValue(AgentAPIMode mode)
{
    switch (mode) {
    case AgentAPIMode::chat:
        return QStringLiteral("chat");
    case AgentAPIMode::write:
        return QStringLiteral("write");
    case AgentAPIMode::agentic:
        return QStringLiteral("agentic");
    }
    return QString();
}

std::optional<AgentAPIMode> agentAPIModeFromRawValue(const QString& text)
{
    // A mode added to the enum must be listed here too, or its text is not recognised.
    for (const AgentAPIMode mode : {AgentAPIMode::chat, AgentAPIMode::write, AgentAPIMode::agentic}) {
        if (rawValue(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
}
