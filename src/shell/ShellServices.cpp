#include "ShellServices.h"

#include "capture/RecordingIndicator.h"
#include "capture/SessionManager.h"
#include "core/AnalyticsManager.h"
#include "core/AppSettings.h"
#include "core/AuthManager.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/ResourceManager.h"
#include "core/UserDefaults.h"
#include "core/services/APIHealthManager.h"
#include "platform/LoginItems.h"
#include "platform/PageHandOff.h"
#include "platform/PermissionProbe.h"
#include "platform/Workspace.h"

ShellServices ShellServices::shared()
{
    return ShellServices{
        .logger = Logger::shared(),
        .userDefaults = UserDefaults::shared(),
        .notifications = NotificationCenter::shared(),
        .settings = AppSettings::shared(),
        .permissions = PermissionProbe::shared(),
        .workspace = Workspace::shared(),
        .pageHandOff = PageHandOff::shared(),
        .loginItems = LoginItems::shared(),
        .recordingIndicator = RecordingIndicator::shared(),
        .resources = []() -> ResourceManager& { return ResourceManager::shared(); },
        .analytics = []() -> AnalyticsManager& { return AnalyticsManager::shared(); },
        .configuration = []() -> ConfigManager& { return ConfigManager::shared(); },
        .health = []() -> APIHealthManager& { return APIHealthManager::shared(); },
        .auth = []() -> AuthManager& { return AuthManager::shared(); },
        .sessions = []() -> SessionManager& { return SessionManager::shared(); },
        .registerGlobalShortcuts = {},
        .showSignInFlow = {},
    };
}
