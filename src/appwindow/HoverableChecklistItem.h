#pragma once

#include "CardButton.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <functional>
#include <optional>

// How a checklist row draws itself in a state.
struct ChecklistItemLook {
    QString symbol;
    QColor symbolColor;
    QColor titleColor;
    QColor fill;
    QColor border;
    bool showsChevron = false;
    qreal chevronOpacity = 0.6;
};

// One row of the spell set-up checklist: a done mark, a title over a description and, when the
// row has something to do, a chevron. A row without action is disabled and never looks hovered;
// a done row stays green under the pointer.
class HoverableChecklistItem : public CardButton {
    Q_OBJECT
public:
    HoverableChecklistItem(const QString& title, const QString& description, bool isCompleted,
                           std::function<void()> action, std::optional<QString> buttonText = std::nullopt,
                           QWidget* parent = nullptr);

    static ChecklistItemLook look(bool isCompleted, bool hasAction, bool hovered, const QPalette& palette);

    bool isCompleted() const { return m_isCompleted; }
    bool hasAction() const { return bool(m_action); }
    bool showsChevron() const { return m_chevron != nullptr; }

protected:
    QColor fill(bool hovered) const override;
    QColor outline(bool hovered) const override;

private:
    bool m_isCompleted;
    std::function<void()> m_action;
    QLabel* m_chevron = nullptr;
};
