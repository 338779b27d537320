/*
 * Hands a spell to the wired function, or reports false without one.
 */
#include "SpellCaster.h"

void SpellCaster::wire(Cast cast)
{
    m_cast = std::move(cast);
}

bool SpellCaster::cast(const PromptOverride& spell)
{
    if (!m_cast) {
        return false;
    }
    m_cast(spell);
    return true;
}
