#include "core/QuorbellePaths.h"
#include "core/UserDefaults.h"
#include "core/VersionManager.h"
#include "shell/AppDelegate.h"
#include "shell/SingleInstance.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorbelle"));
    QApplication::setApplicationVersion(VersionManager::shared().currentVersion());

    SingleInstance instance(QuorbellePaths::runtime());
    if (instance.claim() == SingleInstance::Role::secondary) {
        return 0;
    }

    const bool isFirstLaunch = !UserDefaults::shared().boolValue(QStringLiteral("hasCompletedOnboarding"), false);
    AppDelegate delegate(ShellServices::shared(), isFirstLaunch);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.applicationDidFinishLaunching();

    return QApplication::exec();
}
