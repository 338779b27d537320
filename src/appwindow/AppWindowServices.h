#pragma once

#include "AppLinks.h"

#include "platform/ShortcutText.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class GlobalHotkeys;
class Logger;
class NotificationCenter;
class PageHandOff;
class PermissionProbe;
class ResourceManager;
class Workspace;

// What the main window's pages use of the rest of the application.
struct AppWindowServices {
    Logger& logger;
    Workspace& workspace;
    PermissionProbe& probe;
    NotificationCenter& notifications;
    AppLinks links;
    QString version;
    // The keys the user bound to a global shortcut ("Alt+C"); none when the shortcut has no key.
    ShortcutText shortcutText;
    // Starts an update check the user asked for; while absent the About tab offers none.
    std::function<void()> checkForUpdates;
    // Opens the tray icon's menu where the icon is; does nothing without one.
    std::function<void()> revealStatusItem;
    // Opens the web application's tutorials page for this device.
    std::function<void()> openFullTutorial;
    std::chrono::milliseconds permissionPoll{1000};
    // Sends an analytics event without properties of its own; returns at once.
    std::function<void(const QString& event)> sendEvent;
    // Opens the web application's pages that must know the device; absent: they are not offered.
    PageHandOff* pageHandOff = nullptr;
    // Where the tutorial's clips are found.
    ResourceManager* resources = nullptr;
    // Announces each change of a shortcut's key; absent: the About tab reads the keys once.
    GlobalHotkeys* hotkeys = nullptr;
    // Whether a tray shows the icon; absent: taken as shown.
    std::function<bool()> isStatusItemShown;
};
