#include "DeferredSound.h"

#include "MultimediaSoundModule.h"

#include "core/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

Sound& Sound::shared()
{
    static DeferredSound sound({QCoreApplication::applicationDirPath(), QStringLiteral(QUORBELLE_MODULE_DIR)});
    return sound;
}

DeferredSound::DeferredSound(QStringList moduleFolders)
    : m_moduleFolders(std::move(moduleFolders))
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
    if (m_loadTried) {
        return m_player.get();
    }
    m_loadTried = true;
    for (const QString& folder : m_moduleFolders) {
        const QString file = QDir(folder).filePath(QStringLiteral(MULTIMEDIA_SOUND_MODULE_FILE));
        if (!QFileInfo::exists(file)) {
            continue;
        }
        m_module.setFileName(file);
        const auto make = reinterpret_cast<MakeSoundFunction>(m_module.resolve(MAKE_SOUND_SYMBOL));
        if (make) {
            m_player.reset(make());
            return m_player.get();
        }
        QLOG(Logger::shared(), LogLevel::warning, "play(_:)",
             QStringLiteral("The sound module cannot be loaded: ") + m_module.errorString());
        return nullptr;
    }
    QLOG(Logger::shared(), LogLevel::warning, "play(_:)",
         QStringLiteral("No sound module in ") + m_moduleFolders.join(QStringLiteral(", ")) +
             QStringLiteral(": sounds stay silent"));
    return nullptr;
}
