#pragma once

#include <QString>
#include <optional>

// The mode of one agent chat turn, sent as the request's "mode".
enum class AgentAPIMode { chat, write, agentic };

// "chat", "write" or "agentic".
QString rawValue(AgentAPIMode mode);
// Exactly those three texts; anything else is no mode.
std::optional<AgentAPIMode> agentAPIModeFromRawValue(const QString& text);
