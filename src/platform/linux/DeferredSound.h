#pragma once

#include "core/DeferredModule.h"
#include "platform/Sound.h"

#include <QStringList>
#include <memory>

// Qt Multimedia's player, loaded from its own module on the first sound: an application that
// never plays one never maps the media libraries. Without the module it stays silent and logs
// why once.
class DeferredSound : public Sound {
public:
    // The folders searched for the module, in order.
    explicit DeferredSound(QStringList moduleFolders = DeferredModule::defaultFolders());

    void play(const QString& path) override;

private:
    Sound* player();

    DeferredModule m_module;
    bool m_made = false;
    std::unique_ptr<Sound> m_player;
};
