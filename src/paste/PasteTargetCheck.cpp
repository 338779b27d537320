/*
 * Compares process, window and title in that order; the first mismatch decides the result.
 */
#include "PasteTargetCheck.h"

#include "PasteKey.h"

PasteTargetCheck checkPasteTarget(const PasteData& entry, const std::optional<FocusedWindow>& focused)
{
    if (!focused || !entry.targetApp || !focused->application.isSameProcess(*entry.targetApp)) {
        return PasteTargetCheck::notInFront;
    }
    // Without a target window, any window of the process goes on to the title check.
    if (entry.targetWindow && focused->id != *entry.targetWindow) {
        return PasteTargetCheck::notInFront;
    }
    if (focused->title && PasteKey::titlePartOf(focused->title) != entry.titlePart) {
        return PasteTargetCheck::titleMismatch;
    }
    return PasteTargetCheck::inFront;
}
