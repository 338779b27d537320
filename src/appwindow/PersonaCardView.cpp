/*
 * Shows a persona's card as chosen or not. setSelected() stores the flag and calls refreshMarks(),
 * which tints the icon and swaps check and chevron, while fill() and outline() derive their
 * colours from the same flag. Nothing here selects the card on a click; its owner has to call
 * setSelected().
 */
#include "PersonaCardView.h"

#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>

PersonaCardView::PersonaCardView(const QString& title, const QString& description, const QString& icon, QWidget* parent)
    : CardButton(title, description, parent)
    , m_icon(icon)
    , m_check(new QLabel)
    , m_chevron(makeChevron(14))
{
    m_check->setPixmap(
        Symbol::pixmap(QStringLiteral("checkmark.circle.fill"), AppStyle::accent(palette()), 20, devicePixelRatioF()));
    trailing()->addWidget(m_check);
    trailing()->addWidget(m_chevron);
    refreshMarks();
}

void PersonaCardView::setSelected(bool selected)
{
    // Lets an owner set every card on each refresh without building the symbols again.
    if (m_selected == selected) {
        return;
    }
    m_selected = selected;
    refreshMarks();
    update();
}

void PersonaCardView::refreshMarks()
{
    const QColor symbolColor = m_selected ? AppStyle::accent(palette()) : AppStyle::secondaryText(palette());
    setLeadingSymbol(m_icon, symbolColor, 20, 32);
    m_check->setVisible(m_selected);
    m_chevron->setVisible(!m_selected);
}

QColor PersonaCardView::fill(bool hovered) const
{
    if (m_selected) {
        return AppStyle::withOpacity(AppStyle::accent(palette()), 0.1);
    }
    return hovered ? AppStyle::controlBackground(palette()) : QColor(Qt::transparent);
}

QColor PersonaCardView::outline(bool hovered) const
{
    // Chosen and hovered cards share the accent border; the fill, tinted only when chosen, tells
    // them apart.
    if (m_selected || hovered) {
        return AppStyle::withOpacity(AppStyle::accent(palette()), 0.3);
    }
    return AppStyle::separator(palette());
}
