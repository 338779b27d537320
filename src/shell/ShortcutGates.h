#pragma once

#include <functional>

// The two gates of every feature action, in the order they apply, and what a refused sign-up
// does.
struct ShortcutGates {
    std::function<bool()> isBackendReachable;
    std::function<bool()> isSignedUp;
    std::function<void()> startAuthWindow;
};
