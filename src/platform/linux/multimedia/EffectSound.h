#pragma once

#include "platform/Sound.h"

// Short sounds through QSoundEffect, which reads the whole file into memory before it plays.
class EffectSound : public Sound {
public:
    void play(const QString& path) override;
};
