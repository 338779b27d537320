/*
 * Holds a fixed style beside a hover flag that starts false, and takes over the enter, leave,
 * paint and size hint overrides, so the button is drawn here and not by the platform style.
 */
#pragma once

#include "OnboardingButtonStyle.h"

#include <QAbstractButton>

// A tutorial navigation button drawn in an OnboardingButtonStyle.
class OnboardingButton : public QAbstractButton {
    Q_OBJECT
public:
    OnboardingButton(const QString& text, OnboardingButtonStyle style, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    OnboardingButtonLook currentLook() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    OnboardingButtonStyle m_style;
    bool m_hovered = false;
};
