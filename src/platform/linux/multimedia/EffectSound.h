#pragma once

#include "platform/Sound.h"

#include <QObject>
#include <chrono>

// Short sounds through QSoundEffect, which reads the whole file into memory before it plays. The
// effects still playing are this object's children.
class EffectSound : public QObject, public Sound {
public:
    // Longer than any sound the application ships (the click lasts 40 ms). Without an output
    // device (no sound server running) an effect says it plays and never says it stopped, so each
    // sound would otherwise stay in memory for the rest of the run.
    static constexpr std::chrono::milliseconds kLongestPlay = std::chrono::seconds(5);

    void play(const QString& path) override;
};
