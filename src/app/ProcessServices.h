#pragma once

#include "core/RootOwned.h"

class AppSettings;
class Logger;
class QNetworkAccessManager;
class ResourceManager;
class UserDefaults;
class VersionManager;

// The services every part of the process reads, the library code the tests run without the rest
// of the root included, built on first use like the root's others. The composition root owns
// them first, so they die last; the test and benchmark programs make them alone around their
// runs. Both die before the application object.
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
};
