#pragma once

#include <optional>

// The tutorial's steps, in the order the user walks them.
enum class OnboardingAction { menu_bar = 0, copy_paste = 1, spell_intro = 2, spell_setup = 3, summary = 4 };

namespace OnboardingActions {

constexpr int rawValue(OnboardingAction step)
{
    return static_cast<int>(step);
}

// The step with this raw value; none outside 0 to 4.
std::optional<OnboardingAction> fromRawValue(int rawValue);

} // namespace OnboardingActions
