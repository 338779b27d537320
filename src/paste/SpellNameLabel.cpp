/*
 * Draws one line of text, shortened to the widget's current width at paint time, so a resize needs
 * no stored state.
 */
#include "SpellNameLabel.h"

#include <QPainter>

SpellNameLabel::SpellNameLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    // The label takes spare width in a layout, while its height stays that of one text line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Drawn rather than a label's text: a screen reader still has to read the spell's name.
    setAccessibleName(text);
}

void SpellNameLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QString SpellNameLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize SpellNameLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

QSize SpellNameLabel::minimumSizeHint() const
{
    // A layout may squeeze the label down to the ellipsis alone; sizeHint() asks for the whole
    // text.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height());
}

void SpellNameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownText());
}
