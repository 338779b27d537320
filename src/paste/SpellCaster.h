#pragma once

#include "core/PromptOverride.h"

#include <functional>

// Casts a spell through the application's own spell cast, with its reachability and sign-up
// gates. It casts nothing until the application shell, which owns the cast, wires it.
class SpellCaster {
public:
    // Starts the cast and returns at once.
    using Cast = std::function<void(const PromptOverride& spell)>;

    void wire(Cast cast);
    bool isWired() const { return bool(m_cast); }

    // False when nothing is wired.
    bool cast(const PromptOverride& spell);

private:
    Cast m_cast;
};
