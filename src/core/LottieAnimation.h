#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

struct Lottie_Animation_S;

// A vector animation read by rlottie. The library is loaded on the first animation, so an
// application that shows none never maps it. Use on one thread at a time.
class LottieAnimation {
public:
    // The animation in the file, parsed once per path through the library's cache; none when
    // the library or the file cannot be read (`error`, when given, says which).
    static std::shared_ptr<LottieAnimation> fromFile(const QString& path, QString* error = nullptr);

    ~LottieAnimation();
    LottieAnimation(const LottieAnimation&) = delete;
    LottieAnimation& operator=(const LottieAnimation&) = delete;

    // The size the animation was drawn at.
    QSize size() const { return m_size; }
    int frameCount() const { return m_frameCount; }
    double frameRate() const { return m_frameRate; }

    // Frame `index` (0 to frameCount − 1) drawn into an image of `size`, stretched to it.
    QImage frame(int index, const QSize& size) const;

private:
    explicit LottieAnimation(Lottie_Animation_S* animation);

    Lottie_Animation_S* m_animation;
    QSize m_size;
    int m_frameCount = 0;
    double m_frameRate = 0;
};
