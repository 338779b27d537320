#pragma once

#include "paste/SpellbookController.h"
#include "platform/WindowSystem.h"
#include "popup/HintPopupSnapshot.h"

#include <QCoro/QCoroTask>
#include <optional>

// The popup's controller as its view model sees it. The view model holds it weakly: once it is
// gone, what the view model asks of it is skipped.
class HintPopupHost : public SpellbookController {
    Q_OBJECT
public:
    using SpellbookController::SpellbookController;

    // The spell list's save-as-spell popover is up: clicks in it must not close the popup.
    virtual void setIsSaveSpellPopoverVisible(bool visible) = 0;
    // Fits the popup's height to its content, or to the full chat height when not fitting.
    virtual void adjustHeightToContent(bool fitToContent) = 0;

    // The window the popup serves: the one in front when it opened, or the one the user went to
    // while it stayed up. Never one of ours. Absent when there was none.
    virtual std::optional<FocusedWindow> originatingApp() const = 0;
    // Brings the originating window to the front and waits (bounded) until it has the keyboard
    // focus; false when it did not come.
    virtual QCoro::Task<bool> activateOriginatingApp() = 0;
    // Gives the keyboard back to the popup after a paste into the originating window.
    virtual void activatePopup() = 0;
    // The conversation kept when the popup last closed with turns; none before that.
    virtual const std::optional<HintPopupSnapshot>& lastSnapshot() const = 0;
    // Docks the popup at the right edge of its screen, or undocks it.
    virtual void toggleSnapRightEdge(int defaultWidth, bool withAnimation) = 0;
};
