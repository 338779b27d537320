#pragma once

#include <QString>

// Plays the short sounds that ship with the application.
class Sound {
public:
    virtual ~Sound() = default;

    // Plays the sound file once and returns at once. A file that is missing or cannot be played
    // is silent.
    virtual void play(const QString& path) = 0;
};
