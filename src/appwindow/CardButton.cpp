/*
 * Draws a clickable card and fades it between two looks. The pointer entering or leaving gives one
 * animation a new target, and each value it reports is stored as the hover progress, from which
 * the chevron, the subclass hook and the card's painting all take their state. The subclass
 * supplies the colours for both ends of the fade, and they are asked for again at every paint, so
 * none is stored here.
 */
#include "CardButton.h"

#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Blends each channel linearly, alpha included: progress 0 gives `from`, 1 gives `to`, and alpha
// 0.1 to 0.3 at 0.5 gives 0.2.
QColor mix(const QColor& from, const QColor& to, qreal progress)
{
    const auto blend = [progress](qreal a, qreal b) { return a + (b - a) * progress; };
    return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                            blend(from.blueF(), to.blueF()), blend(from.alphaF(), to.alphaF()));
}

} // namespace

CardButton::CardButton(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(new QLabel)
    , m_title(AppStyle::label(title, AppStyle::TextStyle::body))
    , m_subtitle(AppStyle::label(subtitle, AppStyle::TextStyle::body, true))
    , m_texts(new QVBoxLayout)
    , m_trailing(new QHBoxLayout)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    m_title->setFont(AppStyle::systemFont(16, QFont::DemiBold));
    m_subtitle->setFont(AppStyle::systemFont(14));
    m_symbol->setAlignment(Qt::AlignCenter);

    m_texts->setSpacing(4);
    m_texts->addWidget(m_title);
    m_texts->addWidget(m_subtitle);

    // The labels were made without a parent; installing this layout on the card makes the card
    // their owner.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addLayout(m_texts, 1);
    m_trailing->setSpacing(8);
    row->addLayout(m_trailing);

    m_hoverAnimation.setDuration(200);
    m_hoverAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toReal();
        refreshChevron();
        hoverProgressed();
        update();
    });
}

void CardButton::setLeadingSymbol(const QString& name, const QColor& color, int points, int frame)
{
    m_symbol->setFixedSize(frame, frame);
    m_symbol->setPixmap(Symbol::pixmap(name, color, points, devicePixelRatioF()));
}

void CardButton::addTextLine(QWidget* line)
{
    m_texts->addWidget(line);
}

QLabel* CardButton::makeChevron(int points)
{
    // Only the label made last is refreshed on hover. It has no parent yet, so the caller has to
    // put it in a layout.
    m_chevron = new QLabel;
    m_chevronPoints = points;
    refreshChevron();
    return m_chevron;
}

void CardButton::refreshChevron()
{
    if (!m_chevron) {
        return;
    }
    // Progress 0 gives opacity 0.6, 0.5 gives 0.8 and 1 gives 1.0.
    const QColor color = AppStyle::withOpacity(AppStyle::secondaryText(palette()), 0.6 + 0.4 * m_hoverProgress);
    m_chevron->setPixmap(Symbol::pixmap(QStringLiteral("chevron.right"), color, m_chevronPoints, devicePixelRatioF()));
}

void CardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel in on each side, so that the 1-pixel outline centred on the path stays inside
    // the widget instead of being cut at its edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, mix(fill(false), fill(true), m_hoverProgress));
    painter.setPen(QPen(mix(outline(false), outline(true), m_hoverProgress), 1));
    painter.drawPath(card);
}

void CardButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void CardButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

bool CardButton::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void CardButton::setHovered(bool hovered)
{
    if (m_hovered == hovered) {
        return;
    }
    m_hovered = hovered;
    m_hoverAnimation.stop();
    // Starting from the present progress keeps a reversal from jumping: leaving at 0.4 fades from
    // 0.4 to 0, still over the full duration.
    m_hoverAnimation.setStartValue(m_hoverProgress);
    m_hoverAnimation.setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation.start();
}
