#pragma once

#include "core/LottieAnimation.h"

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <memory>

// Plays a vector animation in a widget at the animation's frame rate, scaled to fit the widget
// with its aspect kept and centred. It never takes the mouse or the focus.
class AnimationView : public QWidget {
    Q_OBJECT
public:
    explicit AnimationView(std::shared_ptr<LottieAnimation> animation, QWidget* parent = nullptr);

    // Whether the animation starts over after its last frame (else it stops there).
    void setLooping(bool looping) { m_looping = looping; }
    void play();
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }
    int currentFrame() const { return m_frame; }
    // Shows frame `index` (0 to frameCount − 1) for a caller that chooses the frames itself.
    void showFrame(int index);
    // The current frame as drawn into the widget's fitted area, at the screen's pixel ratio.
    QImage frameImage() const;
    // Where the frame is drawn inside the widget.
    QRect fittedRect() const;
    // Every widget pixel the current frame touches, the faintest too, in the widget's coordinates.
    QRegion frameShape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();

    std::shared_ptr<LottieAnimation> m_animation;
    QTimer m_timer;
    bool m_looping = false;
    int m_frame = 0;
    // The last frame drawn, kept for painting and for a caller's frameImage().
    mutable QImage m_image;
    mutable int m_imageFrame = -1;
};
