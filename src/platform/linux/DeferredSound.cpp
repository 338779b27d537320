/*
 * Passes each sound on to a player that the module's entry point makes on first use.
 */
#include "DeferredSound.h"

#include "MultimediaSoundModule.h"

DeferredSound::DeferredSound(QStringList moduleFolders)
    : m_module(QStringLiteral(MULTIMEDIA_SOUND_MODULE_FILE), MAKE_SOUND_SYMBOL, QStringLiteral("sound"),
               QStringLiteral("sounds stay silent"), std::move(moduleFolders))
{
}

void DeferredSound::play(const QString& path)
{
    if (Sound* sound = player()) {
        sound->play(path);
    }
}

Sound* DeferredSound::player()
{
    if (!m_made) {
        // Set before the module is tried, so a failed load is not repeated for every later sound.
        m_made = true;
        if (const auto make = m_module.entryPoint<MakeSoundFunction>()) {
            m_player.reset(make());
        }
    }
    return m_player.get();
}
