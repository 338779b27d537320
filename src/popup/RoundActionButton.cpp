/*
 * The circle is painted from two stored values, a scale and a fill colour, which two animations
 * move towards targets set by the hover flag and the enabled state. The event handlers update the
 * flag where it changes and call followState, which works out the targets and, unless they are
 * reached or under way, jumps to them or animates towards them. Each animation step stores its
 * value and asks for a repaint, so paintEvent takes size and colour from the stored values and not
 * from the animations.
 */
#include "popup/RoundActionButton.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {

// The standard ease-in-out timing curve.
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

RoundActionButton::RoundActionButton(Colours colours, QWidget* parent)
    : QAbstractButton(parent)
    , m_colours(std::move(colours))
{
    setCursor(Qt::PointingHandCursor);
    // The widget has the grown circle's size even at rest, so growing neither moves its neighbours
    // nor gets clipped at the edge.
    setFixedSize(sizeHint());
    for (QVariantAnimation* animation : {&m_scaleAnimation, &m_fillAnimation}) {
        animation->setDuration(int(kAnimation.count()));
        animation->setEasingCurve(easeInOut());
    }
    connect(&m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        update();
    });
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fill = value.value<QColor>();
        update();
    });
    // The end exactly where the state puts it, whatever the arithmetic on the way.
    connect(&m_scaleAnimation, &QVariantAnimation::finished, this, [this] {
        m_scale = m_scaleAnimation.endValue().toReal();
        update();
    });
    // m_fill holds no valid colour before this call; setting it without animation keeps the button
    // from fading in out of nothing.
    followState(false);
}

QSize RoundActionButton::sizeHint() const
{
    // 21 times 1.12 is 23.52, rounded up to a side of 24.
    const int side = int(std::ceil(kDiameter * hoveredScale));
    return {side, side};
}

void RoundActionButton::followState(bool animated)
{
    // Disabled wins over hovered: under the pointer, a disabled button keeps scale 1 and its
    // disabled colour.
    const qreal scale = m_hovered && isEnabled() ? hoveredScale : 1.0;
    const QColor fill = !isEnabled() ? m_colours.disabled : m_hovered ? m_colours.hovered : m_colours.normal;
    const bool running = m_scaleAnimation.state() == QAbstractAnimation::Running;
    // During an animation the targets are compared, not the values drawn, so a repeated call for
    // the same state does not restart it.
    if (running ? scale == m_scaleAnimation.endValue().toReal() && fill == m_fillAnimation.endValue().value<QColor>()
                : scale == m_scale && fill == m_fill) {
        return;
    }
    m_scaleAnimation.stop();
    m_fillAnimation.stop();
    if (!animated) {
        m_scale = scale;
        m_fill = fill;
        update();
        return;
    }
    // Starting from the values drawn now lets an interrupted change turn around: left at scale
    // 1.06, the circle shrinks from 1.06.
    m_scaleAnimation.setStartValue(m_scale);
    m_scaleAnimation.setEndValue(scale);
    m_fillAnimation.setStartValue(m_fill);
    m_fillAnimation.setEndValue(fill);
    m_scaleAnimation.start();
    m_fillAnimation.start();
}

void RoundActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin at the centre, scaling grows the circle and the symbol evenly on all sides.
    painter.translate(QRectF(rect()).center());
    painter.scale(m_scale, m_scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QPointF(0, 0), kDiameter / 2.0, kDiameter / 2.0);
    const QPixmap symbol = icon().pixmap(QSize(kSymbolSize, kSymbolSize), devicePixelRatioF());
    if (!symbol.isNull()) {
        painter.drawPixmap(QRectF(-kSymbolSize / 2.0, -kSymbolSize / 2.0, kSymbolSize, kSymbolSize), symbol,
                           QRectF(symbol.rect()));
    }
}

void RoundActionButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    followState(true);
    QAbstractButton::enterEvent(event);
}

void RoundActionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    followState(true);
    QAbstractButton::leaveEvent(event);
}

void RoundActionButton::changeEvent(QEvent* event)
{
    // Qt sends this event once the enabled state has changed, so followState already reads the new
    // one.
    if (event->type() == QEvent::EnabledChange) {
        followState(true);
    }
    QAbstractButton::changeEvent(event);
}

// Shown again (the stop button with the next answer), it starts at rest.
void RoundActionButton::hideEvent(QHideEvent* event)
{
    m_hovered = false;
    followState(false);
    QAbstractButton::hideEvent(event);
}
