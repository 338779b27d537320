#pragma once

#include "core/SpellSummary.h"

#include <QLabel>
#include <QWidget>
#include <optional>

class ResourceManager;
class SpellNameLabel;
class SpellbookButton;

// One spell of the list: its activity dot, its name and the buttons to view, apply and cast it.
class SpellbookRow : public QWidget {
    Q_OBJECT
public:
    enum class Button { view, apply, cast };

    SpellbookRow(const SpellSummary& spell, const ResourceManager& resources, QWidget* parent = nullptr);

    const SpellSummary& spell() const { return m_spell; }
    SpellbookButton* button(Button which) const;
    QLabel* dot() const { return m_dot; }
    SpellNameLabel* nameLabel() const { return m_name; }

    // Shows each button's text while the list's hover name of that button is this row's name.
    void showHover(const std::optional<QString>& detailName, const std::optional<QString>& applyName,
                   const std::optional<QString>& castName);

Q_SIGNALS:
    void clicked(SpellbookRow::Button which);
    void hoverChanged(SpellbookRow::Button which, bool hovered);

private:
    SpellbookButton* addButton(Button which, const ResourceManager& resources, const QString& symbol,
                               const QString& text);

    const SpellSummary m_spell;
    QLabel* m_dot;
    SpellNameLabel* m_name;
    SpellbookButton* m_view = nullptr;
    SpellbookButton* m_apply = nullptr;
    SpellbookButton* m_cast = nullptr;
};
