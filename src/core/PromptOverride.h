#pragma once

#include <QHashFunctions>
#include <QString>

// A named pair of prompts the user wrote into the configuration file; a spell cast is handed
// over in the same shape.
struct PromptOverride {
    QString name;
    // Sent with a magic copy while this override is the active sticky hint.
    QString copyPrompt;
    // Sent as the spell's content when the overrides are pushed to the backend.
    QString pastePrompt;

    friend bool operator==(const PromptOverride&, const PromptOverride&) = default;
};

inline size_t qHash(const PromptOverride& prompt, size_t seed = 0)
{
    return qHashMulti(seed, prompt.name, prompt.copyPrompt, prompt.pastePrompt);
}
