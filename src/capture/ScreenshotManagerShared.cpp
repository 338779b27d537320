#include "ScreenshotManager.h"

#include "core/AppSettings.h"

// The production wiring stands apart from the operations, so programs that build their own
// instance (tests, benchmarks) do not need every production port.
ScreenshotManager& ScreenshotManager::shared()
{
    static ScreenshotManager instance(Collaborators{
        WindowSystem::shared(), ScreenCapture::shared(), Accessibility::shared(), AccessibilityManager::shared(),
        PrimarySelection::shared(), Keyboard::shared(), Pasteboard::shared(), RecordingIndicator::shared(),
        Logger::shared(), AppSettings::shared().spreadsheetURLPrefix()});
    return instance;
}
