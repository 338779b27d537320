/*
 * Builds a fixed-size window whose container holds the thumbnail, and fades it through the
 * window's opacity. The constructor lays out the container and thumbnail once; an animation view
 * added later becomes a child of the same container, so it can stack above the thumbnail. Neither
 * fade waits for its end: the call returns as soon as the animation has started.
 */
#include "ProcessingPanel.h"

#include "ThumbnailView.h"

#include "ui/AnimationView.h"

#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kFadeDuration = 200ms;

// No start value is set, so the fade begins at the opacity the window has at that moment.
void animateOpacity(QWidget* window, qreal to, std::function<void()> finished = {})
{
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(int(kFadeDuration.count()));
    fade->setEndValue(to);
    if (finished) {
        // With the window as context the callback is dropped if the window is destroyed first.
        QObject::connect(fade, &QPropertyAnimation::finished, window, std::move(finished));
    }
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ProcessingPanel::ProcessingPanel(const QImage& screenshot, const QSize& size, bool translucent)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput)
    , m_container(new QWidget(this))
    , m_thumbnail(new ThumbnailView(screenshot, m_container))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    m_container->setGeometry(rect());
    m_thumbnail->setGeometry(m_container->rect());
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    // Without a compositor a transparent pixel shows black: a picture of another shape than the
    // panel's would stand between black bands. Only the picture's pixels belong to the window.
    const QRegion picture = m_thumbnail->pictureRegion();
    // An empty mask would unmask the whole window.
    if (!picture.isEmpty()) {
        setMask(picture);
    }
}

void ProcessingPanel::addAnimation(AnimationView* view)
{
    view->setParent(m_container);
    // A panel of 200 by 300 puts the view at y = (300 - 200) / 2 = 50, covering rows 50 to 249.
    view->setGeometry(0, (height() - width()) / 2, width(), width());
    auto* glow = new QGraphicsDropShadowEffect(view);
    glow->setColor(QColor::fromRgbF(1, 1, 1, 0.3f));
    glow->setBlurRadius(4);
    glow->setOffset(0, 0);
    view->setGraphicsEffect(glow);
    view->raise();
    view->show();
}

void ProcessingPanel::fadeIn()
{
    // Transparent before it is shown, or the panel would flash up opaque ahead of the fade.
    setWindowOpacity(0);
    show();
    raise();
    animateOpacity(this, 1.0);
}

void ProcessingPanel::fadeOut(std::function<void()> finished)
{
    animateOpacity(this, 0.0, std::move(finished));
}
