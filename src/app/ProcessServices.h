#pragma once

#include "core/RootOwned.h"

class Accessibility;
class AppSettings;
class GlobalHotkeys;
class HtmlEngineLifetime;
class HtmlHostProcess;
class Keyboard;
class Logger;
class Pasteboard;
class PermissionProbe;
class PrimarySelection;
class QNetworkAccessManager;
class ResourceManager;
class ScreenCapture;
class ShortcutStore;
class UserDefaults;
class VersionManager;
class WindowSystem;
class Workspace;
class X11Connection;

// The services every part of the process reads and the ports to the X server, each built on first
// use like the root's others. The composition root owns them first, so they die last; the test and
// benchmark programs, whose library code reaches them without the rest of the root, make them alone
// around their runs. Either way they die before the application object.
class ProcessServices {
public:
    ProcessServices();
    ~ProcessServices();
    ProcessServices(const ProcessServices&) = delete;
    ProcessServices& operator=(const ProcessServices&) = delete;

private:
    // Process-wide: the logger first, as every other one may log while it dies.
    RootOwned<Logger> m_logger;
    RootOwned<UserDefaults> m_defaults;
    RootOwned<VersionManager> m_version;
    RootOwned<const AppSettings> m_settings;
    RootOwned<QNetworkAccessManager> m_network;
    RootOwned<ResourceManager> m_resources;
    RootOwned<HtmlEngineLifetime> m_htmlEngine;
    // Ends the web engine's process when it dies.
    RootOwned<HtmlHostProcess> m_htmlHost;

    // Ports of the X server, each built as its X11 implementation.
    RootOwned<X11Connection> m_x11;
    RootOwned<WindowSystem> m_windows;
    RootOwned<ScreenCapture> m_screenCapture;
    RootOwned<Accessibility> m_accessibility;
    RootOwned<PrimarySelection> m_primarySelection;
    RootOwned<Keyboard> m_keyboard;
    RootOwned<Pasteboard> m_pasteboard;
    RootOwned<Workspace> m_workspace;
    RootOwned<PermissionProbe> m_permissionProbe;
    RootOwned<ShortcutStore> m_shortcutStore;
    RootOwned<GlobalHotkeys> m_globalHotkeys;
};
