/*
 * Works out the look for one combination of hover and press, keeping no state between calls.
 */
#include "OnboardingButtonStyle.h"

#include "ui/AppStyle.h"

OnboardingButtonLook OnboardingButtonStyle::look(bool hovered, bool pressed, const QPalette& palette) const
{
    OnboardingButtonLook look;
    // Scales the fill's own alpha: a background at 0.5 asks for 0.4.
    look.fill = hovered ? AppStyle::withOpacity(backgroundColor, backgroundColor.alphaF() * 0.8) : backgroundColor;
    if (!isPrimary) {
        look.border = hovered ? AppStyle::withOpacity(AppStyle::accent(palette), 0.5) : AppStyle::separator(palette);
    }
    look.opacity = pressed ? 0.9 : 1.0;
    look.scale = pressed ? 0.98 : 1.0;
    return look;
}
