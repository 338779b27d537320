#pragma once

#include <QString>
#include <optional>

// The short label a queued result's row shows, taken from the "hint" of the paste's hint JSON:
// the part in front of the standing instruction about the selection, cut to 8 characters and
// "..." when longer than 16, line breaks shown as blanks. None for JSON without a text "hint".
std::optional<QString> extractHint(const QString& hintJson);
