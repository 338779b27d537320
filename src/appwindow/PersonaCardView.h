#pragma once

#include "CardButton.h"

class QLabel;

// One persona of the sign-up survey: a card that is marked with a check while its persona is the
// chosen one.
class PersonaCardView : public CardButton {
    Q_OBJECT
public:
    PersonaCardView(const QString& title, const QString& description, const QString& icon, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    QColor fill(bool hovered) const override;
    QColor outline(bool hovered) const override;

private:
    void refreshMarks();

    QString m_icon;
    bool m_selected = false;
    QLabel* m_check;
    QLabel* m_chevron;
};
