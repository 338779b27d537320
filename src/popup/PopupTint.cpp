/*
 * Colours small controls through their palettes, with the colours themselves taken from the shared
 * styles.
 */
#include "PopupTint.h"

#include "ui/AppStyle.h"
#include "ui/SpellbookStyle.h"

#include <QLabel>

namespace PopupTint {

QColor blue()
{
    return SpellbookStyle::hoverBlue();
}

QColor secondary(const QWidget* widget)
{
    return AppStyle::secondaryText(widget->palette());
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Qt widgets draw text from different roles, labels from WindowText and buttons from
    // ButtonText, so one call serves several kinds.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel* secondaryLabel(const QString& text, int pixels, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    // The colour comes from the parent's palette, so the parent must not be null.
    setTextColour(label, secondary(parent));
    return label;
}

} // namespace PopupTint
