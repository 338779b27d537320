/*
 * Connects the shortcut features to the capture, paste and popup singletons. Each step is a small
 * lambda that ShortcutActions calls later and that adapts its arguments to the manager behind it.
 * The singletons are looked up inside the lambdas, so building this table does not itself bring
 * any of them into being.
 */
#include "ShellServices.h"

#include "capture/ScreenshotManager.h"
#include "paste/EnrichedPasteManager.h"
#include "popup/HintJson.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupViewModel.h"

ShortcutFeatures ShellServices::productionShortcutFeatures()
{
    ShortcutFeatures features;
    features.magicCopy = [](bool activeWindowOnly, bool scrolling) {
        return ScreenshotManager::shared().magicCopy(activeWindowOnly, WindowInfo(), scrolling);
    };
    features.canScroll = true;
    features.prepareCapture = [] {
        ScreenshotManager::shared().prepareActiveWindowCapture();
        EnrichedPasteManager::shared().preparePaste();
    };
    features.performEnrichedPaste = [](std::optional<QString> hintJson, QString mode,
                                       std::optional<QString> selectedText,
                                       std::optional<QStringList> selectedContextPaths) {
        std::optional<QSet<QString>> paths;
        // No list stays "no value", while an empty list becomes an empty set, so the paste manager
        // can tell the two apart. Order and repeats are lost: a, b, a becomes a set of two paths.
        if (selectedContextPaths) {
            paths = QSet<QString>(selectedContextPaths->begin(), selectedContextPaths->end());
        }
        return EnrichedPasteManager::shared().performEnrichedPaste(std::move(hintJson), std::move(mode),
                                                                   std::move(selectedText), std::move(paths));
    };
    features.showHintPopup = [](std::optional<QString> mode) {
        return HintPopupController::shared().present(std::move(mode), true, std::nullopt);
    };
    features.updateCurrentSessionContextPaths = [](const QStringList& paths) {
        // The paths go to the view model of the shared popup controller, the same one that
        // showHintPopup presents.
        HintPopupController::shared().viewModel().updateCurrentSessionContextPaths(paths);
    };
    // A spell cast sends the spell's name as the sticky hint of the popup's hint format.
    features.createHintJson = [](std::optional<QString> hint, std::optional<QString> stickyHint) {
        return createHintJson(hint, stickyHint, std::nullopt);
    };
    return features;
}
