#pragma once

#include "platform/Sound.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

// Records the sounds asked for, and when (milliseconds since the fake was made); plays nothing.
class FakeSound : public Sound {
public:
    FakeSound() { m_clock.start(); }

    QStringList played;
    QList<qint64> playedAtMs;

    void play(const QString& path) override
    {
        played.append(path);
        playedAtMs.append(m_clock.elapsed());
    }

    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
};
