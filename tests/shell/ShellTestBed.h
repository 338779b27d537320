#pragma once

#include "BackendTestBed.h"
#include "TestEnvironment.h"
#include "fakes/FakeGlobalHotkeys.h"
#include "fakes/FakeLoginItems.h"
#include "fakes/FakePermissionProbe.h"
#include "fakes/FakeUserNotifications.h"
#include "fakes/FakeWindowSystem.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/RecordingAlertPresenter.h"
#include "fakes/RecordingToastPresenter.h"

#include "capture/RecordingIndicator.h"
#include "capture/SessionManager.h"
#include "core/AppSettings.h"
#include "core/AuthManager.h"
#include "core/ConfigManager.h"
#include "core/NotificationCenter.h"
#include "core/ResourceManager.h"
#include "core/services/APIHealthManager.h"
#include "paste/SpellCaster.h"
#include "platform/PageHandOff.h"
#include "platform/ShortcutStore.h"
#include "shell/AppDelegate.h"
#include "shell/ShortcutsWindow.h"
#include "tips/FeatureNotificationManager.h"
#include "tips/UsageTracker.h"

#include <QAction>
#include <QJsonDocument>
#include <QMenu>

// An application shell over real services that talk to a FakeBackend, with fake ports; the
// accessors record the order in which the launch touches the services.
class ShellTestBed {
public:
    using Response = FakeBackend::Response;

    // `requestTimeout`: how long the backend client waits for an answer.
    explicit ShellTestBed(bool signedUp = false, std::chrono::milliseconds requestTimeout = std::chrono::seconds(2))
        : signUpStored(storeSignUp(bed.defaults, signedUp))
        , requestTimeout(requestTimeout)
    {
        bed.backend.on("POST", "/api/v1/auth/check-device", Response::json(200, R"({"status":"authorized"})"));
        bed.backend.on("POST", "/api/v1/sessions", [this](const FakeBackend::Request&) {
            return Response::json(200, QJsonDocument(sessionAnswer.toJson()).toJson());
        });
        bed.defaults.setBool(QStringLiteral("VerboseLogging"), true);
        sessionAnswer.sessionId = QStringLiteral("session-1");
        sessionAnswer.createdAt = QDateTime::fromSecsSinceEpoch(1740837909, Qt::UTC);
    }

    ShellServices services()
    {
        return ShellServices{
            .logger = bed.log.logger(),
            .userDefaults = bed.defaults,
            .notifications = notifications,
            .settings = settings,
            .permissions = permissions,
            .workspace = workspace,
            .pageHandOff = pageHandOff,
            .loginItems = loginItems,
            .recordingIndicator = recordingIndicator,
            .spellCaster = spellCaster,
            .hotkeys = hotkeys,
            .toasts = toasts,
            .userNotifications = userNotifications,
            .windowSystem = desktopWindows ? *desktopWindows : windows,
            .resources = [this]() -> ResourceManager& { return touched(QStringLiteral("resources"), resources); },
            .analytics = [this]() -> AnalyticsManager& { return touched(QStringLiteral("analytics"), *bed.analytics); },
            .configuration = [this]() -> ConfigManager& { return touched(QStringLiteral("configuration"), config); },
            .health = [this]() -> APIHealthManager& { return health; },
            .auth = [this]() -> AuthManager& { return touched(QStringLiteral("auth"), auth); },
            .sessions = [this]() -> SessionManager& { return touched(QStringLiteral("sessions"), sessions); },
            .shortcutsWindow = [this]() -> ShortcutsWindow& { return shortcutsWindow; },
            .usageTracker = [this]() -> UsageTracker& { return touched(QStringLiteral("usageTracker"), usageTracker); },
            .featureNotifications = [this]() -> FeatureNotificationManager& {
                return touched(QStringLiteral("featureNotifications"), featureNotifications);
            },
            .alerts = [this]() -> AlertPresenter& { return alerts; },
            .shortcutFeatures = shortcutFeatures,
            .showSignInFlow =
                [this] {
                    ++signInFlowsShown;
                    // As the main window's sign-in flow does: the reset is queued.
                    QMetaObject::invokeMethod(
                        &auth, [this] { auth.resetAuthentication(); }, Qt::QueuedConnection);
                },
            .showAppWindow = [this](AppTab tab) { appWindowShows << tab; },
            .setShownInTaskbar = [this](bool shown) { taskbarEntries << shown; },
            .makeHintPopupController = makeHintPopupController,
            .startUpdater = [this] { touches << QStringLiteral("updater"); },
            .checkForUpdates = [this] { ++updateChecks; },
            .showUpdateNotice = [this] { ++updateNoticesShown; },
        };
    }

    std::unique_ptr<AppDelegate> makeDelegate(bool isFirstLaunch = false)
    {
        return std::make_unique<AppDelegate>(services(), isFirstLaunch, timing);
    }

    // A delegate past its launch task (the device check answered and the menu built, or the
    // sign-in decision taken).
    std::unique_ptr<AppDelegate> launchedDelegate()
    {
        auto delegate = makeDelegate();
        delegate->applicationDidFinishLaunching();
        BackendTestBed::waitUntil([&] { return !delegate->isLaunchTaskPending(); });
        settle();
        return delegate;
    }

