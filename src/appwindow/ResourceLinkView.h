#pragma once

#include "CardButton.h"

// One link of the Resources tab: a card with the link's symbol, title and subtitle.
class ResourceLinkView : public CardButton {
    Q_OBJECT
public:
    ResourceLinkView(const QString& title, const QString& subtitle, const QString& icon, QWidget* parent = nullptr);

protected:
    QColor fill(bool hovered) const override;
    QColor outline(bool hovered) const override;
};
