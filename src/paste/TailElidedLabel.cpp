/*
 * Keeps the full text apart from the drawn text, and cuts it anew to the label's width on each
 * resize.
 */
#include "TailElidedLabel.h"

#include "ui/PlainToolTip.h"

TailElidedLabel::TailElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
    , m_fullText(text)
{
    setTextFormat(Qt::PlainText);
    setToolTip(plainToolTip(text));
    setText(text);
}

QSize TailElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

QSize TailElidedLabel::sizeHint() const
{
    // Measured on the full text, so a cut label can grow back.
    return QSize(fontMetrics().horizontalAdvance(m_fullText), QLabel::sizeHint().height());
}

void TailElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void TailElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, width());
    // Spares a needless relayout when the cut is unchanged.
    if (shown != text()) {
        setText(shown);
    }
}
