/*
 * Fills the view model's dependencies with the application's shared objects. The references are
 * bound once, while selectedText, accessibilityInfo and trackPasteToApp look up their manager when
 * called.
 */
#include "popup/HintPopupServices.h"

#include "popup/HintHistory.h"

#include "capture/AccessibilityManager.h"
#include "capture/ScreenshotManager.h"
#include "core/AppSettings.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"
#include "platform/Keyboard.h"
#include "platform/Pasteboard.h"

HintPopupServices HintPopupServices::shared()
{
    // The spreadsheet prefix is read once and kept as text, so a later change of the setting would
    // not reach a view model already built. The initializers follow the struct's declaration
    // order, as the language requires.
    return HintPopupServices{
        .logger = Logger::shared(),
        .config = ConfigManager::shared(),
        .userDefaults = UserDefaults::shared(),
        .notifications = NotificationCenter::shared(),
        .hintHistory = HintHistory::shared(),
        .pasteboard = Pasteboard::shared(),
        .keyboard = Keyboard::shared(),
        .spellbook = SpellbookServices::shared(),
        .selectedText =
            [](std::optional<RunningApplication> application) {
                return ScreenshotManager::shared().getSelectedText(std::move(application));
            },
        .accessibilityInfo =
            [](const RunningApplication& application) {
                return AccessibilityManager::shared().getAccessibilityInfo(application);
            },
        .trackPasteToApp =
            [](const AnalyticsManager::PasteToApp& paste) { AnalyticsManager::shared().trackPasteToApp(paste); },
        .now = &QDateTime::currentDateTime,
        .spreadsheetURLPrefix = AppSettings::shared().spreadsheetURLPrefix(),
    };
}
