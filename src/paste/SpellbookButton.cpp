/*
 * Paints a small button from a cached symbol pixmap or a spinner, followed by its text, and tells
 * the layout how wide that makes it. Two animations drive the repaints: m_fade moves the text's
 * opacity, m_spin turns the spinner. The text's room and its opacity change at different moments,
 * so a fade never runs in a space too small for it. The pixmap has tint, size, enabled state and
 * screen scale baked in, so a change of one of these has to pass through refreshSymbol().
 */
#include "SpellbookButton.h"

#include "ui/SpellbookIcon.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

namespace {

constexpr int kSpacing = 2;
constexpr int kSpinnerFrame = 8;
constexpr qreal kSpinnerScale = 0.6;
constexpr int kSpinnerSpokes = 8;

} // namespace

SpellbookButton::SpellbookButton(const ResourceManager& resources, const QString& symbol, const QString& text,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_resources(resources)
    , m_symbol(symbol)
    , m_tint(Qt::gray)
{
    setText(text);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    m_fade.setDuration(fadeMilliseconds);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_textOpacity = value.toReal();
        update();
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        // A faded-out text gives its room back only once it is invisible.
        if (!m_showsText) {
            updateGeometry();
        }
    });
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(1000);
    // Minus one loops without end, one turn a second, until setBusy(false) stops it.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    refreshSymbol();
}

void SpellbookButton::setTint(const QColor& tint)
{
    if (m_tint == tint) {
        return;
    }
    m_tint = tint;
    refreshSymbol();
    update();
}

void SpellbookButton::setSymbolSize(int size)
{
    m_symbolSize = size;
    refreshSymbol();
    updateGeometry();
}

void SpellbookButton::setPadding(int leading, int trailing)
{
    m_leadingPadding = leading;
    m_trailingPadding = trailing;
    updateGeometry();
}

void SpellbookButton::setTextAlwaysShown(bool shown)
{
    m_textAlwaysShown = shown;
    updateGeometry();
}

void SpellbookButton::setShowsText(bool shows)
{
    if (m_showsText == shows) {
        return;
    }
    m_showsText = shows;
    // Room for the text is claimed before it fades in; on the way out m_textOpacity keeps
    // textTakesSpace() true until the fade has finished.
    if (shows) {
        updateGeometry();
    }
    m_fade.stop();
    // Starting from the current opacity avoids a jump when the pointer turns back halfway: a text
    // at 0.4 goes on from 0.4 to 1.0.
    m_fade.setStartValue(m_textOpacity);
    m_fade.setEndValue(shows ? 1.0 : 0.0);
    m_fade.start();
}

void SpellbookButton::setBusy(bool busy)
{
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    if (busy) {
        m_spin.start();
    } else {
        m_spin.stop();
    }
    // The spinner's frame and the symbol differ in width, so the size hint changes too.
    updateGeometry();
    update();
}

QSize SpellbookButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = m_leadingPadding + m_trailingPadding;
    if (m_busy) {
        width += kSpinnerFrame;
    } else if (!m_symbol.isEmpty()) {
        width += m_symbolSize;
    }
    if (textTakesSpace() && !text().isEmpty()) {
        // The gap counts only when a symbol or spinner stands before the text. With the default
        // paddings and symbol, a 40 pixel text gives 4 + 4 + 11 + 2 + 40 = 61; without a symbol it
        // gives 48.
        width += (width > m_leadingPadding + m_trailingPadding ? kSpacing : 0) + metrics.horizontalAdvance(text());
    }
    return QSize(width, qMax(metrics.height(), m_symbolSize) + 2);
}

void SpellbookButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The offsets from here on follow the sums in sizeHint(); change both together or the text is
    // cut off.
    qreal x = m_leadingPadding;
    const qreal middle = height() / 2.0;
    if (m_busy) {
        paintSpinner(painter, QRectF(x, middle - kSpinnerFrame / 2.0, kSpinnerFrame, kSpinnerFrame));
        x += kSpinnerFrame + kSpacing;
    } else if (!m_symbol.isEmpty()) {
        // Moved to a screen of another scale.
        if (m_symbolPixmap.devicePixelRatio() != devicePixelRatioF()) {
            refreshSymbol();
        }
        painter.drawPixmap(QPointF(x, middle - m_symbolSize / 2.0), m_symbolPixmap);
        x += m_symbolSize + kSpacing;
    }
    const qreal opacity = m_textAlwaysShown ? 1.0 : m_textOpacity;
    if (opacity <= 0 || text().isEmpty()) {
        return;
    }
    painter.setOpacity(isEnabled() ? opacity : opacity * 0.5);
    painter.setPen(m_tint);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     text());
}

void SpellbookButton::paintSpinner(QPainter& painter, const QRectF& frame) const
{
    painter.save();
    painter.translate(frame.center());
    painter.scale(kSpinnerScale, kSpinnerScale);
    painter.rotate(m_spin.currentValue().toReal());
    const qreal outer = frame.width() / 2.0;
    for (int spoke = 0; spoke < kSpinnerSpokes; ++spoke) {
        QColor color = m_tint;
        // The spokes brighten from 0.25 to 1.0 around the circle, spoke 3 having about 0.57. The
        // product with 0.75 comes first, which keeps the division in floating point; spoke / 7 by
        // itself would be 0 for the first seven.
        color.setAlphaF(0.25 + 0.75 * spoke / (kSpinnerSpokes - 1));
        painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer));
        // The rotation adds up on the painter, 45 degrees a spoke, and restore() undoes it.
        painter.rotate(360.0 / kSpinnerSpokes);
    }
    painter.restore();
}

void SpellbookButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    Q_EMIT hoverChanged(true);
}

void SpellbookButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    Q_EMIT hoverChanged(false);
}

void SpellbookButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The dimming of a disabled button is part of the pixmap, so a repaint alone would show
        // the old symbol.
        refreshSymbol();
        update();
    }
}

void SpellbookButton::refreshSymbol()
{
    if (m_symbol.isEmpty()) {
        return;
    }
    QColor tint = m_tint;
    if (!isEnabled()) {
        tint.setAlphaF(tint.alphaF() * 0.5);
    }
    m_symbolPixmap = SpellbookIcon::pixmap(m_resources, m_symbol, tint, m_symbolSize, devicePixelRatioF());
}