    // Runs what the shell queued for the event loop (rebuilds, icon refreshes).
    // The paste features a spell cast needs, each paste recorded with its mode and hint JSON.
    static ShortcutFeatures spellCastFeatures(QStringList& pastes)
    {
        ShortcutFeatures features;
        features.performEnrichedPaste = [&pastes](std::optional<QString> hintJson, QString mode, std::optional<QString>,
                                                  std::optional<QStringList>) -> QCoro::Task<> {
            pastes << mode + QLatin1Char(' ') + hintJson.value_or(QStringLiteral("nil"));
            co_return;
        };
        features.createHintJson = [](std::optional<QString>, std::optional<QString> stickyHint) {
            return std::optional<QString>(QStringLiteral("sticky=") + stickyHint.value_or(QString()));
        };
        return features;
    }

    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
        }
    }

    // The titles of a menu's rows ("-" for a separator), disabled ones marked with "(off)".
    static QStringList rows(const QMenu* menu)
    {
        QStringList titles;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                titles << QStringLiteral("-");
            } else {
                titles << title(action) + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            }
        }
        return titles;
    }

    // A row's title as the user reads it.
    static QString title(const QAction* action)
    {
        return QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    }

    static QAction* row(const QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (ShellTestBed::title(action) == title) {
                return action;
            }
            if (action->menu()) {
                if (QAction* found = row(action->menu(), title)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    BackendTestBed bed;
    // Whether the device completed sign-up earlier; read by the AuthManager when it is made.
    const bool signUpStored;
    const std::chrono::milliseconds requestTimeout;
    NotificationCenter notifications;
    RecordingToastPresenter toasts;
    APIHealthManager health{bed.log.logger(), notifications, []() -> QCoro::Task<> { co_return; }};
    std::unique_ptr<APIClient> client = bed.clientWith(health, requestTimeout);
    AppSettings settings{QProcessEnvironment()};
    FakePermissionProbe permissions;
    FakeWorkspace workspace;
    FakeLoginItems loginItems;
    RecordingIndicator recordingIndicator;
    SpellCaster spellCaster;
    PageHandOff pageHandOff{workspace, bed.log.logger(), [] { return BackendTestBed::deviceId; },
                            TestEnvironment::home() + QStringLiteral("/runtime")};
    ResourceManager resources{TestEnvironment::home(), bed.log.logger()};
    ConfigManager config{TestEnvironment::home() + QStringLiteral("/.quorbelle"), bed.defaults, bed.log.logger(),
                         toasts, [](ConfigManager&) {}};
    AuthManager auth{bed.defaults,
                     *client,
                     bed.log.logger(),
                     *bed.analytics,
                     notifications,
                     health,
                     QStringLiteral("help@example.com")};
    SessionManager sessions{*client, *bed.analytics, notifications, toasts, bed.log.logger()};
    ShortcutStore shortcutStore{bed.defaults, bed.log.logger()};
    FakeGlobalHotkeys hotkeys{shortcutStore, bed.log.logger()};
    ShortcutsWindow shortcutsWindow{hotkeys, notifications};
    FakeUserNotifications userNotifications;
    FakeWindowSystem windows;
    // The display's own window system, for the tests that need the real desktop's answers.
    WindowSystem* desktopWindows = nullptr;
    RecordingAlertPresenter alerts;
    FeatureNotificationManager featureNotifications{
        userNotifications, bed.defaults, workspace, bed.log.logger(),
        FeatureNotificationManager::Pages{QUrl(QStringLiteral("https://docs.example.com/user-notes")),
                                          QUrl(QStringLiteral("https://docs.example.com/manual"))}};
    UsageTracker usageTracker{bed.defaults, [this]() -> FeatureNotificationManager& { return featureNotifications; },
                              alerts, bed.log.logger()};
    // The tabs the main window was shown on, in order.
    QList<AppTab> appWindowShows;
    // Each choice of the main window's taskbar entry.
    QList<bool> taskbarEntries;
    AppDelegate::Timing timing;
    // The shell is given no feature unless a test puts it here before making the delegate.
    ShortcutFeatures shortcutFeatures;
    // Made at launch when a test puts something here.
    std::function<void()> makeHintPopupController;

    Session sessionAnswer;
    QStringList touches;
    // Each registration logs its reason first.
    qsizetype shortcutRegistrations()
    {
        return bed.log.linesContaining(QStringLiteral("🔐 Registering keyboard shortcuts")).size();
    }
    int signInFlowsShown = 0;
    int updateChecks = 0;
    int updateNoticesShown = 0;

private:
    static bool storeSignUp(UserDefaults& defaults, bool signedUp)
    {
        if (signedUp) {
            defaults.setBool(QStringLiteral("hasCompletedAuth"), true);
        } else {
            defaults.remove(QStringLiteral("hasCompletedAuth"));
        }
        return signedUp;
    }

    template <typename T> T& touched(const QString& name, T& service)
    {
        touches << name;
        return service;
    }
};
