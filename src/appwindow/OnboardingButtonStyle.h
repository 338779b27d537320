#pragma once

#include <QColor>
#include <QPalette>
#include <optional>

// How a tutorial button draws itself in a state.
struct OnboardingButtonLook {
    QColor fill;
    // None: no border is drawn.
    std::optional<QColor> border;
    qreal opacity = 1;
    qreal scale = 1;
};

// The look of the tutorial's navigation buttons: a filled rounded label, dimmed a little under
// the pointer; secondary buttons carry a border that turns to the accent while hovered; a held
// button shrinks and dims.
struct OnboardingButtonStyle {
    QColor backgroundColor;
    QColor textColor;
    bool isPrimary = false;

    OnboardingButtonLook look(bool hovered, bool pressed, const QPalette& palette) const;
};
