/*
 * Calls made through the host interface end up in counters and lists that a test reads afterwards,
 * while the answers come from fields the test sets beforehand. No call changes an answer: closing
 * the popup or activating a window leaves `originating`, `originatingComesToFront` and `kept` as
 * they were.
 */
#pragma once

#include "popup/HintPopupHost.h"

#include <QList>

// A popup controller that records what its view model asked of it; the originating window and
// whether it comes to the front are the test's.
class FakeHintPopupHost : public HintPopupHost {
public:
    std::optional<FocusedWindow> originating;
    bool originatingComesToFront = true;
    QList<bool> heightFits;
    QList<bool> popoverVisibility;
    int activations = 0;
    int popupActivations = 0;
    int largePreviewCloses = 0;
    int popupCloses = 0;
    std::optional<HintPopupSnapshot> kept;
    struct DockToggle {
        int defaultWidth;
        bool withAnimation;
        // Lets a test compare the whole list of toggles with an expected one, order included.
        bool operator==(const DockToggle&) const = default;
    };
    QList<DockToggle> dockToggles;

    void closeLargePreview() override { ++largePreviewCloses; }
    // Gives the same answer as activateOriginatingApp() but has its own counter, so a close for a
    // paste does not count as an activation.
    QCoro::Task<bool> closePopupForPaste() override
    {
        ++popupCloses;
        co_return originatingComesToFront;
    }
    void setIsSaveSpellPopoverVisible(bool visible) override { popoverVisibility.append(visible); }
    void adjustHeightToContent(bool fitToContent) override { heightFits.append(fitToContent); }
    std::optional<FocusedWindow> originatingApp() const override { return originating; }
    QCoro::Task<bool> activateOriginatingApp() override
    {
        ++activations;
        co_return originatingComesToFront;
    }
    void activatePopup() override { ++popupActivations; }
    const std::optional<HintPopupSnapshot>& lastSnapshot() const override { return kept; }
    void toggleSnapRightEdge(int defaultWidth, bool withAnimation) override
    {
        dockToggles.append({defaultWidth, withAnimation});
    }
};
