/*
 * Dresses a CardButton as a link: a symbol in the accent colour leads, a chevron trails, and both
 * colour overrides read the current palette at each call.
 */
#include "ResourceLinkView.h"

#include "ui/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>

ResourceLinkView::ResourceLinkView(const QString& title, const QString& subtitle, const QString& icon, QWidget* parent)
    : CardButton(title, subtitle, parent)
{
    setLeadingSymbol(icon, AppStyle::accent(palette()), 20, 32);
    trailing()->addWidget(makeChevron(14));
}

QColor ResourceLinkView::fill(bool hovered) const
{
    // Transparent at rest, so the page's own background shows through.
    return hovered ? AppStyle::controlBackground(palette()) : QColor(Qt::transparent);
}

QColor ResourceLinkView::outline(bool) const
{
    return AppStyle::separator(palette());
}
