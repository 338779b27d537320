#pragma once

#include "capture/AccessibilityInfo.h"
#include "core/AnalyticsManager.h"
#include "paste/SpellbookServices.h"
#include "platform/RunningApplication.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class ConfigManager;
class HintHistory;
class Keyboard;
class Logger;
class NotificationCenter;
class Pasteboard;
class UserDefaults;

// What the popup's view model works with; the application's composition root fills it.
struct HintPopupServices {
    Logger& logger;
    ConfigManager& config;
    UserDefaults& userDefaults;
    NotificationCenter& notifications;
    HintHistory& hintHistory;
    Pasteboard& pasteboard;
    Keyboard& keyboard;
    SpellbookServices spellbook;
    // The selected text of an application (it may briefly send the copy chord).
    std::function<QCoro::Task<std::optional<QString>>(std::optional<RunningApplication>)> selectedText;
    // What the accessibility reader tells of an application ("browser_url" for a browser).
    // It is read away from the main thread and ends within about half a second.
    std::function<QFuture<std::optional<AccessibilityInfo>>(const RunningApplication&)> accessibilityInfo;
    std::function<void(const AnalyticsManager::PasteToApp&)> trackPasteToApp;
    // The paste engine's text paste into a window, which types the text's readable form where the
    // application takes no paste key.
    std::function<QCoro::Task<bool>(QString text, quint64 window)> pasteText;
    std::function<QDateTime()> now;
    // Where the web spreadsheet service keeps its documents.
    QString spreadsheetURLPrefix;
};
