/*
 * Steps through an animation's frames on a timer and paints the current one. A tick moves m_frame
 * and asks for a repaint; painting and frameShape() both get their picture from frameImage(),
 * which renders again only when the frame or the pixel size has changed. showFrame() stops the
 * timer first, so playback cannot move on from a frame the caller chose.
 */
#include "AnimationView.h"

#include <QBitmap>
#include <QPainter>
#include <chrono>

AnimationView::AnimationView(std::shared_ptr<LottieAnimation> animation, QWidget* parent)
    : QWidget(parent)
    , m_animation(std::move(animation))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_timer.setTimerType(Qt::PreciseTimer);
    // At 60 frames a second this gives 17 ms (16.67 rounded). The lower bound of 1 matters because
    // a 0 ms timer fires whenever the event loop is idle.
    m_timer.setInterval(std::chrono::milliseconds(qMax(1, qRound(1000.0 / m_animation->frameRate()))));
    connect(&m_timer, &QTimer::timeout, this, &AnimationView::advance);
}

// Goes on from the current frame. After a run without looping that is the last one, so the first
// tick stops again unless showFrame(0) came before.
void AnimationView::play()
{
    m_timer.start();
}

void AnimationView::stop()
{
    m_timer.stop();
}

void AnimationView::showFrame(int index)
{
    stop();
    // With no frames the upper bound would be -1; the inner qMax keeps the range valid and gives
    // 0.
    m_frame = qBound(0, index, qMax(0, m_animation->frameCount() - 1));
    update();
}

QImage AnimationView::frameImage() const
{
    const QRect target = fittedRect();
    if (target.isEmpty()) {
        return QImage();
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = target.size() * ratio;
    if (m_imageFrame != m_frame || m_image.size() != pixels) {
        m_image = m_animation->frame(m_frame, pixels);
        // A 100 × 50 area at ratio 1.5 is rendered as 150 × 75 pixels; with the ratio set, it is
        // still painted 100 × 50 units large.
        m_image.setDevicePixelRatio(ratio);
        m_imageFrame = m_frame;
    }
    return m_image;
}

QRegion AnimationView::frameShape() const
{
    const QImage frame = frameImage();
    if (frame.isNull()) {
        return QRegion();
    }
    const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32);
    const QRegion touched(QBitmap::fromImage(pixels.createMaskFromColor(0x00000000, Qt::MaskInColor)));
    // The frame is drawn in screen pixels, the widget is placed in its own units: a widget pixel
    // belongs to the shape when any of the screen pixels it covers does.
    const qreal ratio = frame.devicePixelRatio();
    if (ratio == 1) {
        return touched.translated(fittedRect().topLeft());
    }
    QRegion shape;
    for (const QRect& rect : touched) {
        // Rounds outwards: at ratio 1.5, screen pixel 4 covers 2.67 to 3.33, so widget pixels 2
        // and 3 both join the shape.
        shape +=
            QRectF(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio, rect.height() / ratio).toAlignedRect();
    }
    return shape.translated(fittedRect().topLeft());
}

void AnimationView::advance()
{
    if (m_frame + 1 < m_animation->frameCount()) {
        ++m_frame;
    } else if (m_looping) {
        m_frame = 0;
    } else {
        stop();
        return;
    }
    update();
}

QRect AnimationView::fittedRect() const
{
    const QSize fitted = m_animation->size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void AnimationView::paintEvent(QPaintEvent*)
{
    const QImage frame = frameImage();
    if (!frame.isNull()) {
        QPainter(this).drawImage(fittedRect().topLeft(), frame);
    }
}
