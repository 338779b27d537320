/*
 * Holds a recipe for each service that the rest of the process shares: files and settings,
 * network, HTML engine and the X11 desktop. The constructor runs none of the recipes; each runs
 * when its service is first asked for, and may then ask for others, as the window system does for
 * the X11 connection. On the way out, pooled work is waited for before any of the services goes.
 */
#include "ProcessServices.h"

#include "core/AppSettings.h"
#include "core/Logger.h"
#include "core/QuorbellePaths.h"
#include "core/ResourceManager.h"
#include "core/UserDefaults.h"
#include "core/VersionManager.h"
#include "core/services/NetworkSession.h"
#include "platform/ShortcutStore.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11GlobalHotkeys.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11PermissionProbe.h"
#include "platform/x11/X11PrimarySelection.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11WindowSystem.h"
#include "ui/HtmlEngineLifetime.h"
#include "ui/HtmlHostProcess.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThreadPool>

#ifndef QUORBELLE_VERSION
#define QUORBELLE_VERSION ""
#endif

ProcessServices::ProcessServices()
    : m_logger([] {
        // The folder has to come first, since the logger is given a path for its logs right after.
        QuorbellePaths::makePrivateFolder(QuorbellePaths::root());
        return std::make_unique<Logger>(QuorbellePaths::logs(), QDate::currentDate(), QLocale::system());
    })
    , m_defaults([] {
        return std::make_unique<UserDefaults>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                              QStringLiteral("/Quorbelle/Quorbelle.conf"));
    })
    , m_version([] { return std::make_unique<VersionManager>(QStringLiteral(QUORBELLE_VERSION)); })
    , m_settings([] { return std::make_unique<const AppSettings>(QProcessEnvironment::systemEnvironment()); })
    , m_network([] {
        std::unique_ptr<QNetworkAccessManager> manager = NetworkSession::make();
        // Whichever thread asks first, replies are handled on the main thread.
        if (QCoreApplication::instance() != nullptr) {
            // A QObject can only be pushed to another thread from the one it lives in, so this
            // happens here, on the thread that just made the manager. Without an application
            // object it stays on that thread.
            manager->moveToThread(QCoreApplication::instance()->thread());
        }
        return manager;
    })
    , m_resources(
          [] { return std::make_unique<ResourceManager>(AppSettings::shared().resourceDir(), Logger::shared()); })
    , m_htmlEngine([] { return std::make_unique<HtmlEngineLifetime>(); })
    , m_htmlHost([this] {
        // Asking for the host also builds the engine's lifetime object, so the signal is connected
        // before anyone can use the host. Qt drops the connection when either side is destroyed.
        auto host = std::make_unique<HtmlHostProcess>(Logger::shared());
        // The engine's process goes when no HTML view was shown for a while.
        QObject::connect(&m_htmlEngine.get(), &HtmlEngineLifetime::releaseEngine, host.get(),
                         &HtmlHostProcess::stopWhenUnused);
        return host;
    })
    , m_x11([] { return std::make_unique<X11Connection>(X11Connection::sessionDisplayName()); })
    , m_windows([this] { return std::make_unique<X11WindowSystem>(m_x11.get()); })
    , m_screenCapture([] { return std::make_unique<X11ScreenCapture>(X11Connection::sessionDisplayName()); })
    , m_accessibility([] { return std::make_unique<X11Accessibility>(); })
    , m_primarySelection([] { return std::make_unique<X11PrimarySelection>(X11Connection::sessionDisplayName()); })
    , m_keyboard([] { return std::make_unique<X11Keyboard>(); })
    , m_pasteboard([] { return std::make_unique<X11Pasteboard>(); })
    , m_workspace([] { return std::make_unique<DesktopWorkspace>(); })
    , m_permissionProbe([this] {
        // The leading slash replaces the whole path of the product site and keeps its host: a site
        // path of /a/b becomes /manual.
        return std::make_unique<X11PermissionProbe>(
            m_x11.get(), m_accessibility.get(),
            AppSettings::shared().productSiteURL().resolved(QUrl(QStringLiteral("/manual#linux-permissions"))));
    })
    , m_shortcutStore([] { return std::make_unique<ShortcutStore>(UserDefaults::shared(), Logger::shared()); })
    , m_globalHotkeys([this] { return std::make_unique<X11GlobalHotkeys>(m_shortcutStore.get(), Logger::shared()); })
{
}

// The body runs before the members are destroyed, and the wait has no time limit, so a pool task
// that never ends would hold up the exit.
ProcessServices::~ProcessServices()
{
    // Work still running on the shared pool (a stitch, a thumbnail) logs and reads the settings:
    // it ends before they do, not in the application object's destructor.
    QThreadPool::globalInstance()->waitForDone();
}
