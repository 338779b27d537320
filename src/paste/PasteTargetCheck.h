#pragma once

#include "PasteData.h"
#include "platform/WindowSystem.h"

// Where the focus is, compared with where a queued result must go.
enum class PasteTargetCheck {
    // The result's own window (or, for a result without one, its application) has the focus and
    // shows the title the result was asked for, or no title at all.
    inFront,
    notInFront,
    // The right window, now showing another title (another browser tab, another document).
    titleMismatch,
};

PasteTargetCheck checkPasteTarget(const PasteData& entry, const std::optional<FocusedWindow>& focused);
