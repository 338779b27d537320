/*
 * Converts a number to a tutorial step after checking its range.
 */
#include "OnboardingAction.h"

namespace OnboardingActions {

std::optional<OnboardingAction> fromRawValue(int rawValue)
{
    // The upper bound is the last step's value, so a step added after `summary` must replace it
    // here.
    if (rawValue < 0 || rawValue > OnboardingActions::rawValue(OnboardingAction::summary)) {
        return std::nullopt;
    }
    return static_cast<OnboardingAction>(rawValue);
}

} // namespace OnboardingActions
