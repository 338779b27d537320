#include "AppServices.h"
#include "appwindow/TrayMenuReveal.h"
#include "core/QuorbellePaths.h"
#include "core/UserDefaults.h"
#include "core/VersionManager.h"
#include "platform/WindowSystem.h"
#include "platform/linux/BrokenPipes.h"
#include "platform/linux/FreedHeapPages.h"
#include "platform/linux/RasterWindows.h"
#include "platform/linux/ShortTimeSlices.h"
#include "platform/linux/TerminationSignals.h"
#include "shell/AppDelegate.h"
#include "shell/ShellServices.h"
#include "shell/SingleInstance.h"
#include "updates/SoftwareUpdater.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A copy started by an update writes into the standard output of the copy it replaced, whose
    // reader may be gone.
    BrokenPipes::survive();
    // Before the first thread starts, so that every thread has them.
    ShortTimeSlices::request();
    FreedHeapPages::mapLargeBlocksApart();
    FreedHeapPages::shareFewHeaps();
    RasterWindows::request();
    QApplication app(argc, argv);
    RasterWindows::keepFromChildren();
    TerminationSignals::quitApplication();
    QApplication::setApplicationName(QStringLiteral("Quorbelle"));
    // Made before anything is read, but it builds each service only when first asked for: a copy
    // that finds another running pays only for what the claim reads. Declared before the delegate, so
    // it outlives it; both die before the application object.
    AppServices services;
    QApplication::setApplicationVersion(VersionManager::shared().currentVersion());

    // Started by an installed update: the copy it replaces must be gone before this one claims
    // the single instance, the shortcuts and the tray.
    SoftwareUpdater::waitForReplacedProcess(QApplication::arguments());

    SingleInstance instance(QuorbellePaths::runtime());
    if (instance.claim() == SingleInstance::Role::secondary) {
        return 0;
    }

    const bool isFirstLaunch = !UserDefaults::shared().boolValue(QStringLiteral("hasCompletedOnboarding"), false);
    AppDelegate delegate(services.shell(), isFirstLaunch);
    // The About tab's "Where is Quorbelle?" opens the tray icon's menu.
    services.installAppWindow(
        [&delegate] {
            revealTrayMenu(delegate.statusItem() ? &delegate.statusItem()->trayIcon() : nullptr,
                           WindowSystem::shared());
        },
        [&delegate] { return delegate.statusItem() && delegate.statusItem()->isInTray(); });
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.applicationDidFinishLaunching();
    services.releaseMemoryWhenIdle();

    return QApplication::exec();
}
