#pragma once

#include "platform/Sound.h"

#include <QLibrary>
#include <QStringList>
#include <memory>

// Qt Multimedia's player, loaded from its own module on the first sound: an application that
// never plays one never maps the media libraries. Without the module it stays silent and logs
// why once.
class DeferredSound : public Sound {
public:
    // The folders searched for the module, in order.
    explicit DeferredSound(QStringList moduleFolders);

    void play(const QString& path) override;

private:
    Sound* player();

    const QStringList m_moduleFolders;
    QLibrary m_module;
    bool m_loadTried = false;
    std::unique_ptr<Sound> m_player;
};
