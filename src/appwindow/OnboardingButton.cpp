/*
 * Paints a text button from a style that is asked for a look at every paint. Hover is tracked here
 * and the pressed state comes from the base class; each change asks for a repaint, so no look is
 * ever stored.
 */
#include "OnboardingButton.h"

#include "ui/AppStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPaddingX = 16;
constexpr int kPaddingY = 8;
constexpr qreal kRadius = 8;

} // namespace

OnboardingButton::OnboardingButton(const QString& text, OnboardingButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(std::move(style))
{
    setText(text);
    // Reads `m_style` because the parameter has already been moved from.
    setFont(AppStyle::systemFont(14, m_style.isPrimary ? QFont::DemiBold : QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed both ways, so layouts keep the button at its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

OnboardingButtonLook OnboardingButton::currentLook() const
{
    return m_style.look(m_hovered, isDown(), palette());
}

QSize OnboardingButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    // A text of 60 by 17 pixels gives a button of 92 by 33.
    return {text.width() + 2 * kPaddingX, text.height() + 2 * kPaddingY};
}

void OnboardingButton::paintEvent(QPaintEvent*)
{
    const OnboardingButtonLook look = currentLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything drawn below, text included.
    painter.setOpacity(look.opacity);
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin and back makes the scaling work around the middle. At scale
    // 0.9 a 100-pixel-wide button is drawn from 5 to 95; without the moves it would shrink towards
    // the top left corner. The widget's own size and clickable area stay the same.
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);

    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel border within the widget at full scale.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, look.fill);
    if (look.border) {
        painter.setPen(QPen(*look.border, 1));
        painter.drawPath(shape);
    }
    painter.setPen(m_style.textColor);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void OnboardingButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OnboardingButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
